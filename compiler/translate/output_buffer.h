// The single output area of a run: append-only, reserved up front from the
// script's size and grown geometrically, so a translation of any size fits.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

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
  void EmitByte(char b) {
    if (size_ == capacity_) Grow(1);
    data_[size_++] = b;
  }
  void Emit(std::string_view bytes) {
    if (bytes.empty()) return;
    if (bytes.size() > capacity_ - size_) Grow(bytes.size());
    std::memcpy(data_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  // Bytes emitted so far; the next-free position is this plus one.
  std::size_t size() const { return size_; }
  std::string_view bytes() const { return {data_, size_}; }
  // Forgets the bytes but keeps the room.
  void Clear() { size_ = 0; }
  void Release();

 private:
  void Grow(std::size_t more);
  void Resize(std::size_t capacity);

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace varnel
