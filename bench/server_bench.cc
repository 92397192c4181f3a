// varnel-server-bench: a scripted client of Varnel_LS over pipes. On a pair
// of a 100 KB script and 1 000 declarations it times a didChange to its
// publishDiagnostics, and completion and hover answers; on a 10 MB script
// the diagnostics after didOpen against the compiler's own pass in-process;
// and the server's peak memory against the open documents; then references
// and rename of a name used on every line of a 1, 10 and 20 MB script, with
// the memory they take and give back. Rounds 0: only the last part.
// With --workspace, the server in process on a generated mod of 300 pairs
// instead (server_workspace.h).
//   varnel-server-bench path/to/Varnel_LS [rounds]
//   varnel-server-bench --workspace [rounds] [--runs N] [--seed N]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/pair_analysis.h"
#include "bench/corpus.h"
#include "bench/piped_server.h"
#include "bench/server_workspace.h"
#include "server/protocol/json_rpc.h"
#include "text/cp1251.h"

namespace varnel::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Stats {
  double median = 0, p90 = 0, max = 0;
};
// Takes a copy, since it sorts. samples must not be empty.
Stats Summarise(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  // The rank is rounded down: of 200 samples the median is index 99 and the 90th percentile index
  // 179; of 5 they are 2 and 3.
  const auto at = [&](double q) {
    return samples[static_cast<std::size_t>(q * static_cast<double>(samples.size() - 1))];
  };
  return {at(0.5), at(0.9), samples.back()};
}

Json At(const std::string& uri, int line, int character) {
  return {{"textDocument", {{"uri", uri}}}, {"position", {{"line", line}, {"character", character}}}};
}

// The line and character just after the first "$" of a line that holds a
// $NAME$ reference, in the editor's terms (the script is ASCII there).
std::pair<int, int> AfterFirstDollar(const std::string& utf8) {
  int line = 0;
  std::size_t start = 0;
  while (start < utf8.size()) {
    // find gives npos on a last line without a newline, and min turns that into the end of the
    // text.
    const std::size_t end = std::min(utf8.find('\n', start), utf8.size());
    const std::string_view text = std::string_view(utf8).substr(start, end - start);
    const std::size_t dollar = text.find("!!VR$");
    // The 5 is the length of the text searched for, so a line that begins with it gives character
    // 5, just after the dollar.
    if (dollar != std::string_view::npos) return {line, static_cast<int>(dollar + 5)};
    start = end + 1;
    ++line;
  }
  return {0, 0};
}

