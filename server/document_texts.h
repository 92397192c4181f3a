// Takes the documents' texts out of a message body before it is parsed, so
// a 10 MB script is decoded once, straight into Windows-1251, instead of
// becoming a JSON string of the parser's and then being converted.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/scan/byte_blocks.h"
#include "text/cp1251.h"

namespace varnel {

// The body with every string at params.textDocument.text or
// params.contentChanges[i].text taken out: Rest holds "N" in its place, N
// its index in Texts. Rest is JSON exactly when the body was, and parses to
// the same tree but for those strings; each text is the string as a JSON
// parser decodes it, malformed UTF-8 read as Utf8ToCp1251Text reads it.
struct LiftedBody {
  std::string Rest;
  std::vector<Cp1251Text> Texts;
};

// Nothing when a text is not a valid JSON string (a bad escape, a lone
// surrogate, a raw control character): the body is then not JSON either.
// The texts are decoded by the code of the form given, which the processor
// must run: the best it runs unless a test holds each form to the others.
std::optional<LiftedBody> LiftDocumentTexts(std::string_view body, VectorForm form = BestVectorForm());

// LiftDocumentTexts for a body that arrives in parts: a large text is
// decoded while the rest of it is still on its way.
class DocumentTextLifter {
 public:
  // Decodes with the code of the form given, as LiftDocumentTexts does.
  explicit DocumentTextLifter(VectorForm form = BestVectorForm()) : form_(form) {}
  // What has arrived of a body of length bytes; it may be called again as
  // more of the same body arrives.
  void Advance(std::string_view arrived, std::size_t length);
  // The whole body, which goes on from what Advance saw when it has its
  // length (a body of another length is read afresh). The lifter is then
  // ready for the next body.
  std::optional<LiftedBody> Finish(std::string_view body);

 private:
  // The member or element being read at one level of nesting.
  struct Level {
    bool object = false;
    bool wants_key = false;
    std::string key;  // the member's name, decoded
  };

  bool Read(std::string_view body, bool whole);
  bool AtLiftedPlace() const;

  VectorForm form_;
  LiftedBody lifted_;
  std::vector<Level> levels_;
  std::size_t copied_ = 0;  // body[0, copied_) is in Rest
  std::size_t at_ = 0;      // what comes before is read
  std::size_t length_ = 0;  // of the body being read
  bool invalid_ = false;
  // The text being decoded: where it opens, and its bytes so far.
  bool in_text_ = false;
  std::size_t text_start_ = 0;
  Cp1251Text text_;
  std::size_t written_ = 0;
};

}  // namespace varnel
