/*
 * Compiles the pairs of a mod in parallel and gives one PairBuild per pair, in the order of the
 * mod's scripts. BuildMod lists the pairs, then each task skips its pair when UpToDate allows it
 * or hands it to Compile, which turns the compiler's exceptions into ModErrors. An empty error
 * list means success.
 */
#include "mod/mod_build.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "compiler/run/folder_platform.h"
#include "compiler/run/run.h"
#include "compiler/stage/compile_error.h"
#include "mod/parallel.h"
#include "platform/console_tool.h"
#include "text/cp1251.h"

namespace varnel {

namespace {

// Whether the output is newer than both files of its pair.
bool UpToDate(const ModScript& script, PathStyle style) {
  // With the folder "." on POSIX the inner join gives ".." and the outer one "../quest.erm".
  const auto output = ModificationTime(JoinPath(JoinPath(script.Folder, "..", style), script.Name + ".erm", style));
  const auto declarations = ModificationTime(JoinPath(script.Folder, script.Name + ".txt", style));
  const auto text = ModificationTime(JoinPath(script.Folder, script.Name + ".erm", style));
  // A missing time or equal times count as stale, so the pair is compiled again.
  return output && declarations && text && *output > std::max(*declarations, *text);
}

std::vector<ModError> Compile(const ModScript& script, Platform& system) {
  FolderPlatform platform(system, script.Folder, script.Name + ".erm");
  try {
    RunState state;
    CompileFiles(state, platform);
    return {};
  } catch (CompileError& error) {
    const PairFile file = error.place.File == SourceFile::DeclarationFile ? PairFile::Declarations : PairFile::Script;
    const std::int32_t line = error.place.File == SourceFile::None ? 0 : error.place.Line;
    return {{file, line, 1, OnOneLine(error.Shown())}};
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  // The two empty handlers above fall through to here.
  static constexpr Cp1251Literal kText = u8"Недостаточно памяти для компиляции!";
  return {{PairFile::Script, 0, 1, Message(kText)}};
}

}  // namespace

std::vector<PairBuild> BuildMod(const ModScripts& mod, Platform& system, bool every) {
  std::vector<PairBuild> builds;
  for (std::size_t i = 0; i < mod.Scripts.size(); ++i) {
    if (mod.Scripts[i].Pair) builds.push_back({i, BuildOutcome::Built, {}});
  }
  const PathStyle style = system.Style();
  // The vector has its final size by now and each task writes only its own element, so the tasks
  // need no lock.
  ForEachInParallel(builds.size(), [&](std::size_t i) {
    PairBuild& build = builds[i];
    const ModScript& script = mod.Scripts[build.Script];
    if (!every && UpToDate(script, style)) {
      build.Outcome = BuildOutcome::Unchanged;
      return;
    }
    build.Errors = Compile(script, system);
    if (!build.Errors.empty()) build.Outcome = BuildOutcome::Failed;
  });
  return builds;
}

}  // namespace varnel
