// Entry of Varnel_LS: the protocol on standard input and output, the log on
// standard error. The end of the input ends the server.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/platform.h"
#include "server/free_memory.h"
#include "server/language_server.h"
#include "server/message_framing.h"
#include "server/stdio_channel.h"

namespace {

// How long the client must be quiet for its burst of saves to be over.
constexpr int kPause = 100;
// How often the game's log is looked at, whether the client is quiet or busy.
constexpr std::chrono::milliseconds kLookEvery{250};
using Clock = std::chrono::steady_clock;

void LogLine(const std::string& text) {
  std::fprintf(stderr, "Varnel_LS: %s\n", text.c_str());
  std::fflush(stderr);
}

bool Send(std::string_view body) {
  const std::string header = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  return varnel::WriteStdout(header) && varnel::WriteStdout(body);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    // "--stdio" is what some clients add; stdio is the only transport.
    if (std::string_view(argv[i]) != "--stdio") LogLine(std::string("argument ignored: ") + argv[i]);
  }
  varnel::PrepareStdio();
  varnel::MapLargeBlocksApart();
  const std::unique_ptr<varnel::Platform> platform = varnel::MakeSystemPlatform(argc, argv);
  bool client_gone = false;
  varnel::LanguageServer server(
      *platform, [&](std::string_view body) { client_gone = client_gone || !Send(body); }, LogLine);
  varnel::MessageSplitter splitter;
  std::vector<char> buffer(varnel::kReadChunk);
  // Whole messages read ahead of their turn: a cancellation that came while
  // a long request ran is handled at once, so the requests it cancels are
  // answered without their work when their turn comes.
  std::deque<std::variant<std::string, varnel::OversizedMessage>> waiting;
  bool input_ended = false;
  Clock::time_point next_look = Clock::now();
  const auto look_when_due = [&] {
    if (!server.WatchesGameLog() || Clock::now() < next_look) return;
    server.LookAtGameLog();
    next_look = Clock::now() + kLookEvery;
  };
  while (!server.Exited() && !client_gone) {
    look_when_due();
    if (!input_ended && (waiting.empty() || varnel::StdinArrivesWithin(0))) {
      // Work put off (a burst of saves) waits for a pause of the client.
      if (waiting.empty() && server.HasDeferredWork() && !varnel::StdinArrivesWithin(kPause)) server.Idle();
      // The game's log is looked at while the client is quiet; where the
      // wait cannot be told, the read below waits alone.
      while (waiting.empty() && server.WatchesGameLog()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(next_look - Clock::now());
        if (varnel::WaitForStdin(static_cast<int>(std::max<long long>(left.count(), 0))) != varnel::StdinWait::Quiet) {
          break;
        }
        look_when_due();
      }
      const std::size_t got = varnel::ReadStdin(buffer.data(), buffer.size());
      if (got == 0) {
        input_ended = true;
        if (splitter.Pending() != 0) LogLine("input ended inside a message");
      }
      splitter.Append(std::string_view(buffer.data(), got));
      std::string error;
      for (;;) {
        std::optional<std::string> message = splitter.Next(error);
        if (!error.empty()) {
          LogLine(error);
          if (auto oversized = splitter.TakeOversized()) waiting.emplace_back(std::move(*oversized));
          continue;
        }
        if (!message) {
          // A large document is decoded while the rest of it arrives.
          const auto partial = splitter.Partial();
          if (partial && waiting.empty()) server.Prepare(partial->Arrived, partial->Length);
          break;
        }
        if (varnel::JsonRpcDispatcher::IsCancellation(*message)) {
          server.Handle(std::move(*message));
        } else {
          waiting.emplace_back(std::move(*message));
        }
      }
    }
    if (waiting.empty()) {
      if (!input_ended) continue;
      server.Idle();
      break;
    }
    auto next = std::move(waiting.front());
    waiting.pop_front();
    if (std::string* body = std::get_if<std::string>(&next)) {
      server.Handle(std::move(*body));
    } else {
      server.HandleOversized(std::get<varnel::OversizedMessage>(next));
    }
  }
  if (client_gone) LogLine("the client is gone");
  return server.ExitCode();
}
