#include "server/document_texts.h"

#include <array>
#include <cstring>

#include "compiler/scan/byte_blocks.h"
#include "platform/memory.h"
#include "server/protocol/json_text.h"
#include "text/utf8.h"

namespace varnel {

namespace {

// The end of the JSON string opening at in[begin]: the index behind its
// closing quote, or npos when it has none.
std::size_t StringEnd(std::string_view in, std::size_t begin) {
  std::size_t i = begin + 1;
  for (;;) {
    const void* found = std::memchr(in.data() + i, '"', in.size() - i);
    if (found == nullptr) return std::string_view::npos;
    const auto quote = static_cast<std::size_t>(static_cast<const char*>(found) - in.data());
    // Escaped when an odd number of backslashes stands before it.
    std::size_t backslashes = 0;
    while (quote - backslashes > begin + 1 && in[quote - backslashes - 1] == '\\') ++backslashes;
    if (backslashes % 2 == 0) return quote + 1;
    i = quote + 1;
  }
}

// Bytes that stand for themselves inside a JSON string: printable ASCII
// but the quote and the backslash.
constexpr auto kPlain = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  return plain;
}();

// The bits of the bytes of a block that do not stand for themselves: those
// outside 0x20 to 0x7F, the quote and the backslash.
[[gnu::always_inline]] inline std::uint32_t SpecialBits(ByteBlock block) {
  return BitsOf((reinterpret_cast<SignedBlock>(block) < 0x20) | (block == SplatByte('"')) | (block == SplatByte('\\')));
}

// The end of the run of plain bytes that starts at bytes[i], before end.
std::size_t PlainRunEnd(const unsigned char* bytes, std::size_t i, std::size_t end) {
  for (; i + 16 <= end; i += 16) {
    const std::uint32_t bits = SpecialBits(LoadBlock(reinterpret_cast<const char*>(bytes + i)));
    if (bits != 0) return i + static_cast<std::size_t>(__builtin_ctz(bits));
  }
  while (i < end && kPlain[bytes[i]]) ++i;
  return i;
}

// Decodes the character at in[i], which is not a plain byte, into code and
// moves i behind it; false where a JSON parser refuses it. in ends where the
// string's content does. Raw bytes that are not UTF-8 are read leniently, as
// the body's replacement would read them.
bool DecodeSpecial(std::string_view in, std::size_t& i, char32_t& code) {
  const auto c = static_cast<unsigned char>(in[i]);
  if (c >= 0x80) {
    // Two-byte sequences (Cyrillic) are the common case.
    if (c >= 0xC2 && c <= 0xDF && i + 1 < in.size() && (static_cast<unsigned char>(in[i + 1]) & 0xC0) == 0x80) {
      code = static_cast<char32_t>(((c & 0x1F) << 6) | (static_cast<unsigned char>(in[i + 1]) & 0x3F));
      i += 2;
    } else {
      code = DecodeUtf8Lenient(in, i);
    }
    return true;
  }
  if (c < 0x20) return false;  // a control character must be escaped
  // The backslash.
  if (i + 1 >= in.size()) return false;
  switch (in[i + 1]) {
    case '"': code = '"'; break;
    case '\\': code = '\\'; break;
    case '/': code = '/'; break;
    case 'b': code = '\b'; break;
    case 'f': code = '\f'; break;
    case 'n': code = '\n'; break;
    case 'r': code = '\r'; break;
    case 't': code = '\t'; break;
    case 'u': {
      const int unit = EscapedUnit(in, i);
      if (unit < 0) return false;
      const int low = IsHighSurrogate(unit) ? EscapedUnit(in, i + 6) : -1;
      if (IsLowSurrogate(low)) {
        code = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
        i += 6;
      } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
        code = 0xFFFD;  // a lone surrogate, as the editor shows it
      } else {
        code = static_cast<char32_t>(unit);
      }
      i += 4;
      break;
    }
    default: return false;
  }
  i += 2;
  return true;
}

// Decodes a member's name, the JSON string that opens at in[i] and closes
// at in[end - 1], into UTF-8; false where a JSON parser refuses it.
bool DecodeKey(std::string_view in, std::size_t i, std::size_t end, std::string& key) {
  const std::string_view content = in.substr(0, end - 1);
  const auto* bytes = reinterpret_cast<const unsigned char*>(in.data());
  for (++i; i < content.size();) {
    if (kPlain[bytes[i]]) {
      const std::size_t run = PlainRunEnd(bytes, i + 1, content.size());
      key.append(content.substr(i, run - i));
      i = run;
      continue;
    }
    char32_t code = 0;
    if (!DecodeSpecial(content, i, code)) return false;
    AppendUtf8(key, code);
  }
  return true;
}

