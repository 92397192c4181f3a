/*
 * Leads a place printed by the game back to the pair of sources behind it. ReadGameLocation splits
 * the text into a script name, a line and a position; Named turns the name into indices of pairs;
 * Mapped takes such an index, loads the pair's two sources and its output and has MapPairOutput
 * make the line map. Results are kept by index, so one GameOutputs does not see files that change
 * after a pair was first asked for. An index must belong to the Scripts of the mod the object was
 * made with.
 */
#include "mod/game_outputs.h"

#include <variant>

#include "text/cp1251.h"

namespace varnel {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A number of 1 and up, all digits.
std::optional<std::int32_t> Counted(std::string_view digits) {
  // Nine digits give at most 999999999, which fits std::int32_t, so the sum below cannot overflow.
  if (digits.empty() || digits.size() > 9) return std::nullopt;
  std::int32_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1) return std::nullopt;
  return value;
}

// Changes A to Z alone; the UTF-8 bytes of Cyrillic letters lie outside that range and stay as
// they are.
std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool IsSeparator(char c, PathStyle style) { return c == '/' || (style == PathStyle::Windows && c == '\\'); }

// The parts of a path between its separators, the empty ones left out.
std::vector<std::string> PartsOf(std::string_view path, PathStyle style) {
  std::vector<std::string> parts;
  std::string part;
  for (const char c : path) {
    if (IsSeparator(c, style)) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

}  // namespace

std::optional<GameLocation> ReadGameLocation(std::string_view text) {
  text = Trimmed(text);
  static constexpr std::string_view kLocation = "Location:";
  if (const std::size_t at = text.find(kLocation); at != std::string_view::npos) {
    text = Trimmed(text.substr(at + kLocation.size()));
  }
  const std::size_t second = text.rfind(':');
  // With second at 0, second - 1 would wrap around to npos and the next search would cover the
  // whole text.
  if (second == std::string_view::npos || second == 0) return std::nullopt;
  const std::size_t first = text.rfind(':', second - 1);
  if (first == std::string_view::npos || first == 0) return std::nullopt;
  const auto line = Counted(text.substr(first + 1, second - first - 1));
  const auto pos = Counted(text.substr(second + 1));
  if (!line || !pos) return std::nullopt;
  return GameLocation{std::string(text.substr(0, first)), {*line, *pos}};
}

std::vector<std::size_t> GameOutputs::Named(std::string_view script) const {
  // The game's names have backslashes on every system.
  const std::vector<std::string> named = PartsOf(script, PathStyle::Windows);
  std::vector<std::size_t> found;
  if (named.empty()) return found;
  const PathStyle style = system_.Style();
  const auto same = [&](const std::string& a, const std::string& b) {
    return style == PathStyle::Windows ? AsciiLower(a) == AsciiLower(b) : a == b;
  };
  std::vector<std::size_t> unknown_folder;  // the pair's path does not show the output's folder
  for (std::size_t i = 0; i < mod_.Scripts.size(); ++i) {
    const ModScript& pair = mod_.Scripts[i];
    if (!pair.Pair || !same(pair.Name + ".erm", named.back())) continue;
    // The output lies beside the pair's folder: its folder is the one above.
    const std::vector<std::string> parts = PartsOf(pair.Folder, style);
    const bool known =
        parts.size() >= 2 && parts[parts.size() - 2] != "." && parts[parts.size() - 2] != ".." && parts.back() != "..";
    // True of a folder such as src or ../src, which shows no real name above it.
    if (!known) {
      unknown_folder.push_back(i);
      continue;
    }
    const std::string& folder = parts[parts.size() - 2];
    // Only the last folder of the name is compared: lib\quest.erm fits Data/s/lib/src, where lib
    // stands above src. The bare quest.erm fits Data/s/src and passes over the lib pair.
    const bool fits =
        named.size() >= 2 ? same(folder, named[named.size() - 2]) : !same(folder, "lib") && !same(folder, "lib_end");
    if (fits) found.push_back(i);
  }
  // Pairs of unknown folder are offered only when none fits for certain, so they cannot make a
  // sure match ambiguous.
  return found.empty() ? unknown_folder : found;
}

std::string GameOutputs::OutputLabel(std::size_t pair) const {
  const ModScript& script = mod_.Scripts[pair];
  const PathStyle style = system_.Style();
  std::string folder = script.Folder;
  // The parent of the folder, by its name where the path has one.
  std::size_t end = folder.size();
  while (end > 0 && IsSeparator(folder[end - 1], style)) --end;
  std::size_t start = end;
  while (start > 0 && !IsSeparator(folder[start - 1], style)) --start;
  const std::string_view last = std::string_view(folder).substr(start, end - start);
  // Data/s/src is cut to Data/s/, and a lone src becomes the current folder. A last part of . or
  // .. is no name to cut, so .. is joined on instead.
  if (end > 0 && last != "." && last != "..") {
    folder.resize(start);
    if (folder.empty()) folder = ".";
  } else {
    folder = JoinPath(folder, "..", style);
  }
  return JoinPath(folder, script.Name + ".erm", style);
}

const MappedOutput& GameOutputs::Mapped(std::size_t pair) {
  if (const auto found = mapped_.find(pair); found != mapped_.end()) return found->second;
  // The entry is made before loading, so the early returns below leave their refusal in it.
  // References into a std::map stay valid when other pairs are added.
  MappedOutput& out = mapped_[pair];
  const ModScript& script = mod_.Scripts[pair];
  const PathStyle style = system_.Style();
  out.OutputLabel = OutputLabel(pair);
  out.ScriptLabel = JoinPath(script.Folder, script.Name + ".erm", style);
  const auto load = [&](const std::string& path, std::string& text) {
    LoadedFile file;
    const LoadStatus status = system_.LoadFile(NativePath::FromUtf8(path), file);
    // An empty file counts as loaded, and text keeps its empty value.
    if (status == LoadStatus::Empty) return true;
    if (status != LoadStatus::Ok) return false;
    text.assign(file.Data.get(), static_cast<std::size_t>(file.Size));
    return true;
  };
  std::string declarations;
  std::string output;
  if (!load(JoinPath(script.Folder, script.Name + ".txt", style), declarations) || !load(out.ScriptLabel, out.Script)) {
    static constexpr Cp1251Literal kText = u8"исходники пары не читаются";
    out.Refusal = std::string(kText.view());
    return out;
  }
  if (!load(out.OutputLabel, output)) {
    static constexpr Cp1251Literal kText = u8"вывода нет: скомпилируйте пару";
    out.Refusal = std::string(kText.view());
    return out;
  }
  auto map = MapPairOutput(declarations, out.Script, output);
  if (std::holds_alternative<std::string>(map)) {
    out.Refusal = std::get<std::string>(std::move(map));
  } else {
    out.Map = std::get<OutputMap>(std::move(map));
  }
  return out;
}

std::string_view LineOf(std::string_view text, std::int32_t line) {
  std::size_t start = 0;
  for (std::int32_t n = 1; n < line; ++n) {
    const std::size_t lf = text.find('\n', start);
    // A line past the end gives an empty view, the same as an empty line does.
    if (lf == std::string_view::npos) return {};
    start = lf + 1;
  }
  // After a final line feed start equals the size, which substr accepts. The result points into
  // text, which must outlive it.
  std::string_view rest = text.substr(start);
  rest = rest.substr(0, rest.find('\n'));
  if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
  return rest;
}

}  // namespace varnel
