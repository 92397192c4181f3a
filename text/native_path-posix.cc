// A POSIX path is bytes, shown as they are.
#include "text/native_path.h"

namespace varnel {

NativePath NativePath::FromUtf8(std::string_view utf8) { return NativePath(PathString(utf8)); }
std::string NativePath::Utf8() const { return units_; }
std::string NativePath::MessageBytes() const { return units_; }

}  // namespace varnel
