/*
 * Checks the analysis of a declarations and script pair: errors, declarations, references,
 * completion, renaming and new variables. The shared helpers cut spans out of the text, so an
 * expectation reads as source and not as offsets. Expected targets are positions in the
 * Declarations list, which holds the declarations file first and the script's locals after it.
 */
#include "analysis/pair_analysis.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace varnel {
namespace {

// Tests refer to these by index: HERO 0, LONG 1, GOLD 2, Mana 3, HP 4, so a script's first local
// is 5. Adding or moving a declaration here shifts those numbers.
const std::string kDeclarations =
    "(HERO) = 'Sir'\r\n(LONG) = 'first line of a long text\r\nsecond'\r\nGOLD = v100\r\n  Mana = v110 ;; spells\r\n"
    "HP[3] = y5\r\n";

// The script with "|" marking the offset; the marker is taken out.
std::pair<std::string, std::int32_t> Marked(std::string_view marked) {
  // Without a marker this is npos and erase throws std::out_of_range. "(h|" becomes "(h" with
  // offset 2, the caret just behind the h.
  const std::size_t at = marked.find('|');
  std::string text(marked);
  text.erase(at, 1);
  return {text, static_cast<std::int32_t>(at)};
}

std::string_view Covered(std::string_view text, ByteSpan span) {
  return text.substr(static_cast<std::size_t>(span.Begin), static_cast<std::size_t>(span.End - span.Begin));
}

TEST(PairAnalysis, CleanPairHasNoError) {
  EXPECT_FALSE(PairAnalysis::Analyse(kDeclarations, "!!VR$GOLD$:S(HERO);").Error);
  EXPECT_FALSE(PairAnalysis::Check(kDeclarations, "!!VR$GOLD$:S(HERO);"));
}

// The compiler's first error, without its line suffix, placed on what it is about.
TEST(PairAnalysis, FirstErrorIsTheCompilersOwn) {
  struct Case {
    std::string declarations, script;
    PairFile file;
    std::string covered, text;
  };
  const std::string erm = W(u8"| Ошибка в *.ERM файле |\r\n");
  const std::string txt = W(u8"| Ошибка в *.TXT файле |\r\n");
  // The rows pin down how far a span reaches: an unclosed "$GOLD" includes the \r that cut it off,
  // and a repeated local is marked as written, gold, though the message says $GOLD$. With errors
  // in both files the declarations' one wins, as Y$ does over $Z$.
  const std::vector<Case> cases = {
      {kDeclarations, "a\n!!VR$GOLD$:S$Y$;", PairFile::Script, "$Y$", erm + W(u8"Переменной $Y$ не существует!")},
      {kDeclarations, "a (nope) b", PairFile::Script, "(nope)", W(u8"Константы (NOPE) не существует!")},
      {kDeclarations, "a $GOLD\r\nb", PairFile::Script, "$GOLD\r",
       erm + W(u8"Некорректный символ \"Конец строки\" прервал переменную!")},
      {kDeclarations, "$GOLD$ $GOLD[x]$", PairFile::Script, "$GOLD[x]$", erm + W(u8"Некорректный индекс переменной!")},
      {kDeclarations, "x\n~gold = v1\n", PairFile::Script, "gold",
       erm + W(u8"Переменная $GOLD$ уже была объявлена ранее!")},
      {kDeclarations, "$$", PairFile::Script, "$$", erm + W(u8"Пустые переменные запрещены!")},
      {"X = v1\r\n  Y$ = v2\r\n", "$Z$", PairFile::Declarations, "Y$",
       txt + W(u8"Некорректный символ \"$\" прервал описание переменной!")},
      {"X = v1\r\n", "", PairFile::Script, "", W(u8"Указанный файл пуст!")},
      {"", "$X$", PairFile::Declarations, "", W(u8"Указанный файл пуст!")},
  };
  for (const Case& c : cases) {
    // Both entry points must report the same first error, so a change made to one of them alone
    // fails here.
    for (const auto& error :
         {PairAnalysis::Analyse(c.declarations, c.script).Error, PairAnalysis::Check(c.declarations, c.script)}) {
      ASSERT_TRUE(error) << c.script;
      EXPECT_EQ(c.file, error->File) << c.script;
      EXPECT_EQ(c.text, error->Text) << c.script;
      EXPECT_EQ(c.covered, Covered(c.file == PairFile::Script ? c.script : c.declarations, error->Span)) << c.script;
    }
  }
}

// Names and spans keep the source spelling, while the \r\n inside LONG becomes \n in its value.
// Whole leaves out indentation and trailing comments but keeps the index of HP[3], whose value
// stays y5.
TEST(PairAnalysis, DeclarationsAsWrittenWithTheirPlaces) {
  const std::string script = "a\n~Tmp[2] = v200 ; local\nb\n~~\nc";
  const PairAnalysis analysis = PairAnalysis::Analyse(kDeclarations, script);
  ASSERT_FALSE(analysis.Error);
  struct Expected {
    NameKind kind;
    PairFile file;
    std::string name, whole, value;
  };
  const std::vector<Expected> expected = {
      {NameKind::Constant, PairFile::Declarations, "HERO", "(HERO) = 'Sir'", "Sir"},
      {NameKind::Constant, PairFile::Declarations, "LONG", "(LONG) = 'first line of a long text\r\nsecond'",
       "first line of a long text\nsecond"},
      {NameKind::Variable, PairFile::Declarations, "GOLD", "GOLD = v100", "v100"},
      {NameKind::Variable, PairFile::Declarations, "Mana", "Mana = v110", "v110"},
      {NameKind::Variable, PairFile::Declarations, "HP", "HP[3] = y5", "y5"},
      {NameKind::Local, PairFile::Script, "Tmp", "~Tmp[2] = v200", "v200"},
  };
  ASSERT_EQ(expected.size(), analysis.Declarations.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Declaration& d = analysis.Declarations[i];
    const std::string_view file = d.File == PairFile::Script ? std::string_view(script) : kDeclarations;
    EXPECT_EQ(expected[i].kind, d.Kind) << i;
    EXPECT_EQ(expected[i].file, d.File) << i;
    EXPECT_EQ(expected[i].name, d.Name) << i;
    EXPECT_EQ(expected[i].name, Covered(file, d.NameSpan)) << i;
    EXPECT_EQ(expected[i].whole, Covered(file, d.Whole)) << i;
    EXPECT_EQ(expected[i].value, d.Value) << i;
  }
  // A local lives from its declaration to the "~~".
  EXPECT_EQ("~Tmp[2] = v200 ; local\nb\n", Covered(script, analysis.Declarations[5].Scope));
  EXPECT_EQ((std::vector<int>{5}), analysis.Symbols(PairFile::Script));
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), analysis.Symbols(PairFile::Declarations));
}

