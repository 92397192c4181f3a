/*
 * Writes a declaration text, then a script that uses the names just declared, and for the Simple
 * kind a sed script over the same names. Generator keeps the names in shared tables:
 * MakeDeclarations fills them, the reference builders pick from them and MakeSedScript walks them,
 * so that order is fixed. The line builders supply text of the chosen kind until MakeScript
 * reaches the requested size; the Locals kind counts declarations instead. One Random feeds all
 * the choices, so adding, dropping or moving a single draw changes what comes after it.
 */
#include "bench/corpus.h"

#include <array>
#include <string_view>
#include <vector>

#include "text/cp1251.h"

namespace varnel::bench {

namespace {

// splitmix64: the same sequence from the same seed with every compiler, which
// the standard library's distributions do not promise.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    // The sum and the products below overflow on purpose: unsigned 64-bit arithmetic wraps, and
    // the mixing depends on it.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // The result runs from 0 to n - 1. n must not be 0, so callers check that a table has entries
  // before they pick from it.
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
  // Percent(30) holds for the draws 0 to 29. The draw is spent whether it holds or not.
  bool Percent(std::size_t p) { return Below(100) < p; }
  template <typename T, std::size_t N>
  const T& Pick(const std::array<T, N>& items) {
    return items[Below(N)];
  }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[Below(items.size())];
  }

 private:
  std::uint64_t state_;
};

constexpr std::array<std::string_view, 16> kLatinWords = {"HERO",  "TOWN",  "GOLD",  "ARMY",     "QUEST",    "BONUS",
                                                          "DAY",   "MINE",  "SPELL", "ARTIFACT", "CREATURE", "FLAG",
                                                          "TIMER", "COUNT", "LEVEL", "MANA"};

// Russian words and phrases, kept in UTF-8 here and turned into
// Windows-1251 once per corpus.
constexpr std::array<std::u8string_view, 6> kRussianWords = {u8"ГЕРОЙ", u8"ЗОЛОТО",  u8"ЗАМОК",
                                                             u8"КВЕСТ", u8"НАГРАДА", u8"ОТРЯД"};
constexpr std::array<std::u8string_view, 10> kRussianPhrases = {u8"Герой получает награду за выполненный квест",
                                                                u8"Проверяем, сколько золота осталось в казне",
                                                                u8"Если сегодня седьмой день недели, отряд отдыхает",
                                                                u8"Замок открыт только для союзников",
                                                                u8"Выдаём артефакт и сообщение игроку",
                                                                u8"Счётчик ходов растёт каждый день",
                                                                u8"Старый маг просит принести ему три свитка",
                                                                u8"Эта ветка срабатывает только один раз за игру",
                                                                u8"Отряд нежити появляется у ворот на рассвете",
                                                                u8"Подсказка: загляните в библиотеку на севере"};

constexpr std::array<std::string_view, 10> kCommands = {"!!VR", "!!HE",   "!!OW:R", "!!UN:C", "!!DO",
                                                        "!!CA", "!!MA:C", "!!FU:E", "!!CM:R", "!!TM"};

std::vector<std::string> ToCp1251(const auto& utf8_items) {
  std::vector<std::string> out;
  for (const std::u8string_view item : utf8_items) {
    // The cast changes only the element type: char may read the bytes of any object, and the UTF-8
    // text is passed on as it lies.
    out.push_back(Utf8ToCp1251(std::string_view(reinterpret_cast<const char*>(item.data()), item.size())));
  }
  return out;
}

std::string Hex(std::uint32_t n, bool upper) {
  static constexpr char kUpper[] = "0123456789ABCDEF";
  static constexpr char kLower[] = "0123456789abcdef";
  std::string digits;
  // The lowest digit comes out first, so each one goes in at the front: 300 gives C, then 2, then
  // 1, hence "12C". Testing at the end of the loop makes 0 come out as "0" instead of an empty
  // string.
  do {
    digits.insert(digits.begin(), (upper ? kUpper : kLower)[n & 15]);
    n >>= 4;
  } while (n != 0);
  return digits;
}

