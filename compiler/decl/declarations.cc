#include "compiler/decl/declarations.h"

#include "compiler/decl/text_ops.h"
#include "compiler/decl/variable_declaration.h"
#include "compiler/run/fatal_error.h"

namespace varnel {

namespace {

[[noreturn]] void ConstantError(std::string_view text, const SourceCursor& cursor) {
  FatalError(Message(kTxtPrefix).Text(text).Text(LineSuffix(cursor)));
}

void ConstantDeclaration(RunState& state) {
  SourceCursor& cursor = state.Cursor;
  static constexpr Cp1251Literal kUnexpectedEnd = u8"Неожиданный конец объявления константы";
  static constexpr Cp1251Literal kBadByte = u8"Некорректный символ ";
  static constexpr Cp1251Literal kBrokeConstant = u8" прервал описание константы!";

  const ReadOutcome name_outcome = ReadUntil(cursor, ByteSet{')'}, ByteSet{kCR, kLF});
  if (name_outcome.Kind == ReadKind::EndOfData) {
    ConstantError(std::string(kUnexpectedEnd.view()) + "!", cursor);
  }
  if (name_outcome.Kind == ReadKind::ForbiddenByte) {
    ConstantError(std::string(kBadByte.view()) + ShownByte(name_outcome.Byte, ByteSet{kCR, kLF}) +
                      std::string(kBrokeConstant.view()),
                  cursor);
  }
  if (name_outcome.Text.empty()) {
    static constexpr Cp1251Literal kEmpty = u8"Пустые константы запрещены!";
    ConstantError(kEmpty, cursor);
  }
  const std::string_view name = name_outcome.Text;  // not trimmed: "( A )" keeps its spaces
  if (state.Constants.Lookup(name) != nullptr) {
    static constexpr Cp1251Literal kHead = u8"Константа (";
    static constexpr Cp1251Literal kTail = u8") уже была объявлена ранее!";
    ConstantError(std::string(kHead.view()) + UpperNameOf(name) + std::string(kTail.view()), cursor);
  }

  const auto named_end = [&] { return std::string(kUnexpectedEnd.view()) + " (" + UpperNameOf(name) + ") !"; };
  const auto expect = [&](std::string_view token, bool named) {
    const SeekResult result = SeekToken(cursor, ByteSet{kSpace}, token, true);
    if (result == kSeekEnd) ConstantError(named ? named_end() : std::string(kUnexpectedEnd.view()) + "!", cursor);
    if (result != kSeekMatched) {
      ConstantError(std::string(kBadByte.view()) + "{" + static_cast<char>(result) + "}" +
                        std::string(kBrokeConstant.view()),
                    cursor);
    }
  };
  expect("=", false);
  expect("'", true);

  const ReadOutcome value = ReadUntil(cursor, ByteSet{'\''}, ByteSet{});
  if (value.Kind != ReadKind::Text) {
    static constexpr Cp1251Literal kNoValue = u8"\r\nНе указано её значение!";
    ConstantError(named_end() + std::string(kNoValue.view()), cursor);
  }
  // A value spans lines: its CRs go, its LFs stay; readers stop at a NUL.
  // Most values need neither and stay where they are in the file.
  const std::string_view text = value.Text.substr(0, value.Text.find('\0'));
  SymbolTable& constants = state.Constants;
  const TextSpan span = text.find('\r') == std::string_view::npos ? constants.SpanOf(text) : constants.Store(StripCR(text));
  constants.Add(constants.SpanOf(name), span);
}

void VariableDeclaration(RunState& state) {
  SourceCursor& cursor = state.Cursor;
  const std::int32_t line = cursor.Line;
  const std::string_view name = ReadVariableName(cursor, kDeclarationFileRules);
  if (state.GlobalVariables.Lookup(name) != nullptr) DuplicateVariable(kDeclarationFileRules, name, cursor.Line);
  const std::string_view value = ReadVariableValue(cursor, kDeclarationFileRules, name, line);
  state.GlobalVariables.Add(state.GlobalVariables.SpanOf(name), state.GlobalVariables.SpanOf(value));
}

}  // namespace

void ParseDeclarations(RunState& state) {
  SourceCursor& cursor = state.Cursor;
  // The tables keep spans of the file, which stays loaded for the run.
  state.GlobalVariables.SetSource(cursor.Data);
  state.Constants.SetSource(cursor.Data);
  while (!cursor.AtEnd()) {
    if (SeekToken(cursor, ByteSet{kLF, kCR, kSpace}, {}, false) == kSeekEnd) return;
    --cursor.Position;  // back onto the byte that starts the item
    switch (cursor.Peek()) {
      case '(':
        ++cursor.Position;
        ConstantDeclaration(state);
        // The rest of the line after the closing quote is ignored.
        if (!SkipLine(cursor)) return;
        break;
      case ';':
        if (!SkipLine(cursor)) return;
        break;
      default:
        VariableDeclaration(state);
        break;
    }
  }
}

}  // namespace varnel
