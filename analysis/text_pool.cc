#include "analysis/text_pool.h"

#include <cstring>

namespace varnel {

namespace {
constexpr std::size_t kBlock = 16 * 1024;
}  // namespace

std::string_view TextPool::Keep(std::string_view text) {
  if (text.empty()) return {};
  if (const auto found = kept_.find(text); found != kept_.end()) return found->second;
  char* at = nullptr;
  if (text.size() > kBlock / 4) {
    // A long text gets a block of its own; the small block goes on.
    blocks_.push_back(std::make_unique<char[]>(text.size()));
    at = blocks_.back().get();
  } else {
    if (text.size() > left_) {
      blocks_.push_back(std::make_unique<char[]>(kBlock));
      next_ = blocks_.back().get();
      left_ = kBlock;
    }
    at = next_;
    next_ += text.size();
    left_ -= text.size();
  }
  std::memcpy(at, text.data(), text.size());
  const std::string_view kept(at, text.size());
  kept_.emplace(kept, kept);
  return kept;
}

}  // namespace varnel
