// The scripts of the editor's workspace, kept current for the register
// ledger: every pair and plain script below the workspace folders, each file
// from the editor's text while it is open and from disk otherwise, read
// again when its time on disk moves or the client says it changed. Paths are
// UTF-8, as the mod tool names its files; no protocol here.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mod/mod_scripts.h"
#include "mod/register_ledger.h"
#include "platform/platform.h"
#include "text/cp1251.h"

namespace varnel {

class WorkspaceStore {
 public:
  explicit WorkspaceStore(Platform& system) : system_(system) {}

  // The folders walked for scripts; each call walks them all again.
  void SetFolders(std::vector<std::string> folders);
  const std::vector<std::string>& Folders() const { return folders_; }
  // Whether a walk stopped past the most files it looks at.
  bool Cut() const { return cut_; }

  // A file the editor holds open, with its text; nullptr when it is closed
  // again and its disk text counts.
  void SetOpenText(const std::string& path, std::shared_ptr<const Cp1251Text> text);
  // A file the client saw change on disk: read again when next needed.
  void Touched(const std::string& path);

  // Looks at the time on disk of every closed file: one whose time moved is
  // read again when the ledger is next needed. Once for each change the
  // editor sends, not for each question asked of the ledger.
  void CheckDisk();

  // The ledger of every script, with the changes since the last call taken
  // in: only the claims of changed scripts are collected again.
  const RegisterLedger& Ledger();

  // The ledger's warnings on one file, in the order of the ledger.
  std::vector<const LedgerWarning*> WarningsOn(const std::string& path);

  // Every file of the workspace's scripts, declarations first in each.
  std::vector<std::string> Files() const;
  // A file's text as the ledger read it; empty for a file of none.
  std::string_view TextOf(const std::string& path);

  // The index into the ledger's scripts of the script a file belongs to;
  // -1 for a file of none.
  int ScriptOf(const std::string& path);

 private:
  struct File {
    std::string Path;
    std::optional<std::int64_t> Stamp;  // the time on disk when it was read
    std::string Disk;
    std::shared_ptr<const Cp1251Text> Open;
    bool Read = false;
    std::string_view Bytes() const { return Open ? std::string_view(Open->Bytes) : std::string_view(Disk); }
  };
  struct Script {
    bool Pair = false;
    File Declarations;
    File Text;
    ScriptClaims Claims;
    bool Stale = true;
  };
  File* FindFile(const std::string& path, std::size_t* script = nullptr);
  // Reads a closed file not read yet; true when it was.
  bool Refresh(File& file);

  Platform& system_;
  std::vector<std::string> folders_;
  bool cut_ = false;
  std::vector<Script> scripts_;
  // Each file's script, and whether it is that script's declarations.
  std::map<std::string, std::pair<std::size_t, bool>, std::less<>> index_;
  std::map<std::string, std::shared_ptr<const Cp1251Text>, std::less<>> open_;
  bool joined_ = false;
  RegisterLedger ledger_;
};

}  // namespace varnel
