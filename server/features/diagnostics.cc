/*
 * Gathers what is wrong with each script pair and sends it to the editor. Recheck does the main
 * work: it reloads a pair, collects unsupported characters, compile errors and register warnings,
 * and passes one list per file to Publish, which adds the lists of others and sends them.
 * RecheckOthers and RecheckAll repeat this for further pairs and end in PublishClosed, which
 * covers files outside held pairs. The maps remember what was last shown, so that unchanged
 * warnings need not be sent again and outdated ones are replaced by an empty list.
 */
#include "server/features/diagnostics.h"

#include <algorithm>

#include "compiler/stage/compile_error.h"
#include "server/protocol/ledger_diagnostics.h"
#include "server/protocol/positions_json.h"
#include "server/protocol/shown_text.h"
#include "server/workspace/file_uri.h"
#include "server/workspace/path_key.h"

namespace varnel {

namespace {

Json ErrorJson(Json range, std::string message) {
  // Severity 1 is an error in the protocol.
  return {{"range", std::move(range)}, {"severity", 1}, {"source", "Varnel"}, {"message", std::move(message)}};
}

}  // namespace

void DiagnosticsPublisher::Publish(FeatureContext& context, const std::string& uri, Json diagnostics, bool quiet) {
  const OpenDocument* document = context.Store.Document(uri);
  // The file's own list is stored before the others' are appended. Stored afterwards, it would
  // contain them, and Republish would add them a second time.
  if (diagnostics.empty()) {
    own_.erase(uri);
  } else {
    own_.insert_or_assign(uri, diagnostics);
  }
  if (others_) {
    for (Json& other : others_(uri)) diagnostics.push_back(std::move(other));
  }
  if (diagnostics.empty()) {
    // An editor keeps a list until a new one replaces it, so an empty list may be skipped just
    // when the file is closed and its last list was empty too.
    if (quiet && document == nullptr && !shown_.contains(uri)) return;
    shown_.erase(uri);
  } else {
    shown_.insert(uri);
  }
  Json params = {{"uri", uri}, {"diagnostics", std::move(diagnostics)}};
  if (document != nullptr) params["version"] = document->Version;
  context.Send({{"jsonrpc", "2.0"}, {"method", "textDocument/publishDiagnostics"}, {"params", std::move(params)}});
}

void DiagnosticsPublisher::Clear(FeatureContext& context, const PairUris& uris, bool quiet) {
  Publish(context, uris.Declarations, Json::array(), quiet);
  Publish(context, uris.Script, Json::array(), quiet);
}

void DiagnosticsPublisher::Republish(FeatureContext& context, const std::string& uri) {
  const auto own = own_.find(uri);
  // Publish changes own_ itself, so it is given a copy of the stored list and not a reference into
  // the map.
  Publish(context, uri, own == own_.end() ? Json::array() : own->second);
}

// Returns whether the failure had been reported, which tells the caller that there may be
// something to clear.
bool DiagnosticsPublisher::ForgetUnreadable(const std::string& script_uri) {
  const auto told = std::find(unreadable_.begin(), unreadable_.end(), script_uri);
  if (told == unreadable_.end()) return false;
  unreadable_.erase(told);
  return true;
}

void DiagnosticsPublisher::Recheck(FeatureContext& context, const std::string& uri) {
  const std::optional<PairUris> uris = PairUrisOf(uri, context.Style());
  if (!uris) return;
  // Asked before Reload, which may let the pair go; afterwards there would be no telling that it
  // had diagnostics to clear.
  const bool was_held = context.Store.PairOf(uri) != nullptr;
  std::string failure;
  StoredPair* pair = context.Store.Reload(uri, failure);
  if (pair == nullptr) ledger_shown_.erase(uris->Script);
  if (!failure.empty()) {
    // The other file is there but cannot be read: the compile would fail
    // with this, so the open file says it.
    if (std::find(unreadable_.begin(), unreadable_.end(), uris->Script) == unreadable_.end()) {
      unreadable_.push_back(uris->Script);
    }
    for (const std::string* file : {&uris->Declarations, &uris->Script}) {
      Json diagnostics = Json::array();
      // The failure is put on whichever file is open; a file that is not open gets an empty list,
      // which removes what it showed before.
      if (context.Store.Document(*file) != nullptr) {
        diagnostics.push_back(ErrorJson({{"start", ToJson({})}, {"end", ToJson({})}}, failure));
      }
      Publish(context, *file, std::move(diagnostics));
    }
    return;
  }
  if (pair == nullptr) {
    // Not a pair (any more): plain ERM or a plain text file gets nothing.
    if (ForgetUnreadable(uris->Script) || was_held) {
      Clear(context, *uris);
    }
    return;
  }
  ForgetUnreadable(uris->Script);

  const PositionEncoding encoding = context.Client.Encoding;
  std::array<Json, 2> diagnostics = {Json::array(), Json::array()};
  const auto add = [&](PairFile file, ByteSpan span, std::string message) {
    diagnostics[StoredPair::Slot(file)].push_back(ErrorJson(RangeJson(pair->Map(file, encoding), span), message));
  };
  // The game cannot show what Windows-1251 lacks; the compiler sees "?".
  for (const PairFile file : {PairFile::Declarations, PairFile::Script}) {
    for (const ForeignChar& foreign : pair->Text(file).Foreign) {
      // Such a character takes one byte in the converted text, so the span is one byte long.
      add(file, {foreign.Offset, foreign.Offset + 1}, ForeignMessage(foreign.Code));
    }
  }
  // Each construct the compiler would stop at, with its own message; the
  // file is known here, so the compiler's banner naming its kind goes.
  for (const PairDiagnostic& error : pair->Errors()) {
    std::string_view text = error.Text;
    for (const std::string_view banner : {kTxtPrefix.view(), kErmPrefix.view()}) {
      if (text.starts_with(banner)) text.remove_prefix(banner.size());
    }
    add(error.File, error.Span, ShownText(text));
  }
  // Published under the URIs the store has for the pair: the editor's own
  // spelling of each file once it was open. Another spelling shown before
  // (the file was closed, named from its path) is cleared.
  const PairUris& named = pair->Uris;
  const std::optional<std::string> script_path = PathOfFileUri(named.Script, context.Style());
  // Keyed by path, so two spellings of one script's URI share an entry. The first visit creates an
  // empty entry, which is why the code below tests for empty strings.
  PairUris& before = published_[PathKey(script_path.value_or(named.Script), context.Style())];
  if (!before.Script.empty() && before.Script != named.Script) ledger_shown_.erase(before.Script);
  for (const auto& [was, now] :
       {std::pair{&before.Declarations, &named.Declarations}, std::pair{&before.Script, &named.Script}}) {
    // The pointers in was lead into before, so before is overwritten after the loop and not
    // earlier.
    if (!was->empty() && *was != *now && shown_.contains(*was)) Publish(context, *was, Json::array());
  }
  before = named;
  std::array<std::string, 2>& shown = ledger_shown_[named.Script];
  for (const PairFile file : {PairFile::Declarations, PairFile::Script}) {
    const std::optional<std::string> path = PathOfFileUri(pair->Uri(file), context.Style());
    if (!path) continue;
    Json warnings = LedgerDiagnostics(context.Store.WarningsOn(*path), pair->Map(file, encoding));
    // Serialized before the loop below moves the warnings out. RecheckOthers compares against this
    // text to see whether the ledger's view of the file changed.
    shown[StoredPair::Slot(file)] = SerializeJson(warnings);
    for (Json& warning : warnings) diagnostics[StoredPair::Slot(file)].push_back(std::move(warning));
  }
  const bool quiet = context.Store.InWorkspace(uri);
  Publish(context, named.Declarations, std::move(diagnostics[0]), quiet);
  Publish(context, named.Script, std::move(diagnostics[1]), quiet);
}

void DiagnosticsPublisher::RecheckOthers(FeatureContext& context, const std::string& uri) {
  const std::optional<PairUris> uris = PairUrisOf(uri, context.Style());
  // Scripts are collected first and checked afterwards, because Recheck reloads pairs and rewrites
  // ledger_shown_, both of which this loop is reading.
  std::vector<std::string> moved;
  for (const std::string& script : context.Store.PairScripts()) {
    if (uris && script == uris->Script) continue;
    StoredPair* pair = context.Store.PairOf(script);
    // A pair without an entry gets two empty strings here. No serialized list is empty text, so
    // such a pair counts as moved if the ledger marks it.
    const std::array<std::string, 2>& shown = ledger_shown_[script];
    for (const PairFile file : {PairFile::Declarations, PairFile::Script}) {
      const std::optional<std::string> path = PathOfFileUri(pair->Uri(file), context.Style());
      // What the ledger did not move is as it was shown.
      if (!path || !context.Store.WarningsMayHaveMoved(*path)) continue;
      const std::string now =
          SerializeJson(LedgerDiagnostics(context.Store.WarningsOn(*path), pair->Map(file, context.Client.Encoding)));
      if (now != shown[StoredPair::Slot(file)]) {
        moved.push_back(script);
        // One changed file is enough, since Recheck publishes both; going on could list the pair
        // twice.
        break;
      }
    }
  }
  // Clears the ledger's marks once the loop has finished asking about them.
  context.Store.ForgetMoved();
  for (const std::string& script : moved) Recheck(context, script);
  PublishClosed(context);
}

void DiagnosticsPublisher::RecheckAll(FeatureContext& context) {
  std::vector<std::string> scripts = context.Store.WorkspacePairs();
  for (const std::string& script : context.Store.PairScripts()) {
    // Held pairs inside the workspace are already in the list and would otherwise be checked
    // twice.
    if (!context.Store.InWorkspace(script)) scripts.push_back(script);
  }
  for (const std::string& script : scripts) Recheck(context, script);
  // Pairs held before and gone now: out of the workspace and not open.
  std::vector<std::string> gone;
  // The scripts are gathered first because erasing from the map during this loop would invalidate
  // its iterator.
  for (const auto& [script, shown] : ledger_shown_) {
    if (context.Store.PairOf(script) == nullptr) gone.push_back(script);
  }
  for (const std::string& script : gone) {
    ledger_shown_.erase(script);
    if (const std::optional<PairUris> uris = PairUrisOf(script, context.Style())) {
      // Quiet, so a closed file that showed nothing gets no notification.
      Clear(context, *uris, true);
    }
  }
  PublishClosed(context);
}

void DiagnosticsPublisher::Withdraw(FeatureContext& context, const std::string& uri) {
  const std::optional<PairUris> uris = PairUrisOf(uri, context.Style());
  if (!uris) return;
  // Called on its own line so that it runs whatever Forget returns; inside the condition below it
  // could be skipped.
  const bool was_told = ForgetUnreadable(uris->Script);
  ledger_shown_.erase(uris->Script);
  if (context.Store.Forget(uris->Script) || was_told) {
    Clear(context, *uris);
  }
}

// Builds the new set of warnings in full and compares it with closed_shown_, the set from the last
// run. A file is sent when its text differs, cleared when it dropped out, and left alone
// otherwise.
void DiagnosticsPublisher::PublishClosed(FeatureContext& context) {
  const PathStyle style = context.Style();
  const auto held = [&](const std::string& uri) {
    const std::optional<PairUris> uris = PairUrisOf(uri, style);
    return uris && context.Store.PairOf(uris->Script) != nullptr;
  };
  std::map<std::string, std::string, std::less<>> shown;
  // A held pair says it with its own diagnostics.
  for (const std::string& path : context.Store.UnheldFiles()) {
    const std::string uri = FileUriOf(path, style);
    if (held(uri)) continue;
    const std::vector<const LedgerWarning*> warnings = context.Store.WarningsOn(path);
    if (warnings.empty()) continue;
    Cp1251Text text;
    // The line map is built from the text the store has for the path, since no pair is held that
    // could supply one.
    text.Bytes = std::string(context.Store.TextOf(path));
    const LineMap map(text, context.Client.Encoding);
    Json diagnostics = LedgerDiagnostics(warnings, map);
    std::string serialized = SerializeJson(diagnostics);
    const auto before = closed_shown_.find(uri);
    if (before == closed_shown_.end() || before->second != serialized) Publish(context, uri, std::move(diagnostics));
    // Recorded even when nothing was sent; without the entry the next loop would take the file for
    // one that lost its warnings and clear it.
    shown.emplace(uri, std::move(serialized));
  }
  for (const auto& [uri, diagnostics] : closed_shown_) {
    // A file that now belongs to a held pair is left out, because an empty list sent here would
    // wipe the diagnostics published with that pair.
    if (!shown.contains(uri) && !held(uri)) Publish(context, uri, Json::array());
  }
  closed_shown_ = std::move(shown);
}

}  // namespace varnel
