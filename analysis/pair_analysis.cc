#include "analysis/pair_analysis.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "analysis/pair_collector.h"
#include "analysis/pair_platform.h"
#include "compiler/decl/declarations.h"
#include "compiler/run/run.h"
#include "compiler/stage/compile_error.h"
#include "compiler/translate/script_pass.h"

namespace varnel {

namespace {

// Moves the cursor past a failed construct, so the stage can go on: in the
// script to where it stopped, when that is further than the last time; else
// to the next line. False at the end of the data.
bool Resume(SourceCursor& cursor, std::int32_t& last_resume, bool on_same_line) {
  std::int32_t to = cursor.Position;
  const bool moved = to > last_resume;
  if (!(moved && (on_same_line || cursor.Data[to - 1] == '\n'))) {
    while (to < cursor.Size && cursor.Data[to] != '\n') ++to;
    if (to >= cursor.Size) return false;
    ++to;
    ++cursor.Line;
  }
  cursor.Position = last_resume = to;
  return to < cursor.Size;
}

// The message as the compiler shows it, without the line it names.
std::string WithoutLineSuffix(const CompileError& error) {
  return error.description.empty() ? error.file_message.Bytes() : error.description;
}

class StageDriver {
 public:
  StageDriver(std::string_view declarations, std::string_view script, PairCollector* collector,
              std::vector<ByteSpan>* broken, std::vector<PairDiagnostic>* all = nullptr)
      : platform_(declarations, script), collector_(collector), broken_(broken), all_(all) {}

  // The stages of a compile up to the translation. With resume, the parse
  // goes on after an error on the next line and the script pass right behind
  // the failed construct, so that what follows an error is known too.
  std::optional<PairDiagnostic> Run(bool resume) {
    if (Stage(PairFile::Declarations, [&] { LoadDeclarationFile(state_, platform_); })) {
      GoOn(PairFile::Declarations, resume,
           [&] { ParseDeclarations(state_.Cursor, state_.GlobalVariables, state_.Constants, collector_); });
    }
    if (error_ && !resume) return error_;
    if (Stage(PairFile::Script, [&] { LoadScriptFile(state_, platform_); })) {
      ScriptPass pass{state_.Cursor, state_.GlobalVariables, state_.Constants, state_.LocalVariables, state_.Output};
      pass.Listener = collector_;
      GoOn(PairFile::Script, resume, [&] { TranslateScript(pass); });
    }
    if (collector_ != nullptr) collector_->EndScript();
    return error_;
  }

 private:
  template <typename Step>
  bool Stage(PairFile file, Step step) {
    try {
      step();
      return true;
    } catch (const CompileError& error) {
      Note(file, error);
      return false;
    }
  }

  template <typename Step>
  void GoOn(PairFile file, bool resume, Step step) {
    std::int32_t last_resume = 0;
    while (!Stage(file, step)) {
      if (!resume || !Resume(state_.Cursor, last_resume, file == PairFile::Script)) return;
    }
  }

  void Note(PairFile file, const CompileError& error) {
    const ByteSpan span{error.place.Begin, error.place.End};
    if (error.place.File == SourceFile::Script && broken_ != nullptr) broken_->push_back(span);
    PairDiagnostic diagnostic{file, span, WithoutLineSuffix(error), error.place.Line};
    if (all_ != nullptr) all_->push_back(diagnostic);
    if (!error_) error_ = std::move(diagnostic);
  }

  PairPlatform platform_;
  PairCollector* collector_;
  std::vector<ByteSpan>* broken_;
  std::vector<PairDiagnostic>* all_;
  RunState state_;
  std::optional<PairDiagnostic> error_;
};

}  // namespace

PairAnalysis PairAnalysis::Analyse(std::string_view declarations, std::string_view script) {
  try {
    PairAnalysis analysis;
    analysis.declarations_ = std::string(declarations);
    analysis.script_ = std::string(script);
    PairCollector collector(analysis.declarations_, analysis.script_, analysis.Declarations, analysis.References,
                            analysis.stands_for_);
    analysis.Error =
        StageDriver(analysis.declarations_, analysis.script_, &collector, &analysis.broken_, &analysis.Errors)
            .Run(true);
    return analysis;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  static constexpr Cp1251Literal kNoMemory = u8"Недостаточно памяти для компиляции!";
  PairAnalysis failed;
  failed.Error = PairDiagnostic{PairFile::Script, {}, std::string(kNoMemory.view())};
  failed.Errors.push_back(*failed.Error);
  return failed;
}

std::optional<PairDiagnostic> PairAnalysis::Check(std::string_view declarations, std::string_view script) {
  try {
    return StageDriver(declarations, script, nullptr, nullptr).Run(false);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  static constexpr Cp1251Literal kNoMemory = u8"Недостаточно памяти для компиляции!";
  return PairDiagnostic{PairFile::Script, {}, std::string(kNoMemory.view())};
}

}  // namespace varnel
