/*
 * Keeps one record for each script found below the folders and turns them into a register ledger
 * on demand. Editor text, touched paths and moved disk times only mark files unread or scripts
 * stale; Ledger() does the reading, collects claims again for the marked scripts and joins the
 * claims of all. CheckDisk() must run before a question if unannounced disk changes are to count,
 * since Ledger() doesn't look at the times of files already read. Positions in scripts_ serve both
 * the path index and the ledger, so the order stays fixed between calls of SetFolders().
 */
#include "server/workspace_store.h"

#include <utility>

#include "platform/console_tool.h"

namespace varnel {

void WorkspaceStore::SetFolders(std::vector<std::string> folders) {
  folders_ = std::move(folders);
  scripts_.clear();
  index_.clear();
  cut_ = false;
  // Forces a join even when the new folders hold no scripts; otherwise the ledger of the old
  // folders would stay.
  joined_ = false;
  const PathStyle style = system_.Style();
  for (const std::string& folder : folders_) {
    ModScripts found = FindModScripts(folder, style);
    cut_ = cut_ || found.Cut;
    for (const ModScript& script : found.Scripts) {
      Script kept;
      kept.Pair = script.Pair;
      // A plain script keeps an empty declarations path, which the disk checks, Refresh() and
      // Files() skip.
      if (script.Pair) kept.Declarations.Path = JoinPath(script.Folder, script.Name + ".txt", style);
      kept.Text.Path = JoinPath(script.Folder, script.Name + ".erm", style);
      for (File* file : {&kept.Declarations, &kept.Text}) {
        // open_ outlives the walk, so a file already open in the editor keeps its unsaved text in
        // the new record.
        if (const auto open = open_.find(file->Path); open != open_.end()) file->Open = open->second;
      }
      if (kept.Pair) index_.emplace(kept.Declarations.Path, std::pair{scripts_.size(), true});
      index_.emplace(kept.Text.Path, std::pair{scripts_.size(), false});
      scripts_.push_back(std::move(kept));
    }
  }
}

// The pointer leads into scripts_ and holds until SetFolders() rebuilds it.
WorkspaceStore::File* WorkspaceStore::FindFile(const std::string& path, std::size_t* script) {
  const auto found = index_.find(path);
  if (found == index_.end()) return nullptr;
  const auto [at, declarations] = found->second;
  if (script != nullptr) *script = at;
  return declarations ? &scripts_[at].Declarations : &scripts_[at].Text;
}

void WorkspaceStore::SetOpenText(const std::string& path, std::shared_ptr<const Cp1251Text> text) {
  if (text) {
    // Kept even for a path of no script, as a later walk may find it.
    open_[path] = text;
  } else {
    open_.erase(path);
  }
  std::size_t script = 0;
  if (File* file = FindFile(path, &script)) {
    file->Open = std::move(text);
    // Closed, it is what the disk holds now.
    if (!file->Open) file->Read = false;
    scripts_[script].Stale = true;
  }
}

void WorkspaceStore::Touched(const std::string& path) {
  std::size_t script = 0;
  if (File* file = FindFile(path, &script)) {
    file->Read = false;
    scripts_[script].Stale = true;
  }
}

void WorkspaceStore::CheckDisk() {
  for (Script& script : scripts_) {
    for (File* file : {&script.Declarations, &script.Text}) {
      if (file->Path.empty() || file->Open || !file->Read) continue;
      if (ModificationTime(file->Path) != file->Stamp) file->Read = false;
    }
  }
}

bool WorkspaceStore::Refresh(File& file) {
  if (file.Path.empty() || file.Open || file.Read) return false;
  // Set before the load, so a file that fails to load counts as empty and isn't tried again until
  // it is touched or its time moves.
  file.Read = true;
  // Taken before the bytes: a write during the load then leaves a newer time for CheckDisk() to
  // notice.
  file.Stamp = ModificationTime(file.Path);
  file.Disk.clear();
  LoadedFile loaded;
  if (system_.LoadFile(NativePath::FromUtf8(file.Path), loaded) == LoadStatus::Ok && loaded.Data) {
    file.Disk.assign(loaded.Data.get(), static_cast<std::size_t>(loaded.Size));
  }
  return true;
}

const RegisterLedger& WorkspaceStore::Ledger() {
  bool changed = !joined_;
  for (Script& script : scripts_) {
    // Two separate statements, because joining the calls with || would skip the script's text
    // whenever the declarations were read.
    const bool declarations = Refresh(script.Declarations);
    const bool text = Refresh(script.Text);
    if (!declarations && !text && !script.Stale) continue;
    script.Stale = false;
    changed = true;
    LedgerScript ledger_script;
    ledger_script.DeclarationsLabel = script.Declarations.Path;
    ledger_script.ScriptLabel = script.Text.Path;
    ledger_script.Declarations = script.Declarations.Bytes();
    ledger_script.Script = script.Text.Bytes();
    // Declared outside the branch so that the pointer to it is still good in CollectClaims().
    std::optional<PairAnalysis> analysis;
    if (script.Pair) {
      analysis = PairAnalysis::Analyse(ledger_script.Declarations, ledger_script.Script);
      ledger_script.Analysis = &*analysis;
    }
    script.Claims = CollectClaims(ledger_script);
  }
  if (changed) {
    std::vector<ScriptClaims> claims;
    claims.reserve(scripts_.size());
    // Copied, not moved: unchanged scripts need their claims again at the next join.
    for (const Script& script : scripts_) claims.push_back(script.Claims);
    ledger_ = RegisterLedger::Join(std::move(claims));
    joined_ = true;
  }
  return ledger_;
}

// The pointers lead into ledger_, so they hold only until a later call joins it anew.
std::vector<const LedgerWarning*> WorkspaceStore::WarningsOn(const std::string& path) {
  const RegisterLedger& ledger = Ledger();
  std::vector<const LedgerWarning*> found;
  std::size_t script = 0;
  const File* file = FindFile(path, &script);
  if (file == nullptr || script >= ledger.Scripts.size()) return found;
  const PairFile kind = file == &scripts_[script].Declarations ? PairFile::Declarations : PairFile::Script;
  for (const LedgerWarning& warning : ledger.Scripts[script].Warnings) {
    if (warning.File == kind) found.push_back(&warning);
  }
  return found;
}

std::vector<std::string> WorkspaceStore::Files() const {
  std::vector<std::string> files;
  for (const Script& script : scripts_) {
    for (const File* file : {&script.Declarations, &script.Text}) {
      if (!file->Path.empty()) files.push_back(file->Path);
    }
  }
  return files;
}

std::string_view WorkspaceStore::TextOf(const std::string& path) {
  Ledger();
  const File* file = FindFile(path);
  return file != nullptr ? file->Bytes() : std::string_view();
}

int WorkspaceStore::ScriptOf(const std::string& path) {
  Ledger();
  std::size_t script = 0;
  return FindFile(path, &script) != nullptr ? static_cast<int>(script) : -1;
}

}  // namespace varnel
