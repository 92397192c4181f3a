// The script pass: one walk over the script that fills the output.
//
// Fast paths and the general path. The handlers (references.cc,
// local_declaration.cc) read every construct byte by byte and give every
// message; they are the general path. The pass and the "~" parser also have
// fast paths: the plain runs copied a block at a time, and a reference or
// a "~" declaration whose bytes all lie in the window behind its first byte
// expanded from that window. A fast path never reports: in doubt (an odd
// shape, an error, too little text behind) it writes nothing and hands over
// to the general path, which takes the construct from its first byte. So a
// fault in a fast path costs speed, not a message; the unit tests hold each
// fast path, in every form, to the general path.
//
// The listener rule. A pass or parse with a listener (the language server)
// takes every construct the general way, so the listener hears each one
// from its handler: the listener is a template parameter (kListen) that
// switches the fast paths off, and a pass without one pays nothing for it.
//
// The forms. The pass is compiled in each VectorForm the build has
// (script_pass_form.h, included once per form): the x86-64 baseline, the
// byte shuffle, wide blocks. TranslateScript takes the best form the
// processor runs, asked once; a listening pass runs the baseline form.
//
// The words of this code:
//  - run: plain bytes up to the next special byte ("$", "@", "(", "~" and
//    the grave accent).
//  - stretch: the text between two grave accents, in one mode (compact or
//    not): the mode is a constant of the code there.
//  - trip: one turn of the pass's loop: a run of at most kLongestTrip
//    bytes, then what stops it. Room is made once a trip.
//  - room: what the output has behind its end for the pass to write into
//    without a check per byte (OutputRoom); a trip needs kTripRoom.
//  - window: the kWindow bytes behind a sigil, read as two blocks, that a
//    fast path takes a reference from; kReadAhead bytes behind the sigil
//    must be readable for it.
//  - hand over: a fast path leaving its construct to the handler, untouched.

#include "compiler/translate/script_pass.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <type_traits>

#include "compiler/scan/byte_blocks.h"
#include "compiler/scan/text_ops.h"
#include "compiler/stage/compile_error.h"
#include "compiler/translate/local_declaration.h"
#include "compiler/translate/recent_names.h"
#include "compiler/translate/references.h"

