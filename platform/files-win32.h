// File operations of the Win32 platform, apart so they can be tested alone
// (the unit tests run under Wine) and used by every Windows program. Paths
// are the system's own UTF-16 (NativePath) and reach the wide functions
// unconverted, so a name the code page cannot hold is found all the same.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "text/native_path.h"

namespace varnel {

// The path to hand a wide file function: path itself, or, when its full
// form is longer than the classic limit of MAX_PATH, that full form behind
// "\\?\" ("\\?\UNC\" for a share), which the wide functions take up to
// 32 767 units long. A path that already has such a prefix stays.
std::wstring Win32FilePath(const std::wstring& path);

bool Win32FileExists(const NativePath& path);
LoadStatus Win32LoadFile(const NativePath& path, LoadedFile& file);
// By identity (volume serial number and file index), never by name.
bool Win32SameFile(const NativePath& a, const NativePath& b);
WriteStatus Win32ReplaceFile(const NativePath& path, std::string_view bytes);
std::unique_ptr<ReplacementFile> Win32BeginReplacement(const NativePath& path);

// For the moment before the process ends: waits until no output is being
// moved into place or begun, and lets none start again. The temporary file
// of every output still being written then goes with the process.
void PlaceNoMoreOutputs();

// A message as the message box shows it: the Windows-1251 texts by our own
// table, the paths as their own characters, CR LF as it is and every other
// control character as its control picture, so a NUL does not end the text.
std::wstring MessageForBox(const Message& message);

}  // namespace varnel
