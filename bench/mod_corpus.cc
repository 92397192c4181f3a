#include "bench/mod_corpus.h"

#include <algorithm>
#include <string_view>

#include "bench/corpus.h"

namespace varnel::bench {

namespace {

// The kind of the k-th variable of a pair: mostly shared v, some w, some
// registers of one trigger.
char KindOf(std::size_t k) {
  static constexpr char kKinds[] = {'v', 'v', 'v', 'w', 'v', 'y', 'v', 'x', 'v', 'v'};
  return kKinds[k % sizeof kKinds];
}

// The declarations with every variable moved to the next register of the
// pair's own range (blocks get their whole size); first is the first v
// register it took.
std::string Renumber(std::string_view text, std::size_t& next_v, std::size_t& next_w, std::size_t& first) {
  std::string out;
  std::size_t k = 0;
  std::size_t next_local = 1;  // y and x: one trigger's own, from 1 in every file
  first = next_v;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
    text.remove_prefix(line.size());
    if (line.empty() || line[0] == '(' || line[0] == ';' || line[0] == '\r' ||
        line.find('=') == std::string_view::npos) {
      out += line;
      continue;
    }
    // "A = v1; B=w2\r\n": each part up to its ";" or the line end.
    while (!line.empty()) {
      const std::size_t equals = line.find('=');
      if (equals == std::string_view::npos) {
        out += line;
        break;
      }
      std::size_t value_end = line.find_first_of(";\r\n", equals);
      if (value_end == std::string_view::npos) value_end = line.size();
      const std::string_view name = line.substr(0, equals);
      std::size_t size = 1;
      if (const std::size_t open = name.find('['); open != std::string_view::npos) {
        size = std::stoul(std::string(name.substr(open + 1)));
      }
      const char kind = KindOf(k++);
      std::size_t number = next_local;
      if (kind == 'y' || kind == 'x') {
        next_local += size;
      } else if (kind == 'v') {
        number = next_v;
        next_v += size;
      } else if (kind == 'w') {
        number = next_w;
        next_w += size;
      }
      out += std::string(name) + "= " + kind + std::to_string(number);
      line.remove_prefix(value_end);
      const std::size_t rest = line.find_first_not_of(';');
      if (rest == 0 || line.empty()) {
        out += line;
        break;
      }
      out += std::string(line.substr(0, rest));
      line.remove_prefix(rest);
    }
  }
  return out;
}

bool NameByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || (c >= 0xC0 && c <= 0xDF);
}

// Every generated name (WORD_WORD_N) made the pair's own, as the names of
// different scripts mostly are; blocks of 32, so that the corpus's indexes
// stay inside them, and no index -1.
std::string OwnNames(std::string_view text, std::size_t pair) {
  std::string out;
  const std::string suffix = "_P" + std::to_string(pair);
  std::size_t i = 0;
  while (i < text.size()) {
    if (!NameByte(static_cast<unsigned char>(text[i])) ||
        (i > 0 && NameByte(static_cast<unsigned char>(text[i - 1])))) {
      out += text[i++];
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && NameByte(static_cast<unsigned char>(text[end]))) ++end;
    const std::string_view word = text.substr(i, end - i);
    out += word;
    const auto underscores = std::count(word.begin(), word.end(), '_');
    if (underscores == 2 && word.back() >= '0' && word.back() <= '9' && word.substr(0, 4) != "LOC_") out += suffix;
    i = end;
  }
  std::string fixed;
  for (std::size_t at = 0; at < out.size();) {
    if (out[at] == '[') {
      const std::size_t close = out.find(']', at);
      const std::string_view inside = std::string_view(out).substr(at + 1, close - at - 1);
      // In the declarations a block's size, in the script -1 as an index.
      if (close != std::string::npos && out.compare(close + 1, 1, "=") != 0 && out.compare(close + 1, 2, " =") != 0) {
        fixed += inside == "-1" ? std::string("[1]") : out.substr(at, close - at + 1);
      } else if (close != std::string::npos) {
        fixed += "[32]";
      } else {
        fixed += out.substr(at);
        break;
      }
      at = close + 1;
      continue;
    }
    fixed += out[at++];
  }
  return fixed;
}

// The script with every "~" variable on a register of its trigger, as
// authors declare their temporaries.
std::string LocalsOfTheirTrigger(std::string_view script) {
  std::string out;
  std::size_t k = 0;
  for (std::size_t at = script.find("~LOC_"); at != std::string_view::npos; at = script.find("~LOC_")) {
    const std::size_t equals = script.find('=', at);
    const std::size_t end = script.find_first_of(";\n", equals);
    out += script.substr(0, equals + 1);
    out += " y" + std::to_string(1 + k++ % 50);
    script.remove_prefix(end == std::string_view::npos ? script.size() : end);
  }
  out += script;
  return out;
}

}  // namespace

std::vector<ModPair> MakeMod(const ModOptions& options) {
  std::vector<ModPair> mod;
  std::size_t next_v = 1000;
  std::size_t next_w = 100;
  std::size_t previous_first = 0;
  for (std::size_t p = 0; p < options.Pairs; ++p) {
    CorpusOptions corpus_options;
    corpus_options.Seed = options.Seed * 100003 + p;
    corpus_options.Declarations = options.Declarations;
    corpus_options.ScriptBytes = options.ScriptBytes;
    Corpus corpus = MakeCorpus(corpus_options);
    corpus.Declarations = OwnNames(corpus.Declarations, p);
    corpus.Script = OwnNames(corpus.Script, p);
    ModPair pair;
    pair.Name = "pair" + std::string(4 - std::to_string(p).size(), '0') + std::to_string(p);
    std::size_t first = 0;
    pair.Declarations = Renumber(corpus.Declarations, next_v, next_w, first);
    // The collisions of a real mod.
    if (p % 10 == 9)
      pair.Declarations += "BORROWED_" + std::to_string(p) + " = v" + std::to_string(previous_first) + "\r\n";
    if (p % 15 == 0) pair.Declarations += "QUEST_STATE = v500\r\n";
    if (p % 25 == 24) pair.Declarations += "QUEST_STATE = v501\r\n";
    pair.Script =
        "!?PI;\n!!VRv1:S0; !!VRv2:S0; scratch registers every script uses\n" + LocalsOfTheirTrigger(corpus.Script);
    if (p % 20 == 19) pair.Script += "\n!!VRv" + std::to_string(previous_first) + ":S1;\n";
    previous_first = first;
    mod.push_back(std::move(pair));
  }
  return mod;
}

}  // namespace varnel::bench
