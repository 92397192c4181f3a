// A path as the file system tells paths apart, for finding a file again by
// any spelling of it: on Windows "/" and "\" alike and letters of either case
// alike, as NTFS compares names; on POSIX the bytes themselves.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace varnel {

// utf8_path: UTF-8, as the editor and the walk name files.
std::string PathKey(std::string_view utf8_path, PathStyle style);

}  // namespace varnel