struct Variable {
  std::string Name;
  std::string Value;  // kind byte and number text, as a reference without index expands
  // Declared with a size in brackets. Such a name is referred to with an index and is left out of
  // Simple scripts.
  bool Indexed = false;
};

struct Constant {
  std::string Name;
  std::string Text;  // as the compiler emits it: CR gone
};

class Generator {
 public:
  explicit Generator(const CorpusOptions& options)
      : options_(options),
        random_(options.Seed),
        russian_words_(ToCp1251(kRussianWords)),
        phrases_(ToCp1251(kRussianPhrases)) {}

  // Call it once per Generator: the tables and counters are filled here but not reset, so a second
  // call would add to the names of the first.
  Corpus Make() {
    Corpus corpus;
    corpus.Declarations = MakeDeclarations();
    corpus.Script = MakeScript();
    if (options_.Kind == ScriptKind::Simple) corpus.SedScript = MakeSedScript();
    return corpus;
  }

 private:
  // ---- declaration file ----

  std::string NewName(std::size_t index) {
    std::string name(random_.Percent(15) ? std::string_view(random_.Pick(russian_words_)) : random_.Pick(kLatinWords));
    name += '_';
    name += random_.Pick(kLatinWords);
    name += '_';
    // The index is the declaration's position in the file, which keeps names apart when the drawn
    // words agree, as in HERO_GOLD_8 and HERO_GOLD_9.
    name += std::to_string(index);
    return name;
  }

  std::string NewValue() {
    static constexpr std::array<char, 8> kKinds = {'v', 'v', 'v', 'v', 'w', 'x', 'y', 'z'};
    std::string value(1, random_.Pick(kKinds));
    const auto number = static_cast<std::uint32_t>(random_.Below(10000) + 1);
    // For kind v and number 300 the forms are v300 (70 draws in 100), v$12C (10), v0x12C (8),
    // vx12c (7) and v-300 (5).
    const std::size_t form = random_.Below(100);
    if (form < 70) {
      value += std::to_string(number);
    } else if (form < 80) {
      value += "$" + Hex(number, true);
    } else if (form < 88) {
      value += "0x" + Hex(number, true);
    } else if (form < 95) {
      value += "x" + Hex(number, false);
    } else {
      value += "-" + std::to_string(number);
    }
    return value;
  }

  std::string NewConstantText() {
    std::string text = random_.Pick(phrases_);
    if (random_.Percent(30)) text = "!!IF:M^" + text + "!^;";
    if (random_.Percent(10)) text += "\r\n" + random_.Pick(phrases_);  // a value over two lines
    return text;
  }