namespace varnel {

namespace {

constexpr char kGrave = '`';

// A table for Among: at each low half-byte the byte of the set that has
// it, or where the set has none, a byte with another low half, which no
// byte with that low half equals. (A byte from 0x80 up finds 0.)
inline ByteBlock AmongTable(std::initializer_list<unsigned char> set) {
  ByteBlock table{};
  for (unsigned char i = 0; i < 16; ++i) table[i] = static_cast<unsigned char>((i + 1) & 15);
  for (const unsigned char b : set) table[b & 15] = b;
  return table;
}

// The five special bytes of a block; "@" and the grave accent share their
// low half, so the accent has a test of its own.
alignas(16) inline const ByteBlock kSpecialTable = AmongTable({'$', '@', '(', '~'});

// Whether b is one of the five special bytes.
inline bool IsSpecialByte(char b) { return b == '$' || b == '@' || b == '(' || b == '~' || b == kGrave; }

// The longest stretch of a run handled in one trip: its room is asked for at
// once, so a streamed output's pieces go out at most this much short, and
// the first bytes of a long run are on their way to the disk while the rest
// is still searched.
constexpr std::ptrdiff_t kLongestTrip = 255 * 16;

// The pass writes through its own pointer into the output's room, and makes
// sure of room once a trip: the run, whose last block may spill sixteen
// bytes past it in compact mode, and then a reference expanded on the fast
// path, whose expansion moves sixteen bytes at a time.
struct OutputRoom {
  char* At;
  char* End;
};
constexpr std::size_t kTripRoom = kLongestTrip + 16 + 64;
static_assert(kTripRoom >= kLongestTrip + 16 + 16);

// The window of a reference's fast path: two blocks behind the sigil.
constexpr std::ptrdiff_t kWindow = 32;
// The bytes behind the sigil that must be readable for the fast path: the
// window and, behind the reference, which ends in the window, two blocks
// that PackBlock may read 32 bytes from each.
constexpr std::ptrdiff_t kReadAhead = 96;
static_assert(kReadAhead >= kWindow + 16 + 32);
// The room that the fast path wants left before it copies the plain bytes
// behind a reference: two blocks moved, and then the sixteen bytes that
// the next reference's expansion moves before it looks at the room again.
constexpr std::ptrdiff_t kRoomBehind = 160;
static_assert(kRoomBehind >= 2 * 16 + 16);

// Room for n more bytes behind what the buffer keeps.
inline OutputRoom RoomOf(OutputBuffer& output, std::size_t n) {
  char* const at = output.Room(n);
  return {at, output.RoomEnd()};
}
// Keeps what was written before at, and gives room for n more bytes. (The
// pointers are passed by value: a local whose address escaped would be
// reloaded after every byte stored.)
[[gnu::noinline]] OutputRoom MoreRoom(OutputBuffer& output, char* at, std::size_t n) {
  output.KeepTo(at);
  return RoomOf(output, n);
}
[[gnu::always_inline]] inline void MakeRoom(OutputBuffer& output, OutputRoom& room, std::size_t n) {
  if (static_cast<std::size_t>(room.End - room.At) < n) room = MoreRoom(output, room.At, n);
}

// The line ends from p up to end: per byte lane of the blocks (a match is
// 0xFF: minus one), summed before a lane could overflow.
inline std::int32_t CountLineEnds(const char* p, const char* end) {
  const ByteBlock lf = SplatByte('\n');
  std::int32_t count = 0;
  while (end - p >= 16) {
    const char* const stop = end - p >= kLongestTrip ? p + kLongestTrip : p + (end - p) / 16 * 16;
    ByteBlock lanes{};
    for (; stop - p >= 64; p += 64) {
      lanes -=
          ((LoadBlock(p) == lf) + (LoadBlock(p + 16) == lf)) + ((LoadBlock(p + 32) == lf) + (LoadBlock(p + 48) == lf));
    }
    for (; p != stop; p += 16) lanes -= LoadBlock(p) == lf;
    count += SumOf(lanes);
  }
  for (; p != end; ++p) count += *p == '\n' ? 1 : 0;
  return count;
}
// The n bytes at from, n >= 16, as blocks of sixteen, the last one ending
// with the bytes: nothing behind them is read. Up to 64 bytes, as most
// constants' texts are, always four blocks, with no branch on the length.
inline void CopyLong(char* to, const char* from, std::size_t n) {
  if (n <= 64) {
    const std::size_t second = std::min<std::size_t>(16, n - 16), third = std::min<std::size_t>(32, n - 16);
    ByteBlock blocks[4] = {LoadBlock(from), LoadBlock(from + second), LoadBlock(from + third),
                           LoadBlock(from + n - 16)};
    std::memcpy(to, &blocks[0], 16);
    std::memcpy(to + second, &blocks[1], 16);
    std::memcpy(to + third, &blocks[2], 16);
    std::memcpy(to + n - 16, &blocks[3], 16);
    return;
  }
  for (std::size_t i = 0; i + 16 < n; i += 16) std::memcpy(to + i, from + i, 16);
  std::memcpy(to + n - 16, from + n - 16, 16);
}

// Bytes 32 - n to 64 - n of this are the masks that keep the first n bytes
// of two blocks.
constexpr std::array<unsigned char, 64> MakeKeyMasks() {
  std::array<unsigned char, 64> masks{};
  for (std::size_t i = 0; i < 32; ++i) masks[i] = 0xFF;
  return masks;
}
inline constexpr std::array<unsigned char, 64> kKeyMasks = MakeKeyMasks();

// The last byte of a key, a block's sixteenth: the name's length, with 32
// added for a constant. Indexed by that byte.
constexpr std::array<unsigned char, 64 * 16> MakeKeyEnds() {
  std::array<unsigned char, 64 * 16> ends{};
  for (std::size_t i = 0; i < 64; ++i) ends[i * 16 + 15] = static_cast<unsigned char>(i);
  return ends;
}
alignas(64) inline constexpr std::array<unsigned char, 64 * 16> kKeyEnds = MakeKeyEnds();

// What ends a reference, by the kind of reference: its closing byte, and
// LF, which breaks it. Indexed by KindOf the sigil, so no byte is moved
// into a vector register on the way.
struct ReferenceEnds {
  ByteBlock Closing;
  ByteBlock Table;      // of the two, for Among
  const char* KeyEnds;  // the kind's part of kKeyEnds
  std::size_t Skip;     // bytes of the expansion left out: the kind byte for "@"
  bool Constant;
};
inline std::size_t KindOf(char sigil) { return static_cast<unsigned char>(sigil) >> 2 & 3; }  // "@" 0, "$" 1, "(" 2
static_assert(('@' >> 2 & 3) == 0 && ('$' >> 2 & 3) == 1 && ('(' >> 2 & 3) == 2);
inline const char* const kVariableKeyEnds = reinterpret_cast<const char*>(kKeyEnds.data());
alignas(64) inline const ReferenceEnds kReferenceEnds[3] = {
    {SplatByte('@'), AmongTable({'@', '\n'}), kVariableKeyEnds, 1, false},
    {SplatByte('$'), AmongTable({'$', '\n'}), kVariableKeyEnds, 0, false},
    {SplatByte(')'), AmongTable({')', '\n'}), kVariableKeyEnds + 32 * 16, 0, true}};

// Of the special bytes, the three that open a reference lie below the
// other two: a test for a byte known to be special.
inline bool OpensReferenceAmongSpecial(char b) { return static_cast<unsigned char>(b) < kGrave; }
static_assert('$' < kGrave && '@' < kGrave && '(' < kGrave && '~' > kGrave);

// Where the pass goes on after a reference: Next, or nullptr when the
// reference was left to its handler; AtStop when Next is the next special
// byte, the plain bytes before it emitted already.
struct Resume {
  const char* Next;
  bool AtStop;
};

// The 32 bytes after a sigil, and what the pass needs to know of them.
struct ReferenceWindow {
  ByteBlock Low, High;
  ByteBlock KeyLow, KeyHigh;  // the bytes before the first stop, zeros behind
  std::uint32_t Stops;        // the closing bytes and LF
  std::uint32_t Specials;     // the special bytes
};
// Whether b starts a reference.
inline bool OpensReference(char b) { return b == '$' || b == '@' || b == '('; }

}  // namespace

// The pass in each form. A region compiles every function in it for the
// form's instructions.
namespace baseline_form {
namespace {
constexpr VectorForm kForm = VectorForm::Baseline;
#include "compiler/translate/script_pass_form.h"
}  // namespace
}  // namespace baseline_form

#ifdef VARNEL_X86_FORMS
VARNEL_BEGIN_FORM_TARGET(VARNEL_SHUFFLE_TARGET)
namespace shuffle_form {
namespace {
constexpr VectorForm kForm = VectorForm::Shuffle;
#include "compiler/translate/script_pass_form.h"
}  // namespace
}  // namespace shuffle_form
VARNEL_END_FORM_TARGET

VARNEL_BEGIN_FORM_TARGET(VARNEL_WIDE_TARGET)
namespace wide_form {
namespace {
constexpr VectorForm kForm = VectorForm::Wide;
#include "compiler/translate/script_pass_form.h"
}  // namespace
}  // namespace wide_form
VARNEL_END_FORM_TARGET
#endif

void TranslateScript(ScriptPass& pass, VectorForm form) {
  if (pass.Listener != nullptr) return baseline_form::Translate<true>(pass);
#ifdef VARNEL_X86_FORMS
  if (form == VectorForm::Wide) return wide_form::TranslateInForm(pass);
  if (form == VectorForm::Shuffle) return shuffle_form::TranslateInForm(pass);
#else
  static_cast<void>(form);
#endif
  baseline_form::TranslateInForm(pass);
}

void TranslateScript(ScriptPass& pass) { TranslateScript(pass, BestVectorForm()); }

}  // namespace varnel
