// Cuts the byte stream from the client into messages by their
// "Content-Length" header. A broken header is reported and skipped: the
// splitter then looks for the next "Content-Length:" and goes on from there.
// A body over the limit is passed over as it arrives, without being kept,
// and what the server must answer to it is read on the way.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "server/oversized_message.h"

namespace varnel {

// A body larger than this is not kept: taking it on trust would let one
// header make the server hold any amount of memory.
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

  // After Next has told of a body over the limit that has passed: what was
  // read of it, once.
  std::optional<OversizedMessage> TakeOversized() {
    std::optional<OversizedMessage> taken = std::move(oversized_);
    oversized_.reset();
    return taken;
  }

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
  std::optional<std::string> PassOversized(std::string& error);
  void Compact();

  std::string buffer_;
  std::size_t start_ = 0;  // bytes before it are consumed
  bool resync_ = false;    // after a bad header: skip to the next "Content-Length:"
  // The length of a large body that waits at the front of the buffer for
  // the rest of its bytes; 0 when none does.
  std::size_t waiting_ = 0;
  // A body over the limit being passed over: its length, what is left of it.
  std::size_t oversized_length_ = 0;
  std::size_t oversized_left_ = 0;
  OversizedMessageReader oversized_reader_;
  std::optional<OversizedMessage> oversized_;
};

}  // namespace varnel
