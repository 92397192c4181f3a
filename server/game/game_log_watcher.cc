/*
 * Turns repeated looks at the log into new error records. Each Look hands the file's size and
 * first bytes to the reader, which says where to go on, and gives the bytes read from there back
 * to the reader. A look that fails returns no records and the next one tries again, while said_
 * keeps the same trouble from being logged twice in a row.
 */
#include "server/game/game_log_watcher.h"

#include <algorithm>
#include <utility>

#include "server/game/growing_file.h"

namespace varnel {

void GameLogWatcher::Watch(const std::string& path) {
  if (path == path_) return;
  path_ = path;
  reader_ = GameLogReader();
  begun_ = false;
  said_.clear();
  if (!path.empty()) log_("watching the game's log " + path);
}

void GameLogWatcher::Say(const std::string& why) {
  if (why == said_) return;
  said_ = why;
  log_(why);
}

std::vector<GameErrorRecord> GameLogWatcher::Look() {
  if (path_.empty()) return {};
  bool huge = false;
  const GrowingFileLook look = LookAtGrowingFile(
      path_, GameLogReader::kHeadBytes, [&](std::uint64_t size, std::string_view head) -> std::optional<ReadPlan> {
        if (size > kLargestLog || !begun_) {
          // What is there is old; the start tells when the game begins anew.
          huge = size > kLargestLog;
          // Taking an oversized log as read moves the offset to its end, so a smaller new one is
          // read from 0.
          reader_.SkipTo(size, head);
          begun_ = true;
          return std::nullopt;
        }
        const std::uint64_t from = reader_.ReadFrom(size, head);
        if (from >= size) return std::nullopt;
        // Ten megabytes of news take three looks: 4, 4 and 2.
        return ReadPlan{from, static_cast<std::size_t>(std::min<std::uint64_t>(size - from, kMostPerLook))};
      });
  switch (look.Status) {
    case GrowingFileStatus::Missing:
      // A log that comes later is all new.
      begun_ = true;
      Say("the game's log is not there (yet): " + path_);
      return {};
    case GrowingFileStatus::Unreadable:
      Say("the game's log cannot be read, waiting: " + path_ + ": " + look.Why);
      return {};
    case GrowingFileStatus::Ok: break;
  }
  if (huge) {
    Say("the game's log is over 100 MB, not read until the game starts it anew: " + path_);
    return {};
  }
  // After a good look the same trouble is news again and is logged again.
  said_.clear();
  GameLogNews news = reader_.Take(look.Bytes);
  if (news.Malformed > 0) {
    log_("the game's log: " + std::to_string(news.Malformed) + " error record(s) without an error or a place, skipped");
  }
  return std::move(news.Records);
}

}  // namespace varnel
