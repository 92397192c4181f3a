// Variable references $NAME$ / @NAME@ (with an optional [index]) and constant
// references (NAME), expanded into the output buffer.
#pragma once

#include <cstdint>
#include <string_view>

#include "compiler/translate/script_pass.h"

namespace varnel {

// Entered on the sigil or the "(". With kListen, pass.Listener hears of the
// reference; a compile uses the instances without, which pay nothing for it.
template <bool kListen>
void ExpandVariableReference(ScriptPass& pass, unsigned char sigil);
template <bool kListen>
void ExpandConstantReference(ScriptPass& pass);

// The index rule, for the handler and the fast path alike: in the text
// between a variable reference's sigil and its closing byte, the name ends
// at the first "[", the index runs from there to the first "]" wherever it
// stands, and what follows that "]" is ignored.
struct NameAndIndex {
  enum class Fault { None, Unclosed, Bad };
  std::string_view Name;  // the text without its index and what follows it
  std::int32_t Index = 0;
  Fault Problem = Fault::None;  // no "]", or no integer between the brackets
};
// open is where the first "[" stands, or npos for none.
NameAndIndex SplitIndex(std::string_view text, std::size_t open);
// A variable's number, as declared, moved by an index: the sum wraps as a
// 32-bit integer does. (The declaration checked that the number parses.)
std::int32_t MovedByIndex(std::string_view number, std::int32_t index);

// value is the variable's declared value text, kind byte first.
void EmitVariable(OutputBuffer& output, std::string_view value, bool number_only, std::int32_t index);
void EmitConstant(OutputBuffer& output, std::string_view text);

}  // namespace varnel