TEST(PairAnalysis, ReferencesStandForTheirExpansion) {
  // T is declared twice with "~~" between, so the same name links to 5 first and to 6 afterwards.
  // Names match regardless of case.
  const std::string script = "$GOLD[2]$ @gold@ (hero) ~T = z-1\n$t[-3]$ ~~ ~T = v7\n@t@ $MANA$ (LONG)";
  const PairAnalysis analysis = PairAnalysis::Analyse(kDeclarations, script);
  ASSERT_FALSE(analysis.Error);
  struct Expected {
    std::string whole, name;
    NameKind kind;
    int target;
    std::string stands_for;
  };
  // The index is added to the declared number: v100 with [2] gives v102, and z-1 with [-3] gives
  // z-4. The @ form drops the register letter, so @gold@ is 100.
  const std::vector<Expected> expected = {
      {"$GOLD[2]$", "GOLD", NameKind::Variable, 2, "v102"},
      {"@gold@", "gold", NameKind::Variable, 2, "100"},
      {"(hero)", "hero", NameKind::Constant, 0, "Sir"},
      {"$t[-3]$", "t", NameKind::Local, 5, "z-4"},
      {"@t@", "t", NameKind::Local, 6, "7"},
      {"$MANA$", "MANA", NameKind::Variable, 3, "v110"},
      {"(LONG)", "LONG", NameKind::Constant, 1, "first line of a long text\nsecond"},
  };
  ASSERT_EQ(expected.size(), analysis.References.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Reference& r = analysis.References[i];
    EXPECT_EQ(expected[i].whole, Covered(script, r.Whole)) << i;
    EXPECT_EQ(expected[i].name, Covered(script, r.NameSpan)) << i;
    EXPECT_EQ(expected[i].kind, r.Kind) << i;
    EXPECT_EQ(expected[i].target, r.Target) << i;
    EXPECT_EQ(expected[i].stands_for, r.StandsFor) << i;
  }
}

