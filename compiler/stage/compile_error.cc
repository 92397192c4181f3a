/*
 * Joins a parse error's pieces into its description at the throw, but keeps the line number apart,
 * so it can still be shifted before the message is shown.
 */
#include "compiler/stage/compile_error.h"

#include "compiler/scan/text_ops.h"

namespace varnel {

void MessagePiece::AppendTo(std::string& out) const {
  switch (kind_) {
    case Kind::Text: out += text_; break;
    case Kind::Name: out += UpperNameOf(text_); break;
    case Kind::Byte: {
      static constexpr Cp1251Literal kLineEnd = u8"Конец строки";
      out += '"';
      // Only the Byte factory makes this kind, so line_ends_ is set here; the piece holds just the
      // set's address, so the set must outlive it.
      if (line_ends_->Contains(byte_)) {
        out += kLineEnd.view();
      } else {
        out += static_cast<char>(byte_);
      }
      out += '"';
      break;
    }
  }
}

void ParseError(const ErrorPlace& place, std::string_view prefix, std::initializer_list<MessagePiece> pieces) {
  CompileError error;
  error.place = place;
  error.description = prefix;
  for (const MessagePiece& piece : pieces) piece.AppendTo(error.description);
  throw error;
}

Message CompileError::Shown() const {
  if (description.empty()) return file_message;
  Message shown(description);
  shown.Text(LineSuffix(place.Line));
  return shown;
}

void MoveErrorLine(CompileError& error, std::int32_t lines) {
  if (error.place.File != SourceFile::None) error.place.Line += lines;
}

void FileError(Message message) { throw CompileError{{}, {}, std::move(message)}; }

std::string LineSuffix(std::int32_t line) {
  static constexpr Cp1251Literal kHead = u8"\r\nОшибка в строке №";
  return std::string(kHead.view()) + FormatInt32(line);
}

}  // namespace varnel
