/*
 * Feeds whole message bodies to the dispatcher and compares the exact response text, so the
 * envelope, the error codes and the order of keys are all pinned. A small fixture registers
 * handlers that each end in a different way: a result, an RpcError, a plain exception or a JSON
 * access error. Notifications give no response, so their effects are read from a list that the
 * handlers and the log share. The cancellation and gate tests send several messages to one
 * dispatcher, because what they check depends on state kept between messages.
 */
#include "server/protocol/json_rpc.h"

#include <gtest/gtest.h>

#include <vector>

namespace varnel {
namespace {

// The handlers and the log callback capture this, so a Dispatcher has to stay where it was built:
// a copy's callbacks would still write to the first object's notes.
struct Dispatcher {
  JsonRpcDispatcher rpc;
  std::vector<std::string> notes;  // notifications met, and the log

  Dispatcher() {
    // Params left out of the message reach the handler as an empty object, which is why the echo
    // of a request without them is {}.
    rpc.OnRequest("echo", [](const Json& params) { return params; });
    rpc.OnRequest("fail", [](const Json&) -> Json { throw RpcError(rpc_error::kRequestFailed, "Нельзя"); });
    rpc.OnRequest("crash", [](const Json&) -> Json { throw std::runtime_error("boom"); });
    // Fails in two ways with the same answer: at() throws when "n" is missing and get<int>() when
    // it is a string. Both are Json::exception and become -32602, not the -32603 of other
    // exceptions.
    rpc.OnRequest("field", [](const Json& params) { return Json(params.at("n").get<int>() + 1); });
    rpc.OnNotification("note", [this](const Json& params) { notes.push_back("note " + params.dump()); });
    rpc.OnNotification("bad", [](const Json& params) { (void)params.at("missing"); });
    rpc.SetLog([this](const std::string& text) {
      // Only the fact of a log call is kept, so expectations don't depend on the JSON library's
      // wording of its errors.
      notes.push_back("log");
      (void)text;
    });
  }
  // The marker for no response is not JSON, so it can't be mistaken for an answer.
  std::string Handle(std::string_view body) { return rpc.Handle(std::string(body)).value_or("<none>"); }
};

// Expected texts have their keys in alphabetical order, since the JSON library's default object is
// a sorted map: "error" comes before "id", and "result" last.
TEST(JsonRpcDispatcher, AnswersEveryRequest) {
  const struct {
    std::string_view body, response;
  } cases[] = {
      {R"({"jsonrpc":"2.0","id":1,"method":"echo","params":{"a":[1]}})",
       R"({"id":1,"jsonrpc":"2.0","result":{"a":[1]}})"},
      {R"({"jsonrpc":"2.0","id":"s","method":"echo"})", R"({"id":"s","jsonrpc":"2.0","result":{}})"},
      {R"({"jsonrpc":"2.0","id":2,"method":"nothing"})",
       R"({"error":{"code":-32601,"message":"Method not found: nothing"},"id":2,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":3,"method":"fail"})",
       "{\"error\":{\"code\":-32803,\"message\":\"\xD0\x9D\xD0\xB5\xD0\xBB\xD1\x8C\xD0\xB7\xD1\x8F\"},\"id\":3,"
       "\"jsonrpc\":\"2.0\"}"},
      {R"({"jsonrpc":"2.0","id":4,"method":"crash"})",
       R"({"error":{"code":-32603,"message":"Internal error: boom"},"id":4,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":5,"method":"field","params":{"n":"x"}})",
       R"({"error":{"code":-32602,"message":"Invalid params for field"},"id":5,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":8,"method":"field","params":{}})",
       R"({"error":{"code":-32602,"message":"Invalid params for field"},"id":8,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":6,"method":"field","params":{"n":6}})", R"({"id":6,"jsonrpc":"2.0","result":7})"},
  };
  // A new Dispatcher for each case keeps one message from influencing the next.
  for (const auto& c : cases) EXPECT_EQ(c.response, Dispatcher().Handle(c.body)) << c.body;
}

// The id is echoed once it has been read and is of an allowed type, even if the rest is wrong:
// {"id":1} is answered with id 1. Before that point, or for an id such as {}, the answer carries
// null.
TEST(JsonRpcDispatcher, RefusesWhatIsNotARequest) {
  const struct {
    std::string_view body, response;
  } cases[] = {
      {"{", R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})"},
      {"", R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})"},
      {"[1]", R"({"error":{"code":-32600,"message":"Invalid Request"},"id":null,"jsonrpc":"2.0"})"},
      {"7", R"({"error":{"code":-32600,"message":"Invalid Request"},"id":null,"jsonrpc":"2.0"})"},
      {R"({"id":1})", R"({"error":{"code":-32600,"message":"Invalid Request"},"id":1,"jsonrpc":"2.0"})"},
      {R"({"id":1,"method":5})", R"({"error":{"code":-32600,"message":"Invalid Request"},"id":1,"jsonrpc":"2.0"})"},
      {R"({"id":{},"method":"echo"})",
       R"({"error":{"code":-32600,"message":"Invalid Request"},"id":null,"jsonrpc":"2.0"})"},
      // A response from the client to the server is taken silently.
      {R"({"jsonrpc":"2.0","id":9,"result":null})", "<none>"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.response, Dispatcher().Handle(c.body)) << c.body;
}

