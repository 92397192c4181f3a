// The game's log, Debug/Era/log.txt, read as it grows: the errors the game
// reports in it as records of their own,
//
//   >> ErmEngine: ReportErmError
//      Error: <the error text>
//      Location: <script>:<line>:<pos>
//      Context:
//      ...
//
// in Windows-1251 with CR LF, each description line indented. A record ends
// with an empty line or with the next record. The reader sees only bytes:
// the caller reads the file from where the reader asks, so a record can come
// in pieces, and the game may start the file anew while the reader follows it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mod/game_outputs.h"

namespace varnel {

struct GameErrorRecord {
  std::string Error;  // Windows-1251; the lines of a longer text joined by LF
  GameLocation Location;
};

struct GameLogNews {
  std::vector<GameErrorRecord> Records;
  int Malformed = 0;  // error records without a readable error or place, left out
};

class GameLogReader {
 public:
  // The start of the file that tells one file from the next the game begins.
  static constexpr std::size_t kHeadBytes = 256;
  // A longer line is no line of the game's: it is dropped up to its LF.
  static constexpr std::size_t kLongestLine = 64 * 1024;

  // Takes a file that is there when the watch begins as read: what it holds
  // is from before.
  void SkipTo(std::uint64_t size, std::string_view head);

  // Where to read on from, given the file's size now and its first bytes (up
  // to kHeadBytes): the end of what was taken, or 0 when the file is smaller
  // than that or starts otherwise, for then the game has written it anew.
  std::uint64_t ReadFrom(std::uint64_t size, std::string_view head);

  // The bytes that follow the offset ReadFrom gave: the records they complete.
  GameLogNews Take(std::string_view bytes);

 private:
  enum class Part { Outside, Other, Header, Error, Location, Context };

  void StartAnew();
  void TakeLine(std::string_view line, GameLogNews& news);
  void EndRecord(GameLogNews& news);

  std::uint64_t taken_ = 0;
  std::string head_;
  std::string line_;  // the last line, until its LF comes
  bool line_too_long_ = false;
  Part part_ = Part::Outside;
  bool broken_ = false;  // the error record being read is malformed
  bool has_location_ = false;
  GameErrorRecord record_;
};

}  // namespace varnel
