/*
 * Runs the mod tool's command line and turns the results into console lines and an exit status.
 * RunModTool reads the options, answers --help and --version at once, and for the other commands
 * finds the mod's scripts before passing them to the command's function. ReadOptions and
 * FindScripts print their own complaint and return nullopt, which becomes the usage status. Check
 * and Build share Located, so their errors look alike, and both end with a summary line.
 */
#include "mod/mod_tool.h"

#include <algorithm>
#include <optional>

#include "mod/game_commands.h"
#include "mod/mod_build.h"
#include "mod/mod_check.h"
#include "mod/mod_scripts.h"
#include "mod/registers_table.h"
#include "text/cp1251.h"

#ifndef VARNEL_VERSION
// Used when the build defines no version. A replacement must be a string literal too, as it is
// joined to another literal at compile time.
#define VARNEL_VERSION "1.0"
#endif

namespace varnel {

namespace {

// Kept apart from 1, with which a command reports errors found in the mod itself.
constexpr int kUsageStatus = 2;

// "1 пара", "2 пары", "5 пар".
std::string Counted(std::size_t count, std::string_view one, std::string_view few, std::string_view many) {
  // Russian picks the noun by the last digit, except that 11 to 14 take the third form. So 21
  // takes one, 22 takes few, and 12 and 111 take many; the last two digits are tested first for
  // that reason.
  const std::size_t tens = count % 100;
  const std::size_t units = count % 10;
  const std::string_view word = tens >= 11 && tens <= 14   ? many
                                : units == 1               ? one
                                : units >= 2 && units <= 4 ? few
                                                           : many;
  return std::to_string(count) + " " + std::string(word);
}

// The words are Cp1251 bytes, the encoding of a Message's text pieces, so the result may go into a
// Message as text but not as a path.
std::string Pairs(std::size_t count) {
  static constexpr Cp1251Literal kOne = u8"пара";
  static constexpr Cp1251Literal kFew = u8"пары";
  static constexpr Cp1251Literal kMany = u8"пар";
  return Counted(count, kOne, kFew, kMany);
}

// The defaults stand for whatever the command line leaves out; an empty Command or Subject means
// that it has not been read yet.
struct Options {
  std::string Command;
  std::string Subject;  // where's place, names' file
  std::string Folder = ".";
  bool Strict = false;
  bool Every = false;
  TableFormat Format = TableFormat::Text;
};

// Help that was asked for goes to Output; after an incomplete command line the same text goes to
// Errors.
void Usage(ToolConsole& console, ConsoleStream stream) {
  static constexpr Cp1251Literal kText =
      u8"Использование: Varnel_Mod КОМАНДА [ПАПКА]\r\n"
      u8"Работает со всеми парами мода сразу: с каждым NAME.erm, рядом с которым лежит NAME.txt,\r\n"
      u8"в ПАПКЕ и во всех её подпапках (по умолчанию в текущей папке).\r\n"
      u8"\r\n"
      u8"Команды:\r\n"
      u8"  check [--strict] [ПАПКА]   все ошибки всех пар и предупреждения о регистрах;\r\n"
      u8"                             код 1 при ошибке, с --strict и при предупреждении\r\n"
      u8"  build [--all] [ПАПКА]      компилирует каждую пару, как Varnel_2B, запущенный в её папке:\r\n"
      u8"                             результат в папке выше; пары, чей результат новее обоих\r\n"
      u8"                             файлов, пропускаются (--all компилирует все); код 1 при ошибке\r\n"
      u8"  registers [--format csv|markdown] [ПАПКА]\r\n"
      u8"                             таблица занятых регистров: регистр, имя, файл и строка, кто ещё его занял\r\n"
      u8"  where МЕСТО [ПАПКА]        место из сообщения игры (quest.erm:120:7 или вся строка Location:)\r\n"
      u8"                             как строка и столбец исходника; код 1, если такого вывода или места нет\r\n"
      u8"  names ФАЙЛ [ПАПКА]         дамп, трассировка или log.txt игры с именами регистров и местами в исходниках\r\n"
      u8"  --help                     эта справка\r\n"
      u8"  --version                  версия\r\n"
      u8"\r\n"
      u8"Код 2: неверная командная строка, папки нет или в ней нет ни одной пары.";
  console.Line(stream, Message(kText.view()));
}

// The options, or nullopt after saying what is wrong with them.
std::optional<Options> ReadOptions(const std::vector<std::string>& arguments, ToolConsole& console) {
  Options options;
  bool folder_given = false;
  // The argument is added as a path because arguments are UTF-8, while text pieces are Cp1251. The
  // nullopt returned here converts to the empty optional that the caller gets.
  const auto wrong = [&](const std::string& what) {
    static constexpr Cp1251Literal kHead = u8"Varnel_Mod: непонятный аргумент ";
    static constexpr Cp1251Literal kTail = u8". Справка: Varnel_Mod --help";
    console.Line(ConsoleStream::Errors, Message(kHead).Path(what).Text(kTail));
    return std::nullopt;
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // The first argument has to be the command, since which options are accepted later depends on
    // it: "--strict check" is refused at "--strict".
    if (options.Command.empty()) {
      if (argument != "check" && argument != "build" && argument != "registers" && argument != "where" &&
          argument != "names" && argument != "--help" && argument != "--version") {
        return wrong(argument);
      }
      options.Command = argument;
    } else if (argument == "--strict" && options.Command == "check") {
      options.Strict = true;
    } else if (argument == "--all" && options.Command == "build") {
      options.Every = true;
    } else if (argument == "--format" && options.Command == "registers" && i + 1 < arguments.size()) {
      // Takes the value along with the option. A "--format" at the very end fails the bound in the
      // condition above and is refused as an unknown argument.
      const std::string& format = arguments[++i];
      if (format == "csv") {
        options.Format = TableFormat::Csv;
      } else if (format == "markdown") {
        options.Format = TableFormat::Markdown;
      } else if (format == "text") {
        options.Format = TableFormat::Text;
      } else {
        return wrong(format);
      }
    } else if ((options.Command == "where" || options.Command == "names") && options.Subject.empty() &&
               !argument.empty()) {
      // The subject is taken before any folder, so "where quest.erm:120:7 mods" reads the place
      // first and then mods as the folder. It may also begin with "--", as this branch comes
      // before the one that refuses such words.
      options.Subject = argument;
    } else if (!folder_given && !argument.starts_with("--") && options.Command != "--help" &&
               options.Command != "--version") {
      options.Folder = argument;
      // A flag is needed because the folder given may equal the default: in "check . mods" the
      // second folder is still refused.
      folder_given = true;
    } else {
      return wrong(argument);
    }
  }
  // Reached with no arguments at all, or with where or names lacking its subject; the full usage
  // is shown, as there is no single argument to blame.
  if (options.Command.empty() ||
      ((options.Command == "where" || options.Command == "names") && options.Subject.empty())) {
    Usage(console, ConsoleStream::Errors);
    return std::nullopt;
  }
  return options;
}

// The mod's scripts, or nullopt after saying why there are none to work on.
std::optional<ModScripts> FindScripts(const Options& options, Platform& system, ToolConsole& console) {
  if (!FolderExists(options.Folder)) {
    static constexpr Cp1251Literal kHead = u8"Папка не найдена: ";
    console.Line(ConsoleStream::Errors, Message(kHead).Path(options.Folder));
    return std::nullopt;
  }
  ModScripts scripts = FindModScripts(options.Folder, system.Style());
  // A cut walk is not fatal: the notice goes to Errors and the command works on the scripts found
  // so far.
  if (scripts.Cut) {
    static constexpr Cp1251Literal kText =
        u8"В папке больше 100000 файлов: просмотрены только первые, пары дальше не искались.";
    console.Line(ConsoleStream::Errors, Message(kText));
  }
  // Plain scripts alone are not enough to go on, whichever command was given.
  if (std::none_of(scripts.Scripts.begin(), scripts.Scripts.end(), [](const ModScript& s) { return s.Pair; })) {
    static constexpr Cp1251Literal kHead = u8"В папке ";
    static constexpr Cp1251Literal kTail =
        u8" нет ни одной пары: файла .erm, рядом с которым лежит .txt с тем же именем.";
    console.Line(ConsoleStream::Errors, Message(kHead).Path(options.Folder).Text(kTail));
    return std::nullopt;
  }
  return scripts;
}

Message Located(const std::string& path, const ModError& error, std::string_view kind) {
  Message line;
  line.Path(path);
  if (error.Line > 0) line.Text(":" + std::to_string(error.Line) + ":" + std::to_string(error.Column));
  line.Text(": ").Text(kind).Text(": ");
  // Pieces are copied by kind, because merging them into one text would mix UTF-8 paths with
  // Cp1251 bytes.
  for (const Message::Piece& piece : error.Text.pieces()) {
    if (piece.Kind == Message::PieceKind::Path) {
      line.Path(piece.Path);
    } else {
      line.Text(piece.Bytes);
    }
  }
  return line;
}

// The labels were set to the joined paths when the mod was checked, so they can be printed as they
// are.
std::string PathOf(const ScriptClaims& script, PairFile file) {
  return file == PairFile::Declarations ? script.DeclarationsLabel : script.ScriptLabel;
}

// Prints the errors and warnings of each script in turn and gives status 1 for any error, or for a
// warning under --strict.
int Check(const Options& options, const ModScripts& mod, Platform& system, ToolConsole& console) {
  static constexpr Cp1251Literal kError = u8"ошибка";
  static constexpr Cp1251Literal kWarning = u8"предупреждение";
  const ModCheck check = CheckMod(mod, system);
  std::size_t errors = 0;
  std::size_t warnings = 0;
  for (std::size_t s = 0; s < mod.Scripts.size(); ++s) {
    // The ledger, the errors and the mod's scripts share one index, so s selects the same script
    // in all three.
    const ScriptClaims& script = check.Ledger.Scripts[s];
    // A file's errors, then its warnings, each by line: the declarations first.
    struct Item {
      PairFile File;
      std::int32_t Line;
      std::int32_t Column;
      bool Warning;
      Message Text;
    };
    std::vector<Item> items;
    // Errors go in before warnings; the stable sort below relies on this order.
    for (const ModError& error : check.Errors[s]) {
      items.push_back(
          {error.File, error.Line, error.Column, false, Located(PathOf(script, error.File), error, kError)});
    }
    for (const LedgerWarning& warning : script.Warnings) {
      // A warning is wrapped as a ModError only so that Located can format it too.
      const ModError placed{warning.File, warning.Line, warning.Column, warning.Text};
      items.push_back(
          {warning.File, warning.Line, warning.Column, true, Located(PathOf(script, warning.File), placed, kWarning)});
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
      return std::tie(a.File, a.Line, a.Column) < std::tie(b.File, b.Line, b.Column);
    });
    for (const Item& item : items) {
      console.Line(ConsoleStream::Output, item.Text);
      (item.Warning ? warnings : errors) += 1;
    }
  }
  static constexpr Cp1251Literal kPlain = u8" и сценариев без пары: ";
  static constexpr Cp1251Literal kErrors = u8"; ошибок: ";
  static constexpr Cp1251Literal kWarnings = u8", предупреждений: ";
  // Pairs counts only pairs, so the rest of the scripts are the plain ones; the summary names them
  // only when there are some.
  const std::size_t plain = mod.Scripts.size() - static_cast<std::size_t>(check.Pairs);
  Message summary(Pairs(static_cast<std::size_t>(check.Pairs)));
  if (plain > 0) summary.Text(kPlain).Text(std::to_string(plain));
  summary.Text(kErrors).Text(std::to_string(errors)).Text(kWarnings).Text(std::to_string(warnings));
  console.Line(ConsoleStream::Output, summary);
  return errors > 0 || (options.Strict && warnings > 0) ? 1 : 0;
}

// Prints nothing until BuildMod has finished all pairs, so the lines follow the order of the
// scripts and not the order in which the compilations end.
int Build(const Options& options, const ModScripts& mod, Platform& system, ToolConsole& console) {
  static constexpr Cp1251Literal kError = u8"ошибка";
  const std::vector<PairBuild> builds = BuildMod(mod, system, options.Every);
  std::size_t built = 0;
  std::size_t failed = 0;
  std::size_t unchanged = 0;
  for (const PairBuild& build : builds) {
    const ModScript& script = mod.Scripts[build.Script];
    for (const ModError& error : build.Errors) {
      // A PairBuild holds only the script's index, so the path is put together here from the
      // folder, the name and the file the error is in.
      const std::string path = JoinPath(
          script.Folder, script.Name + (error.File == PairFile::Declarations ? ".txt" : ".erm"), system.Style());
      console.Line(ConsoleStream::Output, Located(path, error, kError));
    }
    (build.Outcome == BuildOutcome::Built ? built : build.Outcome == BuildOutcome::Failed ? failed : unchanged) += 1;
  }
  static constexpr Cp1251Literal kBuilt = u8" собрано, ";
  static constexpr Cp1251Literal kFailed = u8" с ошибкой, ";
  static constexpr Cp1251Literal kUnchanged = u8" без изменений";
  // Counts every pair, and the three numbers after it add up to it, as each build has exactly one
  // outcome: "3 пары: 1 собрано, 1 с ошибкой, 1 без изменений".
  Message summary(Pairs(builds.size()));
  summary.Text(": " + std::to_string(built)).Text(kBuilt).Text(std::to_string(failed)).Text(kFailed);
  console.Line(ConsoleStream::Output, summary.Text(std::to_string(unchanged)).Text(kUnchanged));
  return failed > 0 ? 1 : 0;
}

// Runs the same check as the check command but prints only the table made from its ledger; the
// status is 0 whatever errors the check recorded.
int Registers(const Options& options, const ModScripts& mod, Platform& system, ToolConsole& console) {
  const ModCheck check = CheckMod(mod, system);
  for (const Message& line : RegistersTable(check.Ledger, options.Format)) console.Line(ConsoleStream::Output, line);
  return 0;
}

}  // namespace

int RunModTool(const std::vector<std::string>& arguments, Platform& system, ToolConsole& console) {
  const std::optional<Options> options = ReadOptions(arguments, console);
  if (!options) return kUsageStatus;
  // Help and version are answered before the folder is looked at, so they work in a folder without
  // pairs.
  if (options->Command == "--help") {
    Usage(console, ConsoleStream::Output);
    return 0;
  }
  if (options->Command == "--version") {
    console.Line(ConsoleStream::Output, Message("Varnel_Mod " VARNEL_VERSION));
    return 0;
  }
  const std::optional<ModScripts> mod = FindScripts(*options, system, console);
  // FindScripts has already said why, so only the status is left to give.
  if (!mod) return kUsageStatus;
  if (options->Command == "check") return Check(*options, *mod, system, console);
  if (options->Command == "build") return Build(*options, *mod, system, console);
  if (options->Command == "where") return WherePlace(options->Subject, *mod, system, console);
  if (options->Command == "names") return NameDump(options->Subject, *mod, system, console);
  // ReadOptions lets no other command through, so what remains here is registers. A command added
  // there needs its own branch above, or it would print this table.
  return Registers(*options, *mod, system, console);
}

}  // namespace varnel
