/*
 * Runs a table of messages through MessageForTerminal and compares the exact UTF-8 result. The
 * cases cover both kinds of piece, alone and mixed, since the same byte can be a letter in a text
 * and an invalid sequence in a path. Each expected string ends with the closing LF, even that of
 * the empty message.
 */
#include "text/terminal_text.h"

#include <gtest/gtest.h>

#include "test_text.h"

namespace varnel {
namespace {

using namespace std::string_literals;

// Takes a std::string so that a case can hold a NUL, as the one with the s suffix does. Returning
// by value matters: the chained call yields a reference to a temporary, which is copied before it
// dies.
Message Text(const std::string& bytes) { return Message().Text(bytes); }
Message Path(const std::string& bytes) { return Message().Path(bytes); }

TEST(MessageForTerminal, ShowsEveryByteSafely) {
  const struct {
    std::string label;
    Message message;
    std::string shown;  // UTF-8
  } cases[] = {
      {"Windows-1251 text, CR LF as LF", Text(W("Ошибка в строке\r\n№12")), "Ошибка в строке\n№12\n"},
      {"0x98 has no character", Text("a\x98"), "a\uFFFD\n"},
      {"TAB and LF stay", Text("a\tb\nc"), "a\tb\nc\n"},
      {"ESC, BEL, a lone CR", Text("\x1b[2J\a\rx"), "␛[2J␇␍x\n"},
      {"NUL does not end the text", Text("A\0B"s), "A␀B\n"},
      {"every other control byte", Text("\x01\x08\x0b\x0c\x0e\x1f\x7f"), "␁␈␋␌␎␟␡\n"},
      {"CR CR LF", Text("a\r\r\nb"), "a␍\nb\n"},
      {"CR LF across two pieces", Message().Path("q\r").Text("\nx"), "q\nx\n"},
      {"a UTF-8 path stays", Path("Квест/файл 😀.erm"), "Квест/файл 😀.erm\n"},
      {"control bytes in a path", Path("\x1b]0;title\a.txt"), "␛]0;title␇.txt\n"},
      {"a path in Windows-1251", Path(W("Квест")), "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\n"},
      {"0x98 in a path", Path("q\x98.txt"), "q\uFFFD.txt\n"},
      {"a sequence cut short: one U+FFFD", Path("\xE2\x82z"), "\uFFFDz\n"},
      {"a sequence cut by the end", Path("a\xF0\x9F\x98"), "a\uFFFD\n"},
      {"overlong forms", Path("\xC0\xAF\xE0\x80\xAF"), "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\n"},
      {"a surrogate", Path("\xED\xA0\x80"), "\uFFFD\uFFFD\uFFFD\n"},
      {"beyond U+10FFFF", Path("\xF4\x90\x80\x80\xF5\xFF"), "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\n"},
      {"the highest code points", Path("\xEF\xBF\xBF\xF4\x8F\xBF\xBF"), "\xEF\xBF\xBF\xF4\x8F\xBF\xBF\n"},
      {"a C1 control in a path",
       Path("\xC2\x9B"
            "2J\xC2\xA0"),
       "\uFFFD"
       "2J\u00A0\n"},
      {"text and path pieces", Message(W("Указанный файл не существует! (")).Path("q\x98\x1b.txt").Text(")."),
       "Указанный файл не существует! (q\uFFFD␛.txt).\n"},
      {"an empty message", Message(), "\n"},
  };
  for (const auto& c : cases) {
    // Names the failing row, as all rows share one EXPECT_EQ.
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.shown, MessageForTerminal(c.message));
  }
}

}  // namespace
}  // namespace varnel
