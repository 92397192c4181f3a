/*
 * Keeps the texts of the workspace's scripts, their analysed pairs and the register ledger joined
 * from them. An open document takes the place of its file on disk; pairs outside the workspace
 * folders live apart in loose_ and stay out of the ledger. Changes just mark work to do, through
 * Read, Stale and dirty_, and the next Reload or Ledger call does it. Ledger refreshes each
 * script, collects claims again where a text object is new, and merges or joins them. Methods that
 * answer from the ledger call it first, so that texts, indexes and claims agree.
 */
#include "server/workspace/workspace_store.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <mutex>
#include <utility>

#include "compiler/run/paths.h"
#include "compiler/run/run.h"
#include "compiler/stage/symbol_table.h"
#include "mod/parallel.h"
#include "platform/console_tool.h"
#include "server/workspace/compile_command.h"
#include "server/workspace/path_key.h"
#include "text/terminal_text.h"

namespace varnel {

namespace {

// A file of a pair that cannot be read, named as the compiler started in the
// pair's folder names it.
std::string LoadFailureText(LoadStatus status, const std::string& path, PathStyle style) {
  return ShownAsOnTerminal(MessageToUtf8(LoadFailureMessage(status, NativePath::FromUtf8(FileNamePart(path, style)))));
}

}  // namespace

namespace {

// The name the declaration on the line of offset declares, as the compiler
// reads it: before "=", trimmed, a constant's without its parentheses, cut
// at "[".
std::string_view DeclaredName(std::string_view declarations, std::int32_t offset) {
  const auto at =
      static_cast<std::size_t>(std::clamp<std::int32_t>(offset, 0, static_cast<std::int32_t>(declarations.size())));
  // A line feed at the offset itself belongs to the line it ends, hence at - 1. With none before,
  // rfind gives npos, and adding 1 wraps to 0, the start of the text.
  const std::size_t start = at == 0 ? 0 : declarations.rfind('\n', at - 1) + 1;
  std::string_view name = declarations.substr(start);
  name = name.substr(0, std::min(name.find('\n'), name.find('=')));
  const auto trim = [](std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return std::string_view();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
  };
  name = trim(name);
  // For "(MAX) = 5" the trimmed name is "(MAX)" with ")" at 4, so 3 bytes from index 1 give "MAX".
  // With no ")" the count is huge and substr takes the rest.
  if (name.starts_with('(')) name = trim(name.substr(1, name.find(')') - 1));
  return trim(name.substr(0, name.find('[')));
}

}  // namespace

// Analyses at the first call and keeps the result. The error list is built just once, so an
// analysis made again later leaves it as it was.
const PairAnalysis& StoredPair::Analysed() {
  if (analysis_) return *analysis_;
  analysis_ = PairAnalysis::Analyse(Texts[0]->Bytes, Texts[1]->Bytes);
  if (!errors_) {
    const PairAnalysis& analysis = *analysis_;
    std::vector<std::string_view> failed;
    for (const PairDiagnostic& error : analysis.Errors) {
      // Names whose declaration failed are gathered first, since the script's errors are judged
      // against the whole set.
      if (error.File == PairFile::Declarations && error.Line > 0) {
        failed.push_back(DeclaredName(Texts[0]->Bytes, error.Span.Begin));
      }
    }
    errors_.emplace();
    for (const PairDiagnostic& error : analysis.Errors) {
      // A reference to a name whose declaration failed.
      if (error.File == PairFile::Script && !failed.empty()) {
        const Reference* reference = analysis.ReferenceAt(PairFile::Script, error.Span.Begin);
        // Dropped is just an error that covers the whole of an unresolved reference; an error on a
        // part of it, or on a resolved one, says something of its own and stays.
        if (reference != nullptr && reference->Target < 0 && reference->Whole == error.Span) {
          const std::string_view name = Bytes(PairFile::Script, reference->NameSpan);
          if (std::any_of(failed.begin(), failed.end(), [&](std::string_view f) { return SameName(f, name); })) {
            continue;
          }
        }
      }
      errors_->push_back(error);
    }
  }
  return *analysis_;
}

const std::vector<PairDiagnostic>& StoredPair::Errors() {
  // Errors outlive the analysis they came from, so a pair whose analysis was let go does not need
  // another for this.
  if (!errors_) Analysed();
  return *errors_;
}

// Each file's map is built at the first call, in that call's encoding, and later calls get the
// same map whatever they pass. It refers to the text in Texts, which must not be replaced while
// the map is in use.
const LineMap& StoredPair::Map(PairFile file, PositionEncoding encoding) {
  std::unique_ptr<LineMap>& map = lines_[Slot(file)];
  if (!map) map = std::make_unique<LineMap>(*Texts[Slot(file)], encoding);
  return *map;
}

// Both ends are clamped to the text, and a span that ends before it begins gives an empty view.
// The view points into the pair's text and lasts no longer than that.
std::string_view StoredPair::Bytes(PairFile file, ByteSpan span) const {
  const std::string& bytes = Texts[Slot(file)]->Bytes;
  const auto size = static_cast<std::int32_t>(bytes.size());
  const auto begin = static_cast<std::size_t>(std::clamp<std::int32_t>(span.Begin, 0, size));
  const auto end = static_cast<std::size_t>(std::clamp<std::int32_t>(span.End, 0, size));
  return std::string_view(bytes).substr(begin, end > begin ? end - begin : 0);
}

// The document is stored before ShareText looks it up. Without a file watcher, each open, change
// or close is also the moment to look for files changed on disk.
void WorkspaceStore::Open(const std::string& uri, Cp1251Text text, std::int64_t version) {
  documents_.Open(uri, std::move(text), version);
  if (!watched_) CheckDisk();
  ShareText(uri);
}

bool WorkspaceStore::Change(const std::string& uri, std::vector<TextChange> changes, std::int64_t version,
                            PositionEncoding encoding) {
  // A change the documents refuse leaves the shared text and the ledger's state untouched.
  if (!documents_.Change(uri, std::move(changes), version, encoding)) return false;
  if (!watched_) CheckDisk();
  ShareText(uri);
  return true;
}

void WorkspaceStore::Close(const std::string& uri) {
  documents_.Close(uri);
  if (!watched_) CheckDisk();
  // The document is gone by now, so ShareText finds none and hands on a null text, which sends the
  // file back to its disk content.
  ShareText(uri);
}

void WorkspaceStore::ShareText(const std::string& uri) {
  const std::optional<std::string> path = PathOfFileUri(uri, system_.Style());
  // A URI that names no file path can belong to no script of the workspace.
  if (!path) return;
  const OpenDocument* document = documents_.Find(uri);
  SetOpenText(*path, document != nullptr ? document->Text : nullptr, uri);
}

// The open document wins over the disk. Null with failure untouched means there is no such file;
// null with failure set means it is there but could not be read. An empty file is a valid, empty
// text.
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
  if (failure != nullptr) *failure = LoadFailureText(status, *path, system_.Style());
  return nullptr;
}

