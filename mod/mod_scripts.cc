/*
 * Walks a mod folder and sorts its .erm files into pairs and plain scripts. FindModScripts first
 * collects the scripts of each folder, then notes for each folder which names the pairs in its
 * child folders write, and only then builds the result, leaving those outputs out. Names are
 * matched through Key and EndsWith, which follow the path style, while the result keeps the
 * spelling found on disk.
 */
#include "mod/mod_scripts.h"

#include <algorithm>
#include <set>
#include <utility>

#include "platform/console_tool.h"

namespace varnel {

namespace {

// Changes ASCII letters only; the bytes of other UTF-8 characters pass unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether name ends in extension; on Windows without regard to case, as its
// file system compares names.
bool EndsWith(const std::string& name, std::string_view extension, PathStyle style) {
  // A name that is nothing but the extension, such as ".erm", does not match, so a script's name
  // is never empty.
  if (name.size() <= extension.size()) return false;
  for (std::size_t i = 0; i < extension.size(); ++i) {
    const char c = name[name.size() - extension.size() + i];
    // Only the name is lowered, so the extension must be passed in lower case.
    if ((style == PathStyle::Windows ? Lower(c) : c) != extension[i]) return false;
  }
  return true;
}

std::string Key(std::string name, PathStyle style) {
  if (style == PathStyle::Windows) std::transform(name.begin(), name.end(), name.begin(), Lower);
  return name;
}

}  // namespace

std::string JoinPath(const std::string& folder, const std::string& name, PathStyle style) {
  if (folder.empty() || folder == ".") return name;
  const char last = folder.back();
  // No separator goes after a drive's colon: "C:" and "a.txt" give "C:a.txt", while "C:\a.txt"
  // would be a different place.
  if (last == '/' || (style == PathStyle::Windows && (last == '\\' || last == ':'))) return folder + name;
  return folder + (style == PathStyle::Windows ? "\\" : "/") + name;
}

ModScripts FindModScripts(const std::string& root, PathStyle style, std::size_t most_files) {
  ModScripts found;
  std::size_t files = 0;
  // The plain scripts of each folder by its index, to drop the outputs of
  // the pairs below it.
  std::vector<std::set<std::string>> outputs;  // per folder: names its child folders' pairs write
  struct Folder {
    std::string Path;
    // -1 marks the root, whose pairs write above the walk and so hide nothing in it.
    int Parent = -1;
  };
  std::vector<Folder> folders{{root, -1}};
  std::vector<std::vector<ModScript>> scripts;  // per folder
  std::vector<std::size_t> stack{0};
  std::vector<std::size_t> order;
  while (!stack.empty() && !found.Cut) {
    const std::size_t index = stack.back();
    stack.pop_back();
    order.push_back(index);
    std::vector<FolderEntry> entries;
    ListFolder(folders[index].Path, entries);
    // A folder that would pass the limit is dropped whole: with a limit of 100 and 90 entries
    // seen, a folder of 20 adds none. Scripts found before it are kept.
    if (files + entries.size() > most_files) {
      found.Cut = true;
      break;
    }
    files += entries.size();
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.Name < b.Name; });
    std::set<std::string> texts;
    for (const FolderEntry& entry : entries) {
      if (!entry.Folder && EndsWith(entry.Name, ".txt", style))
        texts.insert(Key(entry.Name.substr(0, entry.Name.size() - 4), style));
    }
    // Folders grows as children are found, so this table is brought level before it is indexed.
    scripts.resize(folders.size());
    // Children are pushed on the stack in reverse, so the first by name is popped next.
    std::vector<std::size_t> children;
    for (const FolderEntry& entry : entries) {
      if (entry.Folder) {
        if (entry.Name == ".git" || entry.Name == "node_modules") continue;
        children.push_back(folders.size());
        folders.push_back({JoinPath(folders[index].Path, entry.Name, style), static_cast<int>(index)});
        continue;
      }
      if (!EndsWith(entry.Name, ".erm", style)) continue;
      const std::string name = entry.Name.substr(0, entry.Name.size() - 4);
      scripts[index].push_back({folders[index].Path, name, texts.count(Key(name, style)) > 0});
    }
    // Depth first, the folders of one level in name order.
    for (auto child = children.rbegin(); child != children.rend(); ++child) stack.push_back(*child);
  }
  // Folders found but never visited after a cut also need a slot.
  scripts.resize(folders.size());
  outputs.resize(folders.size());
  // All outputs must be known before any script is dropped, because a parent folder is visited
  // before its children.
  for (const std::size_t index : order) {
    const int parent = folders[index].Parent;
    if (parent < 0) continue;
    for (const ModScript& script : scripts[index]) {
      if (script.Pair) outputs[static_cast<std::size_t>(parent)].insert(Key(script.Name, style));
    }
  }
  for (const std::size_t index : order) {
    for (ModScript& script : scripts[index]) {
      // With a/src/q.erm and a/src/q.txt, a/q.erm is left out; if a/q.txt exists too, a/q.erm is a
      // pair itself and stays.
      if (!script.Pair && outputs[index].count(Key(script.Name, style)) > 0) continue;
      found.Scripts.push_back(std::move(script));
    }
  }
  return found;
}

}  // namespace varnel
