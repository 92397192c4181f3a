// The file names of a run, derived from the first argument.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace varnel {

// The argument without its extension: the stretch from the last "." on,
// unless a separator follows that dot.
std::string DeriveBasePath(std::string_view argument, PathStyle style);
NativePath DeriveBasePath(const NativePath& argument, PathStyle style);

// The part of a path after its last separator.
std::string_view FileNamePart(std::string_view path, PathStyle style);

// The output script: in the parent of the working directory, under the
// script's file name.
std::string OutputPath(std::string_view base_path, PathStyle style);
NativePath OutputPath(const NativePath& base_path, PathStyle style);

}  // namespace varnel
