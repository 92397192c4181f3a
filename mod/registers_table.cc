/*
 * Lays the claims out as rows of four cells, a heading first, and then joins each row into a line
 * as the format asks. Cells stay messages until the end instead of becoming strings, because a
 * path and a text differ in encoding and must be measured and written differently. All rows are
 * built before the first line, since the column widths depend on every one; the plain text alone
 * uses them, while CSV and Markdown go through the escaping.
 */
#include "mod/registers_table.h"

#include <algorithm>

#include "text/cp1251.h"

namespace varnel {

namespace {

using Row = std::vector<Message>;

// Characters as the console shows them: a byte of a text, a UTF-8 sequence
// of a path.
std::size_t Width(const Message& cell) {
  std::size_t width = 0;
  for (const Message::Piece& piece : cell.pieces()) {
    for (const char c : piece.Bytes) {
      // In a path, bytes 0x80 to 0xBF continue a UTF-8 character and add no width, so a two-byte
      // Russian letter counts once. In a Windows-1251 text the same byte is a whole character.
      if (piece.Kind == Message::PieceKind::Text || (static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
    }
  }
  return width;
}

// The two must be different messages: one grows while the other is being walked.
void Append(Message& to, const Message& from) {
  for (const Message::Piece& piece : from.pieces()) {
    if (piece.Kind == Message::PieceKind::Path) {
      to.Path(piece.Path);
    } else {
      to.Text(piece.Bytes);
    }
  }
}

// Each byte of the cell that the format would read as its own, escaped.
Message Escaped(const Message& cell, TableFormat format) {
  // Kept for the whole cell, not for a piece: a comma in the path must put the quotes around the
  // text behind it too.
  bool quote = false;
  Message out;
  for (const Message::Piece& piece : cell.pieces()) {
    // A path's UTF-8 is escaped alike: the bytes that matter are ASCII.
    const std::string source = piece.Kind == Message::PieceKind::Path ? piece.Path.Utf8() : piece.Bytes;
    std::string bytes;
    for (const char c : source) {
      // CSV writes a quote inside a cell twice, so a"b becomes "a""b".
      if (format == TableFormat::Csv && c == '"') bytes += '"';
      if (format == TableFormat::Markdown && c == '|') bytes += '\\';
      if (c == ',' || c == '"' || c == '\n') quote = true;
      bytes += c;
    }
    if (piece.Kind == Message::PieceKind::Path) {
      out.Path(bytes);
    } else {
      out.Text(bytes);
    }
  }
  if (format != TableFormat::Csv || !quote) return out;
  Message quoted("\"");
  Append(quoted, out);
  return quoted.Text("\"");
}

}  // namespace

std::vector<Message> RegistersTable(const RegisterLedger& ledger, TableFormat format) {
  static constexpr Cp1251Literal kRegister = u8"Регистр";
  static constexpr Cp1251Literal kName = u8"Имя";
  static constexpr Cp1251Literal kWhere = u8"Где";
  static constexpr Cp1251Literal kAlso = u8"Также занят";
  static constexpr Cp1251Literal kRaw = u8"(напрямую)";
  static constexpr Cp1251Literal kMore = u8"и ещё ";
  std::vector<Row> rows{{Message(kRegister), Message(kName), Message(kWhere), Message(kAlso)}};
  for (std::size_t i = 0; i < ledger.Claims.size(); ++i) {
    const RegisterLedger::Entry& entry = ledger.Claims[i];
    const Claim& claim = ledger.At(entry);
    const ScriptClaims& script = ledger.Scripts[static_cast<std::size_t>(entry.Script)];
    Message where;
    where.Path(claim.File == PairFile::Declarations ? script.DeclarationsLabel : script.ScriptLabel)
        .Text(":" + std::to_string(claim.Line));
    Message also;
    for (std::size_t k = 0; k < claim.Others.size(); ++k) {
      if (k > 0) also.Text("; ");
      Append(also, ledger.Describe(claim.Others[k]));
    }
    // Others holds only the first few claims, OthersCount all of them: with three listed out of
    // four, the cell ends in a count of 1.
    if (const int more = claim.OthersCount - static_cast<int>(claim.Others.size()); more > 0) {
      also.Text("; ").Text(kMore).Text(std::to_string(more));
    }
    rows.push_back({Message(ClaimedRegisters(claim)),
                    Message(claim.Way == ClaimWay::Raw ? std::string(kRaw.view()) : claim.Name), where, also});
  }
  std::vector<std::size_t> widths(4, 0);
  for (const Row& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], Width(row[c]));
  }
  std::vector<Message> lines;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    Message line;
    if (format == TableFormat::Markdown) line.Text("| ");
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const Message& cell = rows[r][c];
      if (format == TableFormat::Text) {
        Append(line, cell);
        // The width is the largest in the column, this cell included, so the subtraction can't go
        // below zero. With "v200–v203" as the widest register, "v100" gets 9 - 4 + 2 = 7 blanks.
        if (c + 1 < rows[r].size()) line.Text(std::string(widths[c] - Width(cell) + 2, ' '));
      } else {
        Append(line, Escaped(cell, format));
        if (c + 1 < rows[r].size()) line.Text(format == TableFormat::Csv ? "," : " | ");
      }
    }
    if (format == TableFormat::Markdown) line.Text(" |");
    if (format == TableFormat::Text) {
      // No blanks at the end of a line.
      Message trimmed;
      std::vector<Message::Piece> pieces = line.pieces();
      // A claim nobody shares has an empty last cell, so the padding of the cell before it ends
      // the line. Pieces that are all blanks go entirely, and the walk stops at a path, whose
      // bytes are left alone.
      while (!pieces.empty() && pieces.back().Kind == Message::PieceKind::Text) {
        std::string& bytes = pieces.back().Bytes;
        while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
        if (!bytes.empty()) break;
        pieces.pop_back();
      }
      for (const Message::Piece& piece : pieces) {
        if (piece.Kind == Message::PieceKind::Path) {
          trimmed.Path(piece.Path);
        } else {
          trimmed.Text(piece.Bytes);
        }
      }
      line = trimmed;
    }
    lines.push_back(line);
    // Markdown takes the lines for a table only with this rule right under the heading, with as
    // many columns as the rows.
    if (format == TableFormat::Markdown && r == 0) lines.push_back(Message("|---|---|---|---|"));
  }
  return lines;
}

}  // namespace varnel
