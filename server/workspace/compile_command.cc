/*
 * Compiles one script in its folder, with the texts open in the editor taking the place of the
 * saved files. CompileInFolder first turns away texts the editor misread, then runs the compiler
 * on an EditorFolderPlatform, which serves file loads from the open texts and leaves the other
 * files to a FolderPlatform. The platform also gives back the message shown and the names of
 * edited files, and from these the outcome is made: a notice on failure, the output's path on
 * success.
 */
#include "server/workspace/compile_command.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "compiler/run/folder_platform.h"
#include "compiler/run/paths.h"
#include "compiler/run/run.h"
#include "compiler/stage/compile_error.h"
#include "server/workspace/system_path.h"
#include "text/cp1251.h"
#include "text/line_ends.h"

namespace varnel {

namespace {

// The compiler's platform in the script's folder, with the editor's texts in
// the place of the files open in it.
class EditorFolderPlatform final : public Platform {
 public:
  // open is kept by reference and must outlive the platform.
  EditorFolderPlatform(Platform& system, std::string folder, std::string argument, const std::vector<EditorFile>& open)
      : system_(system), folder_(system, std::move(folder), std::move(argument)), open_(open) {}

  PathStyle Style() const override { return folder_.Style(); }
  std::vector<NativePath> Arguments() override { return folder_.Arguments(); }
  bool FileExists(const NativePath& path) override {
    // The path is put in the script's folder first, since the editor's paths are matched whole. A
    // file that is open counts as existing even if it was never saved.
    return Open(folder_.InFolder(path).Utf8()) != nullptr || folder_.FileExists(path);
  }
  LoadStatus LoadFile(const NativePath& path, LoadedFile& file) override {
    const EditorFile* open = Open(folder_.InFolder(path).Utf8());
    if (open == nullptr) return folder_.LoadFile(path, file);
    const std::string& bytes = open->Text->Bytes;
    // Noted before the test for empty, so a file emptied in the editor is named as well.
    if (!SameAsOnDisk(open->Path, bytes)) edited_.emplace_back(FileNamePart(open->Path, Style()));
    if (bytes.empty()) return LoadStatus::Empty;
    file = LoadedFile{};
    // file owns this copy; copies_ keeps just its address, by which LoadedFileChanged knows that
    // it came from the editor.
    file.Data.reset(new char[bytes.size()]);
    std::memcpy(file.Data.get(), bytes.data(), bytes.size());
    file.Size = static_cast<std::int32_t>(bytes.size());
    copies_.push_back(file.Data.get());
    return LoadStatus::Ok;
  }
  bool LoadedFileChanged(const LoadedFile& file) override {
    // The editor's text cannot change under the run.
    if (std::find(copies_.begin(), copies_.end(), file.Data.get()) != copies_.end()) return false;
    return folder_.LoadedFileChanged(file);
  }
  bool SameFile(const NativePath& a, const NativePath& b) override { return folder_.SameFile(a, b); }
  std::unique_ptr<ReplacementFile> BeginReplacement(const NativePath& path) override {
    return folder_.BeginReplacement(path);
  }
  void ShowMessage(const Message& message) override { folder_.ShowMessage(message); }
  void PlaySound(const std::string& name) override { folder_.PlaySound(name); }

  const Message& Shown() const { return folder_.Shown(); }
  // The names of the files compiled from an editor's text that differs from disk.
  const std::vector<std::string>& Edited() const { return edited_; }

 private:
  // The open file at path: on Windows any case of the name is the same file.
  const EditorFile* Open(const std::string& path) const {
    const auto same = [this](const std::string& a, const std::string& b) {
      if (Style() == PathStyle::Posix) return a == b;
      return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
      });
    };
    for (const EditorFile& file : open_) {
      if (same(file.Path, path)) return &file;
    }
    return nullptr;
  }
  // Reads through system_, as the editor's path does not need the script's folder put before it. A
  // file that is missing or cannot be read counts as different, so a new file not yet saved
  // appears in the note.
  bool SameAsOnDisk(const std::string& path, const std::string& bytes) {
    const NativePath native = NativePath::FromUtf8(path);
    if (!system_.FileExists(native)) return false;
    LoadedFile disk;
    switch (system_.LoadFile(native, disk)) {
      case LoadStatus::Ok: return std::string_view(disk.Data.get(), static_cast<std::size_t>(disk.Size)) == bytes;
      case LoadStatus::Empty: return bytes.empty();
      case LoadStatus::OpenFailed:
      case LoadStatus::ReadFailed: break;
    }
    return false;
  }

  Platform& system_;
  FolderPlatform folder_;
  const std::vector<EditorFile>& open_;
  std::vector<const char*> copies_;
  std::vector<std::string> edited_;
  Message message_;
};

// A notice names the file instead of the compiler's file-kind banner, and
// the line after the text: "Переменной $X$ не существует!\nquest.erm, строка 12".
std::string NoticeText(std::string text, const std::string& base) {
  std::string file;
  for (const auto& [banner, extension] : {std::pair{kTxtPrefix.view(), ".txt"}, std::pair{kErmPrefix.view(), ".erm"}}) {
    std::string shown = Cp1251ToUtf8(banner);
    // The text already has LF line ends, so a CR left in the banner would keep the two from
    // matching.
    shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
    if (text.starts_with(shown)) {
      text.erase(0, shown.size());
      file = base + extension;
    }
  }
  if (file.empty()) return text;
  static constexpr Cp1251Literal kLineTail = u8"\nОшибка в строке №";
  const std::string tail = Cp1251ToUtf8(kLineTail);
  // Searched from the end, since the line number closes the text.
  const std::size_t at = text.rfind(tail);
  static constexpr Cp1251Literal kLine = u8", строка ";
  if (at == std::string::npos) return text + "\n" + file;
  const std::string number = text.substr(at + tail.size());
  // Anything but digits after the tail is kept, with just the file's name added.
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return text + "\n" + file;
  // With base "quest" and the .erm banner, a text ending in "\nОшибка в строке №12" now ends in
  // "\nquest.erm, строка 12".
  return text.substr(0, at) + "\n" + file + Cp1251ToUtf8(kLine) + number;
}