// Whatever follows an error is still known: the pass goes on behind it.
TEST(PairAnalysis, GoesOnAfterAnError) {
  const PairAnalysis analysis =
      PairAnalysis::Analyse("X = v1\r\nY$ = v2\r\nZ = v3\r\n", "$NO$ $X$ $Z$\n$BROKEN\n~L = v9\n$L$");
  ASSERT_TRUE(analysis.Error);
  EXPECT_EQ(PairFile::Declarations, analysis.Error->File);
  std::vector<std::string> names;
  for (const Declaration& d : analysis.Declarations) names.push_back(d.Name);
  EXPECT_EQ((std::vector<std::string>{"X", "Z", "L"}), names);
  std::vector<std::string> stands_for;
  for (const Reference& r : analysis.References) stands_for.emplace_back(r.StandsFor);
  // The undeclared $NO$ is kept as a reference with an empty expansion, whereas the unclosed
  // $BROKEN yields none, hence four entries.
  EXPECT_EQ((std::vector<std::string>{"", "v1", "v3", "v9"}), stands_for);
}

// Every construct the compiler would stop at, each with the line its own
// message names: the unclosed reference's line, not the one after it.
TEST(PairAnalysis, ListsEveryErrorWithItsLine) {
  const PairAnalysis analysis =
      PairAnalysis::Analyse("X = v1\r\nY$ = v2\r\nZ = v3\r\n", "$NO$ $X$ $Z$\n$BROKEN\n~L = v9\n$L$ (C)");
  std::vector<std::pair<PairFile, std::int32_t>> places;
  for (const PairDiagnostic& error : analysis.Errors) places.emplace_back(error.File, error.Line);
  EXPECT_EQ((std::vector<std::pair<PairFile, std::int32_t>>{
                {PairFile::Declarations, 2}, {PairFile::Script, 1}, {PairFile::Script, 2}, {PairFile::Script, 4}}),
            places);
  ASSERT_FALSE(analysis.Errors.empty());
  EXPECT_EQ(analysis.Error->Text, analysis.Errors.front().Text);
}

TEST(PairAnalysis, CompletesNamesInScope) {
  struct Case {
    std::string marked;
    std::vector<std::string> labels;
    std::string first_insert, first_replaced;
  };
  // The opening sigil picks the kind: $ and @ offer variables and locals, ( offers constants. The
  // insert brings its own closing sigil, so in "$GO|LD$" the replaced text runs past the caret
  // through the old $, which would otherwise be doubled. A caret in an index, in plain text or
  // behind a closed reference gets nothing; locals are offered between their declaration and "~~".
  const std::vector<Case> cases = {
      {"!!VR$|", {"GOLD", "Mana", "HP"}, "GOLD$", ""},
      {"!!VR$g|:S1;", {"GOLD"}, "GOLD$", "g"},
      {"!!VR@MA|\r\n", {"Mana"}, "Mana@", "MA"},
      {"(h|", {"HERO"}, "HERO)", "h"},
      {"(LONG) (|", {"HERO", "LONG"}, "HERO)", ""},
      {"~Tmp = v1\n$t|", {"Tmp"}, "Tmp$", "t"},
      {"~Tmp = v1\n~~\n$t|", {}, "", ""},
      {"$t| ~Tmp = v1\n", {}, "", ""},
      {"$GOLD$ $GO|LD$", {"GOLD"}, "GOLD$", "GOLD$"},
      {"$GOLD[|", {}, "", ""},
      {"abc|", {}, "", ""},
      {"$GOLD$|", {}, "", ""},
      {"$ZZ$ $HP$ @h|", {"HP"}, "HP@", "h"},
  };
  for (const Case& c : cases) {
    const auto [script, offset] = Marked(c.marked);
    const PairAnalysis analysis = PairAnalysis::Analyse(kDeclarations, script);
    const std::vector<CompletionItem> items = analysis.Complete(PairFile::Script, offset);
    std::vector<std::string> labels;
    for (const CompletionItem& item : items) labels.push_back(item.Label);
    EXPECT_EQ(c.labels, labels) << c.marked;
    if (items.empty()) continue;
    EXPECT_EQ(c.first_insert, items[0].Insert) << c.marked;
    EXPECT_EQ(c.first_replaced, Covered(script, items[0].Replace)) << c.marked;
  }
}

TEST(PairAnalysis, CompletionShowsValues) {
  // Offset 8 lies just behind the open "(" and offset 1 just behind the first "$". No letters
  // stand between sigil and caret, so both lists come whole.
  const PairAnalysis analysis = PairAnalysis::Analyse(kDeclarations, "$GOLD$ (");
  const std::vector<CompletionItem> constants = analysis.Complete(PairFile::Script, 8);
  ASSERT_EQ(2u, constants.size());
  EXPECT_EQ("Sir", constants[0].Detail);
  // A text of several lines is cut to its first line plus "...", which keeps the entry on one
  // line.
  EXPECT_EQ("first line of a long text...", constants[1].Detail);
  EXPECT_EQ(NameKind::Constant, constants[1].Kind);
  const std::vector<CompletionItem> variables = analysis.Complete(PairFile::Script, 1);
  ASSERT_EQ(3u, variables.size());
  EXPECT_EQ("v110", variables[1].Detail);
}

