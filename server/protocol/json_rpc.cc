#include "server/protocol/json_rpc.h"

#include <algorithm>

#include "server/protocol/json_text.h"
#include "text/utf8.h"

namespace varnel {

std::string SerializeJson(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

Json ResultResponse(const Json& id, Json result) {
  return Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

Json ErrorResponse(const Json& id, int code, const std::string& message) {
  return Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

bool ReplaceLoneSurrogateEscapes(std::string& json) {
  bool replaced = false;
  // A backslash only stands inside a string in JSON, and each one opens an
  // escape of its own: walking from escape to escape keeps "\\ud800" (an
  // escaped backslash before "ud800") apart from a real one.
  for (std::size_t i = json.find('\\'); i != std::string::npos; i = json.find('\\', i)) {
    const int unit = EscapedUnit(json, i);
    if (unit < 0) {
      i += 2;
      continue;
    }
    if (IsHighSurrogate(unit) && IsLowSurrogate(EscapedUnit(json, i + 6))) {
      i += 12;
      continue;
    }
    if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      json.replace(i + 2, 4, "fffd");
      replaced = true;
    }
    i += 6;
  }
  return replaced;
}

bool JsonRpcDispatcher::IsCancellation(std::string_view body) {
  return body.size() < 1024 && body.find(R"("$/cancelRequest")") != std::string_view::npos;
}

Json ParseClientJson(std::string body) {
  // A client's bytes that are not UTF-8 are replaced, so one bad byte in a
  // document costs a character, not the message.
  if (!IsValidUtf8(body)) body = ReplaceInvalidUtf8(body);
  ReplaceLoneSurrogateEscapes(body);
  return Json::parse(body);
}

namespace {

std::string ErrorText(const Json& id, int code, const std::string& message) {
  return SerializeJson(ErrorResponse(id, code, message));
}

// The envelope as the JSON library orders its keys.
std::string ResultText(const Json& id, RpcResult result) {
  if (Json* tree = std::get_if<Json>(&result)) return SerializeJson(ResultResponse(id, std::move(*tree)));
  // A long answer is wrapped where it lies, not copied.
  std::string& text = std::get<JsonText>(result).Text;
  text.insert(0, R"({"id":)" + SerializeJson(id) + R"(,"jsonrpc":"2.0","result":)");
  text += '}';
  return std::move(text);
}

}  // namespace

std::optional<std::string> JsonRpcDispatcher::Handle(std::string body, std::vector<Cp1251Text> texts) {
  Json message;
  try {
    message = ParseClientJson(std::move(body));
  } catch (const Json::exception& error) {
    Log(std::string("parse error: ") + error.what());
    return ErrorText(nullptr, rpc_error::kParseError, "Parse error");
  }
  return Dispatch(message, texts);
}

std::optional<std::string> JsonRpcDispatcher::Dispatch(Json& message, std::vector<Cp1251Text>& texts) {
  if (!message.is_object()) return ErrorText(nullptr, rpc_error::kInvalidRequest, "Invalid Request");
  const auto id_entry = message.find("id");
  const bool has_id = id_entry != message.end();
  const Json id = has_id ? *id_entry : Json(nullptr);
  if (has_id && !id.is_string() && !id.is_number_integer() && !id.is_null()) {
    return ErrorText(nullptr, rpc_error::kInvalidRequest, "Invalid Request");
  }
  const auto method_entry = message.find("method");
  if (method_entry == message.end()) {
    // A response to something the server asked; it asks nothing it waits for.
    if (has_id && (message.contains("result") || message.contains("error"))) return std::nullopt;
    return ErrorText(id, rpc_error::kInvalidRequest, "Invalid Request");
  }
  if (!method_entry->is_string()) return ErrorText(id, rpc_error::kInvalidRequest, "Invalid Request");
  const std::string method = method_entry->get<std::string>();
  const auto params_entry = message.find("params");
  Json no_params = Json::object();
  Json& params = params_entry != message.end() ? *params_entry : no_params;

  if (!has_id && method == "$/cancelRequest") {
    // The request is answered when its turn comes, without its work.
    if (params.is_object() && params.contains("id") && (params["id"].is_string() || params["id"].is_number_integer())) {
      if (cancelled_.size() >= 64) cancelled_.erase(cancelled_.begin());
      cancelled_.push_back(params["id"]);
    }
    return std::nullopt;
  }
  if (has_id) {
    const auto cancelled = std::find(cancelled_.begin(), cancelled_.end(), id);
    if (cancelled != cancelled_.end()) {
      cancelled_.erase(cancelled);
      return ErrorText(id, rpc_error::kRequestCancelled, "Request cancelled");
    }
  }
  try {
    if (!has_id) {
      const auto handler = notifications_.find(method);
      if (handler == notifications_.end()) return std::nullopt;  // unknown notifications are ignored
      if (gate_) gate_(method, false);
      handler->second(params, texts);
      return std::nullopt;
    }
    const auto handler = requests_.find(method);
    if (handler == requests_.end()) {
      return ErrorText(id, rpc_error::kMethodNotFound, "Method not found: " + method);
    }
    if (gate_) gate_(method, true);
    return ResultText(id, handler->second(params));
  } catch (const RpcError& error) {
    if (!has_id) {
      Log(method + ": " + error.what());
      return std::nullopt;
    }
    return ErrorText(id, error.Code, error.what());
  } catch (const Json::exception& error) {
    // A field of the wrong type or missing. The library's own words go to
    // the log; the client gets ours, which stay when the library changes.
    Log(method + ": " + error.what());
    if (!has_id) return std::nullopt;
    return ErrorText(id, rpc_error::kInvalidParams, "Invalid params for " + method);
  } catch (const std::exception& error) {
    Log(method + ": " + error.what());
    if (!has_id) return std::nullopt;
    return ErrorText(id, rpc_error::kInternalError, std::string("Internal error: ") + error.what());
  }
}

}  // namespace varnel
