/*
 * Compiles one script as though the compiler had been started in its folder, and gives the result
 * as UTF-8 text. CompileInFolder splits the path and hands the compiler only the file name;
 * FolderPlatform puts the folder back in front of the paths the compiler asks for and passes them
 * to the system's platform. On failure the text is the message FolderPlatform kept, on success the
 * output's path, which is worked out here and not reported by the compiler.
 */
#include "server/compile_command.h"

#include "compiler/run/paths.h"
#include "compiler/run/run.h"
#include "server/system_path.h"
#include "text/cp1251.h"

namespace varnel {

namespace {

// The system's platform as a compiler started in one folder sees it: its
// relative paths are taken from that folder, its message is kept, and it
// plays nothing. The server's own working directory never changes.
class FolderPlatform final : public Platform {
 public:
  FolderPlatform(Platform& system, std::string folder, std::string argument)
      : system_(system), folder_(std::move(folder)), argument_(std::move(argument)) {}

  PathStyle Style() const override { return system_.Style(); }
  std::vector<std::string> Arguments() override { return {argument_}; }
  bool FileExists(const std::string& path) override { return system_.FileExists(InFolder(path)); }
  LoadStatus LoadFile(const std::string& path, LoadedFile& file) override {
    return system_.LoadFile(InFolder(path), file);
  }
  bool LoadedFileChanged(const LoadedFile& file) override { return system_.LoadedFileChanged(file); }
  bool SameFile(const std::string& a, const std::string& b) override {
    return system_.SameFile(InFolder(a), InFolder(b));
  }
  std::unique_ptr<ReplacementFile> BeginReplacement(const std::string& path) override {
    return system_.BeginReplacement(InFolder(path));
  }
  // A later message replaces an earlier one, so Shown gives the last.
  void ShowMessage(const Message& message) override { message_ = message; }
  void PlaySound(const std::string&) override {}

  const Message& Shown() const { return message_; }
  // Joins as text and resolves nothing: "/mod/src" and "../quest.erm" give
  // "/mod/src/../quest.erm".
  std::string InFolder(const std::string& path) const {
    return folder_ + (Style() == PathStyle::Windows ? "\\" : "/") + path;
  }

 private:
  Platform& system_;
  std::string folder_;
  std::string argument_;
  Message message_;
};

std::string MessageToUtf8(const Message& message) {
  std::string out;
  for (const Message::Piece& piece : message.pieces()) {
    // Text pieces are in CP1251 and the others in the system's path encoding, so each piece is
    // converted by its own kind.
    out += piece.Kind == Message::PieceKind::Text ? Cp1251ToUtf8(piece.Bytes) : Utf8OfSystemPath(piece.Bytes);
  }
  // The editor shows a message with LF line ends.
  std::string lines;
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Only a CR directly before an LF is dropped; a lone one stays.
    if (out[i] != '\r' || i + 1 >= out.size() || out[i + 1] != '\n') lines += out[i];
  }
  return lines;
}

// The folder above the given one, written out: "/m/src" gives "/m".
std::string ParentFolder(const std::string& folder, PathStyle style) {
  const std::string_view name = FileNamePart(folder, style);
  // Cutting off such a last part would not lead upwards, so a step up is appended: ".." gives
  // "../..".
  if (name.empty() || name == "." || name == "..") return folder + (style == PathStyle::Windows ? "\\.." : "/..");
  std::string parent = folder.substr(0, folder.size() - name.size());
  // A root keeps its separator: "/" is too short to cut, and "C:\" without it would mean the
  // current folder of that drive.
  if (parent.size() > 1 && (parent.back() == '/' || parent.back() == '\\') && parent[parent.size() - 2] != ':') {
    parent.pop_back();
  }
  return parent.empty() ? "." : parent;
}

}  // namespace

CompileOutcome CompileInFolder(Platform& system, const std::string& script_path) {
  const PathStyle style = system.Style();
  const std::string_view name = FileNamePart(script_path, style);
  std::string folder = script_path.substr(0, script_path.size() - name.size());
  if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\') && folder[folder.size() - 2] != ':') {
    folder.pop_back();
  }
  // A bare file name has no folder in front. Left empty, InFolder would turn "quest.erm" into
  // "/quest.erm", a file in the root.
  if (folder.empty()) folder = ".";
  FolderPlatform platform(system, folder, std::string(name));
  if (RunCompiler(platform) != 0) return {false, MessageToUtf8(platform.Shown())};
  const std::string parent = ParentFolder(folder, style);
  // A parent that is a root already ends in a separator, and a second one would give
  // "//quest.erm".
  const std::string separator = parent.back() == '/' || parent.back() == '\\' ? ""
                                : style == PathStyle::Windows                 ? "\\"
                                                                              : "/";
  return {true, Utf8OfSystemPath(parent + separator + std::string(FileNamePart(DeriveBasePath(name, style), style))) +
                    ".erm"};
}

}  // namespace varnel
