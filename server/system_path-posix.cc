/*
 * Returns the bytes unchanged, since both encodings are UTF-8 here.
 */
#include "server/system_path.h"

namespace varnel {

std::string SystemPathOfUtf8(std::string_view utf8) { return std::string(utf8); }
std::string Utf8OfSystemPath(std::string_view path) { return std::string(path); }

}  // namespace varnel
