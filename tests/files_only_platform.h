// The system's POSIX files and nothing else: no arguments, and what a run
// would show or play is kept for the test to look at. POSIX only.
#pragma once

#include <string>
#include <vector>

#include "platform/files-posix.h"

namespace varnel {

class FilesOnlyPlatform final : public PosixFilesPlatform {
 public:
  std::vector<NativePath> Arguments() override { return {}; }
  void ShowMessage(const Message&) override { ++messages; }
  void PlaySound(const std::string& name) override { sounds.push_back(name); }

  int messages = 0;
  std::vector<std::string> sounds;
};

}  // namespace varnel
