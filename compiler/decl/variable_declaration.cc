#include "compiler/decl/variable_declaration.h"

#include "compiler/decl/text_ops.h"
#include "compiler/run/fatal_error.h"

namespace varnel {

// A lone LF ends a declaration-file line as CR does, so files saved with
// LF-only line ends read the same as CR LF ones.
const VariableDeclarationRules kDeclarationFileRules{
    {kCR, kLF, '$', '@'}, {kCR, kLF}, {kCR, kLF, ';'}, kTxtPrefix.view()};
const VariableDeclarationRules kScriptRules{{kLF, '$', '@'}, {kLF}, {kLF, ';'}, kErmPrefix.view()};

std::string_view ReadVariableName(SourceCursor& cursor, const VariableDeclarationRules& rules) {
  const ReadOutcome outcome = ReadUntil(cursor, ByteSet{'='}, rules.NameErrors);
  if (outcome.Kind == ReadKind::EndOfData) {
    static constexpr Cp1251Literal kText = u8"Неожиданный конец объявления переменной!";
    FatalError(Message(rules.Prefix).Text(kText).Text(LineSuffix(cursor)));
  }
  if (outcome.Kind == ReadKind::ForbiddenByte) {
    static constexpr Cp1251Literal kHead = u8"Некорректный символ ";
    static constexpr Cp1251Literal kTail = u8" прервал описание переменной!";
    FatalError(Message(rules.Prefix)
                   .Text(kHead)
                   .Text(ShownByte(outcome.Byte, rules.LineEnds))
                   .Text(kTail)
                   .Text(LineSuffix(cursor)));
  }
  // Nothing before the "=", or only blanks, or a leading "[": the empty name.
  const std::string_view name = TrimBlanks(outcome.Text);
  return name.substr(0, name.find('['));
}

void DuplicateVariable(const VariableDeclarationRules& rules, std::string_view name, std::int32_t line) {
  static constexpr Cp1251Literal kHead = u8"Переменная $";
  static constexpr Cp1251Literal kTail = u8"$ уже была объявлена ранее!";
  FatalError(Message(rules.Prefix).Text(kHead).Text(UpperNameOf(name)).Text(kTail).Text(LineSuffix(line)));
}

std::string_view ReadVariableValue(SourceCursor& cursor, const VariableDeclarationRules& rules, std::string_view name,
                       std::int32_t declaration_line) {
  if (cursor.AtEnd()) {
    static constexpr Cp1251Literal kHead = u8"Неожиданный конец объявления переменной $";
    FatalError(Message(rules.Prefix).Text(kHead).Text(UpperNameOf(name)).Text("$ !").Text(LineSuffix(cursor)));
  }
  const std::int32_t start = cursor.Position;
  const ReadOutcome outcome = ReadUntil(cursor, rules.ValueStops, ByteSet{});
  const std::string_view text =
      outcome.Kind == ReadKind::Text
          ? outcome.Text
          : std::string_view(cursor.Data + start, static_cast<std::size_t>(cursor.Size - start));
  const std::string_view value = TrimBlanks(text);
  if (ParseTypedValue(value).Kind == 0) {
    static constexpr Cp1251Literal kHead = u8"Некорректное значение переменной $";
    FatalError(
        Message(rules.Prefix).Text(kHead).Text(UpperNameOf(name)).Text("$ !").Text(LineSuffix(declaration_line)));
  }
  return value;
}

}  // namespace varnel
