#include "server/workspace/workspace_store.h"

#include <algorithm>
#include <utility>

#include "compiler/run/paths.h"
#include "compiler/run/run.h"
#include "platform/console_tool.h"
#include "server/workspace/compile_command.h"
#include "text/terminal_text.h"

namespace varnel {

const PairAnalysis& StoredPair::Analysed() {
  if (!analysis_) analysis_ = PairAnalysis::Analyse(Texts[0]->Bytes, Texts[1]->Bytes);
  return *analysis_;
}

const LineMap& StoredPair::Map(PairFile file, PositionEncoding encoding) {
  std::unique_ptr<LineMap>& map = lines_[Slot(file)];
  if (!map) map = std::make_unique<LineMap>(*Texts[Slot(file)], encoding);
  return *map;
}

std::string_view StoredPair::Bytes(PairFile file, ByteSpan span) const {
  const std::string& bytes = Texts[Slot(file)]->Bytes;
  const auto size = static_cast<std::int32_t>(bytes.size());
  const auto begin = static_cast<std::size_t>(std::clamp<std::int32_t>(span.Begin, 0, size));
  const auto end = static_cast<std::size_t>(std::clamp<std::int32_t>(span.End, 0, size));
  return std::string_view(bytes).substr(begin, end > begin ? end - begin : 0);
}

void WorkspaceStore::Open(const std::string& uri, Cp1251Text text, std::int64_t version) {
  documents_.Open(uri, std::move(text), version);
  CheckDisk();
  ShareText(uri);
}

bool WorkspaceStore::Change(const std::string& uri, std::vector<TextChange> changes, std::int64_t version,
                            PositionEncoding encoding) {
  if (!documents_.Change(uri, std::move(changes), version, encoding)) return false;
  CheckDisk();
  ShareText(uri);
  return true;
}

void WorkspaceStore::Close(const std::string& uri) {
  documents_.Close(uri);
  CheckDisk();
  ShareText(uri);
}

void WorkspaceStore::ShareText(const std::string& uri) {
  const std::optional<std::string> path = PathOfFileUri(uri, system_.Style());
  if (!path) return;
  const OpenDocument* document = documents_.Find(uri);
  SetOpenText(*path, document != nullptr ? document->Text : nullptr);
}

std::shared_ptr<const Cp1251Text> WorkspaceStore::LoadText(const std::string& uri, std::string* failure) {
  if (const OpenDocument* document = documents_.Find(uri)) return document->Text;
  const std::optional<std::string> path = PathOfFileUri(uri, system_.Style());
  if (!path) return nullptr;
  const NativePath system_path = NativePath::FromUtf8(*path);
  if (!system_.FileExists(system_path)) return nullptr;
  LoadedFile file;
  const LoadStatus status = system_.LoadFile(system_path, file);
  switch (status) {
    case LoadStatus::Ok:
      return std::make_shared<Cp1251Text>(DiskText(std::string(file.Data.get(), static_cast<std::size_t>(file.Size))));
    case LoadStatus::Empty: return std::make_shared<Cp1251Text>();
    case LoadStatus::OpenFailed:
    case LoadStatus::ReadFailed: break;
  }
  // Named as the compiler started in the pair's folder names it.
  if (failure != nullptr) {
    *failure = ShownAsOnTerminal(
        MessageToUtf8(LoadFailureMessage(status, NativePath::FromUtf8(FileNamePart(*path, system_.Style())))));
  }
  return nullptr;
}

StoredPair* WorkspaceStore::Reload(const std::string& uri, std::string& failure) {
  failure.clear();
  const std::optional<PairUris> uris = PairUrisOf(uri, system_.Style());
  if (!uris) return nullptr;
  std::shared_ptr<const Cp1251Text> declarations = LoadText(uris->Declarations, &failure);
  std::shared_ptr<const Cp1251Text> script = declarations ? LoadText(uris->Script, &failure) : nullptr;
  if (failure.empty() && (!declarations || !script)) {
    // A folder of the other file's name: the compiler takes it for a
    // missing file and says so. Nothing there at all is plain ERM.
    const std::string& other = declarations ? uris->Script : uris->Declarations;
    const std::optional<std::string> path = PathOfFileUri(other, system_.Style());
    LoadedFile probe;
    if (path && !system_.FileExists(NativePath::FromUtf8(*path)) &&
        system_.LoadFile(NativePath::FromUtf8(*path), probe) == LoadStatus::ReadFailed) {
      failure = ShownAsOnTerminal(
          MessageToUtf8(MissingFileMessage(NativePath::FromUtf8(FileNamePart(*path, system_.Style())), !declarations)));
    }
  }
  if (!failure.empty() || !declarations || !script) {
    pairs_.erase(uris->Script);
    return nullptr;
  }
  std::unique_ptr<StoredPair>& pair = pairs_[uris->Script];
  pair = std::make_unique<StoredPair>();
  pair->Uris = *uris;
  pair->Texts = {std::move(declarations), std::move(script)};
  return pair.get();
}

StoredPair* WorkspaceStore::PairOf(const std::string& uri) {
  const std::optional<PairUris> uris = PairUrisOf(uri, system_.Style());
  if (!uris) return nullptr;
  const auto found = pairs_.find(uris->Script);
  return found == pairs_.end() ? nullptr : found->second.get();
}

bool WorkspaceStore::Forget(const std::string& script_uri) { return pairs_.erase(script_uri) != 0; }

std::vector<std::string> WorkspaceStore::PairScripts() const {
  std::vector<std::string> scripts;
  scripts.reserve(pairs_.size());
  for (const auto& [script, pair] : pairs_) scripts.push_back(script);
  return scripts;
}

void WorkspaceStore::SetFolders(std::vector<std::string> folders) {
  folders_ = std::move(folders);
  scripts_.clear();
  index_.clear();
  cut_ = false;
  joined_ = false;
  const PathStyle style = system_.Style();
  for (const std::string& folder : folders_) {
    ModScripts found = FindModScripts(folder, style);
    cut_ = cut_ || found.Cut;
    for (const ModScript& script : found.Scripts) {
      Script kept;
      kept.Pair = script.Pair;
      if (script.Pair) kept.Declarations.Path = JoinPath(script.Folder, script.Name + ".txt", style);
      kept.Text.Path = JoinPath(script.Folder, script.Name + ".erm", style);
      for (File* file : {&kept.Declarations, &kept.Text}) {
        if (const auto open = open_.find(file->Path); open != open_.end()) file->Open = open->second;
      }
      if (kept.Pair) index_.emplace(kept.Declarations.Path, std::pair{scripts_.size(), true});
      index_.emplace(kept.Text.Path, std::pair{scripts_.size(), false});
      scripts_.push_back(std::move(kept));
    }
  }
}

WorkspaceStore::File* WorkspaceStore::FindFile(const std::string& path, std::size_t* script) {
  const auto found = index_.find(path);
  if (found == index_.end()) return nullptr;
  const auto [at, declarations] = found->second;
  if (script != nullptr) *script = at;
  return declarations ? &scripts_[at].Declarations : &scripts_[at].Text;
}

void WorkspaceStore::SetOpenText(const std::string& path, std::shared_ptr<const Cp1251Text> text) {
  if (text) {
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
  file.Read = true;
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
    for (const Script& script : scripts_) claims.push_back(script.Claims);
    ledger_ = RegisterLedger::Join(std::move(claims));
    joined_ = true;
  }
  return ledger_;
}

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