TEST(JsonRpcDispatcher, RunsNotificationsAndNeverAnswersThem) {
  Dispatcher d;
  EXPECT_EQ("<none>", d.Handle(R"({"jsonrpc":"2.0","method":"note","params":[1]})"));
  EXPECT_EQ("<none>", d.Handle(R"({"jsonrpc":"2.0","method":"$/unknown"})"));
  EXPECT_EQ("<none>", d.Handle(R"({"jsonrpc":"2.0","method":"bad"})"));
  // The unknown notification leaves no entry, as it is dropped before any handler or log call. The
  // failing one leaves "log": its exception is caught and told there instead of being answered.
  EXPECT_EQ((std::vector<std::string>{"note [1]", "log"}), d.notes);
}

// The byte 0xFF can't occur in UTF-8. It is replaced before parsing, so the parser sees a
// well-formed string and the echo returns the three bytes of U+FFFD.
TEST(JsonRpcDispatcher, ReplacesInvalidUtf8InsteadOfRefusing) {
  EXPECT_EQ("{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":\"a\xEF\xBF\xBD\"}",
            Dispatcher().Handle("{\"id\":1,\"method\":\"echo\",\"params\":\"a\xFF\"}"));
}

// An editor's lone surrogate costs one character, never the message: each
// becomes U+FFFD; pairs, escaped backslashes and other strings stay.
TEST(JsonRpcDispatcher, ReadsLoneSurrogatesAsReplacementCharacters) {
  const struct {
    std::string_view params, result;
  } cases[] = {
      {R"("\ud800")", "\"\xEF\xBF\xBD\""},
      {R"("a\udfffb")",
       "\"a\xEF\xBF\xBD"
       "b\""},
      {R"("\uD83D\uDE00")", "\"\xF0\x9F\x98\x80\""},
      {R"("\ud83d\ud83d\ude00")", "\"\xEF\xBF\xBD\xF0\x9F\x98\x80\""},
      {R"("\ude00\ud83d")", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {R"(["\\ud800","\\\ud800"])", R"(["\\ud800","\\\ufffd"])"},
      {R"({"\ud800":1})", "{\"\xEF\xBF\xBD\":1}"},
  };
  for (const auto& c : cases) {
    const std::string body = R"({"id":1,"method":"echo","params":)" + std::string(c.params) + "}";
    const Json response = Json::parse(Dispatcher().Handle(body));
    EXPECT_EQ(Json::parse(c.result), response["result"]) << c.params;
  }
}

// A request cancelled before its turn is answered, but without its work;
// other requests and cancellations of what was answered change nothing.
TEST(JsonRpcDispatcher, AnswersACancelledRequestWithoutItsWork) {
  Dispatcher d;
  int worked = 0;
  d.rpc.OnRequest("work", [&](const Json&) { return Json(++worked); });
  // The check looks at the body's text alone, without parsing it, and needs no dispatcher.
  EXPECT_TRUE(JsonRpcDispatcher::IsCancellation(R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":2}})"));
  EXPECT_FALSE(JsonRpcDispatcher::IsCancellation(R"({"jsonrpc":"2.0","id":2,"method":"work"})"));
  // Ids 2 and "s" are remembered until a request with the same id arrives; [2] is ignored, being
  // neither a string nor an integer. Request 1 matches none of them and runs, making worked 1.
  // Requests 2 and "s" are then refused, each using up its entry, so the second request with id 2
  // runs and makes worked 2.
  EXPECT_EQ("<none>", d.Handle(R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":2}})"));
  EXPECT_EQ("<none>", d.Handle(R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":"s"}})"));
  EXPECT_EQ("<none>", d.Handle(R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":[2]}})"));
  EXPECT_EQ(R"({"id":1,"jsonrpc":"2.0","result":1})", d.Handle(R"({"jsonrpc":"2.0","id":1,"method":"work"})"));
  EXPECT_EQ(R"({"error":{"code":-32800,"message":"Request cancelled"},"id":2,"jsonrpc":"2.0"})",
            d.Handle(R"({"jsonrpc":"2.0","id":2,"method":"work"})"));
  EXPECT_EQ(R"({"error":{"code":-32800,"message":"Request cancelled"},"id":"s","jsonrpc":"2.0"})",
            d.Handle(R"({"jsonrpc":"2.0","id":"s","method":"work"})"));
  EXPECT_EQ(1, worked);
  // Each cancellation is used once.
  EXPECT_EQ(R"({"id":2,"jsonrpc":"2.0","result":2})", d.Handle(R"({"jsonrpc":"2.0","id":2,"method":"work"})"));
}

// The gate is called inside the same try block as the handler, so the RpcError it throws becomes
// the response and the handler is not reached. It is asked only after the method was found, so
// "field" has to be a registered method for this refusal to show.
TEST(JsonRpcDispatcher, TheGateMayRefuseARequest) {
  Dispatcher d;
  d.rpc.SetGate([](const std::string& method, bool is_request) {
    if (is_request && method != "echo") throw RpcError(rpc_error::kServerNotInitialized, "not yet");
  });
  EXPECT_EQ(R"({"error":{"code":-32002,"message":"not yet"},"id":1,"jsonrpc":"2.0"})",
            d.Handle(R"({"id":1,"method":"field","params":{"n":1}})"));
  EXPECT_EQ(R"({"id":1,"jsonrpc":"2.0","result":2})", d.Handle(R"({"id":1,"method":"echo","params":2})"));
}

}  // namespace
}  // namespace varnel
