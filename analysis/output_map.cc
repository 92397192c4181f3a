/*
 * Walks a script side by side with its compiled output and records, as pieces, where the two run
 * in step and where an expansion breaks the step. Build fills the map once; the lookups only read
 * it. Pieces rise in both their output and script offsets, so a binary search by the one leads
 * back to the script and by the other forward to the output. Two tables of line starts turn
 * offsets into lines counted from 1. MapPairOutput compiles the pair first and builds a map only
 * when that result equals the bytes on disk.
 */
#include "analysis/output_map.h"

#include <algorithm>
#include <cstring>

#include "analysis/pair_output.h"
#include "text/cp1251.h"

namespace varnel {

namespace {

constexpr char kGrave = '`';

// Bytes that are not copied as they stand when met outside a known construct. A lone ")" is plain
// text.
bool IsSpecial(char b) { return b == '$' || b == '@' || b == '(' || b == '~' || b == kGrave; }

// The offset each line of text starts at.
std::vector<std::int32_t> LineStarts(std::string_view text) {
  // The table is never empty and starts with 0, which the searches rely on. A text that ends in LF
  // gets a last, empty line: "ab\n" gives {0, 3}.
  std::vector<std::int32_t> starts{0};
  for (const char *at = text.data(), *end = text.data() + text.size();;) {
    const void* lf = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
    if (lf == nullptr) break;
    at = static_cast<const char*>(lf) + 1;
    starts.push_back(static_cast<std::int32_t>(at - text.data()));
  }
  return starts;
}

// What the script holds at a place, in the order of the text: a reference
// and what it stands for, or a "~" declaration, which stands for nothing.
struct Construct {
  ByteSpan Whole;
  // Points into the analysis, which must outlive the list; the finished map keeps offsets alone.
  const std::string_view* StandsFor;  // nullptr for a declaration
};

std::vector<Construct> ConstructsOf(const PairAnalysis& analysis) {
  std::vector<Construct> constructs;
  constructs.reserve(analysis.References.size() + analysis.Declarations.size());
  for (const Reference& reference : analysis.References) constructs.push_back({reference.Whole, &reference.StandsFor});
  for (const Declaration& declaration : analysis.Declarations) {
    if (declaration.Kind == NameKind::Local) constructs.push_back({declaration.Whole, nullptr});
  }
  // References and locals come from two lists, and the walk needs them interleaved by position.
  std::stable_sort(constructs.begin(), constructs.end(),
                   [](const Construct& a, const Construct& b) { return a.Whole.Begin < b.Whole.Begin; });
  return constructs;
}

}  // namespace

std::optional<OutputMap> OutputMap::Build(const PairAnalysis& analysis, std::string_view script,
                                          std::string_view output) {
  // The analysis goes on behind an error, so its lists can be filled for a pair that does not
  // compile.
  if (analysis.Error) return std::nullopt;
  const std::vector<Construct> constructs = ConstructsOf(analysis);
  OutputMap map;
  const auto size = static_cast<std::int32_t>(script.size());
  const auto out_size = static_cast<std::int32_t>(output.size());
  std::int32_t at = 0;   // in the script
  std::int32_t out = 0;  // in the output
  bool compact = false;
  bool extends = false;  // the next plain byte carries on the last piece
  std::size_t next = 0;
  while (at < size) {
    const std::int32_t construct_at = next < constructs.size() ? constructs[next].Whole.Begin : size;
    // The walk has already passed this construct's start, for instance because constructs overlap
    // or a "~~" was stepped over across it.
    if (construct_at < at) return std::nullopt;
    if (at == construct_at) {
      const Construct& construct = constructs[next++];
      if (construct.StandsFor != nullptr) {
        const std::string_view expansion = *construct.StandsFor;
        // out never exceeds out_size, so the difference cannot go negative before the cast.
        if (expansion.size() > static_cast<std::size_t>(out_size - out) ||
            output.compare(static_cast<std::size_t>(out), expansion.size(), expansion) != 0) {
          return std::nullopt;
        }
        // An empty expansion adds no piece, so each piece owns at least one output byte and the
        // Output values rise strictly.
        if (!expansion.empty()) map.pieces_.push_back({out, at, true});
        out += static_cast<std::int32_t>(expansion.size());
        at = construct.Whole.End;
      } else {
        // The value ends at its LF or ";", which goes with it.
        at = construct.Whole.End;
        while (at < size && script[static_cast<std::size_t>(at)] != '\n' && script[static_cast<std::size_t>(at)] != ';')
          ++at;
        if (at < size) ++at;
      }
      // Offsets stop moving in step here, so the next plain byte opens a piece. "x$GOLD$y" with
      // GOLD = v100 gives {0, 0, false}, {1, 1, true}, {5, 7, false}.
      extends = false;
      continue;
    }
    // Plain text up to the construct.
    while (at < construct_at) {
      const char b = script[static_cast<std::size_t>(at)];
      if (IsSpecial(b)) {
        if (b == kGrave) {
          // The state lasts across lines and constructs until the next accent. Expansions are
          // matched above without looking at it, so they keep their blanks.
          compact = !compact;
        } else if (b == '~' && at + 1 < size && script[static_cast<std::size_t>(at) + 1] == '~') {
          ++at;  // "~~"
        } else {
          return std::nullopt;  // a construct the analysis did not meet
        }
        ++at;
        extends = false;
        continue;
      }
      // A CR or a tab is not dropped and must be matched in the output.
      if (compact && (b == ' ' || b == '\n')) {
        ++at;
        extends = false;
        continue;
      }
      if (out == out_size || output[static_cast<std::size_t>(out)] != b) return std::nullopt;
      if (!extends) map.pieces_.push_back({out, at, false});
      extends = true;
      ++out;
      ++at;
    }
  }
  // The script is used up; output bytes left over mean it did not make this output.
  if (out != out_size) return std::nullopt;
  map.output_lines_ = LineStarts(output);
  map.script_lines_ = LineStarts(script);
  map.output_size_ = out_size;
  map.script_size_ = size;
  return map;
}

std::optional<std::int32_t> OutputMap::ScriptOffset(std::int32_t output_offset) const {
  if (output_offset < 0 || output_offset >= output_size_) return std::nullopt;
  // The first piece starts at output 0 whenever there is any output, so stepping back one is
  // valid. In "x$GOLD$y", output 3 falls in the expansion and gives 1; output 5 gives 7.
  const auto piece = std::upper_bound(pieces_.begin(), pieces_.end(), output_offset,
                                      [](std::int32_t offset, const Piece& p) { return offset < p.Output; }) -
                     1;
  return piece->Expansion ? piece->Script : piece->Script + (output_offset - piece->Output);
}

std::optional<std::int32_t> OutputMap::OutputOffset(GamePlace place) const {
  if (place.Line < 1 || place.Line > OutputLineCount() || place.Pos < 1) return std::nullopt;
  const auto line = static_cast<std::size_t>(place.Line - 1);
  const std::int32_t end = line + 1 < output_lines_.size() ? output_lines_[line + 1] : output_size_;
  if (place.Pos > end - output_lines_[line]) return std::nullopt;
  return output_lines_[line] + place.Pos - 1;
}

ScriptPlace OutputMap::PlaceOfOffset(std::int32_t script_offset) const {
  // Expects an offset of 0 or more, which the first start, 0, then always covers; the range is not
  // checked.
  const auto line = std::upper_bound(script_lines_.begin(), script_lines_.end(), script_offset) - 1;
  return {script_offset, static_cast<std::int32_t>(line - script_lines_.begin()) + 1, script_offset - *line + 1};
}

std::optional<ScriptPlace> OutputMap::ScriptPlaceOf(GamePlace place) const {
  const std::optional<std::int32_t> offset = OutputOffset(place);
  if (!offset) return std::nullopt;
  // OutputOffset yields only offsets below output_size_, so ScriptOffset has a value here.
  return PlaceOfOffset(*ScriptOffset(*offset));
}

std::int32_t OutputMap::OutputLineOf(std::int32_t output_offset) const {
  return static_cast<std::int32_t>(std::upper_bound(output_lines_.begin(), output_lines_.end(), output_offset) -
                                   output_lines_.begin());
}

std::vector<std::int32_t> OutputMap::OutputLines(std::int32_t script_line) const {
  std::vector<std::int32_t> lines;
  if (script_line < 1 || script_line > static_cast<std::int32_t>(script_lines_.size())) return lines;
  const auto index = static_cast<std::size_t>(script_line - 1);
  const std::int32_t begin = script_lines_[index];
  const std::int32_t end = index + 1 < script_lines_.size() ? script_lines_[index + 1] : script_size_;
  // The first piece that may hold a byte of the line: the last one from in front of it.
  auto piece = std::upper_bound(pieces_.begin(), pieces_.end(), begin,
                                [](std::int32_t offset, const Piece& p) { return offset < p.Script; });
  // A plain run that began on an earlier line may reach into this one, so the search steps back to
  // it.
  if (piece != pieces_.begin()) --piece;
  for (; piece != pieces_.end() && piece->Script < end; ++piece) {
    const std::int32_t piece_end = piece + 1 != pieces_.end() ? (piece + 1)->Output : output_size_;
    std::int32_t from = piece->Output;
    std::int32_t to = piece_end;  // the output bytes of the piece that came from the line
    if (!piece->Expansion) {
      from = piece->Output + std::max(begin - piece->Script, 0);
      to = std::min(piece_end, piece->Output + (end - piece->Script));
    } else if (piece->Script < begin) {
      // An expansion belongs wholly to the line its reference starts on, even when its text holds
      // an LF.
      continue;
    }
    // The run stepped back to may have ended before this line, which leaves nothing to count.
    if (from >= to) continue;
    for (std::int32_t line = OutputLineOf(from), last = OutputLineOf(to - 1); line <= last; ++line) {
      // Neighbouring pieces often share an output line; the test keeps the list ascending without
      // duplicates.
      if (lines.empty() || lines.back() < line) lines.push_back(line);
    }
  }
  return lines;
}

std::string_view StaleOutputText() {
  static constexpr Cp1251Literal kText = u8"вывод старше исходников: перекомпилируйте";
  return kText.view();
}

std::variant<OutputMap, std::string> MapPairOutput(std::string_view declarations, std::string_view script,
                                                   std::string_view on_disk) {
  // Comparing with a fresh compile first tells a stale output apart from a failed walk, which gets
  // its own message below.
  const std::optional<std::string> fresh = CompilePair(declarations, script);
  if (!fresh || *fresh != on_disk) return std::string(StaleOutputText());
  std::optional<OutputMap> map = OutputMap::Build(PairAnalysis::Analyse(declarations, script), script, *fresh);
  if (!map) {
    static constexpr Cp1251Literal kText = u8"карта строк не построена: разбор пары разошёлся с выводом компилятора";
    return std::string(kText.view());
  }
  return std::move(*map);
}

}  // namespace varnel