void Initialize(PipedServer& server) {
  server.Send(
      {{"jsonrpc", "2.0"}, {"id", 0}, {"method", "initialize"}, {"params", {{"capabilities", Json::object()}}}});
  server.WaitAnswer(0);
  server.Send({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", Json::object()}});
}

std::string DidOpen(const std::string& uri, const std::string& text) {
  return PipedServer::Framed(
      {{"jsonrpc", "2.0"},
       {"method", "textDocument/didOpen"},
       {"params", {{"textDocument", {{"uri", uri}, {"languageId", "erm"}, {"version", 1}, {"text", text}}}}}});
}

// A script of size bytes that uses one variable on every line, 16 bytes a
// line: the most references a script of that size can hold to one name.
// Times references and rename of that name with the script open, and the
// server's memory with the analysis made (its peak, and what it holds then),
// at its peak during the requests,
// and after the script is closed, against its size. The targets: each
// request linear in the references (at most 2 s for 20 MB here, a
// quarter of a second for 1 MB), the memory with the analysis made at most
// 8 times the document, and back within 10 MiB of the start once closed.
void RenameAndReferences(const std::string& program, const fs::path& work, const std::string& uri) {
  std::ofstream(work / "src" / "quest.txt", std::ios::binary) << "GOLD = v100\r\nSTAGE = v101\r\n";
  std::printf(
      "\none variable on every line of the script (ms, MiB; memory as a multiple of the script's size)\n\n"
      "| script | references | references ms | rename ms | start | analysed: peak | x | held | x | peak in requests "
      "| x | closed |\n"
      "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const std::size_t mib : {std::size_t{1}, std::size_t{10}, std::size_t{20}}) {
    const std::string line = "!!VR$GOLD$:S1;\r\n";
    std::string script;
    script.reserve(mib << 20);
    while (script.size() + line.size() <= (mib << 20)) script += line;
    const double size = static_cast<double>(script.size()) / 1048576.0;
    PipedServer server(program);
    Initialize(server);
    const double start = server.ResidentMiB();
    server.Write(DidOpen(uri, script));
    server.WaitDiagnostics(uri, 1);
    // A hover makes the analysis.
    server.Send({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "textDocument/hover"}, {"params", At(uri, 0, 6)}});
    server.WaitAnswer(1);
    const double analysed = server.PeakMiB();
    const double held = server.ResidentMiB();
    server.ResetPeak();
    Json references = At(uri, 0, 6);
    references["context"] = {{"includeDeclaration", true}};
    Clock::time_point asked = Clock::now();
    server.Send({{"jsonrpc", "2.0"}, {"id", 2}, {"method", "textDocument/references"}, {"params", references}});
    const std::size_t found = server.WaitAnswer(2)["result"].size();
    const double references_ms = Ms(server.Arrived() - asked);
    Json rename = At(uri, 0, 6);
    rename["newName"] = "GOLDEN";
    asked = Clock::now();
    server.Send({{"jsonrpc", "2.0"}, {"id", 3}, {"method", "textDocument/rename"}, {"params", rename}});
    const Json renamed = server.WaitAnswer(3);
    const double rename_ms = Ms(server.Arrived() - asked);
    if (!renamed.contains("result")) std::fprintf(stderr, "note: the rename was refused\n");
    const double peak = server.PeakMiB();
    server.Send(
        {{"jsonrpc", "2.0"}, {"method", "textDocument/didClose"}, {"params", {{"textDocument", {{"uri", uri}}}}}});
    server.Send({{"jsonrpc", "2.0"}, {"id", 4}, {"method", "shutdown"}, {"params", nullptr}});
    server.WaitAnswer(4);
    const double closed = server.ResidentMiB();
    std::printf("| %zu MB | %zu | %.0f | %.0f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f |\n", mib, found,
                references_ms, rename_ms, start, analysed, analysed / size, held, held / size, peak, peak / size,
                closed);
  }
}

void Run(const std::string& program, int rounds) {
  const fs::path work = fs::temp_directory_path() / ("varnel-server-bench-" + std::to_string(getpid()));
  fs::create_directories(work / "src");
  const std::string uri = "file://" + (work / "src" / "quest.erm").string();
  if (rounds == 0) {
    RenameAndReferences(program, work, uri);
    fs::remove_all(work);
    return;
  }

  // The pair of 100 KB and 1 000 declarations.
  CorpusOptions options;
  options.ScriptBytes = 100 << 10;
  options.Declarations = 1000;
  const Corpus corpus = MakeCorpus(options);
  std::ofstream(work / "src" / "quest.txt", std::ios::binary) << corpus.Declarations;
  const std::string script = Cp1251ToUtf8(corpus.Script);
  {
    PipedServer server(program);
    Initialize(server);
    server.Write(DidOpen(uri, script));
    server.WaitDiagnostics(uri, 1);
    std::vector<double> change, completion, hover, completion_after_change;
    const auto [line, character] = AfterFirstDollar(script);
    int id = 1;
    for (int round = 0; round < rounds; ++round) {
      // Type a blank at the start of the script and take it away again.
      const int version = round + 2;
      const Json range = {{"start", {{"line", 0}, {"character", 0}}},
                          {"end", {{"line", 0}, {"character", round % 2 == 0 ? 0 : 1}}}};
      const std::string did_change =
          PipedServer::Framed({{"jsonrpc", "2.0"},
                               {"method", "textDocument/didChange"},
                               {"params",
                                {{"textDocument", {{"uri", uri}, {"version", version}}},
                                 {"contentChanges", {{{"range", range}, {"text", round % 2 == 0 ? " " : ""}}}}}}});
      const Clock::time_point sent = Clock::now();
      server.Write(did_change);
      server.WaitDiagnostics(uri, version);
      change.push_back(Ms(server.Arrived() - sent));
      // Right after the change the analysis is made for the request.
      const int shifted = round % 2 == 0 ? character + (line == 0 ? 1 : 0) : character;
      for (std::vector<double>* samples : {&completion_after_change, &completion}) {
        const std::string request = PipedServer::Framed({{"jsonrpc", "2.0"},
                                                         {"id", id},
                                                         {"method", "textDocument/completion"},
                                                         {"params", At(uri, line, shifted)}});
        const Clock::time_point asked = Clock::now();
        server.Write(request);
        const Json answer = server.WaitAnswer(id++);
        samples->push_back(Ms(server.Arrived() - asked));
        if (round == 0 && samples == &completion) std::printf("completion offers %zu names\n", answer["result"].size());
      }
      const std::string request = PipedServer::Framed(
          {{"jsonrpc", "2.0"}, {"id", id}, {"method", "textDocument/hover"}, {"params", At(uri, line, shifted + 1)}});
      const Clock::time_point asked = Clock::now();
      server.Write(request);
      const Json answer = server.WaitAnswer(id++);
      hover.push_back(Ms(server.Arrived() - asked));
      if (round == 0 && answer["result"].is_null()) std::fprintf(stderr, "note: the hover found no reference\n");
    }
    const double peak = server.PeakMiB();
    const auto show = [](const char* what, const std::vector<double>& samples) {
      const Stats s = Summarise(samples);
      std::printf("| %-44s | %8.3f | %8.3f | %8.3f |\n", what, s.median, s.p90, s.max);
    };
    std::printf("100 KB script, 1 000 declarations, %d rounds (ms)\n\n", rounds);
    std::printf("| %-44s | %8s | %8s | %8s |\n|---|---:|---:|---:|\n", "", "median", "p90", "max");
    show("didChange -> publishDiagnostics", change);
    show("completion, first request after a change", completion_after_change);
    show("completion, analysis already made", completion);
    show("hover, analysis already made", hover);
    std::printf("\npeak memory %.1f MiB; open documents %.2f MiB\n\n", peak,
                static_cast<double>(script.size()) / 1048576.0);
  }

  // The 10 MB script: diagnostics after didOpen against the pass in-process.
  options.ScriptBytes = 10 << 20;
  const Corpus large = MakeCorpus(options);
  const std::string large_script = Cp1251ToUtf8(large.Script);
  std::vector<double> open, received, in_process;
  double peak = 0;
  for (int round = 0; round < 5; ++round) {
    PipedServer server(program);
    Initialize(server);
    const std::string did_open = DidOpen(uri, large_script);
    const Clock::time_point sent = Clock::now();
    server.Write(did_open);
    // The last byte is in the pipe: the server has the message as soon as
    // it reads it, so from here on the time is the server's own.
    const Clock::time_point written = Clock::now();
    server.WaitDiagnostics(uri, 1);
    open.push_back(Ms(server.Arrived() - sent));
    received.push_back(Ms(server.Arrived() - written));
    peak = std::max(peak, server.PeakMiB());
    const Clock::time_point start = Clock::now();
    const auto error = PairAnalysis::Check(large.Declarations, large.Script);
    in_process.push_back(Ms(Clock::now() - start));
    if (error) std::fprintf(stderr, "note: the large pair does not compile\n");
  }
  const double check = Summarise(in_process).median;
  std::printf(
      "10 MB script (ms, median of 5): the compiler's check in-process %.1f;\n"
      "  didOpen sent -> publishDiagnostics %.1f, ratio %.2f (with the 12 MB crossing the pipe);\n"
      "  didOpen's last byte sent -> publishDiagnostics %.1f, ratio %.2f (the message received)\n",
      check, Summarise(open).median, Summarise(open).median / check, Summarise(received).median,
      Summarise(received).median / check);
  std::printf("peak memory %.1f MiB; open documents %.2f MiB\n", peak,
              static_cast<double>(large_script.size()) / 1048576.0);
  RenameAndReferences(program, work, uri);
  fs::remove_all(work);
}

}  // namespace
}  // namespace varnel::bench

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: varnel-server-bench path/to/Varnel_LS [rounds]\n"
                 "       varnel-server-bench --workspace [rounds] [--runs N] [--seed N]\n");
    return 2;
  }
  if (std::string_view(argv[1]) == "--workspace") {
    int rounds = 100;
    int runs = 5;
    std::uint64_t seed = 1;
    for (int i = 2; i < argc; ++i) {
      const std::string_view argument = argv[i];
      if ((argument == "--runs" || argument == "--seed") && i + 1 < argc) {
        const unsigned long long value = std::strtoull(argv[++i], nullptr, 10);
        if (argument == "--runs") {
          runs = std::max(1, static_cast<int>(value));
        } else {
          seed = value;
        }
      } else {
        rounds = std::max(1, std::atoi(argv[i]));
      }
    }
    varnel::bench::RunWorkspaceBench(rounds, runs, seed);
    return 0;
  }
  varnel::bench::Run(argv[1], argc > 2 ? std::atoi(argv[2]) : 200);
  return 0;
}
