// File operations of the POSIX platform, apart so they can be tested alone.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace varnel {

bool PosixFileExists(const std::string& path);
LoadStatus PosixLoadFile(const std::string& path, LoadedFile& file);
bool PosixSameFile(const std::string& a, const std::string& b);
WriteStatus PosixReplaceFile(const std::string& path, std::string_view bytes);
std::unique_ptr<ReplacementFile> PosixBeginReplacement(const std::string& path);

// A message as the terminal shows it: UTF-8, CR LF as LF, cut at NUL, one
// closing LF.
std::string MessageForTerminal(const Message& message);

}  // namespace varnel
