/*
 * Writes the edits into one JSON string, going through them once for each file, so that a file's
 * edits share one array in the order given.
 */
#include "server/protocol/workspace_edit.h"

#include "server/protocol/json_text.h"
#include "server/protocol/positions_json.h"
#include "text/cp1251.h"

namespace varnel {

JsonText WorkspaceEditJson(StoredPair& pair, const std::vector<TextEdit>& edits, PositionEncoding encoding) {
  std::string out;
  // Takes the first edit's text as typical, at three bytes a character, the most a Windows-1251
  // letter needs in UTF-8.
  if (!edits.empty()) out.reserve(AnswerCapacity(edits.size(), 3 * edits.front().NewText.size()));
  out += R"({"changes":{)";
  bool first_file = true;
  for (const PairFile file : {PairFile::Declarations, PairFile::Script}) {
    bool first = true;
    for (const TextEdit& edit : edits) {
      if (edit.File != file) continue;
      if (first) {
        if (!first_file) out += ',';
        AppendJsonString(out, pair.Uri(file));
        out += ":[";
        first = first_file = false;
      } else {
        out += ',';
      }
      out += R"({"newText":)";
      AppendJsonString(out, Cp1251ToUtf8(edit.NewText));
      out += R"(,"range":)";
      AppendRange(out, pair.Map(file, encoding), edit.Span);
      out += '}';
    }
    // Still true when the file had no edits: no array was opened.
    if (!first) out += ']';
  }
  out += "}}";
  return JsonText{std::move(out)};
}

}  // namespace varnel
