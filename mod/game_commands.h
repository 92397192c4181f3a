// The mod tool's commands from the game back to the sources: where (a place
// the game names, as the script place it came from) and names (the game's
// dumps with the names of the registers and the places of the sources).
#pragma once

#include <string>

#include "analysis/output_map.h"
#include "mod/mod_scripts.h"
#include "mod/mod_tool.h"
#include "mod/register_ledger.h"
#include "platform/platform.h"
#include "text/message.h"

namespace varnel {

// The script place of a place the game names, or why there is none.
struct WhereAnswer {
  int Status = 0;          // as where's: 0 found, 1 no such output or place, 2 a place not understood
  std::string Script;      // UTF-8, the mod's path of the script
  ScriptPlace Place;       // in the script's bytes
  std::string ScriptText;  // the script's bytes, Windows-1251
  Message Text;            // "src/quest.erm:97:3", or the message why not
};
WhereAnswer FindWhere(const std::string& place, const ModScripts& mod, Platform& system);

// Prints "src/quest.erm:97:3: <the script's line>". Status 1 when no pair's
// output has that name, the output is stale or the place is past its end.
int WherePlace(const std::string& place, const ModScripts& mod, Platform& system, ToolConsole& console);

// Prints the dump, tracking file or log with each shared register that a
// name claims followed by "(GOLD, quest.txt)", and each "on line N at pos P"
// and each "Location:" line of a record of the log that names a pair's
// output followed by its script place. Status 2 when the file cannot
// be read.
int NameDump(const std::string& file, const ModScripts& mod, Platform& system, ToolConsole& console);

// One line of a dump with its registers named: the ledger's names, by the
// file they are declared in.
Message WithRegisterNames(std::string_view line, const RegisterLedger& ledger);

}  // namespace varnel
