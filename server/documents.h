// The documents the editor holds open: their current text as the editor has
// it (UTF-8), changed by whole texts or by ranges.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/positions.h"

namespace varnel {

struct TextChange {
  std::optional<Range> Where;  // none: the whole text
  std::string Text;
};

struct OpenDocument {
  std::string Text;
  std::int64_t Version = 0;
};

class OpenDocuments {
 public:
  void Open(const std::string& uri, std::string text, std::int64_t version);
  // False for a document that is not open. Changes apply in order, each to
  // the text the one before left.
  bool Change(const std::string& uri, const std::vector<TextChange>& changes, std::int64_t version,
              PositionEncoding encoding);
  void Close(const std::string& uri) { documents_.erase(uri); }

  const OpenDocument* Find(const std::string& uri) const;

 private:
  std::map<std::string, OpenDocument, std::less<>> documents_;
};

}  // namespace varnel
