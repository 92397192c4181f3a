#include "launcher/compiler_arguments.h"

#include <gtest/gtest.h>

namespace varnel::launcher {
namespace {

using Arguments = std::vector<std::string>;

TEST(CompilerArguments, SplitsTheEditTextLikeTheCompiler) {
  const struct {
    std::string text;
    Arguments arguments;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"quest.erm", {"quest.erm"}},
      {"  quest.erm  ", {"quest.erm"}},
      {"/home/me/My Mod/quest.erm", {"/home/me/My", "Mod/quest.erm"}},  // as the dialog returns it
      {"\"/home/me/My Mod/quest.erm\"", {"/home/me/My Mod/quest.erm"}},
      {"\"\" quest.erm", {"quest.erm"}},
      {"a.erm b.erm", {"a.erm", "b.erm"}},
      {"a.erm \" b.erm", {"a.erm", " b.erm"}},
      {"a.erm \"", {"a.erm"}},  // an empty token ends the arguments
      {"/home/\xD0\x98\xD0\xBC\xD1\x8F.erm", {"/home/\xD0\x98\xD0\xBC\xD1\x8F.erm"}},  // UTF-8 bytes stay whole
  };
  for (const auto& c : cases) EXPECT_EQ(c.arguments, CompilerArguments(c.text)) << c.text;
}

}  // namespace
}  // namespace varnel::launcher
