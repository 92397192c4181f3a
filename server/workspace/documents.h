// The documents the editor holds open: their current text in the compiler's
// Windows-1251 (what the code page lacks marked, as Utf8ToCp1251Text does),
// changed by whole texts or by ranges in the editor's units.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/workspace/positions.h"
#include "text/cp1251.h"

namespace varnel {

struct TextChange {
  std::optional<Range> Where;  // none: the whole text
  Cp1251Text Text;
};

struct OpenDocument {
  // Shared with the analysis of its pair; a change to a text still shared
  // makes a new one.
  std::shared_ptr<const Cp1251Text> Text;
  std::int64_t Version = 0;
};

class OpenDocuments {
 public:
  void Open(const std::string& uri, Cp1251Text text, std::int64_t version);
  // False for a document that is not open. Changes apply in order, each to
  // the text the one before left.
  bool Change(const std::string& uri, std::vector<TextChange> changes, std::int64_t version, PositionEncoding encoding);
  void Close(const std::string& uri) { documents_.erase(uri); }

  const OpenDocument* Find(const std::string& uri) const;

 private:
  std::map<std::string, OpenDocument, std::less<>> documents_;
};

}  // namespace varnel
