// A message for the user, kept as pieces until it is shown: the texts are
// Windows-1251, but a path stays the system's own (UTF-16 on Windows, bytes
// on POSIX) and is converted only where it is shown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/native_path.h"

namespace varnel {

class Message {
 public:
  enum class PieceKind { Text, Path };
  struct Piece {
    PieceKind Kind;
    // A text's bytes; a path's as a message of Windows-1251 bytes holds it
    // (NativePath::MessageBytes).
    std::string Bytes;
    NativePath Path;  // a path piece's own units
  };

  Message() = default;
  explicit Message(std::string_view text) { Text(text); }

  Message& Text(std::string_view text) {
    Piece& piece = Open(PieceKind::Text);
    piece.Bytes += text;
    return *this;
  }
  Message& Path(const NativePath& path) {
    Piece& piece = Open(PieceKind::Path);
    piece.Bytes += path.MessageBytes();
    piece.Path = NativePath(piece.Path.Native() + path.Native());
    return *this;
  }
  // A path written in UTF-8 (tests, an editor's path).
  Message& Path(std::string_view utf8) { return Path(NativePath::FromUtf8(utf8)); }

  const std::vector<Piece>& pieces() const { return pieces_; }

  // All pieces joined byte for byte, as a Windows program would show them.
  std::string Bytes() const {
    std::string out;
    for (const Piece& piece : pieces_) out += piece.Bytes;
    return out;
  }

 private:
  Piece& Open(PieceKind kind) {
    if (pieces_.empty() || pieces_.back().Kind != kind) pieces_.push_back({kind, {}, {}});
    return pieces_.back();
  }

  std::vector<Piece> pieces_;
};

}  // namespace varnel
