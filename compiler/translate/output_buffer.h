// The single output area of a run: append-only, reserved up front from the
// script's size and grown geometrically, so a translation of any size fits.
#pragma once

#include <string>
#include <string_view>

namespace varnel {

class OutputBuffer {
 public:
  void Reserve(std::size_t bytes) { bytes_.reserve(bytes); }
  void EmitByte(char b) { bytes_.push_back(b); }
  void Emit(std::string_view bytes) { bytes_.append(bytes); }
  // Bytes emitted so far; the next-free position is this plus one.
  std::size_t size() const { return bytes_.size(); }
  std::string_view bytes() const { return bytes_; }
  void Release() { std::string().swap(bytes_); }

 private:
  std::string bytes_;
};

}  // namespace varnel
