#include "compiler/translate/references.h"

#include "compiler/scan/byte_blocks.h"
#include "compiler/scan/text_ops.h"
#include "compiler/stage/compile_error.h"

namespace varnel {

namespace {

// The errors live apart from the hot path, which then keeps fewer registers.
// Each names the whole reference, from its first byte at start up to the
// cursor.
[[noreturn, gnu::cold, gnu::noinline]] void ReferenceError(std::string_view prefix, std::string_view text,
                                                           const SourceCursor& cursor, std::int32_t start) {
  ParseError({SourceFile::Script, cursor.Line, start, cursor.Position}, prefix, {text});
}

// "head NAME tail", the name upper-cased.
[[noreturn, gnu::cold, gnu::noinline]] void UnknownName(std::string_view prefix, std::string_view head,
                                                        std::string_view name, std::string_view tail,
                                                        const SourceCursor& cursor, std::int32_t start) {
  ParseError({SourceFile::Script, cursor.Line, start, cursor.Position}, prefix, {head, MessagePiece::Name(name), tail});
}

// ReadUntil with the closing byte as stop set and LF as error set: the same
// outcome, but a vector search, as every reference of a script comes here.
// The same search notes the first "[" of the name, for an index.
ReadOutcome ReadReferenceName(SourceCursor& cursor, char closing, const char** bracket) {
  const char* const begin = cursor.Data + cursor.Position;
  const char* const end = cursor.Data + cursor.Size;
  const ByteBlock closing_bytes = SplatByte(closing), lf = SplatByte('\n'), open = SplatByte('[');
  *bracket = nullptr;
  const char* p = begin;
  const char* stop = end;
  for (; end - p >= 16; p += 16) {
    const ByteBlock bytes = LoadBlock(p);
    const std::uint32_t stops = BitsOf((bytes == closing_bytes) | (bytes == lf));
    if (*bracket == nullptr) {
      // Only a "[" before the stop belongs to the name.
      const std::uint32_t opens = BitsOf(bytes == open) & (stops == 0 ? 0xFFFFu : (stops ^ (stops - 1)) >> 1);
      if (opens != 0) *bracket = p + FirstSet(opens);
    }
    if (stops != 0) {
      stop = p + FirstSet(stops);
      break;
    }
  }
  if (stop == end) {
    for (; p != end && *p != closing && *p != '\n'; ++p) {
      if (*p == '[' && *bracket == nullptr) *bracket = p;
    }
    stop = p;
  }
  cursor.Position = static_cast<std::int32_t>(stop - cursor.Data);
  if (stop == end) return {};
  if (*stop == '\n') return {ReadKind::ForbiddenByte, kLF, {}};
  ++cursor.Position;
  return {ReadKind::Text, 0, {begin, static_cast<std::size_t>(stop - begin)}};
}

// The reference from its first byte at start up to the cursor.
std::string_view WholeReference(const SourceCursor& cursor, std::int32_t start) {
  return {cursor.Data + start, static_cast<std::size_t>(cursor.Position - start)};
}

[[noreturn, gnu::cold, gnu::noinline]] void LineEndBroke(std::string_view prefix, std::string_view tail,
                                                         const SourceCursor& cursor, std::int32_t start) {
  static constexpr Cp1251Literal kHead = u8"Некорректный символ ";
  static constexpr ByteSet kLineEnds{kLF};
  ParseError({SourceFile::Script, cursor.Line, start, cursor.Position}, prefix,
             {kHead, MessagePiece::Byte(kLF, kLineEnds), tail});
}

}  // namespace

NameAndIndex SplitIndex(std::string_view text, std::size_t open) {
  if (open == std::string_view::npos) return {text};
  const std::size_t close = text.find(']');  // the first "]" anywhere
  if (close == std::string_view::npos) return {text, 0, NameAndIndex::Fault::Unclosed};
  if (close < open + 2) return {text, 0, NameAndIndex::Fault::Bad};
  const auto parsed = ParseInteger(text.substr(open + 1, close - open - 1));
  if (!parsed) return {text, 0, NameAndIndex::Fault::Bad};
  return {text.substr(0, open), *parsed};
}

std::int32_t MovedByIndex(std::string_view number, std::int32_t index) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ParseInteger(number).value_or(0)) +
                                   static_cast<std::uint32_t>(index));
}

void EmitVariable(OutputBuffer& output, std::string_view value, bool number_only, std::int32_t index) {
  const std::string_view text = value.substr(1);  // the number exactly as declared
  if (!number_only) output.EmitByte(value[0]);
  if (index == 0) {
    output.Emit(text);
    return;
  }
  output.Emit(FormatInt32(MovedByIndex(text, index)));
}

void EmitConstant(OutputBuffer& output, std::string_view text) { output.Emit(text); }

