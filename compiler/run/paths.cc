/*
 * Cuts paths purely as text, without asking the file system; the PathStyle argument decides which
 * bytes count as separators.
 */
#include "compiler/run/paths.h"

namespace varnel {

namespace {

std::string_view Separators(PathStyle style) { return style == PathStyle::Windows ? "\\/:" : "/"; }

}  // namespace

std::string DeriveBasePath(std::string_view argument, PathStyle style) {
  const std::size_t dot = argument.rfind('.');
  if (dot == std::string_view::npos) return std::string(argument);
  // A separator behind the last dot means the dot belongs to a folder, so "C:\work.2\quest" stays
  // whole.
  if (argument.find_first_of(Separators(style), dot) != std::string_view::npos) return std::string(argument);
  return std::string(argument.substr(0, dot));
}

std::string_view FileNamePart(std::string_view path, PathStyle style) {
  const std::size_t separator = path.find_last_of(Separators(style));
  // Without a separator the whole path is the name.
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string OutputPath(std::string_view base_path, PathStyle style) {
  const std::string_view parent = style == PathStyle::Windows ? "..\\" : "../";
  return std::string(parent) + std::string(FileNamePart(base_path, style)) + ".erm";
}

}  // namespace varnel
