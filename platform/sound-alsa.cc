#include "platform/sound.h"

namespace varnel {

void PlayWavFile(const std::string&) {}

}  // namespace varnel
