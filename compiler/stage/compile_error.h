// How a run ends early: every stage throws a CompileError, which the
// program's entry catches, shows and turns into exit status 1. Parse errors
// are raised through ParseError alone, which builds the description from its
// pieces; the line suffix joins it only where the message is shown
// (Shown), so an error moved down by MoveErrorLine is built once. File
// errors are raised through FileError.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "compiler/scan/cursor.h"
#include "text/cp1251.h"
#include "text/message.h"

namespace varnel {

// The file a parse error lies in; None for the errors of files as a whole.
enum class SourceFile { None, DeclarationFile, Script };

// Where a parse error lies: its line as the message names it, and the bytes
// [Begin, End) of the offending reference, name or declaration (an empty
// span where the error has no construct of its own).
struct ErrorPlace {
  SourceFile File = SourceFile::None;
  std::int32_t Line = 0;
  std::int32_t Begin = 0;
  std::int32_t End = 0;
};

struct CompileError {
  ErrorPlace place;
  // A parse error's message without its line suffix (Windows-1251); empty
  // for a file error.
  std::string description;
  // A file error's message; empty for a parse error.
  Message file_message;

  // The message as the user sees it: a file error's, or a parse error's
  // description with the suffix that names its line.
  Message Shown() const;
};

// A piece of a parse message: text as it is, a name (shown upper-cased), or
// a byte that broke off a name (between double quotes; a line end in words).
class MessagePiece {
 public:
  MessagePiece(std::string_view text) : text_(text) {}
  MessagePiece(const char* text) : text_(text) {}
  template <std::size_t N>
  MessagePiece(const Cp1251Literal<N>& text) : text_(text.view()) {}

  static MessagePiece Name(std::string_view name) { return {Kind::Name, name, 0, nullptr}; }
  static MessagePiece Byte(unsigned char byte, const ByteSet& line_ends) { return {Kind::Byte, {}, byte, &line_ends}; }

  void AppendTo(std::string& out) const;

 private:
  enum class Kind { Text, Name, Byte };
  MessagePiece(Kind kind, std::string_view text, unsigned char byte, const ByteSet* line_ends)
      : kind_(kind), text_(text), byte_(byte), line_ends_(line_ends) {}

  Kind kind_ = Kind::Text;
  std::string_view text_;
  unsigned char byte_ = 0;
  const ByteSet* line_ends_ = nullptr;
};

// Ends the run with prefix, the pieces and the line suffix of place.Line.
// Cold and out of line, so the hot paths that may fail stay small.
[[noreturn, gnu::cold, gnu::noinline]] void ParseError(const ErrorPlace& place, std::string_view prefix,
                                                       std::initializer_list<MessagePiece> pieces);

// A parse error raised where the line was counted from a point lines above
// the true one: its line, which its message names, moved down.
void MoveErrorLine(CompileError& error, std::int32_t lines);

// Ends the run with a message about a file as a whole.
[[noreturn]] void FileError(Message message);

// An error at the cursor, with no span: for an error that has no construct.
inline ErrorPlace AtCursor(SourceFile file, const SourceCursor& cursor) {
  return {file, cursor.Line, cursor.Position, cursor.Position};
}

// "\r\nОшибка в строке №" and the line number: the tail of every parse error.
std::string LineSuffix(std::int32_t line);

inline constexpr Cp1251Literal kTxtPrefix = u8"| Ошибка в *.TXT файле |\r\n";
inline constexpr Cp1251Literal kErmPrefix = u8"| Ошибка в *.ERM файле |\r\n";

}  // namespace varnel