template <bool kListen>
void ExpandVariableReference(ScriptPass& pass, unsigned char sigil) {
  SourceCursor& cursor = pass.Cursor;
  const std::int32_t start = cursor.Position++;
  const char* bracket = nullptr;
  const ReadOutcome outcome = ReadReferenceName(cursor, static_cast<char>(sigil), &bracket);
  if (outcome.Kind == ReadKind::EndOfData) {
    static constexpr Cp1251Literal kText = u8"Неожиданный конец переменной!";
    ReferenceError(kErmPrefix, kText, cursor, start);
  }
  if (outcome.Kind == ReadKind::ForbiddenByte) {
    static constexpr Cp1251Literal kTail = u8" прервал переменную!";
    LineEndBroke(kErmPrefix, kTail, cursor, start);
  }
  // Lookups fold case themselves, so the name is looked up as written; it is
  // upper-cased only for a message.
  std::string_view name = outcome.Text;
  if (name.empty()) {
    static constexpr Cp1251Literal kText = u8"Пустые переменные запрещены!";
    ReferenceError(kErmPrefix, kText, cursor, start);
  }
  const NameAndIndex split =
      SplitIndex(name, bracket != nullptr ? static_cast<std::size_t>(bracket - name.data()) : std::string_view::npos);
  if (split.Problem == NameAndIndex::Fault::Unclosed) {
    static constexpr Cp1251Literal kText = u8"Отсутствует закрывающая скобка индекса переменной!";
    ReferenceError(kErmPrefix, kText, cursor, start);
  }
  if (split.Problem == NameAndIndex::Fault::Bad) {
    static constexpr Cp1251Literal kText = u8"Некорректный индекс переменной!";
    ReferenceError(kErmPrefix, kText, cursor, start);
  }
  name = split.Name;
  const std::int32_t index = split.Index;
  // A name is in one table at most: a script-local declaration may not reuse
  // a global name. Most references name globals, so they are looked for
  // first; both tables hash a name alike, so it is hashed once.
  std::string_view value;
  const std::uint64_t hash = FoldedHash(name);
  if (const TextSpan* global = pass.GlobalVariables.Lookup(name, hash)) {
    value = pass.GlobalVariables.View(*global);
  } else if (const TextSpan* local = pass.LocalVariables.Lookup(name, hash)) {
    value = pass.LocalVariables.View(*local);
  } else {
    if constexpr (kListen) pass.Listener->VariableReferenced(WholeReference(cursor, start), name, index, {});
    static constexpr Cp1251Literal kHead = u8"Переменной $";
    static constexpr Cp1251Literal kTail = u8"$ не существует!";
    UnknownName(kErmPrefix, kHead, name, kTail, cursor, start);
  }
  if constexpr (kListen) pass.Listener->VariableReferenced(WholeReference(cursor, start), name, index, value);
  EmitVariable(pass.Output, value, sigil == '@', index);
}

template <bool kListen>
void ExpandConstantReference(ScriptPass& pass) {
  SourceCursor& cursor = pass.Cursor;
  const std::int32_t start = cursor.Position++;
  const char* bracket = nullptr;  // no index in a constant's name
  const ReadOutcome outcome = ReadReferenceName(cursor, ')', &bracket);
  if (outcome.Kind == ReadKind::EndOfData) {
    static constexpr Cp1251Literal kText = u8"Неожиданный конец константы!";
    ReferenceError(kTxtPrefix, kText, cursor, start);
  }
  if (outcome.Kind == ReadKind::ForbiddenByte) {
    static constexpr Cp1251Literal kTail = u8" прервал константу!";
    LineEndBroke(kTxtPrefix, kTail, cursor, start);
  }
  if (outcome.Text.empty()) {
    static constexpr Cp1251Literal kText = u8"Пустые константы запрещены!";
    ReferenceError(kTxtPrefix, kText, cursor, start);
  }
  const TextSpan* text = pass.Constants.Lookup(outcome.Text);
  if (text == nullptr) {
    if constexpr (kListen) pass.Listener->ConstantReferenced(WholeReference(cursor, start), outcome.Text, {});
    // The one message without a file-kind prefix.
    static constexpr Cp1251Literal kHead = u8"Константы (";
    static constexpr Cp1251Literal kTail = u8") не существует!";
    UnknownName({}, kHead, outcome.Text, kTail, cursor, start);
  }
  if constexpr (kListen) {
    pass.Listener->ConstantReferenced(WholeReference(cursor, start), outcome.Text, pass.Constants.View(*text));
  }
  EmitConstant(pass.Output, pass.Constants.View(*text));
}

template void ExpandVariableReference<false>(ScriptPass&, unsigned char);
template void ExpandVariableReference<true>(ScriptPass&, unsigned char);
template void ExpandConstantReference<false>(ScriptPass&);
template void ExpandConstantReference<true>(ScriptPass&);

}  // namespace varnel
