#include "compiler/decl/declarations.h"

#include "compiler/decl/fast_declarations.h"
#include "compiler/decl/variable_declaration.h"
#include "compiler/scan/text_ops.h"
#include "compiler/stage/compile_error.h"

namespace varnel {

namespace {

// The constant declaration from its "(" up to end, on the cursor's line.
ErrorPlace Constant(const SourceCursor& cursor, std::int32_t start, std::int32_t end) {
  return {SourceFile::DeclarationFile, cursor.Line, start, end};
}

// Entered after the "(" at start.
void ConstantDeclaration(SourceCursor& cursor, SymbolTable& constants, std::int32_t start, PassListener* listener) {
  static constexpr Cp1251Literal kUnexpectedEnd = u8"Неожиданный конец объявления константы";
  static constexpr Cp1251Literal kBadByte = u8"Некорректный символ ";
  static constexpr Cp1251Literal kBrokeConstant = u8" прервал описание константы!";
  static constexpr ByteSet kLineEnds{kCR, kLF};

  const ReadOutcome name_outcome = ReadUntil(cursor, ByteSet{')'}, kLineEnds);
  if (name_outcome.Kind == ReadKind::EndOfData) {
    ParseError(Constant(cursor, start, cursor.Position), kTxtPrefix, {kUnexpectedEnd, "!"});
  }
  if (name_outcome.Kind == ReadKind::ForbiddenByte) {
    ParseError(Constant(cursor, start, cursor.Position + 1), kTxtPrefix,
               {kBadByte, MessagePiece::Byte(name_outcome.Byte, kLineEnds), kBrokeConstant});
  }
  if (name_outcome.Text.empty()) {
    static constexpr Cp1251Literal kEmpty = u8"Пустые константы запрещены!";
    ParseError(Constant(cursor, start, cursor.Position), kTxtPrefix, {kEmpty});
  }
  const std::string_view name = name_outcome.Text;  // not trimmed: "( A )" keeps its spaces
  const std::uint64_t hash = FoldedHash(name);
  if (constants.Lookup(name, hash) != nullptr) {
    static constexpr Cp1251Literal kHead = u8"Константа (";
    static constexpr Cp1251Literal kTail = u8") уже была объявлена ранее!";
    const auto at = static_cast<std::int32_t>(name.data() - cursor.Data);
    ParseError(Constant(cursor, at, at + static_cast<std::int32_t>(name.size())), kTxtPrefix,
               {kHead, MessagePiece::Name(name), kTail});
  }

  const auto expect = [&](std::string_view token, bool named) {
    const SeekResult result = SeekToken(cursor, ByteSet{kSpace}, token, true);
    if (result == kSeekEnd) {
      const ErrorPlace place = Constant(cursor, start, cursor.Position);
      if (named) ParseError(place, kTxtPrefix, {kUnexpectedEnd, " (", MessagePiece::Name(name), ") !"});
      ParseError(place, kTxtPrefix, {kUnexpectedEnd, "!"});
    }
    if (result != kSeekMatched) {
      const char byte = static_cast<char>(result);  // shown as it is, in braces
      ParseError(Constant(cursor, start, cursor.Position + 1), kTxtPrefix,
                 {kBadByte, "{", std::string_view(&byte, 1), "}", kBrokeConstant});
    }
  };
  expect("=", false);
  expect("'", true);

  const ReadOutcome value = ReadUntil(cursor, ByteSet{'\''}, ByteSet{});
  if (value.Kind != ReadKind::Text) {
    static constexpr Cp1251Literal kNoValue = u8"\r\nНе указано её значение!";
    ParseError(Constant(cursor, start, cursor.Position), kTxtPrefix,
               {kUnexpectedEnd, " (", MessagePiece::Name(name), ") !", kNoValue});
  }
  // A value spans lines: its CRs go, its LFs stay; readers stop at a NUL.
  // Most values need neither and stay where they are in the file.
  const std::string_view text = value.Text.substr(0, value.Text.find('\0'));
  const TextSpan span =
      text.find('\r') == std::string_view::npos ? constants.SpanOf(text) : constants.Store(StripCR(text));
  constants.Add(constants.SpanOf(name), span, hash);
  if (listener != nullptr) {
    listener->ConstantDeclared({cursor.Data + start, static_cast<std::size_t>(cursor.Position - start)}, name,
                               constants.View(span));
  }
}

void VariableDeclaration(SourceCursor& cursor, SymbolTable& variables, PassListener* listener) {
  const DeclarationStart start{cursor.Position, cursor.Line};
  const std::string_view name = ReadVariableName(cursor, kDeclarationFileRules, start);
  const std::uint64_t hash = FoldedHash(name);
  if (variables.Lookup(name, hash) != nullptr) DuplicateVariable(cursor, kDeclarationFileRules, name, start);
  const std::string_view value = ReadVariableValue(cursor, kDeclarationFileRules, name, start);
  variables.Add(variables.SpanOf(name), variables.SpanOf(value), hash);
  if (listener != nullptr) {
    const char* const first = cursor.Data + start.Position;
    listener->VariableDeclared({first, static_cast<std::size_t>(value.data() + value.size() - first)}, name, value);
  }
}

}  // namespace

void ParseDeclarations(SourceCursor& cursor, SymbolTable& variables, SymbolTable& constants, PassListener* listener) {
  variables.SetSource(cursor.Data, static_cast<std::size_t>(cursor.Size));
  constants.SetSource(cursor.Data, static_cast<std::size_t>(cursor.Size));
  while (!cursor.AtEnd()) {
    // Items go the fast path, up to one it does not take, which is taken
    // here with its errors; a listener hears of every item from here.
    if (listener == nullptr) {
      ReadDeclarationsOnFastPath(cursor, variables, constants);
      if (cursor.AtEnd()) return;
    }
    if (SeekToken(cursor, ByteSet{kLF, kCR, kSpace}, {}, false) == kSeekEnd) return;
    --cursor.Position;  // back onto the byte that starts the item
    switch (cursor.Peek()) {
      case '(': {
        const std::int32_t start = cursor.Position++;
        ConstantDeclaration(cursor, constants, start, listener);
        // The rest of the line after the closing quote is ignored.
        if (!SkipLine(cursor)) return;
        break;
      }
      case ';':
        if (!SkipLine(cursor)) return;
        break;
      default: VariableDeclaration(cursor, variables, listener); break;
    }
  }
}

}  // namespace varnel
