// The game's log watched for the errors it reports: each look reads only
// what the game has appended since the last. The records in the log when the
// watch begins are from before; a log the game starts anew is read from its
// start. A log that is not there, cannot be read or is too large to be the
// game's is no error: the watch waits and says why in the server's log, once
// until the next change.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "server/game/game_log_reader.h"

namespace varnel {

class GameLogWatcher {
 public:
  // A log this large is not read until the game starts it anew.
  static constexpr std::uint64_t kLargestLog = std::uint64_t{100} * 1024 * 1024;
  // What one look reads at most; the rest comes with the next looks.
  static constexpr std::size_t kMostPerLook = std::size_t{4} * 1024 * 1024;

  // log takes a line for the server's log, UTF-8.
  explicit GameLogWatcher(std::function<void(const std::string&)> log) : log_(std::move(log)) {}

  // The log to watch (UTF-8), "" for none; another path begins the watch anew.
  void Watch(const std::string& path);
  const std::string& Path() const { return path_; }

  // The records the game has added since the last look.
  std::vector<GameErrorRecord> Look();

 private:
  void Say(const std::string& why);

  std::function<void(const std::string&)> log_;
  std::string path_;
  GameLogReader reader_;
  bool begun_ = false;  // the log's state when the watch began is known
  std::string said_;
};

}  // namespace varnel
