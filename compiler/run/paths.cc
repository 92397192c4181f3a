/*
 * Cuts the extension off the compiler's first argument and builds the output script's name from
 * the base path that leaves. OutputPath adds .erm to whatever it gets, so it needs the result of
 * DeriveBasePath: quest.erm passed straight in would give quest.erm.erm. The templates work on
 * views, for narrow strings and native path units alike; FileNamePart hands such a view out, valid
 * while the caller's path lives.
 */
#include "compiler/run/paths.h"

namespace varnel {

namespace {

// The separators are ASCII, so the rules read bytes and UTF-16 units alike.
template <class Unit>
std::basic_string_view<Unit> Separators(PathStyle style) {
  // Static, because the returned view still points into these arrays after the call.
  static constexpr Unit kWindows[] = {'\\', '/', ':'};
  static constexpr Unit kPosix[] = {'/'};
  return style == PathStyle::Windows ? std::basic_string_view<Unit>(kWindows, 3)
                                     : std::basic_string_view<Unit>(kPosix, 1);
}

template <class Unit>
std::basic_string_view<Unit> BasePathOf(std::basic_string_view<Unit> argument, PathStyle style) {
  const std::size_t dot = argument.rfind(Unit{'.'});
  if (dot == std::basic_string_view<Unit>::npos) return argument;
  // A separator after the last dot puts that dot in a folder's name: in C:\work.2\quest the dot is
  // at 7 and a backslash at 9, so nothing is cut.
  if (argument.find_first_of(Separators<Unit>(style), dot) != std::basic_string_view<Unit>::npos) return argument;
  return argument.substr(0, dot);
}

template <class Unit>
std::basic_string_view<Unit> NamePart(std::basic_string_view<Unit> path, PathStyle style) {
  const std::size_t separator = path.find_last_of(Separators<Unit>(style));
  return separator == std::basic_string_view<Unit>::npos ? path : path.substr(separator + 1);
}

template <class Unit>
std::basic_string<Unit> OutputOf(std::basic_string_view<Unit> base_path, PathStyle style) {
  // Neither array ends in a zero, so the lengths 3 and 4 must be passed.
  const Unit parent[] = {'.', '.', style == PathStyle::Windows ? Unit{'\\'} : Unit{'/'}};
  const Unit extension[] = {'.', 'e', 'r', 'm'};
  std::basic_string<Unit> out(parent, 3);
  out += NamePart(base_path, style);
  out.append(extension, 4);
  return out;
}

}  // namespace

std::string DeriveBasePath(std::string_view argument, PathStyle style) {
  return std::string(BasePathOf(argument, style));
}

NativePath DeriveBasePath(const NativePath& argument, PathStyle style) {
  return NativePath(PathString(BasePathOf(std::basic_string_view<PathUnit>(argument.Native()), style)));
}

std::string_view FileNamePart(std::string_view path, PathStyle style) { return NamePart(path, style); }

std::string OutputPath(std::string_view base_path, PathStyle style) { return OutputOf(base_path, style); }

NativePath OutputPath(const NativePath& base_path, PathStyle style) {
  return NativePath(OutputOf(std::basic_string_view<PathUnit>(base_path.Native()), style));
}

}  // namespace varnel
