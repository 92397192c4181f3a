// The scripts of a mod folder: every NAME.erm with a NAME.txt beside it, at
// any depth, is a pair; every other .erm is a plain script, for the ledger
// alone, unless it is the output of a pair (NAME.erm in the parent of the
// pair's folder), which is that pair and not another script.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace varnel {

struct ModScript {
  std::string Folder;  // as the walk reached it: the root joined with the folders below it
  std::string Name;    // the file name without ".erm"
  bool Pair = false;
};

struct ModScripts {
  std::vector<ModScript> Scripts;  // in the order of the walk, the names of a folder sorted
  bool Cut = false;                // the walk stopped past the most files it looks at
};

// Folders named .git and node_modules are skipped, links to folders are not
// followed; past most_files entries the walk stops.
inline constexpr std::size_t kMostFiles = 100000;
ModScripts FindModScripts(const std::string& root, PathStyle style, std::size_t most_files = kMostFiles);

// folder joined with a name below it; "." in front is left out.
std::string JoinPath(const std::string& folder, const std::string& name, PathStyle style);

}  // namespace varnel
