/*
 * Runs the declaration parser on small files held in memory and checks what it leaves behind:
 * table entries on success, or a message and a place on failure. Parsed does the work for each
 * test. Its constructor parses, and its accessors then read the tables, whose spans point into the
 * text it owns. The later tests flatten a parse into one string with Outcome and compare a run
 * without a listener to one with a DeafListener, so that the fast path and the general parser must
 * agree on files built by Lines.
 */
#include "compiler/decl/declarations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "compiler/decl/typed_value.h"
#include "compiler/stage/compile_error.h"
#include "compiler/stage/run_state.h"
#include "deaf_listener.h"
#include "fake_platform.h"

namespace varnel {
namespace {

// Parses a declaration file in-process; the message is "" when it parses.
struct Parsed {
  // Declared first and kept as a member because the tables in state hold spans of these bytes; the
  // accessors below would read freed memory if the text were only a constructor argument.
  std::string data;
  RunState state;
  std::string message;
  // Filled only when the parse throws; an empty message is the sign that it holds nothing to read.
  CompileError error;

  explicit Parsed(std::string text, PassListener* listener = nullptr) : data(std::move(text)) {
    // The size is passed explicitly, so a NUL byte inside the text does not end the file.
    InitCursor(state.Cursor, data.data(), static_cast<std::int32_t>(data.size()), kLF);
    try {
      ParseDeclarations(state.Cursor, state.GlobalVariables, state.Constants, listener);
    } catch (CompileError& thrown) {
      // Taken before the move below, which may leave thrown without its text.
      message = thrown.Shown().Bytes();
      error = std::move(thrown);
    }
  }
  std::string Constant(std::string_view name) const {
    const TextSpan* text = state.Constants.Lookup(name);
    return text ? std::string(state.Constants.View(*text)) : "<none>";
  }
  std::string Variable(std::string_view name) const {
    const TextSpan* span = state.GlobalVariables.Lookup(name);
    if (span == nullptr) return "<none>";
    // The table holds the value as written, so it is parsed here, on each call.
    const TVar value = ParseTypedValue(state.GlobalVariables.View(*span));
    // Joins kind letter, remaining text and number, so one comparison checks all three: "y$1F"
    // gives "y$1F=31", and the blank in "w 3" shows up in "w 3=3".
    return static_cast<char>(value.Kind) + std::string(value.Text) + "=" + std::to_string(value.Number);
  }
};

// Starts every message expected here, in the shown text as well as in the error's description;
// only the line suffix from LineTail differs between the two.
const std::string kTxt = W(u8"| Ошибка в *.TXT файле |\r\n");

TEST(ParseDeclarations, ReadsConstantsVariablesAndComments) {
  const Parsed parsed(
      W(u8"; замечание\r\n"
        u8"(MAX) = '100'\r\n"
        u8"  (Текст)='две\r\nстроки' хвост (LOST) = 'x'\r\n"
        u8"( A ) = ''\r\n"
        u8"Золото = v25\r\n"
        u8"\tHEX[10] = y$1F ;; remark\r\n"
        u8"A = z-007; B = w 3;C=vx10\r\n"
        u8"MAX = v1\r\n"
        u8"LAST = v9"));
  ASSERT_EQ("", parsed.message);
  EXPECT_EQ("100", parsed.Constant("max"));
  // The CR of a line end inside the quotes is dropped and the LF kept.
  EXPECT_EQ(W(u8"две\nстроки"), parsed.Constant(W(u8"текст")));
  // Whatever follows the closing quote on its line is skipped, so a second declaration there is
  // never made.
  EXPECT_EQ("<none>", parsed.Constant("LOST"));
  // Blanks inside the brackets belong to a constant's name, unlike those around a variable's name.
  EXPECT_EQ("", parsed.Constant(" A "));
  EXPECT_EQ("v25=25", parsed.Variable(W(u8"ЗОЛОТО")));
  // The name is cut at "[", and the first ";" ends the value. The second ";" is what opens the
  // comment; with one alone, "remark" would be read as the next variable.
  EXPECT_EQ("y$1F=31", parsed.Variable("hex"));
  EXPECT_EQ("z-007=-7", parsed.Variable("A"));
  EXPECT_EQ("w 3=3", parsed.Variable("B"));
  EXPECT_EQ("vx10=16", parsed.Variable("C"));
  EXPECT_EQ("v1=1", parsed.Variable("MAX"));  // constants and variables are apart
  // The last item has no line end; the end of the data closes it.
  EXPECT_EQ("v9=9", parsed.Variable("LAST"));
}

TEST(ParseDeclarations, LfOnlyFilesReadLikeCrLfFiles) {
  const Parsed parsed("; note\nX = v1\nY = v2\n(C) = 'a\nb'\nZ[3] = y7\n");
  ASSERT_EQ("", parsed.message);
  EXPECT_EQ("v1=1", parsed.Variable("X"));
  EXPECT_EQ("v2=2", parsed.Variable("Y"));
  EXPECT_EQ("a\nb", parsed.Constant("C"));
  EXPECT_EQ("y7=7", parsed.Variable("Z"));
}

TEST(ParseDeclarations, EdgeNames) {
  using namespace std::string_literals;
  // The s suffix keeps the NUL and the bytes after it; a plain literal would reach std::string cut
  // off at "a".
  const Parsed parsed("X [10] = v1\r\n = v2\r\n(A[1]) = 'q'\r\n(N) = 'a\0b'\r\n"s);
  ASSERT_EQ("", parsed.message);
  EXPECT_EQ("v1=1", parsed.Variable("X "));  // the space before "[" stays
  EXPECT_EQ("v2=2", parsed.Variable(""));    // nothing before "=": the empty name
  // Only variable names are cut at "[".
  EXPECT_EQ("q", parsed.Constant("A[1]"));
  EXPECT_EQ("a", parsed.Constant("N"));  // read up to the NUL byte
}

TEST(ParseDeclarations, EveryMessageWithItsLine) {
  const std::string kBad = W(u8"Некорректный символ ");
  const std::string kEnd = W(u8"Конец строки");
  const struct {
    std::string file;
    std::string message;
  } cases[] = {
      {"\r\n(ABC", kTxt + W(u8"Неожиданный конец объявления константы!") + LineTail(2)},
      {"(A) = ", kTxt + W(u8"Неожиданный конец объявления константы (A) !") + LineTail(1)},
      {"(A)  ", kTxt + W(u8"Неожиданный конец объявления константы!") + LineTail(1)},
      {"()='x'", kTxt + W(u8"Пустые константы запрещены!") + LineTail(1)},
      {"(AB\r\n)='x'", kTxt + kBad + "\"" + kEnd + "\"" + W(u8" прервал описание константы!") + LineTail(1)},
      {"(AB\n)='x'", kTxt + kBad + "\"" + kEnd + "\"" + W(u8" прервал описание константы!") + LineTail(1)},
      {"(MAX) = '100'\r\n(max) = '1'", kTxt + W(u8"Константа (MAX) уже была объявлена ранее!") + LineTail(2)},
      {"(A) 'x'", kTxt + kBad + "{'}" + W(u8" прервал описание константы!") + LineTail(1)},
      {"\r\n(A)\r\n", kTxt + kBad + "{\r}" + W(u8" прервал описание константы!") + LineTail(2)},
      {"(A) =\t'x'", kTxt + kBad + "{\t}" + W(u8" прервал описание константы!") + LineTail(1)},
      {"(A) = 'open\r\nline\r\n\r\n",
       kTxt + W(u8"Неожиданный конец объявления константы (A) !\r\nНе указано её значение!") + LineTail(4)},
      {"X = v1\r\nNAME", kTxt + W(u8"Неожиданный конец объявления переменной!") + LineTail(2)},
      {"X = v1; remark\r\n", kTxt + kBad + "\"" + kEnd + "\"" + W(u8" прервал описание переменной!") + LineTail(1)},
      {"X$ = v1", kTxt + kBad + "\"$\"" + W(u8" прервал описание переменной!") + LineTail(1)},
      {"\r\nX@ = v1", kTxt + kBad + "\"@\"" + W(u8" прервал описание переменной!") + LineTail(2)},
      {"\t; comment\r\n", kTxt + kBad + "\"" + kEnd + "\"" + W(u8" прервал описание переменной!") + LineTail(1)},
      {"X[10] = v1\r\nx = v2", kTxt + W(u8"Переменная $X$ уже была объявлена ранее!") + LineTail(2)},
      {"X =", kTxt + W(u8"Неожиданный конец объявления переменной $X$ !") + LineTail(1)},
      {"X = ", kTxt + W(u8"Некорректное значение переменной $X$ !") + LineTail(1)},
      {"\r\n\r\nX = v\r\n", kTxt + W(u8"Некорректное значение переменной $X$ !") + LineTail(3)},
      {"A = v1\nX = v2147483648\nB = v1\n", kTxt + W(u8"Некорректное значение переменной $X$ !") + LineTail(2)},
      {"\t(A) = 'x'\r\n", kTxt + W(u8"Некорректное значение переменной $(A)$ !") + LineTail(1)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.message, Parsed(c.file).message) << c.file;
}

// Besides its message, an error tells where it lies: the line, the bytes of
// the offending declaration (or of the name declared twice), and its text
// without the line suffix.
TEST(ParseDeclarations, ErrorsTellTheirPlace) {
  const struct {
    std::string file;
    // Runs from the item's first byte, leading blanks left out, through the byte that stopped the
    // parser: "(A) 'x'" gives "(A) '". For a repeated name it is the name alone, so " x[2] = v2"
    // gives "x".
    std::int32_t line;
    std::string spanned;
    std::string description;
  } cases[] = {
      {"\r\n(ABC", 2, "(ABC", W(u8"Неожиданный конец объявления константы!")},
      {"(AB\r\n)='x'", 1, "(AB\r", W(u8"Некорректный символ \"Конец строки\" прервал описание константы!")},
      {"(MAX) = '100'\r\n(max) = '1'", 2, "max", W(u8"Константа (MAX) уже была объявлена ранее!")},
      {"(A) 'x'", 1, "(A) '", W(u8"Некорректный символ {'} прервал описание константы!")},
      {"(A) = 'open\r\nline\r\n", 3, "(A) = 'open\r\nline\r\n",
       W(u8"Неожиданный конец объявления константы (A) !\r\nНе указано её значение!")},
      {"X = v1\r\n  NAME", 2, "NAME", W(u8"Неожиданный конец объявления переменной!")},
      {"\r\nX@ = v1", 2, "X@", W(u8"Некорректный символ \"@\" прервал описание переменной!")},
      {"X[10] = v1\r\n x[2] = v2", 2, "x", W(u8"Переменная $X$ уже была объявлена ранее!")},
      {"X =", 1, "X =", W(u8"Неожиданный конец объявления переменной $X$ !")},
      {"\r\n\r\nX = v \r\n", 3, "X = v ", W(u8"Некорректное значение переменной $X$ !")},
  };
  for (const auto& c : cases) {
    const Parsed parsed(c.file);
    EXPECT_EQ(SourceFile::DeclarationFile, parsed.error.place.File) << c.file;
    EXPECT_EQ(c.line, parsed.error.place.Line) << c.file;
    EXPECT_EQ(c.spanned, SpannedText(c.file, parsed.error.place)) << c.file;
    EXPECT_EQ(kTxt + c.description, parsed.error.description) << c.file;
    EXPECT_EQ(kTxt + c.description + LineTail(c.line), parsed.message) << c.file;
  }
}

// What a parse leaves: the message with the bytes its error spans, or the
// entries of both tables in order.
std::string Outcome(const std::string& file, PassListener* listener) {
  const Parsed parsed(file, listener);
  // A failed parse is compared by message and span only; entries made before the error are not
  // part of the outcome.
  if (!parsed.message.empty()) return parsed.message + " [" + std::string(SpannedText(file, parsed.error.place)) + "]";
  std::string entries;
  for (const SymbolTable* table : {&parsed.state.GlobalVariables, &parsed.state.Constants}) {
    for (std::uint32_t i = 0; i < table->size(); ++i) {
      entries += table->View(table->At(i).Name);
      entries += '=';
      entries += table->View(table->At(i).Value);
      entries += '\n';
    }
    // Closes each table's list, so an entry landing in the wrong table changes the outcome.
    entries += "--\n";
  }
  return entries;
}

// count lines of every shape, on the fast path or not, each with names of its own
// ("#" becomes the line's number), so the fast path meets them at every
// offset of its blocks and batches, and hands over and back.
std::string Lines(int count, int first = 0) {
  using namespace std::string_literals;
  // Some shapes sit on either side of a limit in the fast path's value test: "v123456789" has the
  // nine digits its block check accepts, while "v1234567890" has ten and goes to ParseInteger.
  // "$7fffFFF" has the full seven hex digits.
  static const std::string kShapes[] = {
      "N# = v1\r\n",
      "N#=v22\r\n",
      "  N#[10] = y$1F\r\n",
      "N# = z-007; M# = w 3;K#=vx10\r\n",
      "(C#) = 'text'\r\n",
      "(C#)='two\r\nlines' ; remark\r\n",
      "( C# ) = ''\r\n",
      "(C#) = 'a\0b'\r\n"s,
      "; comment\r\n",
      "\r\n  \r\n",
      "\tT# = v5\r\n",
      "L# = v1 ;; remark\r\n",
      "F# = v123456789\r\n",
      "G# = v1234567890\r\n",
      "LF# = v9\n(LC#) = 'x\ny'\n",
      W(u8"Золото_# = w-1\r\n"),
      "P#\0 = v1\r\n"s,
      "(Q#)  =  '\r\n' \r\n",
      "VERY_LONG_NAME_OF_THIRTY_TWO_#[ = v7\r\n",
      "H# = v0XfF; I# = v+12; J# = y-$7fffFFF; K# = zX0\r\n",
  };
  std::string lines;
  // The number selects the shape and also goes into the names, so ranges that do not overlap give
  // names that do not clash.
  for (int i = first; i < first + count; ++i) {
    std::string line = kShapes[static_cast<std::size_t>(i) % std::size(kShapes)];
    // Replaces every "#", as one shape can declare several names: for 3 the line becomes "N3 =
    // z-007; M3 = w 3;K3=vx10". It ends because the digits put in contain no "#".
    for (std::size_t at; (at = line.find('#')) != std::string::npos;) line.replace(at, 1, std::to_string(i));
    lines += line;
  }
  return lines;
}

TEST(ParseDeclarations, TheFastPathReadsItemsAsTheGeneralParserDoes) {
  // ReadDeclarationsOnFastPath has no listener to report to, so the parse given this one stands
  // for the general parser.
  DeafListener deaf;
  // One line is 9 bytes, less than a single block of sixteen; 300 lines go through all the shapes
  // many times.
  for (const int count : {1, 7, 40, 300}) {
    const std::string file = Lines(count);
    const std::string outcome = Outcome(file, nullptr);
    EXPECT_EQ(Outcome(file, &deaf), outcome) << count;
    // Without this, two parses failing alike would pass while comparing no entries.
    EXPECT_EQ(std::string::npos, outcome.find(kTxt)) << outcome;
  }
}

// Every error after many items of the fast path, at the end of the data and
// with more items behind it: the fast path hands each to the general parser, which
// reports it as it would have.
TEST(ParseDeclarations, ErrorsAmongFastPathItemsAsTheGeneralParserReportsThem) {
  using namespace std::string_literals;
  DeafListener deaf;
  const std::string items[] = {"(ABC",
                               "(A) = ",
                               "()='x'\r\n",
                               "(AB\r\n)='x'\r\n",
                               "(c0) = '1'\r\n",
                               "(A) 'x'\r\n",
                               "(A)\r\n",
                               "(A) =\t'x'\r\n",
                               "(A) = 'open\r\nline\r\n\r\n",
                               "X = v1\r\nNAME",
                               "X = v1; remark\r\n",
                               "X$ = v1\r\n",
                               "X@ = v1\r\n",
                               "\t; comment\r\n",
                               "n0 = v2\r\n",
                               "D = v1; d = v2\r\n",
                               "X =",
                               "X = \r\n",
                               "X = v\r\n",
                               "X = v2147483648\r\n",
                               "\t(A) = 'x'\r\n",
                               "X = v1\0\r\n"s,
                               "(A) = 'x'",
                               "X = v$\r\n",
                               "X = v-\r\n",
                               "X = x0x\r\n",
                               "X = v$FFFFFFFF\r\n",
                               "X = v$1FFFFFFFF\r\n",
                               "X = v0x1g\r\n",
                               "X = v- 1\r\n"};
  for (const std::string& item : items) {
    // An empty tail leaves the item at the end of the data, where full blocks run out. The other
    // tail numbers its names from 1000, clear of the 0 to 59 used in front.
    for (const std::string& tail : {std::string(), Lines(40, 1000)}) {
      // An item without a line end joins the tail's first line, so "NAME" becomes "NAMEN1000 = v1"
      // and may parse. That is fine, as the check asks only for equal outcomes.
      const std::string file = Lines(60) + item + tail;
      EXPECT_EQ(Outcome(file, &deaf), Outcome(file, nullptr)) << item << " " << tail.size();
    }
  }
  // A name declared many items before is found, on its own line.
  const std::string before = Lines(60);
  const Parsed parsed(before + "n0 = v2\r\n" + Lines(40, 1000));
  // Counted from the text because some shapes span several lines, so 60 items are more than 60
  // lines. The fast path finds a repeated name only when it enters the batch, after reading on, so
  // this also checks that the item's own line is reported.
  const auto line = static_cast<int>(std::count(before.begin(), before.end(), '\n')) + 1;
  EXPECT_EQ(kTxt + W(u8"Переменная $N0$ уже была объявлена ранее!") + LineTail(line), parsed.message);
}

TEST(ParseDeclarations, BlankFilesDeclareNothing) {
  for (const std::string file : {"\r\n  \r\n", "; only a comment", ";a\r\n;b\r\n", "   "}) {
    const Parsed parsed(file);
    EXPECT_EQ("", parsed.message) << file;
    // The sizes are unsigned, so a sum of zero means both tables are empty.
    EXPECT_EQ(0u, parsed.state.GlobalVariables.size() + parsed.state.Constants.size());
  }
}

}  // namespace
}  // namespace varnel
