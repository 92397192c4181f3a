// The language server as a client's bytes reach it: the input is the stream
// on its standard input, cut by the framing and handled message by message,
// after a fixed start (initialize, the pair's script opened) so the input
// reaches every handler. Besides no crash: every message the server sends
// is JSON-RPC 2.0 that reads back, each request is answered once, nothing
// but a compile's output is ever written, and the documents' texts taken
// out of a message before parsing are what the JSON parser makes of them.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fuzz_checks.h"
#include "platform/platform-memory.h"
#include "server/document_texts.h"
#include "server/language_server.h"
#include "server/message_framing.h"
#include "server/oversized_message.h"
#include "text/cp1251.h"

namespace {

std::string Frame(std::string_view body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

// What the server makes of a body: lone surrogates and bytes that are not
// UTF-8 replaced, never refused for them.
std::optional<varnel::Json> Parsed(std::string_view body) {
  try {
    return varnel::ParseClientJson(std::string(body));
  } catch (const varnel::Json::exception&) {
    return std::nullopt;
  }
}

// The documents' texts lifted out of a body before parsing are what the
// parser makes of them, and the rest parses to the same tree.
// In the form given, which the processor runs.
void CheckLiftedTexts(std::string_view body, std::optional<varnel::Json> whole, varnel::VectorForm form) {
  using namespace varnel;
  std::optional<LiftedBody> lifted = LiftDocumentTexts(body, form);
  // The same body arriving in parts is read the same.
  DocumentTextLifter lifter(form);
  const std::size_t step = 1 + body.size() % 13 + body.size() / 5;
  for (std::size_t arrived = 0; arrived < body.size(); arrived += step)
    lifter.Advance(body.substr(0, arrived), body.size());
  const std::optional<LiftedBody> in_parts = lifter.Finish(body);
  fuzz::Require(lifted.has_value() == in_parts.has_value(), "a body in parts is refused as a whole one");
  if (lifted) {
    fuzz::Require(lifted->Rest == in_parts->Rest && lifted->Texts.size() == in_parts->Texts.size(),
                  "a body in parts has the same rest");
    for (std::size_t i = 0; i < lifted->Texts.size(); ++i) {
      fuzz::Require(lifted->Texts[i].Bytes == in_parts->Texts[i].Bytes &&
                        lifted->Texts[i].Foreign.size() == in_parts->Texts[i].Foreign.size(),
                    "a body in parts has the same texts");
    }
  }
  std::optional<Json> rest = lifted ? Parsed(lifted->Rest) : std::nullopt;
  fuzz::Require(whole.has_value() == rest.has_value(), "the rest is JSON exactly when the body is");
  if (!whole) return;
  const auto compare = [&](Json& original, Json& placeholder) {
    if (!original.is_string()) return;
    fuzz::Require(placeholder.is_string(), "a text's place holds its index");
    std::size_t index = 0;
    for (const char digit : placeholder.get<std::string>()) {
      fuzz::Require(digit >= '0' && digit <= '9' && index < lifted->Texts.size(), "the index is a lifted text's");
      index = index * 10 + static_cast<std::size_t>(digit - '0');
    }
    fuzz::Require(index < lifted->Texts.size(), "the index is a lifted text's");
    const Cp1251Text expected = Utf8ToCp1251Text(original.get_ref<const std::string&>());
    const Cp1251Text& text = lifted->Texts[index];
    fuzz::Require(expected.Bytes == text.Bytes && expected.Foreign.size() == text.Foreign.size(),
                  "a lifted text is the parser's string");
    original = placeholder = nullptr;
  };
  const auto member = [](Json& object, const char* key) -> Json* {
    return object.is_object() && object.contains(key) ? &object[key] : nullptr;
  };
  Json* params = member(*whole, "params");
  Json* rest_params = member(*rest, "params");
  if (params != nullptr && rest_params != nullptr) {
    Json* document = member(*params, "textDocument");
    Json* rest_document = member(*rest_params, "textDocument");
    if (document && rest_document && member(*document, "text") && member(*rest_document, "text")) {
      compare((*document)["text"], (*rest_document)["text"]);
    }
    Json* changes = member(*params, "contentChanges");
    Json* rest_changes = member(*rest_params, "contentChanges");
    if (changes && rest_changes && changes->is_array() && rest_changes->is_array() &&
        changes->size() == rest_changes->size()) {
      for (std::size_t i = 0; i < changes->size(); ++i) {
        if (member((*changes)[i], "text") && member((*rest_changes)[i], "text")) {
          compare((*changes)[i]["text"], (*rest_changes)[i]["text"]);
        }
      }
    }
  }
  fuzz::Require(*whole == *rest, "the rest is the body but for the texts");
}

// What is read of a body too large to keep is what the parser reads of the
// same body: its id, method and document. Member names written with escapes
// are the parser's matter alone, so such bodies are left out.
void CheckOversizedReading(std::string_view body, const std::optional<varnel::Json>& whole) {
  using namespace varnel;
  OversizedMessageReader reader;
  const std::size_t half = body.size() / 2;
  reader.Feed(body.substr(0, half));
  reader.Feed(body.substr(half));
  const OversizedMessage read = reader.Finish(body.size());
  if (!whole || !whole->is_object() || body.find('\\') != std::string_view::npos) return;
  const auto same = [](const std::string& text, const Json* expected) {
    if (expected == nullptr) return text.empty();
    if (text.empty()) return true;  // too long a value is dropped
    const std::optional<Json> value = Parsed(text);
    return value && *value == *expected;
  };
  const auto member = [](const Json& object, const char* key) -> const Json* {
    return object.is_object() && object.contains(key) ? &object[key] : nullptr;
  };
  const Json* params = member(*whole, "params");
  const Json* document = params ? member(*params, "textDocument") : nullptr;
  fuzz::Require(same(read.Id, member(*whole, "id")), "an oversized body's id is read as the parser reads it");
  fuzz::Require(same(read.Method, member(*whole, "method")), "an oversized body's method is read as the parser does");
  fuzz::Require(same(read.Uri, document ? member(*document, "uri") : nullptr),
                "an oversized body's document is read as the parser reads it");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnel;
  MemoryPlatform platform;
  platform.files["/m/src/quest.txt"] = "(HERO) = 'Sir'\r\nGOLD = v100\r\nSTAGE = v101\r\n";
  std::map<std::string, int> answers;  // by the id's JSON text
  std::size_t parse_errors = 0;
  LanguageServer server(
      platform,
      [&](std::string_view body) {
        const Json back = Json::parse(body);
        fuzz::Require(back.value("jsonrpc", "") == "2.0", "every message is JSON-RPC 2.0");
        if (back.contains("id") && !back.contains("method")) ++answers[back["id"].dump()];
        if (back.contains("error") && back["error"].value("code", 0) == rpc_error::kParseError) ++parse_errors;
      },
      [](const std::string&) {});

  MessageSplitter splitter;
  splitter.Append(Frame(R"({"jsonrpc":"2.0","id":"start","method":"initialize","params":{"capabilities":{}}})"));
  splitter.Append(Frame(
      R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///m/src/quest.erm",)"
      R"("languageId":"erm","version":1,"text":"!!VR$GOLD$:S1;\r\n~L = v5\r\n!!IF:M^(HERO) $STAGE[2]$ $L$^;\r\n~~\r\n"}}})"));
  splitter.Append(std::string_view(reinterpret_cast<const char*>(data), size));
  std::string error;
  std::size_t requests = 0;
  for (;;) {
    const std::optional<std::string> message = splitter.Next(error);
    if (!error.empty()) {
      if (const auto oversized = splitter.TakeOversized()) server.HandleOversized(*oversized);
      continue;
    }
    if (!message) break;
    // A message with an id of a kind JSON-RPC allows is answered once,
    // unless it is a response to the server.
    const std::optional<Json> parsed = Parsed(*message);
    if (parsed && parsed->is_object() && parsed->contains("id") &&
        ((*parsed)["id"].is_number_integer() || (*parsed)["id"].is_string()) &&
        (parsed->contains("method") || !(parsed->contains("result") || parsed->contains("error")))) {
      ++requests;
    }
    for (const VectorForm form : kVectorForms) {
      if (ProcessorRuns(form)) CheckLiftedTexts(*message, parsed, form);
    }
    CheckOversizedReading(*message, parsed);
    const std::size_t parse_errors_before = parse_errors;
    server.Handle(*message);
    // A lone surrogate or a byte that is no UTF-8 costs a character, never
    // the message.
    fuzz::Require(!parsed || parse_errors == parse_errors_before, "a message that is JSON is never refused as none");
    if (server.Exited()) break;
    // The client pauses now and then.
    if (message->size() % 7 == 0) server.Idle();
  }
  server.Idle();
  fuzz::Require(splitter.Pending() <= size + 512, "the splitter holds no more than it was given");
  for (const std::string& path : platform.written) {
    fuzz::Require(path == "/m/src/../quest.erm", "only a compile's output is written");
  }
  fuzz::Require(platform.sounds.empty(), "the server plays no sound");
  std::size_t answered = 0;
  for (const auto& [id, count] : answers) answered += id == "null" ? 0 : static_cast<std::size_t>(count);
  fuzz::Require(answered == requests, "each request is answered once");
  return 0;
}
