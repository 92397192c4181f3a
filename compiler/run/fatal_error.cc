/*
 * Throws the error that ends a run and builds two fragments of message text, the line-number tail
 * and the quoted byte.
 */
#include "compiler/run/fatal_error.h"

#include "compiler/decl/text_ops.h"

namespace varnel {

void FatalError(Message message) { throw CompileError{std::move(message)}; }

std::string LineSuffix(std::int32_t line) {
  static constexpr Cp1251Literal kHead = u8"\r\nОшибка в строке №";
  return std::string(kHead.view()) + FormatInt32(line);
}

std::string ShownByte(unsigned char byte, const ByteSet& line_ends) {
  static constexpr Cp1251Literal kLineEnd = u8"Конец строки";
  std::string shown = "\"";
  // The caller's set decides, so one byte may be worded for one file kind and shown raw for
  // another.
  if (line_ends.Contains(byte)) {
    shown += kLineEnd.view();
  } else {
    shown += static_cast<char>(byte);
  }
  return shown + "\"";
}

}  // namespace varnel
