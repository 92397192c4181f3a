// The language server as a client's bytes reach it: the input is the stream
// on its standard input, cut by the framing and handled message by message,
// after a fixed start (initialize, the pair's script opened) so the input
// reaches every handler. Besides no crash: every message the server sends
// is JSON-RPC 2.0 that reads back, each request is answered once, and
// nothing but a compile's output is ever written.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fuzz_checks.h"
#include "platform/platform-memory.h"
#include "server/edge_text.h"
#include "server/language_server.h"
#include "server/message_framing.h"

namespace {

std::string Frame(std::string_view body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnel;
  MemoryPlatform platform;
  platform.files["/m/src/quest.txt"] = "(HERO) = 'Sir'\r\nGOLD = v100\r\nSTAGE = v101\r\n";
  std::map<std::string, int> answers;  // by the id's JSON text
  LanguageServer server(
      platform,
      [&](const Json& message) {
        const Json back = Json::parse(SerializeJson(message));
        fuzz::Require(back.value("jsonrpc", "") == "2.0", "every message is JSON-RPC 2.0");
        if (back.contains("id") && !back.contains("method")) ++answers[back["id"].dump()];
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
    if (!error.empty()) continue;
    if (!message) break;
    // A message with an id of a kind JSON-RPC allows is answered once,
    // unless it is a response to the server.
    try {
      const Json parsed = Json::parse(ReplaceInvalidUtf8(*message));
      if (parsed.is_object() && parsed.contains("id") &&
          (parsed["id"].is_number_integer() || parsed["id"].is_string()) &&
          (parsed.contains("method") || !(parsed.contains("result") || parsed.contains("error")))) {
        ++requests;
      }
    } catch (const Json::exception&) {
    }
    server.Handle(*message);
    if (server.Exited()) break;
  }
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
