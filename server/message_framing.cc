#include "server/message_framing.h"

#include <algorithm>

#include "platform/memory.h"

namespace varnel {

namespace {

constexpr std::string_view kLengthName = "Content-Length";
// A header block longer than this without its blank line is not a header.
constexpr std::size_t kMaxHeaderBlock = 8192;
// A body longer than this is handed over rather than copied.
constexpr std::size_t kLargeBody = std::size_t{1} << 16;
// A length beyond this is no client's: its header is skipped, not its body.
constexpr std::size_t kMaxPassedBody = std::size_t{1} << 50;

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// The length's digits, or nothing when they are not a plain decimal number
// (too long a number counts as too large).
enum class LengthStatus { Ok, Missing, Malformed, TooLarge };
LengthStatus ParseLength(std::string_view header, std::size_t& length) {
  bool seen = false;
  while (!header.empty()) {
    const std::size_t end = std::min(header.find('\n'), header.size());
    const std::string_view line = header.substr(0, end);
    header.remove_prefix(std::min(end + 1, header.size()));
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || !EqualsIgnoringCase(Trim(line.substr(0, colon)), kLengthName)) continue;
    const std::string_view digits = Trim(line.substr(colon + 1));
    if (digits.empty() || seen) return LengthStatus::Malformed;
    seen = true;
    length = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return LengthStatus::Malformed;
      length = length * 10 + static_cast<std::size_t>(c - '0');
      if (length > kMaxPassedBody) return LengthStatus::TooLarge;
    }
  }
  return seen ? LengthStatus::Ok : LengthStatus::Missing;
}

}  // namespace

std::optional<std::string> MessageSplitter::Refuse(std::string& error, std::string text, std::size_t skip_to) {
  error = std::move(text);
  start_ = skip_to;
  resync_ = true;
  Compact();
  return std::nullopt;
}

void MessageSplitter::Compact() {
  if (start_ == buffer_.size()) {
    // What a large message left is given back.
    if (buffer_.capacity() > (std::size_t{1} << 20)) {
      buffer_ = std::string();
    } else {
      buffer_.clear();
    }
    start_ = 0;
  } else if (start_ > (std::size_t{1} << 16) && start_ * 2 > buffer_.size()) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
}

std::optional<MessageSplitter::PartialBody> MessageSplitter::Partial() const {
  if (waiting_ == 0) return std::nullopt;
  return PartialBody{buffer_, waiting_};
}

std::optional<std::string> MessageSplitter::PassOversized(std::string& error) {
  const std::size_t take = std::min(oversized_left_, buffer_.size() - start_);
  oversized_reader_.Feed(std::string_view(buffer_).substr(start_, take));
  start_ += take;
  oversized_left_ -= take;
  Compact();
  if (oversized_left_ != 0) return std::nullopt;
  oversized_ = oversized_reader_.Finish(oversized_length_);
  error = "Content-Length over " + std::to_string(kMaxMessageBody) + " bytes; message skipped";
  return std::nullopt;
}

std::optional<std::string> MessageSplitter::Next(std::string& error) {
  error.clear();
  if (oversized_left_ != 0) return PassOversized(error);
  if (waiting_ != 0) {
    if (buffer_.size() < waiting_) return std::nullopt;
    // Handed over, not copied; what follows it is.
    std::string message = std::move(buffer_);
    buffer_.assign(message, waiting_);
    message.resize(waiting_);
    waiting_ = 0;
    return message;
  }
  if (resync_) {
    const std::size_t found = buffer_.find("Content-Length:", start_);
    if (found == std::string::npos) {
      // Keep a tail that may be the start of the name.
      start_ = std::max(start_, buffer_.size() - std::min(buffer_.size() - start_, kLengthName.size()));
      Compact();
      return std::nullopt;
    }
    start_ = found;
    resync_ = false;
  }
  const std::string_view rest = std::string_view(buffer_).substr(start_);
  // Lines end with CR LF; a bare LF is taken too.
  std::size_t header_end = std::string_view::npos;
  std::size_t body = 0;
  for (std::size_t i = rest.find('\n'); i != std::string_view::npos; i = rest.find('\n', i + 1)) {
    if (i + 1 < rest.size() && rest[i + 1] == '\n') {
      header_end = i;
      body = i + 2;
      break;
    }
    if (i + 2 < rest.size() && rest[i + 1] == '\r' && rest[i + 2] == '\n') {
      header_end = i;
      body = i + 3;
      break;
    }
    if (i > kMaxHeaderBlock) break;
  }
  if (header_end == std::string_view::npos) {
    if (rest.size() > kMaxHeaderBlock) {
      return Refuse(error, "header without its end in " + std::to_string(kMaxHeaderBlock) + " bytes; skipped",
                    start_ + 1);
    }
    return std::nullopt;
  }
  std::size_t length = 0;
  switch (ParseLength(rest.substr(0, header_end), length)) {
    case LengthStatus::Ok: break;
    case LengthStatus::Missing: return Refuse(error, "message without Content-Length; skipped", start_ + body);
    case LengthStatus::Malformed: return Refuse(error, "malformed Content-Length; message skipped", start_ + body);
    case LengthStatus::TooLarge:
      return Refuse(error, "Content-Length over " + std::to_string(kMaxMessageBody) + " bytes; message skipped",
                    start_ + body);
  }
  if (length > kMaxMessageBody) {
    start_ += body;
    oversized_length_ = oversized_left_ = length;
    return PassOversized(error);
  }
  if (rest.size() - body < length) {
    // Room for the whole message and the read that ends it, at once: a
    // large one grown by doubling would hold its old and new buffer together.
    if (length > kLargeBody) {
      // A large body waits at the front, alone, to be handed over whole.
      buffer_.erase(0, start_ + body);
      start_ = 0;
      waiting_ = length;
      ReserveLarge(buffer_, length + kReadChunk);
    } else {
      ReserveLarge(buffer_, start_ + body + length + kReadChunk);
    }
    return std::nullopt;
  }
  if (length > kLargeBody) {
    // A large message is handed over, not copied; what follows it is.
    const std::size_t end = start_ + body + length;
    std::string message = std::move(buffer_);
    buffer_.assign(message, end);
    message.resize(end);
    message.erase(0, start_ + body);
    start_ = 0;
    return message;
  }
  std::string message(rest.substr(body, length));
  start_ += body + length;
  Compact();
  return message;
}

}  // namespace varnel
