// Takes the documents' texts out of a message body before it is parsed, so
// a 10 MB script is decoded once, straight into Windows-1251, instead of
// becoming a JSON string of the parser's and then being converted.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/edge_text.h"

namespace varnel {

// The body with every string at params.textDocument.text or
// params.contentChanges[i].text taken out: Rest holds "N" in its place, N
// its index in Texts. Rest is JSON exactly when the body was, and parses to
// the same tree but for those strings; each text is the string as a JSON
// parser decodes it, malformed UTF-8 read as EditorTextToCp1251 reads it.
struct LiftedBody {
  std::string Rest;
  std::vector<Cp1251Text> Texts;
};

// Nothing when a text is not a valid JSON string (a bad escape, a lone
// surrogate, a raw control character): the body is then not JSON either.
std::optional<LiftedBody> LiftDocumentTexts(std::string_view body);

}  // namespace varnel