TEST(PairAnalysis, FindsDeclarationsAndUses) {
  // $GOLD[2]$ fills offsets 0 to 8, so 9 is the space behind it and belongs to no reference, while
  // 12 is the o in @Gold@.
  const std::string script = "$GOLD[2]$ @Gold@ ~L = v5\n$L$ ~~ (HERO)";
  const PairAnalysis analysis = PairAnalysis::Analyse(kDeclarations, script);
  const std::size_t gold_use = script.find("Gold");
  EXPECT_EQ(nullptr, analysis.ReferenceAt(PairFile::Script, 9));
  ASSERT_NE(nullptr, analysis.ReferenceAt(PairFile::Script, 12));
  EXPECT_EQ("100", analysis.ReferenceAt(PairFile::Script, 12)->StandsFor);
  EXPECT_EQ(2, analysis.DeclarationAt(PairFile::Script, static_cast<std::int32_t>(gold_use)));
  // Adding 4 puts the caret just behind the D of GOLD, which still counts as on the name; the
  // value v100 further on does not.
  EXPECT_EQ(2,
            analysis.DeclarationAt(PairFile::Declarations, static_cast<std::int32_t>(kDeclarations.find("GOLD") + 4)));
  EXPECT_EQ(-1, analysis.DeclarationAt(PairFile::Declarations, static_cast<std::int32_t>(kDeclarations.find("v100"))));
  EXPECT_EQ(5, analysis.DeclarationAt(PairFile::Script, static_cast<std::int32_t>(script.find("L ="))));
  EXPECT_EQ(0, analysis.DeclarationAt(PairFile::Script, static_cast<std::int32_t>(script.find("HERO"))));

  std::vector<std::string> uses;
  // A use is the bare name without sigil or index, spelled as it stands there, with the
  // declaration first.
  for (const auto& [file, span] : analysis.Uses(2)) {
    uses.push_back(std::string(file == PairFile::Script ? "erm:" : "txt:") +
                   std::string(Covered(file == PairFile::Script ? std::string_view(script) : kDeclarations, span)));
  }
  EXPECT_EQ((std::vector<std::string>{"txt:GOLD", "erm:GOLD", "erm:Gold"}), uses);
  EXPECT_EQ(2u, analysis.Uses(5).size());
  // DeclarationAt gives -1 when it finds nothing, so its result can be passed straight on.
  EXPECT_TRUE(analysis.Uses(-1).empty());
}

std::string RenamedOrRefusal(const std::string& declarations, const std::string& marked, std::string_view new_name) {
  const auto [script, offset] = Marked(marked);
  const PairAnalysis analysis = PairAnalysis::Analyse(declarations, script);
  const auto result = analysis.Rename(PairFile::Script, offset, new_name);
  if (const auto* refusal = std::get_if<std::string>(&result)) return "refused: " + *refusal;
  std::string decl = declarations, erm = script;
  auto edits = std::get<std::vector<TextEdit>>(result);
  // Edits ascend within a file, and applying them from the back keeps the earlier spans valid.
  // Replacing GOLD by Coins at offset 1 first would push the later gold one byte to the right.
  std::reverse(edits.begin(), edits.end());
  for (const TextEdit& edit : edits) {
    std::string& text = edit.File == PairFile::Script ? erm : decl;
    text.replace(static_cast<std::size_t>(edit.Span.Begin), static_cast<std::size_t>(edit.Span.End - edit.Span.Begin),
                 edit.NewText);
  }
  return decl + "|" + erm;
}

