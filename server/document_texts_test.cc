#include "server/document_texts.h"

#include <gtest/gtest.h>

#include "server/protocol/json_rpc.h"

namespace varnel {
namespace {

// What the JSON library makes of the same body, the way the server reads
// the rest of a message: nothing when it refuses the body.
std::optional<Json> Parsed(std::string_view body) {
  try {
    return ParseClientJson(std::string(body));
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

// The forms of the decoding this processor runs: each test holds every one
// of them to the parser.
std::vector<VectorForm> FormsHere() {
  std::vector<VectorForm> forms;
  for (const VectorForm form : kVectorForms) {
    if (ProcessorRuns(form)) forms.push_back(form);
  }
  return forms;
}

std::string FormName(VectorForm form) { return " (form " + std::to_string(static_cast<int>(form)) + ")"; }

std::string DidOpen(std::string_view text) {
  return R"({"method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///q.erm","text":")" +
         std::string(text) + R"("}}})";
}

TEST(LiftDocumentTexts, DecodesJsonStringsAsTheParserDoes) {
  const struct {
    std::string_view json;  // the string's JSON form, without its quotes
    std::string_view bytes;
    std::vector<std::pair<std::int32_t, char32_t>> foreign;
  } cases[] = {
      {"", "", {}},
      {"!!VR$GOLD$:S1;", "!!VR$GOLD$:S1;", {}},
      {R"(\"\\\/\b\f\n\r\t)", "\"\\/\b\f\n\r\t", {}},
      {R"(\u0416\u0436\u20ac\u2122)", "\xC6\xE6\x88\x99", {}},  // Жж€™, upper and lower hex
      {R"(a\u0000b)", std::string_view("a\0b", 3), {}},         // NUL is a character
      {R"(\u00E9\ud83d\ude00\uD83D\uDE00)", "???", {{0, 0xE9}, {1, 0x1F600}, {2, 0x1F600}}},  // é 😀 😀
      {"\xD0\x96\xE2\x82\xAC", "\xC6\x88", {}},                                               // raw UTF-8: Ж€
      {"\xEF\xBF\xBD", "?", {{0, 0xFFFD}}},                                                   // U+FFFD itself
      // Malformed raw bytes: one U+FFFD for each malformed sequence.
      {"a\xFF"
       "b\xE2\x82"
       "c\xC0\xAF",
       "a?b?c??",
       {{1, 0xFFFD}, {3, 0xFFFD}, {5, 0xFFFD}, {6, 0xFFFD}}},
      {"\xE2\x82", "?", {{0, 0xFFFD}}},  // cut short by the closing quote
      {"\x7F", "\x7F", {}},
      // A lone surrogate is U+FFFD, as the editor shows it; its neighbours stay.
      {R"(\ud83d)", "?", {{0, 0xFFFD}}},
      {R"(\ud83dx)", "?x", {{0, 0xFFFD}}},
      {R"(\ud83d\u0041)", "?A", {{0, 0xFFFD}}},
      {R"(\ud83d\ud83d\ude00)", "??", {{0, 0xFFFD}, {1, 0x1F600}}},
      {R"(\ude00\ud83d)", "??", {{0, 0xFFFD}, {1, 0xFFFD}}},
      {R"(\\ud800)", "\\ud800", {}},  // an escaped backslash, no escape
  };
  for (const VectorForm form : FormsHere()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(FormName(form));
      const std::string body = DidOpen(c.json);
      const std::optional<LiftedBody> lifted = LiftDocumentTexts(body, form);
      ASSERT_TRUE(lifted) << c.json;
      ASSERT_EQ(1u, lifted->Texts.size()) << c.json;
      const Cp1251Text& text = lifted->Texts[0];
      EXPECT_EQ(c.bytes, text.Bytes) << c.json;
      std::vector<std::pair<std::int32_t, char32_t>> foreign;
      for (const ForeignChar& f : text.Foreign) foreign.emplace_back(f.Offset, f.Code);
      EXPECT_EQ(c.foreign, foreign) << c.json;
      // The same as the parser's string converted afterwards, the rest intact.
      std::optional<Json> whole = Parsed(body);
      ASSERT_TRUE(whole) << c.json;
      const Cp1251Text converted =
          Utf8ToCp1251Text((*whole)["params"]["textDocument"]["text"].get_ref<const std::string&>());
      EXPECT_EQ(converted.Bytes, text.Bytes) << c.json;
      EXPECT_EQ(converted.Foreign.size(), text.Foreign.size()) << c.json;
      Json rest = Json::parse(lifted->Rest);
      EXPECT_EQ("0", rest["params"]["textDocument"]["text"]) << c.json;
      rest["params"]["textDocument"].erase("text");
      (*whole)["params"]["textDocument"].erase("text");
      EXPECT_EQ(*whole, rest) << c.json;
    }
  }
}

