// The guides cannot drift from the program: every example block of both
// guides is compared with its file under docs/examples, every example is
// compiled and its output or message compared with its expected file,
// every message text of the compiler must appear in the guides' messages
// section, and every link inside a guide finds its heading.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compiler/run/run.h"
#include "fake_platform.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = VARNEL_SOURCE_DIR;
const fs::path kExamples = kSource / "docs" / "examples";
const char* const kGuides[] = {"guide.ru.md", "guide.en.md"};

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Built anew rather than replaced in place: GCC 12 at -O3 warns falsely
// (-Wrestrict) about std::string::replace.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  std::string_view rest = text;
  for (std::size_t at = rest.find(from); at != std::string_view::npos; at = rest.find(from)) {
    out += rest.substr(0, at);
    out += to;
    rest.remove_prefix(at + from.size());
  }
  out += rest;
  text = std::move(out);
}

// A fenced block that follows "<!-- example: DIR/FILE [crlf] -->".
struct Block {
  std::string ref;  // DIR/FILE under docs/examples
  bool crlf = false;
  std::string body;  // UTF-8, every line with its LF
  int line = 0;      // in the guide, for failure messages
};

std::vector<Block> ExampleBlocks(const std::string& guide) {
  static const std::regex kMarker(R"(<!-- example: (\S+)( crlf)? -->)");
  std::vector<Block> blocks;
  std::istringstream in(guide);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::smatch match;
    if (!std::regex_match(line, match, kMarker)) continue;
    Block block{match[1], match[2].matched, "", number};
    if (!std::getline(in, line) || line.rfind("```", 0) != 0) {
      ADD_FAILURE() << "line " << number << ": no fenced block after the marker";
      continue;
    }
    ++number;
    while (std::getline(in, line) && line != "```") {
      ++number;
      block.body += line + "\n";
    }
    ++number;
    blocks.push_back(block);
  }
  return blocks;
}

// The bytes a block shows: "␉" stands for a tab and "␍" for a CR, which a
// reader could not see; a crlf block ends its lines with CR LF.
std::string FileBytesShown(const Block& block) {
  std::string text = block.body;
  ReplaceAll(text, "\u2409", "\t");
  ReplaceAll(text, "\u240d", "\r");
  std::string bytes = Utf8ToCp1251(text);
  if (block.crlf) ReplaceAll(bytes, "\n", "\r\n");
  return bytes;
}

// A message as the Linux terminal shows it: CR LF as LF, one LF at the end.
std::string MessageShown(std::string message) {
  ReplaceAll(message, "\r\n", "\n");
  return message + "\n";
}

