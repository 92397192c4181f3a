// The single output area of a run: append-only. On its own it keeps every
// byte, growing geometrically, so a translation of any size fits. Streaming
// to a file, it keeps at most about one piece and hands each full piece on,
// so a large output never sits in memory whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/platform.h"

namespace varnel {

// Most emits are a few bytes (a name's value, a short plain run): copied
// inline with two overlapping moves instead of a call.
inline void CopyBytes(char* to, const char* from, std::size_t n) {
  if (n >= 8 && n <= 16) {
    std::uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + n - 8, &tail, 8);
  } else if (n >= 4 && n < 8) {
    std::uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + n - 4, &tail, 4);
  } else if (n >= 1 && n < 4) {
    // One to three bytes: first, middle and last cover them all.
    to[0] = from[0];
    to[n >> 1] = from[n >> 1];
    to[n - 1] = from[n - 1];
  } else {
    std::memcpy(to, from, n);
  }
}

class OutputBuffer {
 public:
  OutputBuffer() = default;
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;
  ~OutputBuffer() { Release(); }

  void Reserve(std::size_t bytes) {
    if (bytes > capacity_) Resize(bytes);
  }
  // From now on the bytes go to file in pieces of piece_size bytes.
  void StreamTo(ReplacementFile& file, std::size_t piece_size);
  void EmitByte(char b) {
    if (size_ == capacity_) MakeRoom(1);
    data_[size_++] = b;
  }
  void Emit(std::string_view bytes) {
    if (bytes.empty()) return;
    if (bytes.size() > capacity_ - size_) {
      EmitBeyondRoom(bytes);
      return;
    }
    CopyBytes(data_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  // Emit, for a caller that knows that the sixteen bytes behind the last one
  // may be read too: a short text goes in whole blocks of sixteen, with no
  // branch on its length.
  void EmitPadded(const char* from, std::size_t n) {
    if (n > 64 || capacity_ - size_ < 80) {
      Emit({from, n});
      return;
    }
    char* const to = data_ + size_;
    for (std::size_t i = 0; i < n; i += 16) std::memcpy(to + i, from + i, 16);
    size_ += n;
  }
  // For a caller that writes in place: room for n more bytes at the end,
  // of which Advance then keeps the ones written.
  char* Room(std::size_t n) {
    if (capacity_ - size_ < n) MakeRoom(n);
    return data_ + size_;
  }
  void Advance(std::size_t n) { size_ += n; }
  // For a caller that keeps its own write position in the room: where the
  // room ends, and the bytes written keeps up to p.
  char* RoomEnd() const { return data_ + capacity_; }
  void KeepTo(const char* p) { size_ = static_cast<std::size_t>(p - data_); }
  // Hands the bytes held to the file, when streaming.
  void Flush();
  // The bytes held: all emitted ones unless streaming.
  std::size_t size() const { return size_; }
  std::string_view bytes() const { return {data_, size_}; }
  // Forgets the bytes but keeps the room.
  void Clear() { size_ = 0; }
  void Release();

 private:
  void MakeRoom(std::size_t more);
  void EmitBeyondRoom(std::string_view bytes);
  void Resize(std::size_t capacity);

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  ReplacementFile* file_ = nullptr;
};

}  // namespace varnel
