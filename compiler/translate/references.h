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

// value is the variable's declared value text, kind byte first.
void EmitVariable(OutputBuffer& output, std::string_view value, bool number_only, std::int32_t index);
void EmitConstant(OutputBuffer& output, std::string_view text);

}  // namespace varnel
