/*
 * Turns a message into terminal output in two passes. The first decodes each piece by its kind
 * into one run of code points; the second folds line ends, replaces control characters and encodes
 * as UTF-8.
 */
#include "text/terminal_text.h"

#include <string_view>

#include "text/cp1251.h"
#include "text/utf8.h"

namespace varnel {

namespace {

char32_t Shown(char32_t code) {
  if (code == '\t' || code == '\n') return code;
  if (code < 0x20) return 0x2400 + code;
  if (code == 0x7F) return 0x2421;
  if (code >= 0x80 && code < 0xA0) return kReplacementCharacter;
  return code;
}

}  // namespace

std::string MessageForTerminal(const Message& message) {
  std::u32string codes;
  for (const Message::Piece& piece : message.pieces()) {
    const std::string_view bytes = piece.Bytes;
    if (piece.Kind == Message::PieceKind::Path) {
      for (std::size_t i = 0; i < bytes.size();) codes += DecodeUtf8Lenient(bytes, i);
    } else {
      for (const char c : bytes) codes += Cp1251ToUnicode(static_cast<unsigned char>(c));
    }
  }
  std::string out;
  out.reserve(codes.size() * 2 + 1);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    // Works on the joined code points, so a pair split between two pieces is still found. Only the
    // CR right before LF goes: CR CR LF gives U+240D and LF.
    if (codes[i] == '\r' && i + 1 < codes.size() && codes[i + 1] == '\n') continue;
    AppendUtf8(out, Shown(codes[i]));
  }
  out += '\n';
  return out;
}

}  // namespace varnel
