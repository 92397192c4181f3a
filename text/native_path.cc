/*
 * Extends a path and tests its ending unit by unit, without converting the path.
 */
#include "text/native_path.h"

namespace varnel {

NativePath NativePath::operator+(std::string_view ascii) const {
  PathString joined = units_;
  for (const char c : ascii) joined += static_cast<PathUnit>(static_cast<unsigned char>(c));
  return NativePath(std::move(joined));
}

bool NativePath::EndsWith(std::string_view ascii) const {
  // Both sizes are unsigned, so without this return the subtraction below would wrap around for a
  // longer ending.
  if (ascii.size() > units_.size()) return false;
  const std::size_t start = units_.size() - ascii.size();
  for (std::size_t i = 0; i < ascii.size(); ++i) {
    if (units_[start + i] != static_cast<PathUnit>(static_cast<unsigned char>(ascii[i]))) return false;
  }
  return true;
}

}  // namespace varnel
