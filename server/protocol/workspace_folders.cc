/*
 * Reads the client's folders out of its JSON and builds the request for file events. Both folder
 * functions go through AddFolders, which turns URIs into paths and adds none that the list already
 * holds. Nested members are checked to be objects before value() is called on them, since it
 * throws on other JSON.
 */
#include "server/protocol/workspace_folders.h"

#include <algorithm>

#include "server/workspace/file_uri.h"

namespace varnel {

namespace {

void AddFolders(std::vector<std::string>& folders, const Json& list, PathStyle style, bool remove) {
  if (!list.is_array()) return;
  for (const Json& folder : list) {
    // An entry without a string uri, or with one that gives no path, is passed over and the rest
    // still count.
    if (!folder.is_object() || !folder.value("uri", Json()).is_string()) continue;
    const std::optional<std::string> path = PathOfFileUri(folder["uri"].get<std::string>(), style);
    if (!path) continue;
    const auto at = std::find(folders.begin(), folders.end(), *path);
    if (remove && at != folders.end()) folders.erase(at);
    if (!remove && at == folders.end()) folders.push_back(*path);
  }
}

}  // namespace

std::vector<std::string> InitialFolders(const Json& params, PathStyle style) {
  std::vector<std::string> folders;
  AddFolders(folders, params.value("workspaceFolders", Json()), style, false);
  // A list with no usable folder falls through to rootUri, as a missing one does.
  if (!folders.empty()) return folders;
  if (const Json root = params.value("rootUri", Json()); root.is_string()) {
    if (const std::optional<std::string> path = PathOfFileUri(root.get<std::string>(), style)) return {*path};
  }
  // Already a path, not a URI, so it is taken as it stands.
  if (const Json root = params.value("rootPath", Json()); root.is_string() && !root.get<std::string>().empty()) {
    return {root.get<std::string>()};
  }
  return folders;
}

std::vector<std::string> ChangedFolders(std::vector<std::string> folders, const Json& params, PathStyle style) {
  const Json event = params.value("event", Json::object());
  if (!event.is_object()) return folders;
  // Removed goes first, so a folder in both lists stays: {a, b} with a removed and added becomes
  // {b, a}.
  AddFolders(folders, event.value("removed", Json()), style, true);
  AddFolders(folders, event.value("added", Json()), style, false);
  return folders;
}

bool WatchesFilesOnRequest(const Json& params) {
  const Json capabilities = params.value("capabilities", Json::object());
  if (!capabilities.is_object()) return false;
  const Json workspace = capabilities.value("workspace", Json::object());
  if (!workspace.is_object()) return false;
  const Json watched = workspace.value("didChangeWatchedFiles", Json::object());
  // A missing or non-boolean value compares unequal to true and so counts as no.
  return watched.is_object() && watched.value("dynamicRegistration", Json()) == true;
}

Json WatchedFilesRegistration() {
  const Json watchers = {{{"globPattern", "**/*.erm"}}, {{"globPattern", "**/*.txt"}}};
  return {{"jsonrpc", "2.0"},
          {"id", "varnel-watched-files"},
          {"method", "client/registerCapability"},
          {"params",
           {{"registrations",
             {{{"id", "varnel-watched-files"},
               {"method", "workspace/didChangeWatchedFiles"},
               {"registerOptions", {{"watchers", watchers}}}}}}}}};
}

}  // namespace varnel
