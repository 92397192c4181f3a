// From the places the game names back to a mod's sources: a place as the
// game prints it, the pair whose output the game loaded under that name,
// and the pair's line map, held to the output on disk.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/output_map.h"
#include "mod/mod_scripts.h"
#include "platform/platform.h"

namespace varnel {

// A script as the game names it (the bare name for Data\s, "lib\quest.erm",
// "<map folder>\quest.erm") and a place in it.
struct GameLocation {
  std::string Script;
  GamePlace Place;
};

// "quest.erm:120:7", also inside a whole pasted "Location: ..." line;
// nullopt for anything else.
std::optional<GameLocation> ReadGameLocation(std::string_view text);

// One pair's output as the game loaded it, mapped to its script.
struct MappedOutput {
  std::string OutputLabel;  // paths as messages name them, UTF-8
  std::string ScriptLabel;
  std::string Script;  // the script's bytes, for its lines
  std::optional<OutputMap> Map;
  std::string Refusal;  // Windows-1251: why there is no map
};

class GameOutputs {
 public:
  GameOutputs(const ModScripts& mod, Platform& system) : mod_(mod), system_(system) {}

  // The pairs (indices into the mod's scripts) whose output the game names
  // script: the output's name, and its folder where the name gives one and
  // the pair's path shows it; a bare name is none of lib and lib_end. A name
  // on Windows regardless of ASCII case, as its file system compares names.
  std::vector<std::size_t> Named(std::string_view script) const;
  // The output of the pair, loaded and mapped the first time asked.
  const MappedOutput& Mapped(std::size_t pair);
  // The output as messages name it: the pair's parent folder joined with NAME.erm.
  std::string OutputLabel(std::size_t pair) const;

 private:
  const ModScripts& mod_;
  Platform& system_;
  std::map<std::size_t, MappedOutput> mapped_;
};

// The script's line (1 and up) without its line end.
std::string_view LineOf(std::string_view text, std::int32_t line);

}  // namespace varnel
