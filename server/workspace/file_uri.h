// file: URIs of the editor to paths and to the pair they belong to.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace varnel {

// The path a file: URI names, percent-decoded (UTF-8 bytes); nothing for
// another scheme or a malformed escape. Windows style turns "/c:/a/b" into
// "c:\a\b" and a host into a UNC path.
std::optional<std::string> PathOfFileUri(std::string_view uri, PathStyle style);

// The file: URI of an absolute path (UTF-8 bytes), every byte but the
// unreserved ones and "/" percent-encoded; Windows style writes "c:\a" as
// "file:///c%3A/a" and a UNC path with its host.
std::string FileUriOf(std::string_view path, PathStyle style);

// The two URIs of the pair a .txt or .erm URI belongs to: the compiler pairs
// files by base name, "quest.txt" with "quest.erm". The extension is matched
// as the file system would (any case on Windows).
struct PairUris {
  std::string Declarations;
  std::string Script;
  bool IsScript = false;  // the given URI is the script
};
std::optional<PairUris> PairUrisOf(std::string_view uri, PathStyle style);

}  // namespace varnel
