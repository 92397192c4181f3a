/*
 * Copies a text byte by byte, leaving out a CR only where LF directly follows.
 */
#include "text/line_ends.h"

namespace varnel {

std::string WithLfLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' || i + 1 >= text.size() || text[i + 1] != '\n') out += text[i];
  }
  return out;
}

}  // namespace varnel