  std::string MakeDeclarations() {
    std::string out = Utf8ToCp1251("; Объявления для замеров: ") + std::to_string(options_.Declarations) +
                      Utf8ToCp1251(" имён, зерно ") + std::to_string(options_.Seed) + "\r\n";
    std::size_t on_line = 0;  // variables already on the current line, joined by ";"
    for (std::size_t i = 0; i < options_.Declarations; ++i) {
      // A section heading comes before declarations 40, 80 and so on. A line of variables still
      // open is ended first, or the heading would run on from it.
      if (i % 40 == 0 && i != 0) {
        if (on_line != 0) out += "\r\n";
        on_line = 0;
        out += Utf8ToCp1251("\r\n; ---- раздел ") + std::to_string(i / 40) + " ----\r\n";
      }
      // Every fourth declaration is a constant on a line of its own, so 1000 declarations give 250
      // constants and 750 variables. With fewer than four there is no constant at all.
      if (i % 4 == 3) {
        if (on_line != 0) out += "\r\n";
        on_line = 0;
        // Braces evaluate their initialisers from left to right, so the draws for the name come
        // before those for the text. Arguments in parentheses would leave that order to the
        // compiler.
        Constant constant{NewName(i), NewConstantText()};
        out += "(" + constant.Name + ") = '" + constant.Text + "'";
        if (random_.Percent(20)) out += Utf8ToCp1251(" ; примечание");
        out += "\r\n";
        // The file keeps CR LF inside a two-line text, while the table keeps the text with LF
        // alone, which is what the sed script must produce.
        std::string emitted;
        for (const char c : constant.Text) {
          if (c != '\r') emitted += c;
        }
        constants_.push_back({std::move(constant.Name), std::move(emitted)});
        continue;
      }
      Variable variable{NewName(i), NewValue(), random_.Percent(10)};
      if (on_line != 0) out += "; ";
      out += variable.Name;
      if (variable.Indexed) out += "[" + std::to_string(random_.Below(50) + 2) + "]";
      out += random_.Percent(20) ? "=" : " = ";
      out += variable.Value;
      // The third variable ends the line without a draw; before that, the line ends in 80 cases
      // out of 100.
      if (++on_line == 3 || random_.Percent(80)) {
        out += "\r\n";
        on_line = 0;
      }
      variables_.push_back(std::move(variable));
    }
    if (on_line != 0) out += "\r\n";
    // Pointers are taken only now that variables_ is complete: a push_back that reallocates would
    // leave earlier ones dangling. Nothing may be added to variables_ after this.
    for (const Variable& v : variables_) (v.Indexed ? indexed_ : unindexed_).push_back(&v);
    return out;
  }

  // ---- script file ----

  std::string VariableReference() {
    // Without live locals the test stops before the draw. With them, a fifth of the variable
    // references go to a local.
    if (!live_locals_.empty() && random_.Percent(20)) {
      const std::string& name = live_locals_[random_.Below(live_locals_.size())];
      return random_.Percent(60) ? "$" + name + "$" : "@" + name + "@";
    }
    // Simple scripts get no indexed reference. In the other kinds it is one in ten, or all of them
    // when each declared variable is indexed.
    const bool indexed =
        options_.Kind != ScriptKind::Simple && !indexed_.empty() && (unindexed_.empty() || random_.Percent(10));
    if (!indexed) {
      // An empty result tells AnyReference that there is nothing to refer to here.
      if (unindexed_.empty()) return {};
      const Variable& v = *random_.Pick(unindexed_);
      return random_.Percent(60) ? "$" + v.Name + "$" : "@" + v.Name + "@";
    }
    const Variable& v = *random_.Pick(indexed_);
    static constexpr std::array<std::string_view, 5> kIndexes = {"2", "-1", " 3", "0x1F", "10"};
    if (random_.Percent(30)) return "@" + v.Name + "[$A]@";  // "$" is an ordinary byte inside "@...@"
    const std::string index(random_.Pick(kIndexes));
    return random_.Percent(60) ? "$" + v.Name + "[" + index + "]$" : "@" + v.Name + "[" + index + "]@";
  }

  std::string ConstantReference() {
    if (constants_.empty()) return {};
    return "(" + random_.Pick(constants_).Name + ")";
  }

  std::string AnyReference() {
    std::string ref = random_.Percent(15) ? ConstantReference() : VariableReference();
    // The draw may have chosen a table with no entries, so both are tried before giving up. With
    // three declarations, for instance, no constant exists and a constant draw ends up as a
    // variable. Only text really returned counts towards the density.
    if (ref.empty()) ref = ConstantReference();
    if (ref.empty()) ref = VariableReference();
    if (!ref.empty()) ++references_;
    return ref;
  }

  // A command line with references, such as !!VR$HERO_GOLD$:S@BONUS[2]@ +10;
  std::string ReferenceLine() {
    std::string line(random_.Pick(kCommands));
    line += AnyReference();
    line += random_.Percent(50) ? ":S" : ":C";
    line += AnyReference();
    if (random_.Percent(50)) line += "/" + AnyReference();
    line += " +" + std::to_string(random_.Below(100)) + ";";
    return line;
  }