std::string WorkspaceStore::Key(std::string_view path) const { return PathKey(path, system_.Style()); }

// Either file of a pair leads to the same script, for the lookup goes through the script's path. A
// script without declarations gives null. The pointer goes into scripts_ and does not survive
// SetFolders.
WorkspaceStore::Script* WorkspaceStore::FindScript(const std::string& uri) {
  const std::optional<PairUris> uris = PairUrisOf(uri, system_.Style());
  const std::optional<std::string> path = uris ? PathOfFileUri(uris->Script, system_.Style()) : std::nullopt;
  std::size_t at = 0;
  if (!path || FindFile(*path, &at) == nullptr || !scripts_[at].Pair) return nullptr;
  return &scripts_[at];
}

// The first unusable file decides, declarations before script, so one message is given even when
// both fail. An empty string means there is nothing to report.
std::string WorkspaceStore::FailureOf(const Script& script) const {
  const PathStyle style = system_.Style();
  for (const File* file : {&script.Declarations, &script.Text}) {
    if (file->Usable()) continue;
    if (file->Exists) return LoadFailureText(file->Status, file->Path, style);
    // A folder of the file's name: the compiler takes it for a missing file
    // and says so. Nothing there at all is no pair.
    if (file->Status != LoadStatus::ReadFailed) return {};
    return ShownAsOnTerminal(MessageToUtf8(
        MissingFileMessage(NativePath::FromUtf8(FileNamePart(file->Path, style)), file == &script.Declarations)));
  }
  return {};
}

