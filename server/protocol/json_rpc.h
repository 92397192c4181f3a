// Routes a JSON-RPC message to the handler of its method and makes the
// response: a handler's RpcError becomes an error response, any other
// exception an internal error, so nothing a client sends ends the server.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "text/cp1251.h"

namespace varnel {

using Json = nlohmann::json;

namespace rpc_error {
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;
inline constexpr int kServerNotInitialized = -32002;
inline constexpr int kRequestFailed = -32803;
inline constexpr int kRequestCancelled = -32800;
}  // namespace rpc_error

struct RpcError : std::runtime_error {
  RpcError(int code, const std::string& message) : std::runtime_error(message), Code(code) {}
  int Code;
};

// Text for the wire: invalid UTF-8 that slipped into a string is replaced,
// never an exception.
std::string SerializeJson(const Json& value);

// Editors send a lone UTF-16 surrogate escaped (\ud800 without its other
// half) where the JSON parser refuses it: each becomes \ufffd, as an editor
// shows it, so the message is read, not refused. False when there was none.
bool ReplaceLoneSurrogateEscapes(std::string& json);

// The JSON text of a client's message as a tree: invalid UTF-8 and lone
// surrogates replaced, never refused for them. Throws Json::exception for
// what is no JSON.
Json ParseClientJson(std::string body);

// A result already written as JSON text (server/protocol/json_text.h).
struct JsonText {
  std::string Text;
};
using RpcResult = std::variant<Json, JsonText>;

class JsonRpcDispatcher {
 public:
  // Handlers may move what they keep out of params.
  using RequestHandler = std::function<RpcResult(Json& params)>;
  using NotificationHandler = std::function<void(Json& params)>;
  // A notification whose documents' texts were lifted out of the body
  // before it was parsed (server/document_texts.h): params hold their
  // indices into texts, from which the handler takes them.
  using TextsNotificationHandler = std::function<void(Json& params, std::vector<Cp1251Text>& texts)>;

  void OnRequest(const std::string& method, RequestHandler handler) { requests_[method] = std::move(handler); }
  void OnNotification(const std::string& method, NotificationHandler handler) {
    notifications_[method] = [handler = std::move(handler)](Json& params, std::vector<Cp1251Text>&) {
      handler(params);
    };
  }
  void OnNotificationWithTexts(const std::string& method, TextsNotificationHandler handler) {
    notifications_[method] = std::move(handler);
  }

  // Called before every handler with the method's name; an RpcError it
  // throws is the answer (for a notification: the message is dropped).
  void SetGate(std::function<void(const std::string& method, bool is_request)> gate) { gate_ = std::move(gate); }

  // The response to send for one message body, if any, as its JSON text,
  // with the texts lifted out of it. Errors of notifications are told
  // through the log.
  std::optional<std::string> Handle(std::string body, std::vector<Cp1251Text> texts = {});

  void SetLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }

  // Whether a body is a "$/cancelRequest": it may be handled before the
  // messages that came ahead of it, so that it reaches a request still
  // waiting its turn.
  static bool IsCancellation(std::string_view body);

 private:
  std::optional<std::string> Dispatch(Json& message, std::vector<Cp1251Text>& texts);
  void Log(const std::string& text) const {
    if (log_) log_(text);
  }

  std::map<std::string, RequestHandler, std::less<>> requests_;
  std::map<std::string, TextsNotificationHandler, std::less<>> notifications_;
  std::function<void(const std::string&, bool)> gate_;
  std::function<void(const std::string&)> log_;
  // Requests the client has cancelled before their turn came; a few at a
  // time, as a client cancels only what it still waits for.
  std::vector<Json> cancelled_;
};

// The response envelopes.
Json ResultResponse(const Json& id, Json result);
Json ErrorResponse(const Json& id, int code, const std::string& message);

}  // namespace varnel
