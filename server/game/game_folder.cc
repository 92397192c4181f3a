/*
 * Finds the game's folder and names the log in it. A folder given by the setting is returned as it
 * is, unchecked; otherwise the search climbs from the workspace one parent at a time until a
 * folder holds both Mods and Data. Parent yields an empty string at the top, which is what ends
 * the climb.
 */
#include "server/game/game_folder.h"

#include "platform/console_tool.h"

namespace varnel {

namespace {

bool IsSeparator(char c, PathStyle style) { return c == '/' || (style == PathStyle::Windows && c == '\\'); }

std::string Joined(const std::string& folder, const std::string& name, PathStyle style) {
  if (!folder.empty() && IsSeparator(folder.back(), style)) return folder + name;
  return folder + (style == PathStyle::Windows ? "\\" : "/") + name;
}

// The folder above, or "" at the top ("/", "C:\", "\\server\share").
std::string Parent(std::string path, PathStyle style) {
  while (path.size() > 1 && IsSeparator(path.back(), style)) path.pop_back();
  const std::size_t last = path.find_last_of(style == PathStyle::Windows ? "/\\" : "/");
  if (last == std::string::npos) return "";
  if (last == 0) return path.size() > 1 ? path.substr(0, 1) : "";
  // A drive keeps its backslash, C:\H3 giving C:\, for C: alone would mean that drive's current
  // folder.
  if (style == PathStyle::Windows && last == 2 && path[1] == ':') return path.size() > 3 ? path.substr(0, 3) : "";
  // "\\server\share" is the top of a share.
  if (style == PathStyle::Windows && IsSeparator(path[0], style) && IsSeparator(path[1], style) &&
      path.find_first_of("/\\", 2) == last) {
    return "";
  }
  return path.substr(0, last);
}

}  // namespace

std::string FindGameFolder(const std::string& setting, const std::string& workspace, PathStyle style) {
  if (!setting.empty()) return setting;
  for (std::string folder = workspace; !folder.empty(); folder = Parent(folder, style)) {
    if (FolderExists(Joined(folder, "Mods", style)) && FolderExists(Joined(folder, "Data", style))) return folder;
  }
  return "";
}

std::string GameLogPath(const std::string& game_folder, PathStyle style) {
  const char* const log = style == PathStyle::Windows ? "Debug\\Era\\log.txt" : "Debug/Era/log.txt";
  return Joined(game_folder, log, style);
}

}  // namespace varnel
