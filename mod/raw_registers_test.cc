#include "mod/raw_registers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnel {
namespace {

std::string Found(std::string_view script, const std::vector<ByteSpan>& skip = {}) {
  std::string out;
  for (const RawRegister& reg : FindRawRegisters(script, skip)) {
    if (!out.empty()) out += ' ';
    out += std::string(1, static_cast<char>(reg.Kind)) + std::to_string(reg.Number) + "@" +
           std::to_string(reg.Span.Begin) + "-" + std::to_string(reg.Span.End);
  }
  return out;
}

TEST(RawRegisters, OnlyInsideCommandsOutsideStrings) {
  struct Case {
    std::string script;
    std::string found;
  };
  const std::vector<Case> cases = {
      {"!!VRv5:S10;", "v5@4-6"},  // behind the receiver's capital letters
      {"!?FU1;!!VRy-3:Sx2+e1;", "y-3@10-13 x2@15-17 e1@18-20"},
      {"!#VRw12:S1; !$OB1/2/3:Sz7;", "w12@4-7 z7@23-25"},
      {"v5 in a comment; !!VRv6:S0; v7 after it", "v6@21-23"},
      {"!!IF:M^Gold v5; v6^;v7", ""},              // ";" inside a string does not end the command
      {"!!IF:M^a^v8^b^;", "v8@9-11"},              // between two strings
      {"!!VRvv5:Sev1+ov2+9v3;", ""},               // a lower-case letter or a digit in front
      {"!!VRv:Sv-1+z-1+v;", "z-1@11-14"},          // a sign only for z and y, digits needed
      {"!!VRv1\n:S\nv2;\nv3", "v1@4-6 v2@10-12"},  // a command runs across lines to its ";"
      {"!\n!!VRv4;!!", "v4@6-8"},
      {"!!VRv99999999999:S1;", ""},  // past 32 bits: no register
      {"!!HE-1:Ex/y5;", "y5@10-12"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.found, Found(c.script)) << c.script;
}

// A reference or a "~" declaration of the pair is stepped over whole,
// without ending the command or a string around it.
TEST(RawRegisters, StepsOverTheScriptsOwnConstructs) {
  const std::string script = "!!VR$v1$:S^$x;^v2; ~T = v3\n!!VRv4;";
  EXPECT_EQ("v2@15-17 v4@31-33", Found(script, {{4, 8}, {11, 13}, {19, 26}}));
  EXPECT_EQ("v1@5-7 v2@15-17 v4@31-33", Found(script));
}

}  // namespace
}  // namespace varnel
