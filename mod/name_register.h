// Naming a register an old script writes raw: "NAME = v402" added to the
// declaration file and every raw v402 of the script made $NAME$, so that a
// script moves onto names one register at a time. The output must stay byte
// for byte the same, which both pairs compiled show.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "analysis/pair_analysis.h"
#include "mod/raw_registers.h"

namespace varnel {

// The raw register of the script under offset (its letter or digits).
std::optional<RawRegister> RawRegisterAt(const PairAnalysis& analysis, std::string_view script, std::int32_t offset);

// The edits, or the Windows-1251 text of why not: the new pair would not
// compile, or would compile to another output.
std::variant<std::vector<TextEdit>, std::string> NameRawRegister(std::string_view declarations, std::string_view script,
                                                                 const PairAnalysis& analysis, const RawRegister& raw,
                                                                 std::string_view name);

}  // namespace varnel