// Decodes the character at content[i], which is not a plain byte, to out
// and moves i behind it; false where a JSON parser refuses it.
bool DecodeOneCharacter(std::string_view content, std::size_t& i, char*& out, const char* begin, Cp1251Text& text) {
  char32_t code = 0;
  if (!DecodeSpecial(content, i, code)) return false;
  const unsigned char byte = code < 0x80              ? static_cast<unsigned char>(code)
                             : code <= kHighestCp1251 ? kCp1251ByteOf[code]
                                                      : 0;
  if (byte == 0 && code != 0) {
    text.Foreign.push_back({static_cast<std::int32_t>(out - begin), code});
    *out++ = kForeignByte;
  } else {
    *out++ = static_cast<char>(byte);
  }
  return true;
}

// How far the decoding of a text got.
enum class TextStep {
  Done,          // behind its closing quote
  NeedMore,      // at the end of what has arrived
  Unterminated,  // the whole body ended inside it
  Invalid,       // not a JSON string
};

// A text's decoding, from body[i] on, into out. Until the whole body is
// there (whole), it stops sixteen bytes short of what has arrived: no
// character or escape is longer, so none is cut.
TextStep DecodeTextBaseline(std::string_view body, bool whole, std::size_t& i, char*& out, const char* begin,
                            Cp1251Text& text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(body.data());
  for (;;) {
    if (i >= body.size()) return whole ? TextStep::Unterminated : TextStep::NeedMore;
    if (kPlain[bytes[i]]) {
      const std::size_t run = PlainRunEnd(bytes, i + 1, body.size());
      std::memcpy(out, bytes + i, run - i);
      out += run - i;
      i = run;
      continue;
    }
    if (!whole && i + 16 > body.size()) return TextStep::NeedMore;
    if (bytes[i] == '"') {
      ++i;
      return TextStep::Done;
    }
    if (!DecodeOneCharacter(body, i, out, begin, text)) return TextStep::Invalid;
  }
}

#ifdef VARNEL_X86_FORMS
// Decodes the start of the sixteen bytes at in to out: plain ASCII bytes
// stay, the letters А to я (D0 90 to D1 8F) become C0 to FF. Returns how
// many bytes of in were taken, up to the first other byte and never half a
// letter; fewer bytes are written, but the sixteen at out may be touched.
[[gnu::target(VARNEL_SHUFFLE_TARGET)]] inline std::size_t DecodeBlock(const unsigned char* in, char*& out) {
  const ByteBlock block = LoadBlock(reinterpret_cast<const char*>(in));
  const std::uint32_t plain_bits = ~SpecialBits(block) & 0xFFFF;
  if (plain_bits == 0xFFFF) {
    StoreBlock(out, block);
    out += 16;
    return 16;
  }
  // A block never starts behind a lead.
  const ByteBlock before = PreviousBytes(block);
  // 90-BF after D0 (a signed range: one comparison an end), 80-8F after D1.
  const auto high = reinterpret_cast<SignedBlock>(block ^ SplatByte('\x80'));
  const ByteBlock second_d0 = (before == SplatByte('\xD0')) & (high > 0x0F) & (high < 0x40);
  const ByteBlock second_d1 = (before == SplatByte('\xD1')) & ((block & SplatByte('\xF0')) == SplatByte('\x80'));
  const std::uint32_t second_bits = BitsOf(second_d0 | second_d1);
  // A lead is taken with the second half behind it.
  const auto taken = static_cast<unsigned>(__builtin_ctz(~(plain_bits | second_bits | second_bits >> 1)));
  const std::uint32_t keep = (plain_bits | second_bits) & ((1u << taken) - 1);
  StoreKept(block + ((second_d0 & SplatByte(0x30)) | (second_d1 & SplatByte(0x70))), keep, out);
  return taken;
}

// DecodeTextBaseline, sixteen bytes at a time, in the shuffle form.
[[gnu::target(VARNEL_SHUFFLE_TARGET)]] TextStep DecodeTextShuffle(std::string_view body, bool whole, std::size_t& i,
                                                                  char*& out, const char* begin, Cp1251Text& text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(body.data());
  for (;;) {
    if (i + 16 <= body.size()) {
      const std::size_t taken = DecodeBlock(bytes + i, out);
      i += taken;
      if (taken != 0) continue;
    } else if (!whole) {
      return TextStep::NeedMore;
    } else if (i >= body.size()) {
      return TextStep::Unterminated;
    } else if (kPlain[bytes[i]]) {
      *out++ = static_cast<char>(bytes[i++]);
      continue;
    }
    if (bytes[i] == '"') {
      ++i;
      return TextStep::Done;
    }
    if (!DecodeOneCharacter(body, i, out, begin, text)) return TextStep::Invalid;
  }
}
#endif

}  // namespace

