// Varnel_LS as a child process over pipes, for the benchmarks that time it
// as an editor does: messages framed and sent, answers read whole.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "server/protocol/json_rpc.h"

extern char** environ;

namespace varnel::bench {

class PipedServer {
 public:
  explicit PipedServer(const std::string& program) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) std::exit(2);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) std::exit(2);
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
  }
  ~PipedServer() {
    close(to_);
    close(from_);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  static std::string Framed(const Json& message) {
    const std::string body = SerializeJson(message);
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  }
  void Send(const Json& message) { Write(Framed(message)); }
  void Write(std::string_view rest) {
    while (!rest.empty()) {
      const ssize_t put = write(to_, rest.data(), rest.size());
      if (put <= 0) std::exit(3);
      rest.remove_prefix(static_cast<std::size_t>(put));
    }
  }
  Json Receive() {
    for (;;) {
      // The server's own answers may be larger than what it takes itself
      // (a rename on every line): the client cuts them without a limit.
      const std::size_t header_end = received_.find("\r\n\r\n");
      if (header_end != std::string::npos) {
        const std::size_t length = std::stoul(received_.substr(received_.find(':') + 1, header_end));
        if (received_.size() >= header_end + 4 + length) {
          // The client's own parsing is not the server's time.
          arrived_ = std::chrono::steady_clock::now();
          Json message = Json::parse(received_.substr(header_end + 4, length));
          received_.erase(0, header_end + 4 + length);
          return message;
        }
      }
      char buffer[1 << 16];
      const ssize_t got = read(from_, buffer, sizeof buffer);
      if (got <= 0) std::exit(4);
      received_.append(buffer, static_cast<std::size_t>(got));
    }
  }
  // Waits for the publishDiagnostics of uri at version, or the answer to id.
  Json WaitDiagnostics(const std::string& uri, int version) {
    for (;;) {
      Json message = Receive();
      if (message.value("method", "") == "textDocument/publishDiagnostics" && message["params"]["uri"] == uri &&
          message["params"].value("version", -1) == version) {
        return message;
      }
    }
  }
  Json WaitAnswer(int id) {
    for (;;) {
      Json message = Receive();
      if (message.contains("id") && message["id"] == id && !message.contains("method")) return message;
    }
  }
  // When the last message received was whole.
  std::chrono::steady_clock::time_point Arrived() const { return arrived_; }
  // Peak resident memory, MiB.
  double PeakMiB() const { return StatusMiB("VmHWM:"); }
  // Resident memory now, MiB.
  double ResidentMiB() const { return StatusMiB("VmRSS:"); }
  // Forgets the peak so far, so the next PeakMiB is the peak from here on.
  void ResetPeak() const { std::ofstream("/proc/" + std::to_string(pid_) + "/clear_refs") << "5"; }

 private:
  double StatusMiB(const char* field) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::string_view(field).size())) / 1024.0;
    }
    return 0;
  }

  pid_t pid_ = 0;
  int to_ = -1, from_ = -1;
  std::string received_;
  std::chrono::steady_clock::time_point arrived_;
};

}  // namespace varnel::bench
