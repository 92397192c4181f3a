// Texts kept once for a whole analysis: what a million references stand for
// is a handful of distinct texts, each held here once, and a reference keeps
// a view of its own. The views stay valid as long as the pool, moved or not.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace varnel {

class TextPool {
 public:
  // A view of the same bytes that lives as long as the pool.
  std::string_view Keep(std::string_view text);

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;  // the unused end of the last small block
  std::size_t left_ = 0;
  std::unordered_map<std::string_view, std::string_view> kept_;  // keys and values both in blocks_
};

}  // namespace varnel
