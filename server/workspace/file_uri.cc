/*
 * Translates between the editor's file: URIs and system paths, and finds the two URIs of a pair.
 * PathOfFileUri splits off the host, cuts the query and fragment, decodes, and only then applies
 * the path style; FileUriOf goes the other way. PairUrisOf works on the URI text itself and swaps
 * the extension without decoding, so the rest of the URI keeps the editor's spelling.
 */
#include "server/workspace/file_uri.h"

#include "text/hex.h"

namespace varnel {

namespace {

std::optional<std::string> PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // An escape needs two characters after the "%": in "/a%2" the "%" is at 2 and the size is 4,
    // so it is refused.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexDigitValue(text[i + 1]);
    const int low = HexDigitValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// Only a is folded, and only its ASCII letters; b must already be in lower case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> PathOfFileUri(std::string_view uri, PathStyle style) {
  constexpr std::string_view kScheme = "file://";
  if (uri.size() < kScheme.size() || !EqualsIgnoringCase(uri.substr(0, kScheme.size()), kScheme)) return std::nullopt;
  uri.remove_prefix(kScheme.size());
  const std::size_t slash = uri.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::string_view host = uri.substr(0, slash);
  // The cut at "?" or "#" comes before decoding, so an escaped %3F or %23 stays part of the path.
  // With neither present the count is huge and substr takes all the rest.
  std::optional<std::string> path = PercentDecode(uri.substr(slash, uri.find_first_of("?#") - slash));
  // A decoded %00 would end the path early wherever it is passed as a C string.
  if (!path || path->find('\0') != std::string::npos) return std::nullopt;
  if (EqualsIgnoringCase(host, "localhost")) host = {};
  if (style == PathStyle::Posix) {
    // A POSIX path has no place for a host, so one other than localhost is refused rather than
    // dropped.
    if (!host.empty()) return std::nullopt;
    return path;
  }
  // "/c:/a" is a drive; a host is a share.
  if (host.empty() && path->size() >= 3 && (*path)[2] == ':') path->erase(0, 1);
  if (!host.empty()) *path = "//" + std::string(host) + *path;
  for (char& c : *path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::string FileUriOf(std::string_view path, PathStyle style) {
  std::string slashed(path);
  std::string host;
  if (style == PathStyle::Windows) {
    for (char& c : slashed) {
      if (c == '\\') c = '/';
    }
    // A UNC path: "//server/share/q.erm" gives the host "server" and the path "/share/q.erm";
    // without a share the path is "/".
    if (slashed.starts_with("//")) {
      const std::size_t end = slashed.find('/', 2);
      host = slashed.substr(2, end == std::string::npos ? std::string::npos : end - 2);
      slashed = end == std::string::npos ? "/" : slashed.substr(end);
    } else if (!slashed.starts_with("/")) {
      slashed.insert(0, "/");
    }
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://" + host;
  for (const char c : slashed) {
    // Unsigned, so that bytes from 0x80 on give a valid index into kHex: 0xD0 is written as %D0.
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
        b == '_' || b == '~' || b == '/') {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[b >> 4];
      uri += kHex[b & 15];
    }
  }
  return uri;
}

std::optional<PairUris> PairUrisOf(std::string_view uri, PathStyle style) {
  const std::size_t dot = uri.rfind('.');
  if (dot == std::string_view::npos || uri.find_first_of("/?#", dot) != std::string_view::npos) return std::nullopt;
  const std::string_view extension = uri.substr(dot);
  const auto is = [&](std::string_view wanted) {
    return style == PathStyle::Windows ? EqualsIgnoringCase(extension, wanted) : extension == wanted;
  };
  const std::string base(uri.substr(0, dot));
  if (is(".erm")) return PairUris{base + ".txt", std::string(uri), true};
  if (is(".txt")) return PairUris{std::string(uri), base + ".erm", false};
  return std::nullopt;
}

}  // namespace varnel
