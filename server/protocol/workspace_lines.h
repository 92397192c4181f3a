// Lines of any file of the workspace, for answers that point into files the
// editor may not hold open: the editor's text when it holds the file, the
// text the ledger read otherwise. Each file's lines are made once an answer.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "server/workspace/positions.h"
#include "server/workspace/workspace_store.h"

namespace varnel {

class WorkspaceLines {
 public:
  WorkspaceLines(WorkspaceStore& store, PositionEncoding encoding) : store_(store), encoding_(encoding) {}

  // path: UTF-8, as the store names its files.
  const LineMap& Of(const std::string& path);
  // The file's URI as the editor spells it.
  std::string UriOf(const std::string& path) const;

 private:
  struct Lines {
    std::shared_ptr<const Cp1251Text> Text;
    std::unique_ptr<LineMap> Map;
  };
  WorkspaceStore& store_;
  PositionEncoding encoding_;
  std::map<std::string, Lines, std::less<>> lines_;
};

}  // namespace varnel
