/*
 * Keeps the text of each open document by URI and edits it in place or in a copy. Change finds the
 * document, makes sure nobody else holds the text it is about to edit, and runs Apply for each
 * change in turn. Apply keeps the bytes and the sorted list of foreign marks in step, since a mark
 * is tied to its byte only by offset.
 */
#include "server/workspace/documents.h"

#include <algorithm>

namespace varnel {

namespace {

void Apply(Cp1251Text& text, TextChange& change, PositionEncoding encoding) {
  if (!change.Where) {
    text = std::move(change.Text);
    return;
  }
  // Built anew for each change, because the one before may have moved the lines; both offsets are
  // taken before the bytes are edited.
  const LineMap map(text, encoding);
  const std::int32_t begin = map.OffsetOf(change.Where->Start);
  // An end before the start is taken as the start.
  const std::int32_t end = std::max(begin, map.OffsetOf(change.Where->End));
  const auto new_size = static_cast<std::int32_t>(change.Text.Bytes.size());
  text.Bytes.replace(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin), change.Text.Bytes);
  // The marks of the replaced part go, those behind it move, the new ones come in.
  std::vector<ForeignChar>& foreign = text.Foreign;
  const auto by_offset = [](const ForeignChar& f, std::int32_t offset) { return f.Offset < offset; };
  const auto first = std::lower_bound(foreign.begin(), foreign.end(), begin, by_offset);
  const auto last = std::lower_bound(first, foreign.end(), end, by_offset);
  // Moves the marks at or behind the old end by the change in length: one byte replaced by two
  // moves them by 1. Offsets must stay sorted for the binary searches.
  for (auto f = last; f != foreign.end(); ++f) f->Offset += new_size - (end - begin);
  // The new text's marks count from its own start, so they move to where it is put in.
  for (ForeignChar& f : change.Text.Foreign) f.Offset += begin;
  const auto at = foreign.erase(first, last);
  foreign.insert(at, change.Text.Foreign.begin(), change.Text.Foreign.end());
}

}  // namespace

void OpenDocuments::Open(const std::string& uri, Cp1251Text text, std::int64_t version) {
  documents_[uri] = OpenDocument{std::make_shared<Cp1251Text>(std::move(text)), version};
}

bool OpenDocuments::Change(const std::string& uri, std::vector<TextChange> changes, std::int64_t version,
                           PositionEncoding encoding) {
  const auto found = documents_.find(uri);
  if (found == documents_.end()) return false;
  std::shared_ptr<const Cp1251Text>& shared = found->second.Text;
  // With no other holder the text is edited in place; otherwise a copy is edited, and a reader of
  // the old text keeps it unchanged.
  std::shared_ptr<Cp1251Text> text =
      shared.use_count() == 1 ? std::const_pointer_cast<Cp1251Text>(shared) : std::make_shared<Cp1251Text>(*shared);
  for (TextChange& change : changes) Apply(*text, change, encoding);
  shared = std::move(text);
  found->second.Version = version;
  return true;
}

const OpenDocument* OpenDocuments::Find(const std::string& uri) const {
  const auto found = documents_.find(uri);
  return found == documents_.end() ? nullptr : &found->second;
}

}  // namespace varnel
