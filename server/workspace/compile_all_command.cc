/*
 * Builds the pairs below a folder through BuildMod and reports the results as text. The report is
 * gathered in Message objects, where paths and Windows-1251 text stay separate pieces until
 * MessageLineForTerminal makes a line of them. A missing folder, or one without pairs, ends early
 * as a failure with a line of its own.
 */
#include "server/workspace/compile_all_command.h"

#include <vector>

#include "mod/mod_build.h"
#include "mod/mod_scripts.h"
#include "platform/console_tool.h"
#include "text/cp1251.h"
#include "text/terminal_text.h"

namespace varnel {

namespace {

// Chooses the Russian noun form: 1 and 21 take "пара", 2 to 4 and 22 take "пары", the rest "пар".
// 11 to 14 are tested first, or 12 would go the way of 2; 112 gives tens 12 and so "пар".
std::string Counted(std::size_t count) {
  static constexpr Cp1251Literal kOne = u8" пара";
  static constexpr Cp1251Literal kFew = u8" пары";
  static constexpr Cp1251Literal kMany = u8" пар";
  const std::size_t tens = count % 100;
  const std::size_t units = count % 10;
  const std::string_view word = tens >= 11 && tens <= 14   ? kMany.view()
                                : units == 1               ? kOne.view()
                                : units >= 2 && units <= 4 ? kFew.view()
                                                           : kMany.view();
  return std::to_string(count) + std::string(word);
}

}  // namespace

CompileAllOutcome CompileAllInFolder(Platform& system, const std::string& folder) {
  if (!FolderExists(folder)) {
    static constexpr Cp1251Literal kHead = u8"Папка не найдена: ";
    return {false, MessageLineForTerminal(Message(kHead).Path(folder))};
  }
  const ModScripts mod = FindModScripts(folder, system.Style());
  const std::vector<PairBuild> builds = BuildMod(mod, system, false);
  if (builds.empty()) {
    static constexpr Cp1251Literal kHead = u8"В папке ";
    static constexpr Cp1251Literal kTail =
        u8" нет ни одной пары: файла .erm, рядом с которым лежит .txt с тем же именем.";
    return {false, MessageLineForTerminal(Message(kHead).Path(folder).Text(kTail))};
  }
  std::size_t built = 0;
  std::size_t failed = 0;
  std::size_t unchanged = 0;
  std::string failures;
  static constexpr Cp1251Literal kError = u8": ошибка: ";
  for (const PairBuild& build : builds) {
    (build.Outcome == BuildOutcome::Built ? built : build.Outcome == BuildOutcome::Failed ? failed : unchanged) += 1;
    // build.Script is an index into mod.Scripts, so that list must stay as it was for the build.
    const ModScript& script = mod.Scripts[build.Script];
    for (const ModError& error : build.Errors) {
      Message line;
      line.Path(JoinPath(script.Folder, script.Name + (error.File == PairFile::Declarations ? ".txt" : ".erm"),
                         system.Style()));
      // Without a positive line number the message names the file alone.
      if (error.Line > 0) line.Text(":" + std::to_string(error.Line));
      line.Text(kError);
      // Copied piece by piece, so that a path stays a path and is not taken for Windows-1251
      // bytes.
      for (const Message::Piece& piece : error.Text.pieces()) {
        if (piece.Kind == Message::PieceKind::Path) {
          line.Path(piece.Path);
        } else {
          line.Text(piece.Bytes);
        }
      }
      // The line break goes in front, so no empty line closes the report.
      failures += "\n" + MessageLineForTerminal(line);
    }
  }
  static constexpr Cp1251Literal kBuilt = u8" собрано, ";
  static constexpr Cp1251Literal kFailed = u8" с ошибкой, ";
  static constexpr Cp1251Literal kUnchanged = u8" без изменений";
  Message summary(Counted(builds.size()));
  summary.Text(": " + std::to_string(built)).Text(kBuilt).Text(std::to_string(failed)).Text(kFailed);
  summary.Text(std::to_string(unchanged)).Text(kUnchanged);
  // Unchanged pairs do not count against success.
  return {failed == 0, MessageLineForTerminal(summary) + failures};
}

}  // namespace varnel
