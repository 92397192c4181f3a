// How every stage ends the run: FatalError throws a CompileError, which the
// program's entry catches, shows and turns into exit status 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "compiler/scan/cursor.h"
#include "text/cp1251.h"
#include "text/message.h"

namespace varnel {

struct CompileError {
  Message message;
};

[[noreturn]] void FatalError(Message message);

// "\r\nОшибка в строке №" and the line number: the tail of every parse error.
std::string LineSuffix(std::int32_t line);
inline std::string LineSuffix(const SourceCursor& cursor) { return LineSuffix(cursor.Line); }

inline constexpr Cp1251Literal kTxtPrefix = u8"| Ошибка в *.TXT файле |\r\n";
inline constexpr Cp1251Literal kErmPrefix = u8"| Ошибка в *.ERM файле |\r\n";

// A byte that broke off a name, between double quotes; a line end is named
// in words.
std::string ShownByte(unsigned char byte, const ByteSet& line_ends);

}  // namespace varnel