std::vector<std::string> ExampleFiles() {
  std::vector<std::string> files;
  for (const auto& dir : fs::directory_iterator(kExamples)) {
    for (const auto& file : fs::directory_iterator(dir.path())) {
      files.push_back(dir.path().filename().string() + "/" + file.path().filename().string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(Guide, BlocksShowTheExampleFiles) {
  std::map<std::string, std::vector<std::string>> order;
  for (const char* guide : kGuides) {
    std::set<std::string> shown;
    for (const Block& block : ExampleBlocks(ReadBytes(kSource / "docs" / guide))) {
      SCOPED_TRACE(std::string(guide) + ":" + std::to_string(block.line) + " " + block.ref);
      shown.insert(block.ref);
      order[guide].push_back(block.ref);
      const fs::path file = kExamples / block.ref;
      ASSERT_TRUE(fs::exists(file));
      const std::string bytes = ReadBytes(file);
      if (file.filename() == "message.txt") {
        EXPECT_FALSE(block.crlf);
        EXPECT_EQ(MessageShown(bytes), Utf8ToCp1251(block.body));
      } else {
        EXPECT_EQ(bytes, FileBytesShown(block));
      }
    }
    const std::vector<std::string> files = ExampleFiles();
    EXPECT_EQ(files, std::vector<std::string>(shown.begin(), shown.end())) << guide << " leaves examples out";
  }
  EXPECT_EQ(order[kGuides[0]], order[kGuides[1]]) << "the guides show the examples in different order";
}

TEST(Guide, ExamplesCompileAsShown) {
  for (const auto& dir : fs::directory_iterator(kExamples)) {
    SCOPED_TRACE(dir.path().filename().string());
    FakePlatform platform;
    platform.arguments = {"quest.erm"};
    platform.files["quest.txt"] = ReadBytes(dir.path() / "quest.txt");
    // Declarations are read whole before the script is looked for, so an
    // example of a declaration error needs no script.
    if (fs::exists(dir.path() / "quest.erm")) platform.files["quest.erm"] = ReadBytes(dir.path() / "quest.erm");
    const int status = RunCompiler(platform);
    const bool fails = fs::exists(dir.path() / "message.txt");
    ASSERT_NE(fails, fs::exists(dir.path() / "output.erm")) << "an example has output.erm or message.txt";
    if (fails) {
      EXPECT_EQ(1, status);
      ASSERT_EQ(1u, platform.shown.size());
      EXPECT_EQ(ReadBytes(dir.path() / "message.txt"), platform.shown.back().Bytes());
      EXPECT_EQ(0u, platform.files.count("../quest.erm"));
    } else {
      EXPECT_EQ(0, status);
      EXPECT_TRUE(platform.shown.empty()) << Cp1251ToUtf8(platform.shown.back().Bytes());
      EXPECT_EQ(ReadBytes(dir.path() / "output.erm"), platform.files["../quest.erm"]);
    }
  }
}

// The texts of the compiler's messages, as pieces between the variable
// parts, from every u8"..." literal of the compiler's sources.
std::set<std::string> MessagePieces() {
  static const std::regex kLiteral(R"re(u8"((?:[^"\\]|\\.)*)")re");
  std::set<std::string> pieces;
  for (const auto& entry : fs::recursive_directory_iterator(kSource / "compiler")) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".cc" || name.find("_test.cc") != std::string::npos) continue;
    const std::string source = ReadBytes(entry.path());
    for (std::sregex_iterator it(source.begin(), source.end(), kLiteral), end; it != end; ++it) {
      std::string text = (*it)[1];
      ReplaceAll(text, "\\\"", "\"");
      ReplaceAll(text, "\\r\\n", "\n");
      std::istringstream lines(text);
      for (std::string line; std::getline(lines, line);) {
        const std::size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos) pieces.insert(line.substr(first, line.find_last_not_of(' ') - first + 1));
      }
    }
  }
  return pieces;
}

TEST(Guide, ListsEveryMessage) {
  const std::set<std::string> pieces = MessagePieces();
  ASSERT_GT(pieces.size(), 30u);
  for (const char* guide : kGuides) {
    const std::string text = ReadBytes(kSource / "docs" / guide);
    const std::size_t begin = text.find("<!-- messages -->");
    const std::size_t end = text.find("<!-- /messages -->");
    ASSERT_LT(begin, end) << guide;
    const std::string section = text.substr(begin, end - begin);
    for (const std::string& piece : pieces) {
      EXPECT_NE(std::string::npos, section.find(piece)) << guide << " lacks the message text \"" << piece << "\"";
    }
  }
}

// A killed run's temporary file is named as the program names it
// (.varnel-PID-N.tmp, checked by the end-to-end test of a killed run) in the
// guides, the README and the manual page, whose font macros are joined up.
TEST(Guide, NamesTheTemporaryFileAsTheProgramDoes) {
  const struct {
    const char* document;
    const char* name;
  } cases[] = {
      {"docs/guide.ru.md", ".varnel-НОМЕР-N.tmp"},
      {"docs/guide.en.md", ".varnel-NUMBER-N.tmp"},
      {"README.md", ".varnel-PID-N.tmp"},
      {"docs/Varnel_2B.1", "../.varnel-PID-N.tmp"},
  };
  for (const auto& c : cases) {
    std::string text = ReadBytes(kSource / c.document);
    ReplaceAll(text, "\\-", "-");
    std::string joined;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(".IR ", 0) == 0 || line.rfind(".BI ", 0) == 0) ReplaceAll(line, " ", "");
      joined += line + "\n";
    }
    EXPECT_NE(std::string::npos, joined.find(c.name)) << c.document;
    EXPECT_EQ(std::string::npos, joined.find(".varnel-XXXXXX")) << c.document;
  }
}

// The anchor a heading gets where the guides are read (GitHub, pandoc's
// gfm): lower case, letters, digits, blanks, "-" and "_" kept, blanks made
// "-"; the same anchor again gets "-1", "-2". Worked out in Windows-1251,
// where every Cyrillic letter is one byte.
std::string Anchor(const std::string& heading) {
  std::string anchor;
  for (const char c : Utf8ToCp1251(heading)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == ' ') {
      anchor += '-';
    } else if (byte == '-' || byte == '_' || (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
               byte >= 0xE0 || byte == 0xB8) {  // а..я, ё
      anchor += c;
    } else if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDF)) {
      anchor += static_cast<char>(byte + 0x20);
    } else if (byte == 0xA8) {  // Ё
      anchor += '\xB8';
    }
  }
  return anchor;
}

TEST(Guide, LinksFindTheirHeadings) {
  static const std::regex kLink(R"(\]\(#([^)]+)\))");
  for (const char* guide : kGuides) {
    const std::string text = ReadBytes(kSource / "docs" / guide);
    std::map<std::string, int> anchors;
    std::istringstream lines(text);
    bool fenced = false;
    for (std::string line; std::getline(lines, line);) {
      const std::size_t first = line.find_first_not_of(' ');
      if (first != std::string::npos && line.compare(first, 3, "```") == 0) fenced = !fenced;
      if (fenced || line.rfind("#", 0) != 0) continue;
      const std::string anchor = Anchor(line.substr(line.find_first_not_of('#') + 1));
      const int seen = anchors[anchor]++;
      if (seen > 0) anchors[anchor + "-" + std::to_string(seen)]++;
    }
    int links = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), kLink), end; it != end; ++it, ++links) {
      EXPECT_EQ(1u, anchors.count(Utf8ToCp1251((*it)[1].str()))) << guide << " links to #" << (*it)[1];
    }
    EXPECT_GT(links, 10) << guide;
  }
}

}  // namespace
}  // namespace varnel
