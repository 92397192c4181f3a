#include "server/game/growing_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace varnel {
namespace {

std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// What one look gives: the size, the head the plan is chosen by, the bytes
// the plan asks for, on a file its writer holds open for appending.
TEST(GrowingFile, IsReadWhereThePlanSaysWhileItsWriterHoldsIt) {
  // Runs of other builds may share the temporary folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("varnel-growing-" + std::to_string(std::random_device()()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "log.txt";
  std::ofstream writer(file, std::ios::binary | std::ios::app);
  writer << "0123456789" << std::flush;

  std::string head;
  GrowingFileLook look = LookAtGrowingFile(Utf8(file), 4, [&](std::uint64_t size, std::string_view first) {
    head = std::string(first);
    return std::optional<ReadPlan>(ReadPlan{size - 3, 100});
  });
  EXPECT_EQ(GrowingFileStatus::Ok, look.Status);
  EXPECT_EQ(10u, look.Size);
  EXPECT_EQ("0123", head);
  EXPECT_EQ("789", look.Bytes);
  look = LookAtGrowingFile(Utf8(file), 4, [](std::uint64_t, std::string_view) { return std::optional<ReadPlan>(); });
  EXPECT_EQ(GrowingFileStatus::Ok, look.Status);
  EXPECT_EQ("", look.Bytes);

  const auto any = [](std::uint64_t, std::string_view) { return std::optional<ReadPlan>(ReadPlan{0, 10}); };
  EXPECT_EQ(GrowingFileStatus::Missing, LookAtGrowingFile(Utf8(folder / "none.txt"), 4, any).Status);
  EXPECT_EQ(GrowingFileStatus::Missing, LookAtGrowingFile(Utf8(folder / "none" / "log.txt"), 4, any).Status);
  const GrowingFileLook folder_look = LookAtGrowingFile(Utf8(folder), 4, any);
  EXPECT_EQ(GrowingFileStatus::Unreadable, folder_look.Status);
  EXPECT_FALSE(folder_look.Why.empty());
  writer.close();
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace varnel
