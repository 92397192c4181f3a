// The editor's workspace, for every feature of the server: the documents
// the editor holds open, the pairs they belong to with their texts and
// analysis, and the scripts below the workspace folders kept current for the
// register ledger, each file from the editor's text while it is open and from
// disk otherwise, read again when its time on disk moves or the client says
// it changed. Documents and pairs go by the editor's URIs, the ledger's files
// by UTF-8 paths, as the mod tool names them; no protocol here.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/pair_analysis.h"
#include "mod/mod_scripts.h"
#include "mod/register_ledger.h"
#include "platform/console_tool.h"
#include "platform/platform.h"
#include "server/workspace/documents.h"
#include "server/workspace/file_uri.h"
#include "server/workspace/positions.h"
#include "text/cp1251.h"

namespace varnel {

// A pair of the editor's: its two texts as they were when it was loaded, and
// what is made of them when a feature asks.
struct StoredPair {
  PairUris Uris;
  std::array<std::shared_ptr<const Cp1251Text>, 2> Texts;  // declarations, script

  // Made when asked for; the errors are kept when the analysis is let go.
  const PairAnalysis& Analysed();
  // Every construct the compiler would stop at, but those that follow from
  // a declaration that failed (a reference to its name is fine once the
  // declaration is mended).
  const std::vector<PairDiagnostic>& Errors();
  // Lets the analysis go, its errors kept: a closed pair's is made again
  // only when a feature asks.
  void Release() { analysis_.reset(); }
  const LineMap& Map(PairFile file, PositionEncoding encoding);
  const std::string& Uri(PairFile file) const {
    return file == PairFile::Declarations ? Uris.Declarations : Uris.Script;
  }
  const Cp1251Text& Text(PairFile file) const { return *Texts[Slot(file)]; }
  // The bytes of a span of one file, clamped to the file.
  std::string_view Bytes(PairFile file, ByteSpan span) const;
  // The file of the pair a URI names.
  PairFile FileOf(const std::string& uri) const {
    return uri == Uris.Script ? PairFile::Script : PairFile::Declarations;
  }
  static std::size_t Slot(PairFile file) { return file == PairFile::Declarations ? 0 : 1; }

 private:
  std::optional<PairAnalysis> analysis_;  // made when a feature needs it
  std::optional<std::vector<PairDiagnostic>> errors_;
  std::array<std::unique_ptr<LineMap>, 2> lines_;
};

class WorkspaceStore {
 public:
  explicit WorkspaceStore(Platform& system) : system_(system) {}

  Platform& System() { return system_; }

  // The editor's documents, by URI. Each change is shared with the ledger,
  // and the closed files' times on disk are looked at once for it.
  void Open(const std::string& uri, Cp1251Text text, std::int64_t version);
  // False for a document that is not open.
  bool Change(const std::string& uri, std::vector<TextChange> changes, std::int64_t version, PositionEncoding encoding);
  void Close(const std::string& uri);
  const OpenDocument* Document(const std::string& uri) const { return documents_.Find(uri); }

  // The pair a URI of either file belongs to, brought up to date with the
  // editor's texts and the disk: a pair of the workspace is made again only
  // when one of its two files changed, and a closed file is read again only
  // when its time on disk moved or the client said it changed; a pair
  // outside the workspace is read again each time. No pair when either file
  // is not there (plain ERM, a plain text); then failure (UTF-8, the
  // compiler's message) says why when the other file is there but cannot be
  // read.
  StoredPair* Reload(const std::string& uri, std::string& failure);
  // The pair loaded last for a URI of either file; nullptr when none is held.
  StoredPair* PairOf(const std::string& uri);
  // Whether a URI of either file names a pair of the workspace's folders.
  bool InWorkspace(const std::string& uri);
  // Lets a pair outside the workspace go; false when none such was held.
  bool Forget(const std::string& script_uri);
  // The pairs held, by the script's URI.
  std::vector<std::string> PairScripts() const;
  // Every pair of the workspace's folders, by the script's URI.
  std::vector<std::string> WorkspacePairs() const;

  // The folders walked for scripts; each call walks them all again. A
  // script below two of them (a folder and its subfolder) is one script.
  void SetFolders(std::vector<std::string> folders);
  const std::vector<std::string>& Folders() const { return folders_; }
  // Whether a walk stopped past the most files it looks at.
  bool Cut() const { return cut_; }

  // A file the editor holds open, with its text and the editor's URI of it;
  // nullptr when it is closed again and its disk text counts.
  void SetOpenText(const std::string& path, std::shared_ptr<const Cp1251Text> text, const std::string& uri = {});
  // A file the client saw change on disk: read again when next needed.
  void Touched(const std::string& path);

