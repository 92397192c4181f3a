/*
 * Reads one declaration in two steps over a shared cursor: ReadVariableName takes the bytes up to
 * the "=", then ReadVariableValue those up to a stop byte. The rules passed in choose the refused
 * bytes, the stops and the message prefix, so the same code serves both kinds of file. Errors
 * leave through ParseError with the span of the faulty text, and the code behind such a call
 * relies on it not returning.
 */
#include "compiler/decl/variable_declaration.h"

#include "compiler/decl/typed_value.h"
#include "compiler/scan/text_ops.h"

namespace varnel {

// A lone LF ends a declaration-file line as CR does, so files saved with
// LF-only line ends read the same as CR LF ones.
const VariableDeclarationRules kDeclarationFileRules{
    {kCR, kLF, '$', '@'}, {kCR, kLF}, {kCR, kLF, ';'}, kTxtPrefix.view(), SourceFile::DeclarationFile};
// CR is in none of these sets, so in "v25\r\n" the value runs up to the LF and TrimBlanks then
// drops the CR.
const VariableDeclarationRules kScriptRules{{kLF, '$', '@'}, {kLF}, {kLF, ';'}, kErmPrefix.view(), SourceFile::Script};

namespace {

// The declaration from its start up to end.
ErrorPlace Declaration(const VariableDeclarationRules& rules, const DeclarationStart& start, std::int32_t end) {
  return {rules.File, start.Line, start.Position, end};
}

}  // namespace

std::string_view ReadVariableName(SourceCursor& cursor, const VariableDeclarationRules& rules,
                                  const DeclarationStart& start) {
  const ReadOutcome outcome = ReadUntil(cursor, ByteSet{'='}, rules.NameErrors);
  if (outcome.Kind == ReadKind::EndOfData) {
    static constexpr Cp1251Literal kText = u8"Неожиданный конец объявления переменной!";
    ParseError(Declaration(rules, start, cursor.Position), rules.Prefix, {kText});
  }
  if (outcome.Kind == ReadKind::ForbiddenByte) {
    static constexpr Cp1251Literal kHead = u8"Некорректный символ ";
    static constexpr Cp1251Literal kTail = u8" прервал описание переменной!";
    // The refused byte is the last of the span.
    ParseError(Declaration(rules, start, cursor.Position + 1), rules.Prefix,
               {kHead, MessagePiece::Byte(outcome.Byte, rules.LineEnds), kTail});
  }
  // Nothing before the "=", or only blanks, or a leading "[": the empty name.
  const std::string_view name = TrimBlanks(outcome.Text);
  // Trimming comes before the cut, so "ARR [5]" gives "ARR " with its blank. Without a "[" find
  // gives npos and the whole name stays.
  return name.substr(0, name.find('['));
}

void DuplicateVariable(const SourceCursor& cursor, const VariableDeclarationRules& rules, std::string_view name,
                       const DeclarationStart& start) {
  static constexpr Cp1251Literal kHead = u8"Переменная $";
  static constexpr Cp1251Literal kTail = u8"$ уже была объявлена ранее!";
  // The name must be a view into the cursor's data; a copy would make this pointer difference
  // meaningless.
  const auto at = static_cast<std::int32_t>(name.data() - cursor.Data);
  ParseError({rules.File, start.Line, at, at + static_cast<std::int32_t>(name.size())}, rules.Prefix,
             {kHead, MessagePiece::Name(name), kTail});
}

std::string_view ReadVariableValue(SourceCursor& cursor, const VariableDeclarationRules& rules, std::string_view name,
                                   const DeclarationStart& start) {
  if (cursor.AtEnd()) {
    static constexpr Cp1251Literal kHead = u8"Неожиданный конец объявления переменной $";
    ParseError(Declaration(rules, start, cursor.Position), rules.Prefix, {kHead, MessagePiece::Name(name), "$ !"});
  }
  // Saved before ReadUntil moves the cursor, as the fallback below rebuilds the text from here.
  const std::int32_t value_start = cursor.Position;
  const ReadOutcome outcome = ReadUntil(cursor, rules.ValueStops, ByteSet{});
  // A value that meets no stop byte is no error: the rest of the data is taken, so the last line
  // needs no line end.
  const std::string_view text =
      outcome.Kind == ReadKind::Text
          ? outcome.Text
          : std::string_view(cursor.Data + value_start, static_cast<std::size_t>(cursor.Size - value_start));
  const std::string_view value = TrimBlanks(text);
  // An empty value, as in "NAME = ;", is refused here too, being shorter than two bytes.
  if (ParseTypedValue(value).Kind == 0) {
    static constexpr Cp1251Literal kHead = u8"Некорректное значение переменной $";
    // The span ends with the untrimmed text, just before the stop byte.
    const auto end = static_cast<std::int32_t>(text.data() + text.size() - cursor.Data);
    ParseError(Declaration(rules, start, end), rules.Prefix, {kHead, MessagePiece::Name(name), "$ !"});
  }
  return value;
}

}  // namespace varnel