// Converted as the parser's string would be, with the rest intact.
void ExpectLiftedAsParsed(const std::string& body, VectorForm form, const std::string& label) {
  const std::optional<LiftedBody> lifted = LiftDocumentTexts(body, form);
  ASSERT_TRUE(lifted) << label;
  ASSERT_EQ(1u, lifted->Texts.size()) << label;
  const std::optional<Json> whole = Parsed(body);
  ASSERT_TRUE(whole) << label;
  const Cp1251Text expected =
      Utf8ToCp1251Text((*whole)["params"]["textDocument"]["text"].get_ref<const std::string&>());
  EXPECT_EQ(expected.Bytes, lifted->Texts[0].Bytes) << label;
  ASSERT_EQ(expected.Foreign.size(), lifted->Texts[0].Foreign.size()) << label;
  for (std::size_t i = 0; i < expected.Foreign.size(); ++i) {
    EXPECT_EQ(expected.Foreign[i].Offset, lifted->Texts[0].Foreign[i].Offset) << label;
    EXPECT_EQ(expected.Foreign[i].Code, lifted->Texts[0].Foreign[i].Code) << label;
  }
}

TEST(LiftDocumentTexts, DecodesLongTextsAtEveryPlaceOfABlock) {
  // Long texts go sixteen bytes at a time: every piece is tried at every
  // offset of a block, and against the end of the text.
  const std::string_view pieces[] = {
      "\xD0\x90\xD0\xAF\xD0\xB0\xD1\x8F",  // А Я а я: the letters in one step
      "\xD0\x81\xD1\x91\xD0\x82\xD1\x96",  // Ё ё Ђ і: Cyrillic the code page holds elsewhere
      "\xD1\xA0\xD0\x8F\xD1\x9F",          // Ѡ (foreign), Џ, џ
      "\xD0",                              // a lead without its second half
      "\xD0"
      "A",
      "\xD1\xC0",
      R"(\n\r\"\\\u0416)",
      "\xF0\x9F\x98\x80",  // 😀
      "\x7F~ ",
  };
  for (const VectorForm form : FormsHere()) {
    for (const std::string_view piece : pieces) {
      for (std::size_t before = 0; before < 40; ++before) {
        for (const std::size_t after : {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{17}}) {
          const std::string text = std::string(before, 'a') + "\xD0\xB6" + std::string(piece) + std::string(after, 'b');
          ExpectLiftedAsParsed(DidOpen(text), form,
                               std::string(piece) + " after " + std::to_string(before) + FormName(form));
        }
      }
    }
  }
}

// Two lifts of one body give the same.
void ExpectSameLift(const std::optional<LiftedBody>& expected, const std::optional<LiftedBody>& got,
                    const std::string& label) {
  ASSERT_EQ(expected.has_value(), got.has_value()) << label;
  if (!expected) return;
  EXPECT_EQ(expected->Rest, got->Rest) << label;
  ASSERT_EQ(expected->Texts.size(), got->Texts.size()) << label;
  for (std::size_t i = 0; i < expected->Texts.size(); ++i) {
    EXPECT_EQ(expected->Texts[i].Bytes, got->Texts[i].Bytes) << label;
    EXPECT_EQ(expected->Texts[i].Foreign.size(), got->Texts[i].Foreign.size()) << label;
  }
}

