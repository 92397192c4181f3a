#include "analysis/text_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace varnel {
namespace {

// Texts of every size, short ones filling block after block and long ones
// on their own, read back intact after the pool has moved; a text met again
// is the one kept before.
TEST(TextPool, KeepsEveryTextAcrossBlocksAndMoves) {
  std::vector<std::string> texts;
  for (int i = 0; i < 3000; ++i)
    texts.push_back(std::to_string(i) + std::string(static_cast<std::size_t>(i % 37), 'x'));
  texts.push_back(std::string(4096, 'a'));  // the longest that shares a block
  texts.push_back(std::string(4097, 'c'));
  texts.push_back(std::string(70000, 'b'));
  texts.push_back("v1");
  TextPool pool;
  std::vector<std::string_view> kept;
  for (const std::string& text : texts) kept.push_back(pool.Keep(text));
  TextPool moved = std::move(pool);
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i], kept[i]) << i;
  TextPool again = std::move(moved);
  EXPECT_EQ(kept[1].data(), again.Keep(std::string("1x")).data());
  EXPECT_EQ(kept[3001].data(), again.Keep(texts[3001]).data());
  EXPECT_TRUE(again.Keep("").empty());
}

}  // namespace
}  // namespace varnel