// The line that tells the editor's unsaved text was compiled.
std::string EditedNote(const std::vector<std::string>& names) {
  if (names.empty()) return "";
  static constexpr Cp1251Literal kHead = u8"\nСкомпилирован текст из редактора, не сохранённый в файл: ";
  std::string note = Cp1251ToUtf8(kHead);
  for (std::size_t i = 0; i < names.size(); ++i) note += (i == 0 ? "" : ", ") + names[i];
  return note;
}

// An editor that read a Windows-1251 file as UTF-8 shows U+FFFD for its
// letters; compiled, that text would put "?" where they were.
std::optional<std::string> MisreadRefusal(const EditorFile& file, PathStyle style) {
  // Other characters outside the code page do not stop the compile.
  const auto misread = std::find_if(file.Text->Foreign.begin(), file.Text->Foreign.end(),
                                    [](const ForeignChar& foreign) { return foreign.Code == 0xFFFD; });
  if (misread == file.Text->Foreign.end()) return std::nullopt;
  const std::string& bytes = file.Text->Bytes;
  const auto line = 1 + std::count(bytes.begin(), bytes.begin() + misread->Offset, '\n');
  static constexpr Cp1251Literal kHead = u8"Файл ";
  static constexpr Cp1251Literal kMiddle = u8" открыт в редакторе не в кодировке Windows-1251: в строке ";
  static constexpr Cp1251Literal kTail =
      u8" вместо букв стоят знаки замены. Откройте его заново в кодировке Windows-1251; пара не скомпилирована.";
  return Cp1251ToUtf8(kHead) + std::string(FileNamePart(file.Path, style)) + Cp1251ToUtf8(kMiddle) +
         std::to_string(line) + Cp1251ToUtf8(kTail);
}

// The folder above the given one, written out: "/m/src" gives "/m".
std::string ParentFolder(const std::string& folder, PathStyle style) {
  const std::string_view name = FileNamePart(folder, style);
  // Cutting off "." or ".." would not lead upward, so ".." is added instead: "." gives "./..".
  if (name.empty() || name == "." || name == "..") return folder + (style == PathStyle::Windows ? "\\.." : "/..");
  std::string parent = folder.substr(0, folder.size() - name.size());
  // A root keeps its separator: "/" is too short to cut, and "C:\" has a colon before it; a bare
  // "C:" would mean the current folder of that drive. "src" alone leaves nothing and becomes ".".
  if (parent.size() > 1 && (parent.back() == '/' || parent.back() == '\\') && parent[parent.size() - 2] != ':') {
    parent.pop_back();
  }
  return parent.empty() ? "." : parent;
}

}  // namespace

std::string MessageToUtf8(const Message& message) {
  std::string out;
  for (const Message::Piece& piece : message.pieces()) {
    // Text pieces are Windows-1251 while paths give their own UTF-8, so each piece is converted
    // before joining.
    out += piece.Kind == Message::PieceKind::Text ? Cp1251ToUtf8(piece.Bytes) : piece.Path.Utf8();
  }
  return WithLfLineEnds(out);  // the editor shows a message with LF line ends
}

CompileOutcome CompileInFolder(Platform& system, const std::string& script_path, const std::vector<EditorFile>& open) {
  const PathStyle style = system.Style();
  const std::string_view name = FileNamePart(script_path, style);
  // Still ends in the separator, which is cut below unless it is a root's, as in ParentFolder; a
  // bare "quest.erm" has no folder and gets ".".
  std::string folder = script_path.substr(0, script_path.size() - name.size());
  if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\') && folder[folder.size() - 2] != ':') {
    folder.pop_back();
  }
  if (folder.empty()) folder = ".";
  const std::string base(FileNamePart(DeriveBasePath(name, style), style));
  // Checked before the compiler starts, so a refusal leaves the output file untouched. One misread
  // text in open is enough to refuse.
  for (const EditorFile& file : open) {
    if (std::optional<std::string> refusal = MisreadRefusal(file, style)) return {false, std::move(*refusal)};
  }
  EditorFolderPlatform platform(system, folder, std::string(name), open);
  if (RunCompiler(platform) != 0) {
    return {false, NoticeText(MessageToUtf8(platform.Shown()), base) + EditedNote(platform.Edited())};
  }
  // Where the output really went: through a link to the folder, ".." is the
  // parent of the folder the link leads to.
  const std::string parent = PhysicalParentFolder(folder).value_or(ParentFolder(folder, style));
  // For "/m/src/quest.erm" the folder is "/m/src", its parent "/m", and the path told
  // "/m/quest.erm"; a parent of "/" needs no second separator.
  const std::string separator = parent.back() == '/' || parent.back() == '\\' ? ""
                                : style == PathStyle::Windows                 ? "\\"
                                                                              : "/";
  return {true, parent + separator + base + ".erm" + EditedNote(platform.Edited())};
}

}  // namespace varnel
