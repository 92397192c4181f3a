#include "compiler/translate/output_buffer.h"

#include <cstdlib>
#include <limits>
#include <new>

#include "platform/platform.h"

namespace varnel {

void OutputBuffer::Release() {
  std::free(data_);
  data_ = nullptr;
  size_ = capacity_ = 0;
}

void OutputBuffer::Grow(std::size_t more) {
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
  AdviseLargeBlock(data_, capacity_);
}

}  // namespace varnel
