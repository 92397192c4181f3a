#include "bench/server_workspace.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/mod_corpus.h"
#include "mod/mod_check.h"
#include "mod/mod_scripts.h"
#include "platform/platform.h"
#include "server/free_memory.h"
#include "server/language_server.h"
#include "server/protocol/json_rpc.h"
#include "server/workspace/file_uri.h"
#include "text/cp1251.h"

namespace varnel::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Spread {
  double Median = 0, Low = 0, P90 = 0, High = 0;
};
Spread SpreadOf(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  const auto at = [&](double q) {
    return samples[static_cast<std::size_t>(q * static_cast<double>(samples.size() - 1) + 0.5)];
  };
  return {at(0.5), samples.front(), at(0.9), samples.back()};
}

// A client in the same process: each message goes to LanguageServer::Handle
// as the framing would hand it over, and what the server sends is kept with
// the time it was sent. Looking at a message costs the server nothing: it
// is only copied; it is read once the clock has stopped.
class Client {
 public:
  explicit Client(Platform& platform)
      : server_(
            platform, [this](std::string_view body) { Received(body); },
            [this](const std::string& line) { log_.push_back(line); }) {}

  // The body is made before the clock starts; the work put off until the
  // client pauses is done at once, as if the client paused.
  void Handle(std::string body) {
    server_.Handle(std::move(body));
    while (server_.HasDeferredWork()) server_.Idle();
  }

  struct Sent {
    Clock::time_point At;
    std::string Body;
  };
  // What the server sent since the last call.
  std::vector<Sent> Take() { return std::exchange(sent_, {}); }
  const std::vector<std::string>& Log() const { return log_; }

 private:
  void Received(std::string_view body) { sent_.push_back({Clock::now(), std::string(body)}); }

  std::vector<Sent> sent_;
  std::vector<std::string> log_;
  LanguageServer server_;
};

std::string Body(const Json& message) { return SerializeJson(message); }

std::string Notification(const char* method, Json params) {
  return Body({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

struct Diagnostics {
  std::string Uri;
  Clock::time_point At;
  std::int64_t Version = -1;
  int Errors = 0;
  int Warnings = 0;
};

// The publishDiagnostics among what the server sent, in order.
std::vector<Diagnostics> Published(const std::vector<Client::Sent>& sent) {
  std::vector<Diagnostics> found;
  for (const Client::Sent& message : sent) {
    if (message.Body.find("\"textDocument/publishDiagnostics\"") == std::string::npos) continue;
    const Json json = Json::parse(message.Body);
    if (json.value("method", "") != "textDocument/publishDiagnostics") continue;
    const Json& params = json["params"];
    Diagnostics diagnostics{params["uri"].get<std::string>(), message.At, params.value("version", std::int64_t{-1})};
    for (const Json& diagnostic : params["diagnostics"]) {
      (diagnostic.value("severity", 1) == 1 ? diagnostics.Errors : diagnostics.Warnings) += 1;
    }
    found.push_back(std::move(diagnostics));
  }
  return found;
}

// The line and character of a byte offset of an ASCII line, in the editor's
// terms: lines end at LF, CR LF or CR.
std::pair<int, int> PositionOf(std::string_view text, std::size_t offset) {
  int line = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
      ++line;
      start = i + 1;
    }
  }
  return {line, static_cast<int>(offset - start)};
}

std::string Change(const std::string& uri, int version, std::pair<int, int> at, bool insert, const std::string& text) {
  const Json start = {{"line", at.first}, {"character", at.second}};
  const Json end = {{"line", at.first}, {"character", at.second + (insert ? 0 : 1)}};
  return Notification(
      "textDocument/didChange",
      {{"textDocument", {{"uri", uri}, {"version", version}}},
       {"contentChanges", {{{"range", {{"start", start}, {"end", end}}}, {"text", insert ? text : std::string()}}}}});
}

std::string FileName(const std::string& uri) { return uri.substr(uri.rfind('/') + 1); }

}  // namespace

