// A message for the user, kept as pieces until it is shown: the texts are
// Windows-1251, but a path is in the system's own encoding (UTF-8 on Linux,
// the ANSI code page on Windows) and must reach the user unconverted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varnel {

class Message {
 public:
  enum class PieceKind { Text, Path };
  struct Piece {
    PieceKind Kind;
    std::string Bytes;
  };

  Message() = default;
  explicit Message(std::string_view text) { Text(text); }

  Message& Text(std::string_view text) { return Append(PieceKind::Text, text); }
  Message& Path(std::string_view path) { return Append(PieceKind::Path, path); }

  const std::vector<Piece>& pieces() const { return pieces_; }

  // All pieces joined byte for byte, as a Windows program would show them.
  std::string Bytes() const {
    std::string out;
    for (const Piece& piece : pieces_) out += piece.Bytes;
    return out;
  }

 private:
  Message& Append(PieceKind kind, std::string_view bytes) {
    if (!pieces_.empty() && pieces_.back().Kind == kind) {
      pieces_.back().Bytes += bytes;
    } else {
      pieces_.push_back({kind, std::string(bytes)});
    }
    return *this;
  }

  std::vector<Piece> pieces_;
};

}  // namespace varnel