TEST(DocumentTextLifter, ReadsABodyArrivingInPartsAsAWholeOne) {
  std::string long_text;
  for (int i = 0; i < 20; ++i) long_text += "!!VR$GOLD$:S1; \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\\r\\n";
  const std::string bodies[] = {
      DidOpen(long_text),
      DidOpen(long_text + R"(\ud83d\ude00)" + long_text),
      DidOpen(long_text + R"(\ud83d)" + long_text),  // refused in the middle
      DidOpen(long_text + "\x01"),                   // refused at the end
      DidOpen(long_text).substr(0, 200),             // cut inside the text
      R"({"params":{"contentChanges":[{"range":{},"text":")" + long_text + R"("},{"text":"b"}],"x":"}{\""}})",
      R"({"params":{"textDocument":{"t\u0065xt":")" + long_text + R"(","text":"b"}}})",
  };
  for (const VectorForm form : FormsHere()) {
    SCOPED_TRACE(FormName(form));
    for (const std::string& body : bodies) {
      const std::optional<LiftedBody> whole = LiftDocumentTexts(body, form);
      for (const std::size_t step : {std::size_t{1}, std::size_t{7}, std::size_t{16}, std::size_t{100}}) {
        DocumentTextLifter lifter(form);
        for (std::size_t arrived = 0; arrived < body.size(); arrived += step) {
          lifter.Advance(std::string_view(body).substr(0, arrived), body.size());
        }
        ExpectSameLift(whole, lifter.Finish(body), body.substr(0, 60) + " by " + std::to_string(step));
        // The lifter is ready for the next body, of any length.
        ExpectSameLift(LiftDocumentTexts(bodies[0], form), lifter.Finish(bodies[0]), "after " + body.substr(0, 60));
      }
    }
  }
}

TEST(LiftDocumentTexts, RefusesWhatTheParserRefuses) {
  const std::string_view cases[] = {
      R"(\x)", R"(\u12)", R"(\u12g4)", R"(\ud83d\u12)", R"(\U0416)", "a\x01", "a\tb", "a\nb", R"(\)",
  };
  for (const VectorForm form : FormsHere()) {
    SCOPED_TRACE(FormName(form));
    for (const std::string_view json : cases) {
      const std::string body = DidOpen(json);
      EXPECT_FALSE(Parsed(body)) << json;
      const std::optional<LiftedBody> lifted = LiftDocumentTexts(body, form);
      EXPECT_TRUE(!lifted || !Parsed(lifted->Rest)) << json;
    }
    // A body cut inside the text: its rest is not JSON either.
    const std::string body = DidOpen("abc");
    const std::optional<LiftedBody> cut = LiftDocumentTexts(body.substr(0, body.size() - 4), form);
    ASSERT_TRUE(cut);
    EXPECT_FALSE(Parsed(cut->Rest));
  }
}

TEST(LiftDocumentTexts, TakesOnlyTheDocumentsTexts) {
  const struct {
    std::string_view body, rest;
    std::vector<std::string> texts;
  } cases[] = {
      {R"({"params":{"contentChanges":[{"range":{},"text":"a"},{"text":"b"}],"textDocument":{"uri":"u"}}})",
       R"({"params":{"contentChanges":[{"range":{},"text":"0"},{"text":"1"}],"textDocument":{"uri":"u"}}})",
       {"a", "b"}},
      // An escaped key is the same key; strings that look like structure are strings.
      {R"({"params":{"x":"}{,[\"","textDocument":{"t\u0065xt":"a"}}})",
       R"({"params":{"x":"}{,[\"","textDocument":{"t\u0065xt":"0"}}})",
       {"a"}},
      // A key met twice: both are taken, and the parser keeps the last.
      {R"({"params":{"textDocument":{"text":"a","text":"b"}}})",
       R"({"params":{"textDocument":{"text":"0","text":"1"}}})",
       {"a", "b"}},
      // Elsewhere a "text" stays.
      {R"({"params":{"text":"a","textDocument":{"uri":"text","x":{"text":"b"}}},"text":"c"})",
       R"({"params":{"text":"a","textDocument":{"uri":"text","x":{"text":"b"}}},"text":"c"})",
       {}},
      {R"({"params":{"contentChanges":{"text":"a"}}})", R"({"params":{"contentChanges":{"text":"a"}}})", {}},
      {R"([{"params":{"textDocument":{"text":"a"}}}])", R"([{"params":{"textDocument":{"text":"a"}}}])", {}},
      {R"({"params":{"textDocument":{"text":5}}})", R"({"params":{"textDocument":{"text":5}}})", {}},
  };
  for (const VectorForm form : FormsHere()) {
    SCOPED_TRACE(FormName(form));
    for (const auto& c : cases) {
      const std::optional<LiftedBody> lifted = LiftDocumentTexts(c.body, form);
      ASSERT_TRUE(lifted) << c.body;
      EXPECT_EQ(c.rest, lifted->Rest) << c.body;
      std::vector<std::string> texts;
      for (const Cp1251Text& text : lifted->Texts) texts.push_back(text.Bytes);
      EXPECT_EQ(c.texts, texts) << c.body;
    }
  }
  EXPECT_EQ("1", Json::parse(LiftDocumentTexts(cases[2].body)->Rest)["params"]["textDocument"]["text"]);
}

}  // namespace
}  // namespace varnel