void RunWorkspaceBench(int rounds, int runs, std::uint64_t seed) {
  const fs::path work = fs::temp_directory_path() / ("varnel-workspace-bench-" + std::to_string(getpid()));
  const fs::path mod = work / "Mods" / "Bench";
  const fs::path src = mod / "Data" / "s" / "src";
  fs::create_directories(src);
  ModOptions options;
  options.Seed = seed;
  std::size_t bytes = 0;
  const std::vector<ModPair> pairs = MakeMod(options);
  for (const ModPair& pair : pairs) {
    std::ofstream(src / (pair.Name + ".txt"), std::ios::binary) << pair.Declarations;
    std::ofstream(src / (pair.Name + ".erm"), std::ios::binary) << pair.Script;
    bytes += pair.Declarations.size() + pair.Script.size();
  }
  // The allocator set as Varnel_LS sets it; the check runs under the same.
  MapLargeBlocksApart();
  char program[] = "varnel-server-bench";
  char* argv[] = {program, nullptr};
  const std::unique_ptr<Platform> platform = MakeSystemPlatform(1, argv);
  const PathStyle style = platform->Style();
  const std::string root_uri = FileUriOf(mod.string(), style);
  // A client that takes the server's request to watch the workspace's
  // files, as VS Code does, or one that does not, as Neovim 0.7: then the
  // server looks at the files' times on disk itself.
  const auto initialize_of = [&](bool watching) {
    const Json capabilities =
        watching ? Json{{"workspace", {{"didChangeWatchedFiles", {{"dynamicRegistration", true}}}}}} : Json::object();
    return Body({{"jsonrpc", "2.0"},
                 {"id", 0},
                 {"method", "initialize"},
                 {"params",
                  {{"capabilities", capabilities},
                   {"rootUri", root_uri},
                   {"workspaceFolders", {{{"uri", root_uri}, {"name", "Bench"}}}}}}});
  };
  const std::string initialize = initialize_of(true);
  const std::string initialized = Notification("initialized", Json::object());

  // The mod tool's check, and the workspace from initialize and from
  // initialized to the last diagnostics, taking turns; the first round puts
  // the files in the page cache and is not counted.
  std::vector<double> check_ms, initialize_ms, open_ms;
  int check_errors = 0;
  int check_warnings = 0;
  std::size_t published = 0;
  std::set<std::string> files_told;
  int server_errors = 0;
  int server_warnings = 0;
  for (int run = 0; run <= runs; ++run) {
    const Clock::time_point check_start = Clock::now();
    const ModScripts scripts = FindModScripts(mod.string(), style);
    const ModCheck check = CheckMod(scripts, *platform);
    const double check_time = Ms(Clock::now() - check_start);
    check_errors = check_warnings = 0;
    for (const auto& errors : check.Errors) check_errors += static_cast<int>(errors.size());
    for (const ScriptClaims& script : check.Ledger.Scripts) check_warnings += static_cast<int>(script.Warnings.size());

    Client client(*platform);
    const Clock::time_point asked = Clock::now();
    client.Handle(initialize);
    const Clock::time_point answered = Clock::now();
    client.Take();
    const Clock::time_point start = Clock::now();
    client.Handle(initialized);
    const std::vector<Diagnostics> told = Published(client.Take());
    // The last diagnostics of each file count: an earlier one was replaced.
    std::map<std::string, const Diagnostics*> last;
    for (const Diagnostics& diagnostics : told) last[diagnostics.Uri] = &diagnostics;
    server_errors = server_warnings = 0;
    files_told.clear();
    for (const auto& [uri, diagnostics] : last) {
      server_errors += diagnostics->Errors;
      server_warnings += diagnostics->Warnings;
      files_told.insert(uri);
    }
    published = told.size();
    if (run == 0) continue;
    check_ms.push_back(check_time);
    initialize_ms.push_back(Ms(answered - asked));
    open_ms.push_back(told.empty() ? 0.0 : Ms(told.back().At - start));
  }
  const Spread check = SpreadOf(check_ms);
  const Spread open = SpreadOf(open_ms);
  const Spread walk = SpreadOf(initialize_ms);
  std::vector<double> ratios;
  for (std::size_t i = 0; i < open_ms.size(); ++i) ratios.push_back(open_ms[i] / check_ms[i]);
  const Spread ratio = SpreadOf(ratios);
  std::printf("Workspace: %zu pairs, %.1f MiB, seed %llu; %ld processors; medians of %d runs (lowest-highest)\n\n",
              pairs.size(), static_cast<double>(bytes) / 1048576.0, static_cast<unsigned long long>(seed),
              sysconf(_SC_NPROCESSORS_ONLN), runs);
  std::printf("| What | ms | range | errors | warnings |\n|---|---:|---|---:|---:|\n");
  std::printf("| the mod tool's check of every pair, in process | %.1f | %.1f-%.1f | %d | %d |\n", check.Median,
              check.Low, check.High, check_errors, check_warnings);
  std::printf("| initialize (the walk of the workspace) | %.1f | %.1f-%.1f | | |\n", walk.Median, walk.Low, walk.High);
  std::printf("| initialized -> the last diagnostics | %.1f | %.1f-%.1f | %d | %d |\n", open.Median, open.Low,
              open.High, server_errors, server_warnings);
  std::printf("\nratio to the check, each run's own: %.2f (%.2f-%.2f); goal 3\n", ratio.Median, ratio.Low, ratio.High);
  std::printf("files given diagnostics: %zu of %zu (%zu publishDiagnostics)\n", files_told.size(), 2 * pairs.size(),
              published);
  if (server_warnings != check_warnings || server_errors != check_errors) {
    std::printf("note: the server shows other figures than the check\n");
  }

  // Keystrokes in one pair that borrows a register of its neighbour and
  // writes into the neighbour's variable raw, on its last line.
  const ModPair& typed = pairs[std::min<std::size_t>(19, pairs.size() - 1)];
  const ModPair& neighbour = pairs[std::min<std::size_t>(18, pairs.size() - 1)];
  const std::string uri = FileUriOf((src / (typed.Name + ".erm")).string(), style);
  const std::string utf8 = Cp1251ToUtf8(typed.Script);
  // A blank at the start of the script (outside any command: comment), and
  // the last digit of the raw register on the last line, taken away and
  // typed again: the one changes no claim, the other moves warnings of the
  // neighbour too.
  const std::pair<int, int> blank_at{0, 0};
  const std::size_t raw = typed.Script.rfind("!!VRv");
  const std::size_t digits_end = typed.Script.find(':', raw);
  const std::pair<int, int> digit_at = PositionOf(typed.Script, digits_end - 1);
  const std::string digit(1, typed.Script[digits_end - 1]);
  struct Kind {
    const char* What;
    std::pair<int, int> At;
    std::string Typed;
    bool TypedFirst = true;  // else taken away first, so every text of a round is one the pair had
    std::vector<double> Own, Last;
    std::set<std::string> Files;
  };
  std::printf("\nKeystrokes in %s (%zu bytes) with %s beside it, %d of each kind (ms)\n\n", FileName(uri).c_str(),
              typed.Script.size(), neighbour.Name.c_str(), 2 * rounds);
  std::printf(
      "| Client | Keystroke | to its own diagnostics: median | p90 | max | to the last one published: median | "
      "p90 | max | files published |\n|---|---|---:|---:|---:|---:|---:|---:|---|\n");
  bool missing = false;
  std::vector<std::string> log;
  for (const bool watching : {true, false}) {
    Client client(*platform);
    client.Handle(initialize_of(watching));
    client.Handle(initialized);
    client.Handle(
        Notification("textDocument/didOpen",
                     {{"textDocument", {{"uri", uri}, {"languageId", "erm"}, {"version", 1}, {"text", utf8}}}}));
    client.Take();
    std::vector<Kind> kinds = {{"a blank typed in a comment", blank_at, " ", true, {}, {}, {}},
                               {"a digit of a register another pair declares", digit_at, digit, false, {}, {}, {}}};
    int version = 1;
    for (int round = 0; round < rounds; ++round) {
      for (Kind& kind : kinds) {
        for (const bool insert : {kind.TypedFirst, !kind.TypedFirst}) {
          const std::string body = Change(uri, ++version, kind.At, insert, kind.Typed);
          const Clock::time_point start = Clock::now();
          client.Handle(body);
          const std::vector<Diagnostics> told = Published(client.Take());
          const auto own = std::find_if(told.begin(), told.end(),
                                        [&](const Diagnostics& d) { return d.Uri == uri && d.Version == version; });
          if (own == told.end()) {
            missing = true;
            continue;
          }
          kind.Own.push_back(Ms(own->At - start));
          kind.Last.push_back(Ms(told.back().At - start));
          for (const Diagnostics& d : told) kind.Files.insert(FileName(d.Uri));
        }
      }
    }
    for (const Kind& kind : kinds) {
      if (kind.Own.empty()) continue;
      const Spread own = SpreadOf(kind.Own);
      const Spread last = SpreadOf(kind.Last);
      std::string files;
      for (const std::string& file : kind.Files) files += (files.empty() ? "" : ", ") + file;
      std::printf("| %s | %s | %.3f | %.3f | %.3f | %.3f | %.3f | %.3f | %s |\n",
                  watching ? "watches files" : "watches none", kind.What, own.Median, own.P90, own.High, last.Median,
                  last.P90, last.High, files.c_str());
    }
    log.insert(log.end(), client.Log().begin(), client.Log().end());
  }
  if (missing) std::printf("note: some keystrokes published no diagnostics of their own\n");
  for (const std::string& line : log) std::printf("server log: %s\n", line.c_str());
  fs::remove_all(work);
}

}  // namespace varnel::bench
