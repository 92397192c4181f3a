/*
 * Loads and analyses the scripts of a mod in parallel, then joins their claims into one ledger.
 * CheckScript handles one script: a load failure ends it early, a plain script goes straight to
 * CollectClaims, and a pair is analysed first so that its errors are recorded and its analysis
 * feeds the claims. Results go into slots indexed like the mod's scripts, and Join runs once after
 * every task is done.
 */
#include "mod/mod_check.h"

#include <new>
#include <stdexcept>

#include "mod/parallel.h"
#include "text/cp1251.h"

namespace varnel {

Message OnOneLine(const Message& message) {
  Message line;
  for (const Message::Piece& piece : message.pieces()) {
    if (piece.Kind == Message::PieceKind::Path) {
      line.Path(piece.Path);
      continue;
    }
    std::string text;
    for (std::size_t i = 0; i < piece.Bytes.size(); ++i) {
      // Only the '\r' of a "\r\n" is dropped, so "a\r\nb" gives "a b" with one blank; a '\r'
      // elsewhere stays.
      if (piece.Bytes[i] == '\r' && i + 1 < piece.Bytes.size() && piece.Bytes[i + 1] == '\n') continue;
      text += piece.Bytes[i] == '\n' ? ' ' : piece.Bytes[i];
    }
    line.Text(text);
  }
  return line;
}

namespace {

// A file the compiler could not load, in its own words.
Message LoadFailure(LoadStatus status, const std::string& path) {
  if (status == LoadStatus::OpenFailed) {
    static constexpr Cp1251Literal kHead = u8"Не удалось открыть указанный файл (";
    static constexpr Cp1251Literal kTail = u8"). Файл заблокирован или уже используется";
    return Message(kHead).Path(path).Text(kTail);
  }
  static constexpr Cp1251Literal kHead = u8"Возникла ошибка при загрузке файла (";
  return Message(kHead).Path(path).Text(").");
}

std::string_view View(const LoadedFile& file) {
  // An absent buffer gives an empty view instead of one over a null pointer.
  return file.Data ? std::string_view(file.Data.get(), static_cast<std::size_t>(file.Size)) : std::string_view();
}

// The column of the line the compiler names, when the span lies on it.
std::int32_t ColumnOn(std::string_view text, const PairDiagnostic& error) {
  std::int32_t line = 1;
  std::size_t start = 0;
  const auto begin = static_cast<std::size_t>(error.Span.Begin);
  for (std::size_t i = 0; i < begin && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      start = i + 1;
    }
  }
  return line == error.Line ? static_cast<std::int32_t>(begin - start) + 1 : 1;
}

void CheckScript(const ModScript& script, Platform& system, PathStyle style, ScriptClaims& claims,
                 std::vector<ModError>& errors) {
  const std::string txt = JoinPath(script.Folder, script.Name + ".txt", style);
  const std::string erm = JoinPath(script.Folder, script.Name + ".erm", style);
  LoadedFile declarations;
  LoadedFile text;
  LedgerScript ledger_script;
  ledger_script.ScriptLabel = erm;
  if (script.Pair) {
    ledger_script.DeclarationsLabel = txt;
    const LoadStatus status = system.LoadFile(NativePath::FromUtf8(txt), declarations);
    // An empty file is no failure: it is analysed as empty text.
    if (status != LoadStatus::Ok && status != LoadStatus::Empty) {
      errors.push_back({PairFile::Declarations, 0, 1, LoadFailure(status, txt)});
    }
  }
  const LoadStatus status = system.LoadFile(NativePath::FromUtf8(erm), text);
  if (status != LoadStatus::Ok && status != LoadStatus::Empty) {
    errors.push_back({PairFile::Script, 0, 1, LoadFailure(status, erm)});
  }
  if (!errors.empty()) {
    // The caller still needs the labels to print the paths of these errors.
    claims.DeclarationsLabel = ledger_script.DeclarationsLabel;
    claims.ScriptLabel = erm;
    return;
  }
  // The views point into the two local buffers, which therefore have to live until CollectClaims
  // returns.
  ledger_script.Declarations = View(declarations);
  ledger_script.Script = View(text);
  if (!script.Pair) {
    claims = CollectClaims(ledger_script);
    return;
  }
  const PairAnalysis analysis = PairAnalysis::Analyse(ledger_script.Declarations, ledger_script.Script);
  for (const PairDiagnostic& error : analysis.Errors) {
    const std::string_view file =
        error.File == PairFile::Declarations ? ledger_script.Declarations : ledger_script.Script;
    errors.push_back(
        {error.File, error.Line, error.Line > 0 ? ColumnOn(file, error) : 1, OnOneLine(Message(error.Text))});
  }
  ledger_script.Analysis = &analysis;
  claims = CollectClaims(ledger_script);
}

}  // namespace

ModCheck CheckMod(const ModScripts& mod, Platform& system) {
  ModCheck check;
  // One slot per script, made before the tasks start, lets them write without a lock and keeps the
  // order independent of which finishes first.
  std::vector<ScriptClaims> claims(mod.Scripts.size());
  check.Errors.resize(mod.Scripts.size());
  const PathStyle style = system.Style();
  ForEachInParallel(mod.Scripts.size(), [&](std::size_t i) {
    // Running out of memory on one script becomes that script's error, and the others are still
    // checked.
    try {
      CheckScript(mod.Scripts[i], system, style, claims[i], check.Errors[i]);
    } catch (const std::bad_alloc&) {
      static constexpr Cp1251Literal kText = u8"Недостаточно памяти для компиляции!";
      check.Errors[i].push_back({PairFile::Script, 0, 1, Message(kText)});
    } catch (const std::length_error&) {
      static constexpr Cp1251Literal kText = u8"Недостаточно памяти для компиляции!";
      check.Errors[i].push_back({PairFile::Script, 0, 1, Message(kText)});
    }
  });
  for (const ModScript& script : mod.Scripts) check.Pairs += script.Pair ? 1 : 0;
  // The claims go in by script order, so a script has the same index in the ledger, in Errors and
  // in the mod.
  check.Ledger = RegisterLedger::Join(std::move(claims));
  return check;
}

}  // namespace varnel
