/*
 * Keeps open documents in a map by URI and edits their text in place, turning each range into byte
 * offsets first.
 */
#include "server/documents.h"

#include <algorithm>

namespace varnel {

void OpenDocuments::Open(const std::string& uri, std::string text, std::int64_t version) {
  // Opening a URI that is already open replaces its text and version.
  documents_[uri] = OpenDocument{std::move(text), version};
}

bool OpenDocuments::Change(const std::string& uri, const std::vector<TextChange>& changes, std::int64_t version,
                           PositionEncoding encoding) {
  const auto found = documents_.find(uri);
  if (found == documents_.end()) return false;
  std::string& text = found->second.Text;
  for (const TextChange& change : changes) {
    if (!change.Where) {
      text = change.Text;
      continue;
    }
    // Offsets are found anew for each change, since the change before may have moved the bytes.
    const std::size_t begin = Utf8OffsetOf(text, change.Where->Start, encoding);
    // An end before the start is taken as the start.
    const std::size_t end = std::max(begin, Utf8OffsetOf(text, change.Where->End, encoding));
    text.replace(begin, end - begin, change.Text);
  }
  found->second.Version = version;
  return true;
}

const OpenDocument* OpenDocuments::Find(const std::string& uri) const {
  const auto found = documents_.find(uri);
  // The pointer holds until the document is closed: map nodes do not move, and Change edits the
  // same object.
  return found == documents_.end() ? nullptr : &found->second;
}

}  // namespace varnel
