// The launcher's own texts, as Windows-1251 bytes; each side converts them
// for its toolkit where they are shown.
#pragma once

#include "text/cp1251.h"

namespace varnel::launcher {

inline constexpr Cp1251Literal kFormCaption = u8"IDE for Varnel 2B version 1.0";
inline constexpr Cp1251Literal kLabelText = u8"Имя исходного ЕРМ или TXT файла: ";  // Cyrillic ЕРМ
inline constexpr Cp1251Literal kBrowseText = u8"...";
inline constexpr Cp1251Literal kCompileText = u8"Compile";
inline constexpr Cp1251Literal kDialogTitle = u8"Открыть...";
inline constexpr Cp1251Literal kFilterName = u8"Исходные файлы";
// The compiler's own caption, for its messages that the Linux launcher shows.
inline constexpr Cp1251Literal kCompilerCaption = u8"Varnel 2B  version 1.0";

}  // namespace varnel::launcher