  std::string MessageLine() { return "!!IF:M^" + random_.Pick(phrases_) + " " + AnyReference() + "^;"; }

  // Neither form holds a "$", "@", "(", "~" or backquote, which is what lets Plain scripts consist
  // of these lines alone. New phrases and commands must keep to that.
  std::string RemarkLine() {
    if (random_.Percent(50)) return "** " + random_.Pick(phrases_);
    return std::string(random_.Pick(kCommands)) + "v" + std::to_string(random_.Below(1000)) + ":S" +
           std::to_string(random_.Below(1000)) + "; " + random_.Pick(phrases_);
  }

  std::string LocalDeclarationLine() {
    std::string name = "LOC_" + std::to_string(local_counter_++);
    std::string line = "~" + name + " = " + NewValue();
    // From here on later lines may refer to the name, and they stand after its declaration in the
    // script.
    live_locals_.push_back(std::move(name));
    if (random_.Percent(30)) line += "; " + RemarkLine();  // the rest of the line stays script text
    return line;
  }

  std::string LineEnd() { return random_.Percent(10) ? "\r\n" : "\n"; }

  std::string TypicalLine() {
    std::string line;
    if (random_.Percent(2)) {
      line += '`';  // a compact stretch opens or closes here
      compact_ = !compact_;
    }
    if (random_.Percent(3)) return line + LocalDeclarationLine() + LineEnd();
    if (random_.Percent(1)) {
      // The "~~" written below ends the locals, so the list is emptied in the same step and no
      // later line picks a dead name. Numbering can then start again at LOC_0.
      live_locals_.clear();
      local_counter_ = 0;
      return line + "!?FU" + std::to_string(random_.Below(300)) + ";~~" + LineEnd();
    }
    // Keeps the density near the target. At 25 bytes per reference and 1000 bytes written, 39
    // references ask for another one (975 < 1000), while 40 do not. The very first line is a
    // remark, as 0 < 0 is false.
    const bool wants_reference = references_ * options_.BytesPerReference < script_bytes_;
    if (!wants_reference) return line + RemarkLine() + LineEnd();
    return line + (random_.Percent(25) ? MessageLine() : ReferenceLine()) + LineEnd();
  }

  std::string SimpleLine() {
    const bool wants_reference = references_ * options_.BytesPerReference < script_bytes_;
    if (!wants_reference) return RemarkLine() + LineEnd();
    return (random_.Percent(25) ? MessageLine() : ReferenceLine()) + LineEnd();
  }

  // The colon added on each turn makes the line grow even when there is no name to refer to, so
  // the loop ends for an empty declaration file too.
  std::string DenseLine() {
    std::string line;
    while (line.size() < 72) line += AnyReference() + ":";
    return line + "\n";
  }

  std::string CompactLine() {
    std::string line;
    if (random_.Percent(2)) line += '`';  // mostly compact, with a few plain stretches between
    return line + "  " + RemarkLine() + LineEnd();
  }

