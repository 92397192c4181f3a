#include "server/protocol/workspace_lines.h"

#include "server/workspace/file_uri.h"

namespace varnel {

std::string WorkspaceLines::UriOf(const std::string& path) const { return FileUriOf(path, store_.System().Style()); }

const LineMap& WorkspaceLines::Of(const std::string& path) {
  const auto found = lines_.find(path);
  if (found != lines_.end()) return *found->second.Map;
  Lines& lines = lines_[path];
  // The editor's text holds the characters the code page lacks, each of
  // which the editor counts as it is.
  if (const OpenDocument* open = store_.Document(UriOf(path))) {
    lines.Text = open->Text;
  } else {
    lines.Text = std::make_shared<const Cp1251Text>(DiskText(std::string(store_.TextOf(path))));
  }
  lines.Map = std::make_unique<LineMap>(*lines.Text, encoding_);
  return *lines.Map;
}

}  // namespace varnel
