// varnel-game-log-bench: how long an error the game appends to its log
// takes to reach the editor as a diagnostic. A scripted client starts
// Varnel_LS over pipes on a mod inside a synthetic game folder (Mods, Data,
// Debug/Era/log.txt), appends one record at a time, at a random moment of
// the server's wait, and times each until its publishDiagnostics. The
// target: within 1 s, every time.
//   varnel-game-log-bench path/to/Varnel_LS [rounds]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/piped_server.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using varnel::Json;

std::string FileUri(const fs::path& path) { return "file://" + path.string(); }

// The errors from the game the diagnostics of a publish hold.
std::size_t FromGame(const Json& message) {
  std::size_t count = 0;
  for (const Json& diagnostic : message["params"]["diagnostics"]) count += diagnostic.value("source", "") == "игра";
  return count;
}

void Run(const std::string& program, int rounds) {
  const fs::path game = fs::temp_directory_path() / ("varnel-game-log-bench-" + std::to_string(getpid()));
  const fs::path src = game / "Mods" / "m" / "src";
  fs::create_directories(src);
  fs::create_directories(game / "Data");
  fs::create_directories(game / "Debug" / "Era");
  std::ofstream(src / "quest.txt", std::ios::binary) << "GOLD = v100\r\n";
  std::ofstream(src / "quest.erm", std::ios::binary) << "!!VR$GOLD$:S1;\r\n";
  std::ofstream(game / "Mods" / "m" / "quest.erm", std::ios::binary) << "!!VRv100:S1;\r\n";
  const fs::path log = game / "Debug" / "Era" / "log.txt";
  std::ofstream(log, std::ios::binary) << "Era log\r\n";
  {
    varnel::bench::PipedServer server(program);
    const Json folders = Json::array({{{"uri", FileUri(src)}, {"name", "src"}}});
    server.Send(
        {{"jsonrpc", "2.0"},
         {"id", 0},
         {"method", "initialize"},
         {"params", {{"rootUri", FileUri(src)}, {"workspaceFolders", folders}, {"capabilities", Json::object()}}}});
    while (!server.Receive().contains("result")) {
    }
    server.Send({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", Json::object()}});
    const std::string script = FileUri(src / "quest.erm");
    std::mt19937 random(1);
    std::vector<double> samples;
    for (int round = 0; round < rounds; ++round) {
      std::this_thread::sleep_for(std::chrono::milliseconds(random() % 300));
      std::ofstream(log, std::ios::binary | std::ios::app)
          << ">> ErmEngine: ReportErmError\r\n   Error: round " << round
          << "\r\n   Location: quest.erm:1:5\r\n   Context:\r\n   \r\n   !!VRv100:S1;\r\n\r\n";
      const Clock::time_point appended = Clock::now();
      for (;;) {
        const Json message = server.Receive();
        if (message.value("method", "") == "textDocument/publishDiagnostics" && message["params"]["uri"] == script &&
            FromGame(message) == static_cast<std::size_t>(round + 1)) {
          break;
        }
      }
      samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - appended).count());
    }
    server.Send({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "shutdown"}});
    server.Send({{"jsonrpc", "2.0"}, {"method", "exit"}});
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) {
      return samples[static_cast<std::size_t>(q * static_cast<double>(samples.size() - 1))];
    };
    std::printf("| records | median ms | p90 ms | max ms | target |\n|---:|---:|---:|---:|---|\n");
    std::printf("| %d | %.0f | %.0f | %.0f | %s |\n", rounds, at(0.5), at(0.9), samples.back(),
                samples.back() <= 1000 ? "met (1 s)" : "MISSED (1 s)");
  }
  fs::remove_all(game);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: varnel-game-log-bench path/to/Varnel_LS [rounds]\n");
    return 2;
  }
  Run(argv[1], argc > 2 ? std::max(1, std::atoi(argv[2])) : 20);
  return 0;
}
