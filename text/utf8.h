// UTF-8, the encoding of the Linux terminal and of Linux file names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace varnel {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t code);

// Decodes the UTF-8 sequence at text[i] and moves i behind it. Where no valid
// sequence starts (overlong forms, surrogates and code points above U+10FFFF
// are not valid), the longest start of one, at least one byte, becomes one
// U+FFFD, as the Unicode standard recommends and lenient decoders do.
char32_t DecodeUtf8Lenient(std::string_view text, std::size_t& i);

}  // namespace varnel
