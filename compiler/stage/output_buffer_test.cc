#include "compiler/stage/output_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnel {
namespace {

class RecordedFile final : public ReplacementFile {
 public:
  void Write(std::string_view bytes) override { pieces.emplace_back(bytes); }
  WriteStatus Commit() override { return WriteStatus::Ok; }
  std::vector<std::string> pieces;
};

// Streaming, every byte reaches the file once and in order, in pieces no
// larger than the piece size unless one emit alone is larger.
TEST(OutputBuffer, StreamsEveryByteInOrder) {
  RecordedFile file;
  OutputBuffer output;
  output.StreamTo(file, 8);
  std::string expected;
  const auto emit = [&](std::string_view bytes) {
    output.Emit(bytes);
    expected += bytes;
  };
  output.EmitByte('a');
  expected += 'a';
  emit("1234567");  // fills the piece exactly
  emit("x");
  emit("a run longer than a piece");
  emit("");
  emit("tail");
  output.Flush();
  output.Flush();  // nothing more to hand on
  std::string written;
  for (const std::string& piece : file.pieces) {
    EXPECT_FALSE(piece.empty());
    EXPECT_TRUE(piece.size() <= 8 || piece == "a run longer than a piece") << piece;
    written += piece;
  }
  EXPECT_EQ(expected, written);
  EXPECT_EQ(0u, output.size());
}

}  // namespace
}  // namespace varnel
