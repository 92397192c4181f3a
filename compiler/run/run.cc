#include "compiler/run/run.h"

#include <new>
#include <string_view>

#include "compiler/decl/declarations.h"
#include "compiler/run/paths.h"
#include "compiler/stage/compile_error.h"
#include "compiler/translate/script_pass.h"

namespace varnel {

namespace {

// Small enough to stay in the cache between the pass and the write, and for
// a short run to touch few fresh pages: on a virtual machine each first touch
// of a page can cost more than the pass spends on it.
constexpr std::size_t kOutputPieceSize = std::size_t{16} << 10;

constexpr const char* kSuccessSound = "success.wav";

[[noreturn]] void ReadError(const NativePath& path) { FileError(LoadFailureMessage(LoadStatus::ReadFailed, path)); }

// Another program may shorten an input under the run; what was read of it
// then is not the author's text, and no output or message may come of it.
void CheckInputsUnchanged(const RunState& state, Platform& platform) {
  if (platform.LoadedFileChanged(state.DeclarationFile)) ReadError(state.BasePath + ".txt");
  if (platform.LoadedFileChanged(state.Script)) ReadError(state.BasePath + ".erm");
}

// Notepad saves UTF-8 with a byte-order mark; read as Windows-1251 the mark
// would join the first name of the declarations or land before ZVSE in the
// output, where the game drops the whole script without a word.
void RefuseUtf8(const LoadedFile& file, const NativePath& path) {
  if (file.Size < 3 || std::string_view(file.Data.get(), 3) != "\xEF\xBB\xBF") return;
  static constexpr Cp1251Literal kHead = u8"Файл (";
  static constexpr Cp1251Literal kTail =
      u8") сохранён в кодировке UTF-8.\r\nСохраните его в кодировке Windows-1251 (ANSI).";
  FileError(Message(kHead).Path(path).Text(kTail));
}

// Loads the file at path into file and puts the cursor at its start.
void LoadWhole(RunState& state, Platform& platform, const NativePath& path, LoadedFile& file) {
  file = LoadedFile{};
  const LoadStatus status = platform.LoadFile(path, file);
  if (status != LoadStatus::Ok) FileError(LoadFailureMessage(status, path));
  RefuseUtf8(file, path);
  InitCursor(state.Cursor, file.Data.get(), file.Size, kLF);
}

}  // namespace

Message LoadFailureMessage(LoadStatus status, const NativePath& path) {
  switch (status) {
    case LoadStatus::Ok: break;
    case LoadStatus::OpenFailed: {
      static constexpr Cp1251Literal kHead = u8"Не удалось открыть указанный файл (";
      static constexpr Cp1251Literal kTail = u8").\r\nФайл заблокирован или уже используется";
      return Message(kHead).Path(path).Text(kTail);
    }
    case LoadStatus::Empty: {
      static constexpr Cp1251Literal kText = u8"Указанный файл пуст!";
      return Message(kText);
    }
    case LoadStatus::ReadFailed: break;
  }
  static constexpr Cp1251Literal kHead = u8"Возникла ошибка при загрузке файла (";
  return Message(kHead).Path(path).Text(").");
}

Message MissingFileMessage(const NativePath& path, bool declaration_file) {
  if (declaration_file) {
    static constexpr Cp1251Literal kHead = u8"Указанный файл не существует! (";
    return Message(kHead).Path(path).Text(").");
  }
  static constexpr Cp1251Literal kHead = u8"Файл \"";
  static constexpr Cp1251Literal kTail = u8"\" не существует!";
  return Message(kHead).Path(path).Text(kTail);
}

void LoadDeclarationFile(RunState& state, Platform& platform) {
  const std::vector<NativePath> arguments = platform.Arguments();
  if (arguments.empty() || arguments.front().empty()) {
    static constexpr Cp1251Literal kText = u8"Не указан файл для компиляции!";
    FileError(Message(kText));
  }
  state.BasePath = DeriveBasePath(arguments.front(), platform.Style());
  const NativePath path = state.BasePath + ".txt";
  if (!platform.FileExists(path)) FileError(MissingFileMessage(path, true));
  LoadWhole(state, platform, path, state.DeclarationFile);
}

void LoadScriptFile(RunState& state, Platform& platform) {
  const NativePath path = state.BasePath + ".erm";
  if (!platform.FileExists(path)) FileError(MissingFileMessage(path, false));
  LoadWhole(state, platform, path, state.Script);
  // The translation streams into a new file beside the output, which takes
  // the output's place only when the whole run has succeeded.
  state.Replacement = platform.BeginReplacement(OutputPath(state.BasePath, platform.Style()));
  // The translation is about as long as the script.
  state.Replacement->ExpectBytes(static_cast<std::size_t>(state.Script.Size));
  state.Output.StreamTo(*state.Replacement, kOutputPieceSize);
}

void WriteOutputScript(RunState& state, Platform& platform) {
  const NativePath path = OutputPath(state.BasePath, platform.Style());
  const NativePath script = state.BasePath + ".erm";
  // With the script in the parent of the working directory, the output would
  // replace the source itself.
  if (platform.SameFile(path, script)) {
    static constexpr Cp1251Literal kHead = u8"Выходной файл совпадает с исходным файлом скрипта (";
    static constexpr Cp1251Literal kTail =
        u8").\r\nЗапустите компилятор из подпапки, чтобы не затереть исходный скрипт.";
    FileError(Message(kHead).Path(path).Text(kTail));
  }
  CheckInputsUnchanged(state, platform);
  state.Script = LoadedFile{};
  state.Output.Flush();
  // The sound gets ready while the output goes to disk.
  platform.PrepareSound(kSuccessSound);
  switch (state.Replacement->Commit()) {
    case WriteStatus::Ok: break;
    case WriteStatus::CreateFailed: {
      static constexpr Cp1251Literal kText = u8"Не могу создать выходной ЕРМ файл скрипта!";
      FileError(Message(kText));
    }
    case WriteStatus::WriteFailed: {
      static constexpr Cp1251Literal kHead = u8"Не удалось записать выходной ЕРМ файл скрипта (";
      FileError(Message(kHead).Path(path).Text(")."));
    }
    case WriteStatus::Held: {
      static constexpr Cp1251Literal kHead = u8"Не удалось записать выходной ЕРМ файл скрипта (";
      static constexpr Cp1251Literal kTail =
          u8").\r\nФайл занят другой программой: закройте его и запустите компиляцию ещё раз.";
      FileError(Message(kHead).Path(path).Text(kTail));
    }
  }
}

void CompileFiles(RunState& state, Platform& platform) {
  try {
    LoadDeclarationFile(state, platform);
    ParseDeclarations(state.Cursor, state.GlobalVariables, state.Constants);
    LoadScriptFile(state, platform);
    ScriptPass pass{state.Cursor, state.GlobalVariables, state.Constants, state.LocalVariables, state.Output};
    TranslateScript(pass);
  } catch (const CompileError&) {
    CheckInputsUnchanged(state, platform);  // its message comes first
    throw;
  }
  WriteOutputScript(state, platform);
}

int RunCompiler(Platform& platform) {
  Message failure;
  // The committed output, kept until the sound has played: while it lives,
  // the platform ends an interrupted run as the success it is.
  std::unique_ptr<ReplacementFile> committed;
  try {
    RunState state;
    CompileFiles(state, platform);
    committed = std::move(state.Replacement);
  } catch (CompileError& error) {
    failure = error.Shown();
  } catch (const std::bad_alloc&) {
    static constexpr Cp1251Literal kText = u8"Недостаточно памяти для компиляции!";
    failure = Message(kText);
  } catch (const std::length_error&) {
    static constexpr Cp1251Literal kText = u8"Недостаточно памяти для компиляции!";
    failure = Message(kText);
  }
  // Everything of the run is released before the message is shown.
  if (!failure.pieces().empty()) {
    platform.ShowMessage(failure);
    return 1;
  }
  platform.PlaySound(kSuccessSound);
  return 0;
}

}  // namespace varnel
