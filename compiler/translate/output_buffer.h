// The single output area of a run: append-only. On its own it keeps every
// byte, growing geometrically, so a translation of any size fits. Streaming
// to a file, it keeps at most about one piece and hands each full piece on,
// so a large output never sits in memory whole.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "platform/platform.h"

namespace varnel {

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
    std::memcpy(data_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
  }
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
