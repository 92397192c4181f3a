// A path as the system's own file functions take it: UTF-16 on Windows (the
// wide API, so no character is lost to the code page), bytes on POSIX. It
// goes from the command line to the file system unconverted; only a message
// or an editor sees it converted, and only for display.
#pragma once

#include <compare>
#include <string>
#include <string_view>
#include <utility>

namespace varnel {

#ifdef _WIN32
using PathUnit = wchar_t;
#else
using PathUnit = char;
#endif
using PathString = std::basic_string<PathUnit>;

class NativePath {
 public:
  NativePath() = default;
  explicit NativePath(PathString units) : units_(std::move(units)) {}

  // POSIX: the bytes as they are. Windows: from UTF-8, each sequence that is
  // not valid UTF-8 as U+FFFD.
  static NativePath FromUtf8(std::string_view utf8);

  const PathString& Native() const { return units_; }
  bool empty() const { return units_.empty(); }

  // With ASCII text such as ".txt" added at the end.
  NativePath operator+(std::string_view ascii) const;
  bool EndsWith(std::string_view ascii) const;

  // For an editor, a log or a test. POSIX: the bytes as they are (a name need
  // not be UTF-8 there). Windows: UTF-8, a lone surrogate as U+FFFD.
  std::string Utf8() const;

  // For a message of Windows-1251 bytes. POSIX: the bytes as they are.
  // Windows: each character of Windows-1251 as its byte, any other as "?",
  // as the system's own conversion shows it.
  std::string MessageBytes() const;

  friend bool operator==(const NativePath&, const NativePath&) = default;
  friend std::strong_ordering operator<=>(const NativePath& a, const NativePath& b) { return a.units_ <=> b.units_; }

 private:
  PathString units_;
};

}  // namespace varnel