  std::string MakeScript() {
    if (options_.Kind == ScriptKind::Locals) return MakeLocalsScript();
    std::string out;
    out.reserve(options_.ScriptBytes);
    if (options_.Kind == ScriptKind::Compact) out += '`';
    const std::size_t target = options_.ScriptBytes;
    while (true) {
      std::string line;
      switch (options_.Kind) {
        case ScriptKind::Typical: line = TypicalLine(); break;
        case ScriptKind::Simple: line = SimpleLine(); break;
        case ScriptKind::Plain: line = RemarkLine() + LineEnd(); break;
        case ScriptKind::Compact: line = CompactLine(); break;
        case ScriptKind::Dense: line = DenseLine(); break;
        // Not reached, because this kind returned at the top; the case keeps the switch complete.
        case ScriptKind::Locals: break;
      }
      // A line that would overrun the size is dropped and ends the loop. Names it added to or
      // cleared from the live locals do no harm, since no line is built after it.
      if (out.size() + line.size() > target) break;
      out += line;
      // The line builders read this to decide whether a reference is due, so it must follow each
      // line added.
      script_bytes_ = out.size();
    }
    // Pad to the exact size with plain letters and a final line end.
    if (out.size() < target) {
      const std::size_t missing = target - out.size();
      // One byte is kept for the line end: 5 missing bytes become "abcd" and LF, a single one just
      // the LF.
      for (std::size_t i = 0; i + 1 < missing; ++i) out += static_cast<char>('a' + i % 26);
      out += '\n';
    }
    return out;
  }

  std::string MakeLocalsScript() {
    std::string out;
    for (std::size_t i = 0; i < options_.Locals; ++i) {
      // ClearEvery must not be 0. With 1000, declaration 1000 falls on slot 0 again: "~~" goes out
      // first, and LOC_0 can be declared anew.
      const std::size_t slot = i % options_.ClearEvery;
      if (i != 0 && slot == 0) out += "~~\n";
      const std::string name = "LOC_" + std::to_string(slot);
      out += "~" + name + " = " + NewValue() + "\n";
      out += "!!VR$" + name + "$:S@" + name + "@;\n";
    }
    // With no locals asked for, the script is still one empty line and not an empty text.
    if (out.empty()) out = "\n";
    return out;
  }

  // ---- sed script doing the substitutions of the Simple kind ----

  static std::string SedPattern(std::string_view text) {
    std::string out;
    for (const char c : text) {
      // Escapes the slash that delimits the s command and the characters special in a basic
      // regular expression, so "$DAY$" becomes "\$DAY\$". Parentheses are ordinary there and stay
      // bare, which the constant patterns count on.
      if (std::string_view("\\/.*[]^$").find(c) != std::string_view::npos) out += '\\';
      out += c;
    }
    return out;
  }

  static std::string SedReplacement(std::string_view text) {
    std::string out;
    for (const char c : text) {
      // In a replacement "&" would insert the matched text and a bare line end would cut the
      // command short. The backslash makes both literal, so two-line constants survive.
      if (c == '\\' || c == '/' || c == '&' || c == '\n') out += '\\';
      out += c;
    }
    return out;
  }

  std::string MakeSedScript() const {
    std::string out;
    for (const Variable& v : variables_) {
      if (v.Indexed) continue;  // the Simple kind never refers to them
      out += "s/" + SedPattern("$" + v.Name + "$") + "/" + SedReplacement(v.Value) + "/g\n";
      // The "@" form expands without the kind byte: where "$" gives v300, this gives 300.
      out += "s/" + SedPattern("@" + v.Name + "@") + "/" + SedReplacement(v.Value.substr(1)) + "/g\n";
    }
    for (const Constant& c : constants_) {
      out += "s/" + SedPattern("(" + c.Name + ")") + "/" + SedReplacement(c.Text) + "/g\n";
    }
    return out;
  }

  const CorpusOptions options_;
  Random random_;
  const std::vector<std::string> russian_words_;
  const std::vector<std::string> phrases_;
  std::vector<Variable> variables_;
  std::vector<const Variable*> indexed_;
  std::vector<const Variable*> unindexed_;
  std::vector<Constant> constants_;
  // Names declared since the last "~~", the only locals a reference may pick.
  std::vector<std::string> live_locals_;
  std::size_t local_counter_ = 0;
  std::size_t references_ = 0;
  // Size of the script before the line now being built.
  std::size_t script_bytes_ = 0;
  bool compact_ = false;
};

}  // namespace

Corpus MakeCorpus(const CorpusOptions& options) { return Generator(options).Make(); }

}  // namespace varnel::bench