  // Looks at the time and size on disk of every closed file: one whose
  // time or size moved is read again when it is next needed. Once for each change the editor
  // sends, not for each question asked of the ledger.
  void CheckDisk();
  // The client watches the workspace's files for the server and tells of
  // each change on disk: the editor's changes no longer look at every
  // closed file's time.
  void SetWatchedByClient(bool watched) { watched_ = watched; }

  // The ledger of every script, with the changes since the last call taken
  // in: only the claims of changed scripts are collected again, with the
  // analysis the pair's features use.
  const RegisterLedger& Ledger();

  // The ledger's warnings on one file, in the order of the ledger.
  std::vector<const LedgerWarning*> WarningsOn(const std::string& path);
  // Whether the ledger's warnings on a file may have moved since the last
  // ForgetMoved: its script changed, or the warnings between it and others
  // did; always for a file of no script of the workspace.
  bool WarningsMayHaveMoved(const std::string& path);
  void ForgetMoved();

  // Every file of the workspace's scripts, declarations first in each.
  std::vector<std::string> Files() const;
  // Those of plain scripts and of pairs that are held nowhere.
  std::vector<std::string> UnheldFiles() const;
  // A file's text as the ledger read it; empty for a file of none.
  std::string_view TextOf(const std::string& path);

  // The index into the ledger's scripts of the script a file belongs to;
  // -1 for a file of none.
  int ScriptOf(const std::string& path);

 private:
  struct File {
    std::string Path;
    std::string Uri;                 // the editor's, once it was open; else made from the path
    std::optional<FileStamp> Stamp;  // the time and size on disk when it was read
    std::shared_ptr<const Cp1251Text> Disk;
    std::shared_ptr<const Cp1251Text> Open;
    bool Read = false;
    bool Exists = true;                  // when it was read
    LoadStatus Status = LoadStatus::Ok;  // of the last read
    const std::shared_ptr<const Cp1251Text>& Current() const { return Open ? Open : Disk; }
    std::string_view Bytes() const { return Current() ? std::string_view(Current()->Bytes) : std::string_view(); }
    bool Usable() const { return Open || (Exists && (Status == LoadStatus::Ok || Status == LoadStatus::Empty)); }
  };
  struct Script {
    bool Pair = false;
    File Declarations;
    File Text;
    // A pair's, made again when a file's text is another one.
    std::unique_ptr<StoredPair> Held;
    ScriptClaims Claims;
    bool Stale = true;  // the claims are to be collected again, unless its texts are those of Claimed
    // The texts the claims were collected from.
    std::array<const Cp1251Text*, 2> Claimed{};
  };
  File* FindFile(const std::string& path, std::size_t* script = nullptr);
  Script* FindScript(const std::string& uri);
  // A document's text for the ledger, or none once it is closed.
  void ShareText(const std::string& uri);
  // A file's text as the editor holds it, else from disk; nullptr when there
  // is none, with the compiler's message in failure when the file is there
  // but cannot be read.
  std::shared_ptr<const Cp1251Text> LoadText(const std::string& uri, std::string* failure);
  // Reads a closed file not read yet; true when it was.
  bool Refresh(File& file);
  // Reads what changed of a script's files and makes a pair's StoredPair
  // again when a text is another one; true when anything changed.
  bool Update(Script& script);
  // The script's claims collected again, with its held pair's analysis.
  static void Collect(Script& script);
  // Why a pair of the workspace cannot be compiled from its files as read:
  // the compiler's message, empty when it can.
  std::string FailureOf(const Script& script) const;
  std::string Key(std::string_view path) const;

  Platform& system_;
  OpenDocuments documents_;
  // The pairs outside the workspace's folders, by the script's URI.
  std::map<std::string, std::unique_ptr<StoredPair>, std::less<>> loose_;
  std::vector<std::string> folders_;
  bool cut_ = false;
  std::vector<Script> scripts_;
  // Each file's script, and whether it is that script's declarations, by
  // the file's PathKey.
  std::map<std::string, std::pair<std::size_t, bool>, std::less<>> index_;
  // The open files' texts and URIs, by PathKey.
  std::map<std::string, std::pair<std::shared_ptr<const Cp1251Text>, std::string>, std::less<>> open_;
  bool joined_ = false;
  bool watched_ = false;
  std::vector<bool> moved_;  // per script, since the last ForgetMoved
  bool dirty_ = true;        // a text or a file changed since the ledger was last brought up to date
  RegisterLedger ledger_;
};

}  // namespace varnel
