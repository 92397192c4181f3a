// The ledger as the table modders used to keep by hand: register, name,
// file and line, and who else claims the register; as aligned plain text,
// CSV or a Markdown table.
#pragma once

#include <vector>

#include "mod/register_ledger.h"
#include "text/message.h"

namespace varnel {

enum class TableFormat { Text, Csv, Markdown };

// One message a line, the heading first.
std::vector<Message> RegistersTable(const RegisterLedger& ledger, TableFormat format);

}  // namespace varnel