// Reads the pair again and returns it, or null, with failure saying why when there is something to
// say. A workspace pair is updated in place and keeps its analysis if its texts are the same; one
// outside is always built anew.
StoredPair* WorkspaceStore::Reload(const std::string& uri, std::string& failure) {
  failure.clear();
  const std::optional<PairUris> uris = PairUrisOf(uri, system_.Style());
  if (!uris) return nullptr;
  if (Script* script = FindScript(uri)) {
    Update(*script);
    if (!script->Held) failure = FailureOf(*script);
    return script->Held.get();
  }
  std::shared_ptr<const Cp1251Text> declarations = LoadText(uris->Declarations, &failure);
  // The script is not read when the declarations are missing, so failure holds the first problem,
  // not the last.
  std::shared_ptr<const Cp1251Text> text = declarations ? LoadText(uris->Script, &failure) : nullptr;
  if (failure.empty() && (!declarations || !text)) {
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
  if (!failure.empty() || !declarations || !text) {
    // A pair that can no longer be read must not go on being served by PairOf.
    loose_.erase(uris->Script);
    return nullptr;
  }
  std::unique_ptr<StoredPair>& pair = loose_[uris->Script];
  // The earlier StoredPair is destroyed here, and with it the pointers, views and line maps
  // callers took from it.
  pair = std::make_unique<StoredPair>();
  pair->Uris = *uris;
  pair->Texts = {std::move(declarations), std::move(text)};
  return pair.get();
}

// Reads nothing: it gives the pair as the last Reload or ledger update left it, or null if there
// is none.
StoredPair* WorkspaceStore::PairOf(const std::string& uri) {
  if (Script* script = FindScript(uri)) return script->Held.get();
  const std::optional<PairUris> uris = PairUrisOf(uri, system_.Style());
  if (!uris) return nullptr;
  const auto found = loose_.find(uris->Script);
  return found == loose_.end() ? nullptr : found->second.get();
}

bool WorkspaceStore::InWorkspace(const std::string& uri) { return FindScript(uri) != nullptr; }

bool WorkspaceStore::Forget(const std::string& script_uri) { return loose_.erase(script_uri) != 0; }

// Lists just the pairs whose texts are held, inside the workspace and out; WorkspacePairs also
// names those that cannot be read, but none from outside.
std::vector<std::string> WorkspaceStore::PairScripts() const {
  std::vector<std::string> scripts;
  for (const Script& script : scripts_) {
    if (script.Held) scripts.push_back(script.Held->Uris.Script);
  }
  for (const auto& [script, pair] : loose_) scripts.push_back(script);
  return scripts;
}

std::vector<std::string> WorkspaceStore::WorkspacePairs() const {
  std::vector<std::string> scripts;
  for (const Script& script : scripts_) {
    if (script.Pair) scripts.push_back(script.Text.Uri);
  }
  return scripts;
}

void WorkspaceStore::SetFolders(std::vector<std::string> folders) {
  folders_ = std::move(folders);
  dirty_ = true;
  // The old scripts and index are set aside, not dropped, so that a script found again can be
  // moved over with its texts, analysis and claims.
  std::vector<Script> before = std::move(scripts_);
  std::map<std::string, std::pair<std::size_t, bool>, std::less<>> known = std::move(index_);
  scripts_.clear();
  index_.clear();
  cut_ = false;
  // Script indexes may all have shifted, and the ledger is ordered by them, so it has to be joined
  // anew.
  joined_ = false;
  const PathStyle style = system_.Style();
  for (const std::string& folder : folders_) {
    ModScripts found = FindModScripts(folder, style);
    cut_ = cut_ || found.Cut;
    for (const ModScript& script : found.Scripts) {
      const std::string text_path = JoinPath(script.Folder, script.Name + ".erm", style);
      // Below a folder given and its subfolder given too: one script.
      if (index_.contains(Key(text_path))) continue;
      Script kept;
      // A script walked before keeps what was read of it.
      if (const auto old = known.find(Key(text_path));
          old != known.end() && before[old->second.first].Pair == script.Pair) {
        kept = std::move(before[old->second.first]);
        // Stale makes the next Ledger look at the script again; its claims are still collected
        // anew only if a text object differs from the one they came from.
        kept.Stale = true;
      } else {
        kept.Pair = script.Pair;
        if (script.Pair) kept.Declarations.Path = JoinPath(script.Folder, script.Name + ".txt", style);
        kept.Text.Path = text_path;
        for (File* file : {&kept.Declarations, &kept.Text}) {
          if (file->Path.empty()) continue;
          file->Uri = FileUriOf(file->Path, style);
          // A document opened before its folder was known is picked up here, with the URI the
          // editor used for it.
          if (const auto open = open_.find(Key(file->Path)); open != open_.end()) {
            file->Open = open->second.first;
            file->Uri = open->second.second.empty() ? file->Uri : open->second.second;
          }
        }
      }
      // Both entries take scripts_.size() before the push, which is the index the script is about
      // to get; the flag tells the declarations from the script.
      if (kept.Pair) index_.emplace(Key(kept.Declarations.Path), std::pair{scripts_.size(), true});
      index_.emplace(Key(kept.Text.Path), std::pair{scripts_.size(), false});
      scripts_.push_back(std::move(kept));
    }
  }
  // A pair now in the workspace is held there, not outside it.
  for (auto pair = loose_.begin(); pair != loose_.end();) {
    pair = FindScript(pair->first) != nullptr ? loose_.erase(pair) : std::next(pair);
  }
}

// On a miss the script index is left as the caller set it. The pointer goes into scripts_, as with
// FindScript.
WorkspaceStore::File* WorkspaceStore::FindFile(const std::string& path, std::size_t* script) {
  const auto found = index_.find(Key(path));
  if (found == index_.end()) return nullptr;
  const auto [at, declarations] = found->second;
  if (script != nullptr) *script = at;
  return declarations ? &scripts_[at].Declarations : &scripts_[at].Text;
}

void WorkspaceStore::SetOpenText(const std::string& path, std::shared_ptr<const Cp1251Text> text,
                                 const std::string& uri) {
  if (text) {
    // Recorded for files outside the workspace too, so that SetFolders can find the text if their
    // folder is added later. The text is copied here because it is moved into the file below.
    open_[Key(path)] = {text, uri};
  } else {
    open_.erase(Key(path));
  }
  std::size_t script = 0;
  if (File* file = FindFile(path, &script)) {
    file->Open = std::move(text);
    if (file->Open && !uri.empty()) file->Uri = uri;
    // Closed, it is what the disk holds now.
    if (!file->Open) file->Read = false;
    scripts_[script].Stale = true;
    dirty_ = true;
  }
}

// Marks a file to be read again. While it is open this changes no text, for Refresh passes open
// files by.
void WorkspaceStore::Touched(const std::string& path) {
  std::size_t script = 0;
  if (File* file = FindFile(path, &script)) {
    file->Read = false;
    scripts_[script].Stale = true;
    dirty_ = true;
  }
}

// Finds changed files by comparing stamps. Files that are open or already due to be read are
// skipped. Stale need not be set: Refresh returns true for an unread file, and Update passes that
// on.
void WorkspaceStore::CheckDisk() {
  for (Script& script : scripts_) {
    for (File* file : {&script.Declarations, &script.Text}) {
      if (file->Path.empty() || file->Open || !file->Read) continue;
      if (StampOf(file->Path) != file->Stamp) {
        file->Read = false;
        dirty_ = true;
      }
    }
  }
}

bool WorkspaceStore::Refresh(File& file) {
  if (file.Path.empty() || file.Open || file.Read) return false;
  file.Read = true;
  // The stamp is taken before the load: if the file is written in between, the older stamp differs
  // at the next check and the file is read again. The other order could miss that write.
  file.Stamp = StampOf(file.Path);
  const NativePath path = NativePath::FromUtf8(file.Path);
  LoadedFile loaded;
  file.Status = system_.LoadFile(path, loaded);
  // A failed load alone does not mean the file is missing; FailureOf words the two cases
  // differently.
  file.Exists = file.Status == LoadStatus::Ok || file.Status == LoadStatus::Empty || system_.FileExists(path);
  std::string bytes;
  if (file.Status == LoadStatus::Ok && loaded.Data) {
    bytes.assign(loaded.Data.get(), static_cast<std::size_t>(loaded.Size));
  }
  // The same bytes again are the same text: the pair's analysis stands.
  if (!file.Disk || file.Disk->Bytes != bytes) file.Disk = std::make_shared<Cp1251Text>(DiskText(std::move(bytes)));
  return true;
}

bool WorkspaceStore::Update(Script& script) {
  // What changed is the ledger's too, whoever asked first.
  const auto noted = [&](bool changed) {
    if (changed) {
      script.Stale = true;
      dirty_ = true;
    }
    return changed;
  };
  bool changed = Refresh(script.Declarations);
  // Refresh stands first so that it runs even when the declarations changed; the other way round,
  // || would skip reading the script.
  changed = Refresh(script.Text) || changed;
  if (!script.Pair) return noted(changed);
  if (!script.Declarations.Usable() || !script.Text.Usable()) {
    // Losing a held pair is a change even if neither file was read just now.
    changed = changed || script.Held != nullptr;
    script.Held.reset();
    return noted(changed);
  }
  const std::shared_ptr<const Cp1251Text>& declarations = script.Declarations.Current();
  const std::shared_ptr<const Cp1251Text>& text = script.Text.Current();
  // Texts are compared by pointer, not by content. Refresh keeps the old object for equal bytes,
  // so a file rewritten with the same bytes keeps its pair and analysis.
  if (!script.Held || script.Held->Texts[0] != declarations || script.Held->Texts[1] != text) {
    script.Held = std::make_unique<StoredPair>();
    script.Held->Texts = {declarations, text};
    changed = true;
  }
  // Set even when the texts are the same, since opening a document can change the URI it goes by.
  script.Held->Uris = {script.Declarations.Uri, script.Text.Uri, true};
  return noted(changed);
}

// Called for several scripts at once by Ledger, so it may write to nothing but the script it is
// given.
void WorkspaceStore::Collect(Script& script) {
  LedgerScript ledger_script;
  ledger_script.DeclarationsLabel = script.Declarations.Path;
  ledger_script.ScriptLabel = script.Text.Path;
  ledger_script.Declarations = script.Declarations.Bytes();
  ledger_script.Script = script.Text.Bytes();
  std::optional<PairAnalysis> analysis;
  if (script.Held) {
    ledger_script.Analysis = &script.Held->Analysed();
  } else if (script.Pair) {
    // A pair with an unusable file is not held, yet its claims still count, so it gets an analysis
    // that lasts for this call only.
    analysis = PairAnalysis::Analyse(ledger_script.Declarations, ledger_script.Script);
    ledger_script.Analysis = &*analysis;
  }
  script.Claims = CollectClaims(ledger_script);
  // A closed pair keeps its errors, not its analysis.
  if (script.Held && !script.Declarations.Open && !script.Text.Open) script.Held->Release();
}

// Brings the ledger up to date and returns it. The reference stays the same object, but its
// content may change at the next call after a text or file has changed.
const RegisterLedger& WorkspaceStore::Ledger() {
  // Asked for each file of the workspace in a row: nothing to look at
  // again until a text or a file changes.
  if (joined_ && !dirty_) return ledger_;
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < scripts_.size(); ++i) {
    Script& script = scripts_[i];
    // Update comes first so that it runs for stale scripts too; swapped, a stale script would be
    // compared by its old texts.
    if (!Update(script) && !script.Stale) continue;
    script.Stale = false;
    // Read again or touched with the same bytes: the claims stand.
    const std::array<const Cp1251Text*, 2> texts = {script.Declarations.Current().get(), script.Text.Current().get()};
    if (texts == script.Claimed) continue;
    script.Claimed = texts;
    changed.push_back(i);
  }
  // Cleared after the loop, because Update sets it for each change it finds.
  dirty_ = false;
  // The changed scripts analysed and their claims collected on every
  // processor: each script is its own, its held pair's analysis too.
  std::exception_ptr failed;
  std::mutex failing;
  ForEachInParallel(changed.size(), [&](std::size_t k) noexcept {
    // The callback is noexcept, so an exception leaving it would end the process; the first one is
    // kept and thrown again once the loop has finished.
    try {
      Collect(scripts_[changed[k]]);
    } catch (...) {
      // Out of memory: said by the request that needed the ledger.
      const std::lock_guard<std::mutex> lock(failing);
      if (!failed) failed = std::current_exception();
    }
  });
  if (failed) std::rethrow_exception(failed);
  // A few scripts changed: merged into the ledger; else it is joined anew.
  constexpr std::size_t kMostReplaced = 8;
  // With a ledger in place, 3 changed scripts are replaced in it and 9 cause a full join.
  if (joined_ && changed.size() <= kMostReplaced) {
    std::vector<std::pair<std::size_t, ScriptClaims>> replaced;
    for (const std::size_t i : changed) replaced.emplace_back(i, scripts_[i].Claims);
    ledger_.Replace(std::move(replaced));
    // Marks add up over several updates until ForgetMoved clears them; a full join marks every
    // script.
    for (const std::size_t i : ledger_.Moved()) moved_[i] = true;
  } else if (!joined_ || !changed.empty()) {
    std::vector<ScriptClaims> claims;
    claims.reserve(scripts_.size());
    for (const Script& script : scripts_) claims.push_back(script.Claims);
    ledger_ = RegisterLedger::Join(std::move(claims));
    joined_ = true;
    moved_.assign(scripts_.size(), true);
  }
  return ledger_;
}

