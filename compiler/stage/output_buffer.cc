#include "compiler/stage/output_buffer.h"

#include <cstdlib>
#include <limits>
#include <new>

namespace varnel {

void OutputBuffer::Release() {
  std::free(data_);
  data_ = nullptr;
  size_ = capacity_ = 0;
}

void OutputBuffer::StreamTo(ReplacementFile& file, std::size_t piece_size) {
  file_ = &file;
  Flush();
  Reserve(piece_size);
}

void OutputBuffer::Flush() {
  if (file_ == nullptr || size_ == 0) return;
  file_->Write(bytes());
  size_ = 0;
}

void OutputBuffer::EmitBeyondRoom(std::string_view bytes) {
  Flush();
  if (file_ != nullptr && bytes.size() >= capacity_) {
    // A piece of its own, straight from where it lies: no copy.
    file_->Write(bytes);
    return;
  }
  MakeRoom(bytes.size());
  std::memcpy(data_ + size_, bytes.data(), bytes.size());
  size_ += bytes.size();
}

void OutputBuffer::MakeRoom(std::size_t more) {
  // Streaming, a full piece goes on and its room is used again.
  Flush();
  if (more <= capacity_ - size_) return;
  if (more > std::numeric_limits<std::size_t>::max() / 2 - size_) throw std::bad_alloc();
  std::size_t capacity = capacity_ < 4096 ? 4096 : capacity_ * 2;
  if (capacity < size_ + more) capacity = size_ + more;
  Resize(capacity);
}

void OutputBuffer::Resize(std::size_t capacity) {
  // realloc rather than new-and-copy: a large block is moved by remapping its
  // pages, so growing never holds the output twice in memory.
  void* grown = std::realloc(data_, capacity);
  if (grown == nullptr) throw std::bad_alloc();
  data_ = static_cast<char*>(grown);
  capacity_ = capacity;
}

}  // namespace varnel
