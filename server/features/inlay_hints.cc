/*
 * Answers with one hint for each resolved reference of the pair's script that touches the asked
 * range. The references come from the pair's analysis, and the line map turns their byte offsets
 * into positions in the client's encoding. A client with hints turned off, or a document that is
 * no pair's script, gets an empty array.
 */
#include "server/features/inlay_hints.h"

#include <climits>

#include "server/protocol/positions_json.h"
#include "server/protocol/shown_text.h"

namespace varnel {

Json InlayHints(FeatureContext& context, const Json& params) {
  Json hints = Json::array();
  if (!context.Client.InlayHints) return hints;
  const DocumentPlace place = context.Locate(params, false);
  if (place.Pair == nullptr || place.File != PairFile::Script) return hints;
  const PairAnalysis& analysis = place.Pair->Analysed();
  const LineMap& map = place.Pair->Map(place.File, context.Client.Encoding);
  // Covers the whole script unless the request carries a range object.
  ByteSpan range{0, INT32_MAX};
  if (const auto within = params.find("range"); within != params.end() && within->is_object()) {
    range = SpanFrom(map, *within);
  }
  constexpr std::size_t kLongestHint = 30;
  for (const Reference& reference : analysis.References) {
    if (reference.Target < 0 || reference.Whole.End < range.Begin || reference.Whole.Begin > range.End) continue;
    // Shortened in Windows-1251, a byte a character.
    std::string_view text = reference.StandsFor;
    text = text.substr(0, text.find_first_of("\r\n"));
    std::string label = ShownText(text.substr(0, kLongestHint));
    // The dots mark either cut: at the first line break or at 30 bytes. A two-line text whose
    // first line is short gets them too.
    if (text.size() > kLongestHint || text.size() < reference.StandsFor.size()) label += "...";
    if (reference.StandsFor.empty()) label = "\"\"";
    hints.push_back({{"position", ToJson(map.PositionOf(reference.Whole.End))},
                     {"label", std::move(label)},
                     {"paddingLeft", true}});
  }
  return hints;
}

}  // namespace varnel
