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

TEST(CompilerArguments, ChosenPathWithABlankGoesBetweenQuotes) {
  const struct {
    std::string path;
    std::string text;
  } cases[] = {
      {"/home/me/mod/quest.erm", "/home/me/mod/quest.erm"},
      {"C:\\Mods\\quest.erm", "C:\\Mods\\quest.erm"},
      {"/home/me/My Mod/quest.erm", "\"/home/me/My Mod/quest.erm\""},
      {"C:\\My Mods\\src\\quest.erm", "\"C:\\My Mods\\src\\quest.erm\""},
      {"/tmp/a\tb/quest.erm", "\"/tmp/a\tb/quest.erm\""},  // a TAB separates too
      {"/tmp/\xD0\x9C\xD0\xBE\xD0\xB9 \xD0\xBC\xD0\xBE\xD0\xB4/q.erm",
       "\"/tmp/\xD0\x9C\xD0\xBE\xD0\xB9 \xD0\xBC\xD0\xBE\xD0\xB4/q.erm\""},
      {"/tmp/mod /q.erm", "\"/tmp/mod /q.erm\""},  // a blank at a name's end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.text, EditTextForChosenPath(c.path)) << c.path;
    // The text the launcher writes is one the compiler reads back whole.
    EXPECT_EQ(Arguments{c.path}, CompilerArguments(EditTextForChosenPath(c.path))) << c.path;
  }
}

}  // namespace
}  // namespace varnel::launcher
