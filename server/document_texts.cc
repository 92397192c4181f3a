#include "server/document_texts.h"

#include <array>
#include <cstring>

#include "server/large_buffer.h"
#include "text/utf8.h"

namespace varnel {

namespace {

// The end of the JSON string opening at in[begin]: the index behind its
// closing quote, or npos when it has none.
std::size_t StringEnd(std::string_view in, std::size_t begin) {
  std::size_t i = begin + 1;
  for (;;) {
    const void* found = std::memchr(in.data() + i, '"', in.size() - i);
    if (found == nullptr) return std::string_view::npos;
    const auto quote = static_cast<std::size_t>(static_cast<const char*>(found) - in.data());
    // Escaped when an odd number of backslashes stands before it.
    std::size_t backslashes = 0;
    while (quote - backslashes > begin + 1 && in[quote - backslashes - 1] == '\\') ++backslashes;
    if (backslashes % 2 == 0) return quote + 1;
    i = quote + 1;
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The four hex digits of a \u escape at in[i] (the backslash), or -1.
int Escaped16(std::string_view in, std::size_t i) {
  if (i + 6 > in.size() || in[i] != '\\' || in[i + 1] != 'u') return -1;
  int value = 0;
  for (std::size_t k = i + 2; k < i + 6; ++k) {
    const int digit = HexDigit(in[k]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// Bytes that stand for themselves inside a JSON string: printable ASCII
// but the quote and the backslash.
constexpr auto kPlain = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  return plain;
}();

// Decodes the JSON string that opens at in[i] and closes at in[end - 1],
// calling put with each code point and put_run with each run of plain
// bytes; false where a JSON parser refuses it. Raw bytes that are not UTF-8
// are read leniently, as the body's replacement would read them.
template <typename Put, typename PutRun>
bool DecodeString(std::string_view in, std::size_t i, std::size_t end, Put put, PutRun put_run) {
  ++i;
  --end;
  const std::string_view content = in.substr(0, end);
  const auto* bytes = reinterpret_cast<const unsigned char*>(in.data());
  while (i < end) {
    const unsigned char c = bytes[i];
    if (kPlain[c]) {
      std::size_t run = i + 1;
      while (run < end && kPlain[bytes[run]]) ++run;
      put_run(in.substr(i, run - i));
      i = run;
    } else if (c >= 0x80) {
      // Two-byte sequences (Cyrillic) are the common case.
      if (c >= 0xC2 && c <= 0xDF && i + 1 < end && (bytes[i + 1] & 0xC0) == 0x80) {
        put(static_cast<char32_t>(((c & 0x1F) << 6) | (bytes[i + 1] & 0x3F)));
        i += 2;
      } else {
        put(DecodeUtf8Lenient(content, i));
      }
    } else if (c < 0x20) {
      return false;  // a control character must be escaped
    } else {
      // The backslash.
      if (i + 1 >= end) return false;
      char32_t code = 0;
      switch (in[i + 1]) {
        case '"': code = '"'; break;
        case '\\': code = '\\'; break;
        case '/': code = '/'; break;
        case 'b': code = '\b'; break;
        case 'f': code = '\f'; break;
        case 'n': code = '\n'; break;
        case 'r': code = '\r'; break;
        case 't': code = '\t'; break;
        case 'u': {
          const int unit = Escaped16(content, i);
          if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
          if (unit >= 0xD800 && unit <= 0xDBFF) {
            const int low = Escaped16(content, i + 6);
            if (low < 0xDC00 || low > 0xDFFF) return false;
            code = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
            i += 6;
          } else {
            code = static_cast<char32_t>(unit);
          }
          i += 4;
          break;
        }
        default: return false;
      }
      i += 2;
      put(code);
    }
  }
  return true;
}

// A text decoded into a buffer made once: it is never longer than its JSON
// form.
bool DecodeText(std::string_view in, std::size_t i, std::size_t end, Cp1251Text& text) {
  ReserveLarge(text.Bytes, end - i);
  return DecodeString(
      in, i, end,
      [&](char32_t code) {
        const unsigned char byte = code < 0x80              ? static_cast<unsigned char>(code)
                                   : code <= kHighestCp1251 ? kCp1251ByteOf[code]
                                                            : 0;
        if (byte == 0 && code != 0) {
          text.Foreign.push_back({static_cast<std::int32_t>(text.Bytes.size()), code});
          text.Bytes.push_back(kForeignByte);
        } else {
          text.Bytes.push_back(static_cast<char>(byte));
        }
      },
      [&](std::string_view run) { text.Bytes.append(run); });
}

// The member or element being read at one level of nesting.
struct Level {
  bool object = false;
  bool wants_key = false;
  std::string key;  // the member's name, decoded
};

bool IsLiftedPlace(const std::vector<Level>& levels) {
  const auto member = [&](std::size_t at, std::string_view key) {
    return levels[at].object && !levels[at].wants_key && levels[at].key == key;
  };
  if (levels.size() == 3) return member(0, "params") && member(1, "textDocument") && member(2, "text");
  if (levels.size() == 4) {
    return member(0, "params") && member(1, "contentChanges") && !levels[2].object && member(3, "text");
  }
  return false;
}

}  // namespace

std::optional<LiftedBody> LiftDocumentTexts(std::string_view body) {
  LiftedBody lifted;
  std::vector<Level> levels;
  std::size_t copied = 0;  // body[0, copied) is in Rest
  std::size_t i = 0;
  while (i < body.size()) {
    // Only strings and brackets matter; what else is not JSON the parser of
    // Rest refuses, as it would have refused the body.
    const char* found = static_cast<const char*>(std::memchr(body.data() + i, '"', body.size() - i));
    const std::size_t next_quote = found ? static_cast<std::size_t>(found - body.data()) : body.size();
    for (; i < next_quote; ++i) {
      switch (body[i]) {
        case '{': levels.push_back({true, true, {}}); break;
        case '[': levels.push_back({}); break;
        case '}':
        case ']':
          if (!levels.empty()) levels.pop_back();
          break;
        case ',':
          if (!levels.empty() && levels.back().object) levels.back().wants_key = true;
          break;
        default: break;
      }
    }
    if (i == body.size()) break;
    const std::size_t end = StringEnd(body, i);
    if (end == std::string_view::npos) break;  // the parser of Rest refuses it
    if (!levels.empty() && levels.back().object && levels.back().wants_key) {
      std::string key;
      const bool valid = DecodeString(
          body, i, end, [&](char32_t code) { AppendUtf8(key, code); }, [&](std::string_view run) { key.append(run); });
      levels.back().key = valid ? std::move(key) : std::string();
      levels.back().wants_key = false;
    } else if (IsLiftedPlace(levels)) {
      Cp1251Text text;
      if (!DecodeText(body, i, end, text)) return std::nullopt;
      lifted.Rest.append(body.substr(copied, i - copied));
      lifted.Rest += '"';
      lifted.Rest += std::to_string(lifted.Texts.size());
      lifted.Rest += '"';
      copied = end;
      lifted.Texts.push_back(std::move(text));
    }
    i = end;
  }
  lifted.Rest.append(body.substr(copied));
  return lifted;
}

}  // namespace varnel