bool DocumentTextLifter::AtLiftedPlace() const {
  const auto member = [&](std::size_t at, std::string_view key) {
    return levels_[at].object && !levels_[at].wants_key && levels_[at].key == key;
  };
  if (levels_.size() == 3) return member(0, "params") && member(1, "textDocument") && member(2, "text");
  if (levels_.size() == 4) {
    return member(0, "params") && member(1, "contentChanges") && !levels_[2].object && member(3, "text");
  }
  return false;
}

// Reads body from where the last call stopped. Until the whole body is
// there, it stops where what has arrived is not enough to go on; false when
// a text is not a JSON string.
bool DocumentTextLifter::Read(std::string_view body, bool whole) {
  while (at_ < body.size()) {
    if (in_text_) {
      // Room for what has arrived, made as it arrives, so the bytes are
      // still in the cache when the decoding writes them.
      const std::size_t room = written_ + (body.size() - at_);
      if (text_.Bytes.size() < room) text_.Bytes.resize(room);
      char* const begin = text_.Bytes.data();
      char* out = begin + written_;
      // A script is mostly ASCII and Cyrillic letters; the shuffle that
      // packs them needs SSSE3, which not every x86-64 has. The wide form
      // has no code of its own here.
#ifdef VARNEL_X86_FORMS
      const TextStep step = form_ != VectorForm::Baseline ? DecodeTextShuffle(body, whole, at_, out, begin, text_)
                                                          : DecodeTextBaseline(body, whole, at_, out, begin, text_);
#else
      const TextStep step = DecodeTextBaseline(body, whole, at_, out, begin, text_);
#endif
      written_ = static_cast<std::size_t>(out - begin);
      if (step == TextStep::NeedMore) return true;
      if (step == TextStep::Invalid) return false;
      if (step == TextStep::Unterminated) break;  // the parser of Rest refuses it
      in_text_ = false;
      text_.Bytes.resize(written_);
      lifted_.Rest.append(body.substr(copied_, text_start_ - copied_));
      lifted_.Rest += '"';
      lifted_.Rest += std::to_string(lifted_.Texts.size());
      lifted_.Rest += '"';
      copied_ = at_;
      lifted_.Texts.push_back(std::move(text_));
      text_ = {};
      continue;
    }
    // Only strings and brackets matter; what else is not JSON the parser of
    // Rest refuses, as it would have refused the body.
    const char* found = static_cast<const char*>(std::memchr(body.data() + at_, '"', body.size() - at_));
    const std::size_t next_quote = found ? static_cast<std::size_t>(found - body.data()) : body.size();
    for (; at_ < next_quote; ++at_) {
      switch (body[at_]) {
        case '{': levels_.push_back({true, true, {}}); break;
        case '[': levels_.push_back({}); break;
        case '}':
        case ']':
          if (!levels_.empty()) levels_.pop_back();
          break;
        case ',':
          if (!levels_.empty() && levels_.back().object) levels_.back().wants_key = true;
          break;
        default: break;
      }
    }
    if (at_ == body.size()) break;
    if (AtLiftedPlace()) {
      // The text never decodes longer than its JSON form, and out never
      // gets ahead of the bytes read: room for the rest of the body is
      // enough, and it is reserved at once.
      in_text_ = true;
      text_start_ = at_++;
      ReserveLarge(text_.Bytes, length_ - at_);
      written_ = 0;
      continue;
    }
    const std::size_t end = StringEnd(body, at_);
    if (end == std::string_view::npos) {
      if (!whole) return true;
      break;  // the parser of Rest refuses it
    }
    if (!levels_.empty() && levels_.back().object && levels_.back().wants_key) {
      std::string key;
      levels_.back().key = DecodeKey(body, at_, end, key) ? std::move(key) : std::string();
      levels_.back().wants_key = false;
    }
    at_ = end;
  }
  return true;
}

void DocumentTextLifter::Advance(std::string_view arrived, std::size_t length) {
  if (invalid_ || arrived.size() >= length || (length_ != 0 && length_ != length)) return;
  length_ = length;
  invalid_ = !Read(arrived, false);
}

std::optional<LiftedBody> DocumentTextLifter::Finish(std::string_view body) {
  if (length_ != body.size()) *this = DocumentTextLifter(form_);
  length_ = body.size();
  std::optional<LiftedBody> lifted;
  if (!invalid_ && Read(body, true)) {
    lifted_.Rest.append(body.substr(copied_));
    lifted = std::move(lifted_);
  }
  *this = DocumentTextLifter(form_);
  return lifted;
}

std::optional<LiftedBody> LiftDocumentTexts(std::string_view body, VectorForm form) {
  return DocumentTextLifter(form).Finish(body);
}

}  // namespace varnel
