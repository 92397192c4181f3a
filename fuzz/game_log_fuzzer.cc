// The reader of the game's log on any bytes: besides no crash, the records
// do not depend on how the bytes arrive (whole, or cut at places the input
// chooses), each has an error text and a place of line and pos from 1, and
// the file written anew from its start is read like a fresh one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_checks.h"
#include "server/game/game_log_reader.h"

namespace {

// Each record as one line, and the malformed ones counted.
struct Read {
  std::vector<std::string> Records;
  int Malformed = 0;
  void Add(const varnel::GameLogNews& news) {
    for (const varnel::GameErrorRecord& record : news.Records) {
      varnel::fuzz::Require(!record.Error.empty(), "a record has an error text");
      varnel::fuzz::Require(record.Location.Place.Line >= 1 && record.Location.Place.Pos >= 1,
                            "a record's place counts from 1");
      Records.push_back(record.Error + '\0' + record.Location.Script + '\0' +
                        std::to_string(record.Location.Place.Line) + ':' + std::to_string(record.Location.Place.Pos));
    }
    Malformed += news.Malformed;
  }
  bool operator==(const Read&) const = default;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnel;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Read whole;
  GameLogReader one;
  whole.Add(one.Take(bytes));

  // Cut where the input's own bytes say, each piece read from where the
  // reader asks, as a growing file is.
  Read pieces;
  GameLogReader growing;
  std::size_t at = 0;
  for (std::size_t i = 0; at < size; ++i) {
    const std::size_t step = 1 + static_cast<unsigned char>(bytes[i % size]) % 97;
    const std::size_t end = std::min(size, at + step);
    const std::uint64_t from = growing.ReadFrom(end, bytes.substr(0, std::min(end, GameLogReader::kHeadBytes)));
    fuzz::Require(from == at, "a file that grew is read on from where the reader stopped");
    pieces.Add(growing.Take(bytes.substr(at, end - at)));
    at = end;
  }
  fuzz::Require(whole == pieces, "the records do not depend on how the bytes arrive");

  // The same file again from its start after a shorter one: read as fresh.
  if (size > 0) {
    GameLogReader anew;
    anew.Take(bytes.substr(0, size - 1));
    (void)anew.Take("\n");  // a file one byte longer that ends otherwise
    Read again;
    fuzz::Require(anew.ReadFrom(size - 1, bytes.substr(0, std::min(size - 1, GameLogReader::kHeadBytes))) == 0,
                  "a file shorter than what was read is read from its start");
    again.Add(anew.Take(bytes.substr(0, size - 1)));
    Read fresh;
    GameLogReader first;
    fresh.Add(first.Take(bytes.substr(0, size - 1)));
    fuzz::Require(again == fresh, "a file written anew is read as a fresh one");
  }
  return 0;
}
