// What the server must know of a message too large to keep, read as its
// bytes pass by and are dropped: the request's id, so it can be answered, and
// the method and document, so the user can be told what was not read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace varnel {

struct OversizedMessage {
  std::size_t Length = 0;  // the body's length
  // The JSON texts of the top-level "id" and "method" and of
  // "params"."textDocument"."uri" as they stand in the body; empty for one
  // that is missing or too long to be a real one.
  std::string Id;
  std::string Method;
  std::string Uri;
};

class OversizedMessageReader {
 public:
  // The next bytes of the body.
  void Feed(std::string_view bytes);
  // What was read; the reader starts afresh.
  OversizedMessage Finish(std::size_t length);

 private:
  enum class Field { None, Id, Method, Uri };
  struct Level {
    bool Object = false;
    bool ExpectKey = false;
    std::string Key;  // the member's name, cut at kMaxKey
  };
  static constexpr std::size_t kMaxKey = 32;
  static constexpr std::size_t kMaxValue = 8192;
  // Levels deeper than this are counted, not kept: no wanted field is there.
  static constexpr std::size_t kKeptLevels = 4;

  void Step(char c);
  void BeginValue(bool string, char c);
  void EndValue();
  Field FieldHere() const;
  std::string* Target(Field field);

  std::vector<Level> levels_;
  std::size_t depth_ = 0;
  bool in_string_ = false;
  bool escaped_ = false;
  bool string_is_key_ = false;
  bool in_scalar_ = false;
  Field capturing_ = Field::None;
  std::string value_;
  std::string id_, method_, uri_;
};

}  // namespace varnel
