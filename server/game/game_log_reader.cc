/*
 * Cuts the log's bytes into lines and the lines into error records, keeping its state between
 * calls so that a record may arrive in pieces. The caller asks ReadFrom for the offset, reads from
 * there and hands the bytes to Take, which passes whole lines to TakeLine; a new header or an
 * empty line then has EndRecord deliver or count what was gathered. The offset and the remembered
 * first bytes tell a grown file from one begun anew.
 */
#include "server/game/game_log_reader.h"

#include <algorithm>

namespace varnel {

namespace {

constexpr std::string_view kRecordStart = ">>";
constexpr std::string_view kErrorRecord = ">> ErmEngine: ReportErmError";
constexpr std::string_view kError = "Error:";
constexpr std::string_view kLocation = "Location:";
constexpr std::string_view kContext = "Context:";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view WithoutBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

}  // namespace

void GameLogReader::StartAnew() {
  taken_ = 0;
  head_.clear();
  line_.clear();
  line_too_long_ = false;
  part_ = Part::Outside;
  broken_ = false;
  has_location_ = false;
  record_ = {};
}

void GameLogReader::SkipTo(std::uint64_t size, std::string_view head) {
  // The cleared state also drops a record cut by the skip: its remaining lines come while part_ is
  // Outside and are passed over.
  StartAnew();
  taken_ = size;
  head_ = std::string(head.substr(0, std::min<std::uint64_t>(size, kHeadBytes)));
}

std::uint64_t GameLogReader::ReadFrom(std::uint64_t size, std::string_view head) {
  // Only the bytes both sides have are compared: a head of 40 bytes remembered from a small file
  // is checked against the first 40 now.
  if (size < taken_ || head.substr(0, head_.size()) != std::string_view(head_).substr(0, head.size())) StartAnew();
  return taken_;
}

GameLogNews GameLogReader::Take(std::string_view bytes) {
  GameLogNews news;
  // Counts an unfinished last line as well, since line_ keeps it; the same bytes must not be
  // handed over twice.
  taken_ += bytes.size();
  if (head_.size() < kHeadBytes) head_.append(bytes.substr(0, kHeadBytes - head_.size()));
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (!line_too_long_) {
      // One byte more than the limit is let in, enough to see that the line is too long. Before
      // the append line_ holds at most the limit, so the subtraction cannot wrap.
      line_.append(piece.substr(0, kLongestLine + 1 - line_.size()));
      if (line_.size() > kLongestLine) {
        line_too_long_ = true;
        line_.clear();
      }
    }
    if (end == std::string_view::npos) break;
    if (line_too_long_) {
      if (part_ != Part::Outside && part_ != Part::Other) broken_ = true;
      line_too_long_ = false;
      continue;
    }
    std::string_view line = line_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    TakeLine(line, news);
    line_.clear();
  }
  return news;
}

void GameLogReader::TakeLine(std::string_view line, GameLogNews& news) {
  if (StartsWith(line, kRecordStart)) {
    EndRecord(news);
    part_ = WithoutBlanks(line) == kErrorRecord ? Part::Header : Part::Other;
    return;
  }
  // Only a line with nothing in it ends the record; one of blanks does not.
  if (line.empty()) {
    EndRecord(news);
    return;
  }
  if (part_ == Part::Outside || part_ == Part::Other) return;
  // The game indents every line of a record's description.
  if (!IsBlank(line.front())) broken_ = true;
  const std::string_view text = WithoutBlanks(line);
  if (part_ == Part::Header && StartsWith(text, kError)) {
    record_.Error = std::string(WithoutBlanks(text.substr(kError.size())));
    part_ = Part::Error;
  } else if ((part_ == Part::Header || part_ == Part::Error) && StartsWith(text, kLocation)) {
    if (std::optional<GameLocation> location = ReadGameLocation(text)) {
      record_.Location = std::move(*location);
      has_location_ = true;
    }
    part_ = Part::Location;
  } else if (part_ == Part::Error) {
    // An error text of several lines.
    record_.Error.append("\n").append(text);
  } else if (part_ == Part::Location && StartsWith(text, kContext)) {
    part_ = Part::Context;
  }
}

void GameLogReader::EndRecord(GameLogNews& news) {
  // After an ending part_ is Outside, so a second empty line counts nothing.
  if (part_ != Part::Outside && part_ != Part::Other) {
    if (!broken_ && has_location_ && !record_.Error.empty()) {
      news.Records.push_back(std::move(record_));
    } else {
      ++news.Malformed;
    }
  }
  part_ = Part::Outside;
  broken_ = false;
  has_location_ = false;
  record_ = {};
}

}  // namespace varnel