TEST(PairAnalysis, RenamesAcrossThePairOrSaysWhyNot) {
  const std::string decl = "(HERO) = 'Sir'\r\nGOLD = v100\r\nHP = v5\r\n";
  const std::string erm = W(u8"| Ошибка в *.ERM файле |\r\n");
  const std::string txt = W(u8"| Ошибка в *.TXT файле |\r\n");
  struct Case {
    std::string marked, new_name, expected;
  };
  // Refusals come from two stages of Rename. A small probe pair rejects the empty name, A$B and "
  // X", and shows that X[1] is read as X. Then the renamed pair itself is analysed, which catches
  // hp against HP and a local renamed to gold.
  const std::vector<Case> cases = {
      {"$GO|LD[2]$ @gold@ (HERO)", "Coins", "(HERO) = 'Sir'\r\nCoins = v100\r\nHP = v5\r\n|$Coins[2]$ @Coins@ (HERO)"},
      {"(HE|RO) $GOLD$", "Name", "(Name) = 'Sir'\r\nGOLD = v100\r\nHP = v5\r\n|(Name) $GOLD$"},
      // A local within its scope only.
      {"~T = v1\n$|T$ ~~ ~T = v2\n$T$", "U", decl + "|~U = v1\n$U$ ~~ ~T = v2\n$T$"},
      {"$GO|LD$", "", "refused: " + erm + W(u8"Пустые переменные запрещены!")},
      {"(HE|RO)", "", "refused: " + txt + W(u8"Пустые константы запрещены!")},
      {"$GO|LD$", "A$B", "refused: " + txt + W(u8"Некорректный символ \"$\" прервал описание переменной!")},
      {"$GO|LD$", "hp", "refused: " + txt + W(u8"Переменная $HP$ уже была объявлена ранее!")},
      {"~T = v1\n$|T$", "gold", "refused: " + erm + W(u8"Переменная $GOLD$ уже была объявлена ранее!")},
      {"$GO|LD$", " X", "refused: " + erm + W(u8"Переменной $ X$ не существует!")},
      {"$GO|LD$", "X[1]", "refused: " + W(u8"Компилятор прочтёт это имя иначе, и ссылки изменят смысл.")},
      {"$GOLD$ |x", "X", "refused: " + W(u8"Здесь нет объявленного имени.")},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, RenamedOrRefusal(decl, c.marked, c.new_name)) << c.marked;
}

// A rename never makes an undeclared reference mean something.
TEST(PairAnalysis, RenameNeverCapturesAnUndeclaredReference) {
  // Before the rename $LOST$ stands for nothing; afterwards both references would read v100. The
  // renamed pair has no error to report, so the refusal comes from comparing the references one by
  // one.
  EXPECT_EQ("refused: " + W(u8"Компилятор прочтёт это имя иначе, и ссылки изменят смысл."),
            RenamedOrRefusal("GOLD = v100\r\n", "$GO|LD$ $LOST$", "LOST"));
}

TEST(PairAnalysis, DeclaresTheNextFreeRegister) {
  struct Case {
    std::string declarations, script, expected;
  };
  // The number goes past the highest in use for the chosen letter, counting locals and expanded
  // references: STAGE v100 with $STAGE[2]$ reaches v102, so NEW is v103. The v500 in K is text and
  // does not count. With z-1 and z-6 in use the answer is z1, not z0.
  const std::vector<Case> cases = {
      {";\r\n", "$NEW$", "NEW = v1"},
      {"STAGE = v100\r\n", "$STAGE[2]$ $NEW$", "NEW = v103"},
      {"STAGE = v100\r\n", "@STAGE[-50]@ ~L = v120\n$NEW$", "NEW = v121"},
      {"A = y5\r\nB = v9\r\nC = y2\r\n(K) = 'v500'\r\n", "$NEW$", "NEW = y6"},
      {"A = y5\r\nB = v9\r\n", "$NEW$", "NEW = y6"},
      {"A = z-1\r\n", "$A[-5]$", "NEW = z1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, PairAnalysis::Analyse(c.declarations, c.script).DeclareVariableLine("NEW")) << c.script;
  }
}

TEST(PairAnalysis, DeclaresAtTheEndOfTheFileAsItsLinesEnd) {
  struct Case {
    std::string declarations, text;
  };
  // The new line copies the file's line ending, and \r\n serves where there is none to copy. A
  // last line without an ending gets one first, or NEW would run into "A = v1".
  const std::vector<Case> cases = {
      {"A = v1\r\n", "NEW = v2\r\n"},
      {"A = v1", "\r\nNEW = v2\r\n"},
      {"A = v1\n", "NEW = v2\n"},
      {"", "NEW = v1\r\n"},
  };
  for (const Case& c : cases) {
    const TextEdit edit = PairAnalysis::Analyse(c.declarations, "$NEW$").DeclareVariable("NEW");
    EXPECT_EQ(PairFile::Declarations, edit.File);
    // An empty span at the file's size makes the edit an insertion at its end.
    EXPECT_EQ(
        (ByteSpan{static_cast<std::int32_t>(c.declarations.size()), static_cast<std::int32_t>(c.declarations.size())}),
        edit.Span);
    EXPECT_EQ(c.text, edit.NewText) << c.declarations;
  }
}

}  // namespace
}  // namespace varnel