// The pointers lead into the ledger and hold until it next changes. A path outside the workspace
// gives an empty list.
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

// Scripts without declarations are listed as well, for they are never held.
std::vector<std::string> WorkspaceStore::UnheldFiles() const {
  std::vector<std::string> files;
  for (const Script& script : scripts_) {
    if (script.Held) continue;
    for (const File* file : {&script.Declarations, &script.Text}) {
      if (!file->Path.empty()) files.push_back(file->Path);
    }
  }
  return files;
}

bool WorkspaceStore::WarningsMayHaveMoved(const std::string& path) {
  Ledger();
  std::size_t script = 0;
  // A path that is not known counts as moved, so a doubt leads to one look too many, not to a
  // missed change.
  return FindFile(path, &script) == nullptr || script >= moved_.size() || moved_[script];
}

void WorkspaceStore::ForgetMoved() {
  // Pending changes are taken in first; otherwise they would set marks again right after the
  // clearing. It also makes the marks match the current number of scripts.
  Ledger();
  moved_.assign(scripts_.size(), false);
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

// The ledger is updated first, so the text is the one its claims were collected from. An unknown
// path and an empty file both give an empty view.
std::string_view WorkspaceStore::TextOf(const std::string& path) {
  Ledger();
  const File* file = FindFile(path);
  return file != nullptr ? file->Bytes() : std::string_view();
}

// The index is the script's place in the ledger's Scripts, and -1 stands for a file outside the
// workspace, as UndeclaredFixes expects.
int WorkspaceStore::ScriptOf(const std::string& path) {
  Ledger();
  std::size_t script = 0;
  return FindFile(path, &script) != nullptr ? static_cast<int>(script) : -1;
}

}  // namespace varnel
