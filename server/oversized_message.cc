/*
 * Reads a JSON body that is too large to keep, byte by byte, and saves just its id, its method and
 * params.textDocument.uri. Step tracks the nesting and the current key; BeginValue asks FieldHere
 * whether a value is wanted, and EndValue stores it. The state lives in members, so a body may be
 * cut anywhere between two calls of Feed. Finish comes last: it hands out the values and resets
 * the reader for the next body.
 */
#include "server/oversized_message.h"

namespace varnel {

void OversizedMessageReader::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    // The text of a document is most of such a body: passed over quickly.
    if (in_string_ && capturing_ == Field::None && !string_is_key_ && !escaped_ && c != '"' && c != '\\') continue;
    Step(c);
  }
}

OversizedMessage OversizedMessageReader::Finish(std::size_t length) {
  OversizedMessage message{length, std::move(id_), std::move(method_), std::move(uri_)};
  *this = OversizedMessageReader();
  return message;
}

OversizedMessageReader::Field OversizedMessageReader::FieldHere() const {
  // The depth is tested first, so that the levels indexed after it exist.
  if (depth_ == 1 && levels_[0].Object) {
    if (levels_[0].Key == "id") return Field::Id;
    if (levels_[0].Key == "method") return Field::Method;
  }
  if (depth_ == 3 && levels_[0].Object && levels_[1].Object && levels_[2].Object && levels_[0].Key == "params" &&
      levels_[1].Key == "textDocument" && levels_[2].Key == "uri") {
    return Field::Uri;
  }
  return Field::None;
}

std::string* OversizedMessageReader::Target(Field field) {
  switch (field) {
    case Field::Id: return &id_;
    case Field::Method: return &method_;
    case Field::Uri: return &uri_;
    case Field::None: break;
  }
  return nullptr;
}

void OversizedMessageReader::BeginValue(bool string, char c) {
  capturing_ = FieldHere();
  value_.clear();
  if (capturing_ != Field::None) value_ += c;
  if (string) {
    in_string_ = true;
  } else {
    in_scalar_ = true;
  }
}

void OversizedMessageReader::EndValue() {
  // value_ stops growing just past kMaxValue, so a value that is too long is recognised here and
  // stored as empty, not cut short. Of two members with the same name, the later wins.
  if (std::string* target = Target(capturing_)) *target = value_.size() <= kMaxValue ? std::move(value_) : "";
  capturing_ = Field::None;
  value_.clear();
}

void OversizedMessageReader::Step(char c) {
  if (in_string_) {
    if (escaped_) {
      escaped_ = false;
    } else if (c == '\\') {
      escaped_ = true;
    } else if (c == '"') {
      in_string_ = false;
      if (string_is_key_) {
        string_is_key_ = false;
        return;
      }
      if (capturing_ != Field::None) value_ += c;
      EndValue();
      return;
    }
    if (string_is_key_) {
      if (depth_ <= kKeptLevels && levels_[depth_ - 1].Key.size() < kMaxKey) levels_[depth_ - 1].Key += c;
    } else if (capturing_ != Field::None && value_.size() <= kMaxValue) {
      value_ += c;
    }
    return;
  }
  if (in_scalar_) {
    const bool ends = c == ',' || c == '}' || c == ']' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (!ends) {
      if (capturing_ != Field::None && value_.size() <= kMaxValue) value_ += c;
      return;
    }
    // The character that ends a scalar goes on to the switch for its own meaning: in "id":7} the
    // brace first stores 7, then closes the object.
    in_scalar_ = false;
    EndValue();
  }
  Level* level = depth_ != 0 && depth_ <= kKeptLevels ? &levels_[depth_ - 1] : nullptr;
  switch (c) {
    case '{':
    case '[':
      // A later member of the same name that is no scalar replaces it.
      if (std::string* target = Target(FieldHere())) target->clear();
      // Raised only after FieldHere, which needs the depth of the member itself.
      ++depth_;
      if (depth_ <= kKeptLevels) levels_.push_back(Level{c == '{', c == '{', ""});
      return;
    case '}':
    case ']':
      if (depth_ == 0) return;
      // Tested before the decrement: closing a level deeper than kKeptLevels must not pop one that
      // is kept.
      if (depth_ <= kKeptLevels) levels_.pop_back();
      --depth_;
      return;
    case ':':
      if (level != nullptr) level->ExpectKey = false;
      return;
    case ',':
      if (level != nullptr && level->Object) {
        // Set for objects only, so strings in an array are read as values.
        level->ExpectKey = true;
        level->Key.clear();
      }
      return;
    case ' ':
    case '\t':
    case '\r':
    case '\n': return;
    case '"':
      if (level != nullptr && level->Object && level->ExpectKey) {
        in_string_ = true;
        string_is_key_ = true;
        level->Key.clear();
        return;
      }
      if (depth_ > kKeptLevels && depth_ != 0) {
        // A string deep down: only its end matters. Whether it is a key
        // does not, as no wanted field lies there.
        in_string_ = true;
        string_is_key_ = false;
        capturing_ = Field::None;
        return;
      }
      BeginValue(true, c);
      return;
    default: BeginValue(false, c); return;
  }
}

}  // namespace varnel
