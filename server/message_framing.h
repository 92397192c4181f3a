// Cuts the byte stream from the client into messages by their
// "Content-Length" header. A broken header is reported and skipped: the
// splitter then looks for the next "Content-Length:" and goes on from there.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace varnel {

// A body larger than this is refused: no client sends one, and taking it on
// trust would let one header make the server hold any amount of memory.
inline constexpr std::size_t kMaxMessageBody = std::size_t{64} << 20;

// The most bytes the server reads at once. More costs the small messages
// time (measured, not understood) and gains a large one nothing.
inline constexpr std::size_t kReadChunk = std::size_t{1} << 16;

class MessageSplitter {
 public:
  void Append(std::string_view bytes) { buffer_.append(bytes); }

  // The next whole message body, or nothing until more bytes arrive. A bad
  // header is skipped and described in error (English, for the log); the
  // caller reports it and calls again.
  std::optional<std::string> Next(std::string& error);

  // Bytes held that are not yet part of a whole message.
  std::size_t Pending() const { return buffer_.size() - start_; }

  // What has arrived of a large body whose header was read, and the body's
  // length, while the body is not yet whole; the next message Next gives is
  // that body.
  struct PartialBody {
    std::string_view Arrived;
    std::size_t Length = 0;
  };
  std::optional<PartialBody> Partial() const;

 private:
  std::optional<std::string> Refuse(std::string& error, std::string text, std::size_t skip_to);
  void Compact();

  std::string buffer_;
  std::size_t start_ = 0;  // bytes before it are consumed
  bool resync_ = false;    // after a bad header: skip to the next "Content-Length:"
  // The length of a large body that waits at the front of the buffer for
  // the rest of its bytes; 0 when none does.
  std::size_t waiting_ = 0;
};

}  // namespace varnel
