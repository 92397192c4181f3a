// The pass in one form (VectorForm): included by script_pass.cc once per
// form, each time in a namespace of its own that gives kForm, inside a
// region that compiles every function, lambdas included, for that form's
// instructions. So the helpers of a form inline into its code alone, and the
// baseline form runs on every x86-64. Not a header of its own: no include
// guard, nothing included here.

// The bytes of a block that belong to the set of the table, as a mask of
// 0xFF bytes: one shuffle looks up each byte's low half, and a byte equal
// to what it finds is in the set. For a set of bytes below 0x80 that all
// differ in their low half.
[[gnu::always_inline]] inline ByteBlock AmongMask(ByteBlock bytes, ByteBlock table) {
  return ShuffleBlock(table, bytes) == bytes;
}
[[gnu::always_inline]] inline std::uint32_t Among(ByteBlock bytes, ByteBlock table) {
  return BitsOf(AmongMask(bytes, table));
}

[[gnu::always_inline]] inline std::uint32_t SpecialBytes(ByteBlock bytes) {
  if constexpr (kForm != VectorForm::Baseline)
    return BitsOf(AmongMask(bytes, kSpecialTable) | (bytes == SplatByte(kGrave)));
  return BitsOf((bytes == SplatByte('$')) | (bytes == SplatByte('@')) | (bytes == SplatByte('(')) |
                (bytes == SplatByte('~')) | (bytes == SplatByte(kGrave)));
}

// Copies the run of plain bytes that starts at p, up to the first special
// byte or limit, and gives its end. Each block goes out whole as it is
// searched, and the output keeps the bytes before the stop: no second look
// at the run.
[[gnu::always_inline]] inline const char* CopyPlainRun(const char* p, const char* limit, char*& out) {
  char* to = out;
#ifdef VARNEL_X86_FORMS
  if constexpr (kForm == VectorForm::Wide) {
    const char* const wide_end = p + (limit - p) / 32 * 32;
    for (; p != wide_end; p += 32, to += 32) {
      const WideBlock bytes = LoadWide(p);
      std::memcpy(to, &bytes, 32);
      const std::uint32_t stops =
          WideBitsOf((ShuffleWide(kSpecialTable, bytes) == bytes) | (bytes == static_cast<unsigned char>(kGrave)));
      if (stops != 0) {
        const auto length = static_cast<std::size_t>(__builtin_ctz(stops));
        out = to + length;
        return p + length;
      }
    }
  }
#endif
  const char* const blocks_end = p + (limit - p) / 16 * 16;
  for (; p != blocks_end; p += 16, to += 16) {
    const ByteBlock bytes = LoadBlock(p);
    std::memcpy(to, &bytes, 16);
    if (const std::uint32_t stops = SpecialBytes(bytes); stops != 0) {
      const std::size_t length = FirstSet(stops);
      out = to + length;
      return p + length;
    }
  }
  for (; p != limit && !IsSpecialByte(*p); ++p) *to++ = *p;
  out = to;
  return p;
}

// The first length bytes of the block at p, whose bytes are given, emitted
// without their SPACE and LF bytes. With the shuffle (a processor with SSSE3
// and POPCNT) they go out packed by one byte shuffle per half, with no
// branch on the bytes; otherwise as the pieces between the dropped bytes,
// each piece one sixteen-byte move (the next piece overwrites what one
// moves too many), so a block costs one move per dropped byte, not one per
// byte: a piece may start anywhere in the block, and 32 bytes from p must
// be readable. Sixteen bytes of room.
[[gnu::always_inline]] inline void PackBlock(const char* p, ByteBlock bytes, std::size_t length, char*& out) {
  const std::uint32_t run = (1u << length) - 1;
  std::uint32_t drops = BitsOf((bytes == SplatByte('\n')) | (bytes == SplatByte(' '))) & run;
  if constexpr (kForm != VectorForm::Baseline) {
    StoreKept(bytes, ~drops & run, out);
  } else {
    std::size_t from = 0;
    for (; drops != 0; drops &= drops - 1) {
      const auto dropped = static_cast<std::size_t>(__builtin_ctz(drops));
      std::memcpy(out, p + from, 16);
      out += dropped - from;
      from = dropped + 1;
    }
    std::memcpy(out, p + from, 16);
    out += length - from;
  }
}

// The same run in compact mode, emitted here without its SPACE and LF
// bytes, a block at a time.
[[gnu::always_inline]] inline const char* CompactRun(const char* p, const char* limit, const char* end, char*& out) {
  for (; limit - p >= 16 && end - p >= 32; p += 16) {
    const ByteBlock bytes = LoadBlock(p);
    const std::uint32_t stops = SpecialBytes(bytes);
    const std::size_t length = FirstSet(stops);  // of the run, in this block
    PackBlock(p, bytes, length, out);
    if (stops != 0) return p + length;
  }
  for (; p != limit && !IsSpecialByte(*p); ++p) {
    if (*p != '\n' && *p != ' ') *out++ = *p;
  }
  return p;
}

[[gnu::always_inline]] inline ReferenceWindow ReadWindow(const char* text, const ReferenceEnds& ends,
                                                         [[maybe_unused]] std::size_t kind) {
  ReferenceWindow window;
#ifdef VARNEL_X86_FORMS
  if constexpr (kForm == VectorForm::Wide) {
    // One load. The closing bytes of all three kinds are compared at once
    // and the kind's mask picked by bit operations: nothing behind the
    // sigil waits for a table load. One shuffle finds the special bytes,
    // and one mask makes the key.
    const WideBlock bytes = LoadWide(text);
    const std::uint64_t variables = WideBitsOf(bytes == static_cast<unsigned char>('@')) |
                                    std::uint64_t{WideBitsOf(bytes == static_cast<unsigned char>('$'))} << 32;
    const std::uint32_t constants = WideBitsOf(bytes == static_cast<unsigned char>(')'));
    const auto variable = static_cast<std::uint32_t>(variables >> (32 * (kind & 1)));
    const std::uint32_t pick = 0u - static_cast<std::uint32_t>(kind >> 1);
    window.Stops = WideBitsOf(bytes == static_cast<unsigned char>('\n')) | (constants & pick) | (variable & ~pick);
    window.Specials =
        WideBitsOf((ShuffleWide(kSpecialTable, bytes) == bytes) | (bytes == static_cast<unsigned char>(kGrave)));
    const auto size = static_cast<std::size_t>(__builtin_ctz(window.Stops | 0x80000000u));  // none: any
    const BlockHalves key = HalvesOf(bytes & LoadWide(reinterpret_cast<const char*>(kKeyMasks.data()) + 32 - size));
    const BlockHalves halves = HalvesOf(bytes);
    window.Low = halves.Low;
    window.High = halves.High;
    window.KeyLow = key.Low;
    window.KeyHigh = key.High;
    return window;
  }
#endif
  window.Low = LoadBlock(text);
  window.High = LoadBlock(text + 16);
  if constexpr (kForm != VectorForm::Baseline) {
    window.Stops = Among(window.Low, ends.Table) | Among(window.High, ends.Table) << 16;
  } else {
    const ByteBlock lf = SplatByte('\n');
    window.Stops = BitsOf((window.Low == ends.Closing) | (window.Low == lf)) |
                   BitsOf((window.High == ends.Closing) | (window.High == lf)) << 16;
  }
  window.Specials = SpecialBytes(window.Low) | SpecialBytes(window.High) << 16;
  const auto size = static_cast<std::size_t>(__builtin_ctz(window.Stops | 0x80000000u));  // none: any
  const char* const masks = reinterpret_cast<const char*>(kKeyMasks.data()) + 32 - size;
  window.KeyLow = window.Low & LoadBlock(masks);
  window.KeyHigh = window.High & LoadBlock(masks + 16);
  return window;
}

// The fast path of a reference: the closing byte within the 32 bytes
// after the sigil, before any LF, and what stands between them held in the
// recent references or found in the tables (a declared name, perhaps with
// an index "[i]" and a tail). The blocks that find the closing byte also
// make the key; one copy emits what the entry holds. The three kinds differ
// only in values, not in branches. Any other shape is left to the handler,
// which takes it from its first byte, errors included; nothing is written
// then.
//
// The same blocks show the special bytes behind the reference: when the
// next one is among them, the plain bytes up to it are copied here, and
// the pass goes on there without searching. So the next reference's place
// follows from this one's by a few bit operations, not by another load
// and search: in text dense with references, that chain of waits is what
// bounds the pass.
[[gnu::always_inline]] inline Resume ExpandOnFastPath(ScriptPass& pass, RecentNames& recent, bool compact,
                                                      const char* sigil, const char* end, OutputRoom& room) {
  const char* const text = sigil + 1;
  if (end - text < kReadAhead) return {nullptr, false};
  const std::size_t kind = KindOf(*sigil);
  const ReferenceEnds& ends = kReferenceEnds[kind];
  const ReferenceWindow window = ReadWindow(text, ends, kind);
  if (window.Stops == 0) return {nullptr, false};
  const auto size = static_cast<std::size_t>(__builtin_ctz(window.Stops));
  if (size == 0 || text[size] == '\n') return {nullptr, false};
  // The key: the text, and in the last byte its size and kind.
  const ByteBlock key_low = window.KeyLow;
  const ByteBlock key_high = window.KeyHigh | LoadBlock(ends.KeyEnds + 16 * size);
  const ByteBlock low = window.Low, high = window.High;
  RecentNames::Entry* const set = recent.SetOf(key_low, key_high);
  const RecentNames::Entry* entry = set;
  if (!recent.Holds(set[0], key_low, key_high)) {
    entry = set + 1;
    if (!recent.Holds(set[1], key_low, key_high)) {
      entry = recent.Fill(set, pass, ends.Constant, text, size, low, high, key_low, key_high);
      if (entry == nullptr) return {nullptr, false};
    }
  }
  // A variable's expansion is its kind byte and number: "@" drops the kind.
  const std::size_t skip = ends.Skip;
  const std::size_t emitted = entry->Size - skip;
  // The branch on the kind, known from the sigil, settles early; within
  // each kind the length is nearly always the same side of sixteen bytes.
  if (ends.Constant) {
    if (entry->Size > 16) [[likely]] {
      MakeRoom(pass.Output, room, emitted);
      CopyLong(room.At, entry->Whole, emitted);
    } else {
      std::memcpy(room.At, entry->Bytes, 16);
    }
  } else if (entry->Size <= 16) [[likely]] {
    std::memcpy(room.At, entry->Bytes + skip, 16);
  } else {
    MakeRoom(pass.Output, room, emitted);
    CopyLong(room.At, entry->Whole + skip, emitted);
  }
  room.At += emitted;
  // Behind the reference, the plain bytes up to the next special byte,
  // when it lies in the blocks and the room has the bytes that two blocks
  // move.
  const char* const behind = text + size + 1;
  const std::uint64_t after = std::uint64_t{window.Specials} >> (size + 1);
  if (after == 0 || room.End - room.At < kRoomBehind) return {behind, false};
  const auto run = static_cast<std::size_t>(__builtin_ctzll(after));
  if (compact) {
    PackBlock(behind, LoadBlock(behind), std::min<std::size_t>(run, 16), room.At);
    if (run > 16) PackBlock(behind + 16, LoadBlock(behind + 16), run - 16, room.At);
  } else {
    std::memcpy(room.At, behind, 16);
    std::memcpy(room.At + 16, behind + 16, 16);
    room.At += run;
  }
  return {behind + run, true};
}

// The pass, with or without telling a listener what it meets, in one of
// its forms by instructions. The position lives in p and goes to the cursor
// only for the handlers, which write through the output buffer.
//
// Lines are not counted as the pass goes: only an error names one. Each
// handler starts on the line the pass started on and counts the line ends
// it passes itself; when it fails, the line ends of the script in front of
// it are counted then, and its error moved down by them.
template <bool kListen>
[[gnu::always_inline]] inline void Translate(ScriptPass& pass) {
  SourceCursor& cursor = pass.Cursor;
  const char* const data = cursor.Data;
  const char* const end = data + cursor.Size;
  // Script-local declarations are spans of the script.
  pass.LocalVariables.SetSource(data, static_cast<std::size_t>(cursor.Size));
  const char* p = data + cursor.Position;
  const char* const first = p;
  const std::int32_t first_line = cursor.Line;
  // Room for several spellings of each declared name (an index makes a
  // spelling of its own), but not more than pays: one entry per 512 bytes
  // of script, at most 1 MiB. Each fresh page of the room costs a page
  // fault or two when first touched, some microseconds on a virtual
  // machine: a room of 2 MiB made a whole 8 MiB run 7 to 14 ms slower,
  // 1 MiB costs it about 1.5 ms and keeps most of the gain. (One entry per
  // 64 bytes made the check of a 100 KB script four times slower.)
  const std::size_t names = pass.GlobalVariables.size() + pass.Constants.size() + 64;
  const auto bytes = static_cast<std::size_t>(end - p);
  RecentNames recent(kListen ? 0 : std::max<std::size_t>(1, std::min(8 * names, bytes / 512)));
  OutputRoom room = RoomOf(pass.Output, kTripRoom);
  // A handler takes over at stop: the bytes written so far handed over,
  // and afterwards taken back.
  const auto hand_over = [&](const char* stop, auto handler) {
    pass.Output.KeepTo(room.At);
    cursor.Position = static_cast<std::int32_t>(stop - data);
    cursor.Line = first_line;
    try {
      handler();
    } catch (CompileError& error) {
      const std::int32_t lines = CountLineEnds(first, stop);
      MoveErrorLine(error, lines);
      cursor.Line += lines;
      throw;
    }
    p = data + cursor.Position;
    room = RoomOf(pass.Output, kTripRoom);
  };
  // The pass up to the next grave accent, or the end, in one mode:
  // compaction is a constant of the code there, not a test per stop.
  const auto stretch = [&](auto compact_mode) {
    constexpr bool kCompact = decltype(compact_mode)::value;
    while (p < end) {
      // Copy the run of plain bytes up to the next stop. A long run goes on
      // in parts, so its first bytes are on their way to the disk while the
      // rest is still searched.
      MakeRoom(pass.Output, room, kTripRoom);
      const char* const limit = end - p > kLongestTrip ? p + kLongestTrip : end;
      const char* stop;
      if constexpr (kCompact) {
        stop = CompactRun(p, limit, end, room.At);
      } else {
        stop = CopyPlainRun(p, limit, room.At);
      }
      p = stop;
      if (stop == limit) continue;
      if (OpensReference(*stop)) {
        // The listener hears of every reference from its handler.
        if constexpr (!kListen) {
          recent.Prepare();
          Resume resume = ExpandOnFastPath(pass, recent, kCompact, stop, end, room);
          // References one after another, each found by the one before.
          while (resume.AtStop && OpensReferenceAmongSpecial(*resume.Next)) {
            stop = resume.Next;
            resume = ExpandOnFastPath(pass, recent, kCompact, stop, end, room);
          }
          if (resume.Next != nullptr) {
            p = resume.Next;
            continue;
          }
        }
        if (*stop == '(') {
          hand_over(stop, [&] { ExpandConstantReference<kListen>(pass); });
        } else {
          hand_over(stop, [&] { ExpandVariableReference<kListen>(pass, static_cast<unsigned char>(*stop)); });
        }
        continue;
      }
      if (*stop != '~') return;  // the grave accent
      hand_over(stop, [&] {
        const std::size_t locals = pass.LocalVariables.size();
        ParseLocalDeclaration(cursor, pass.GlobalVariables, pass.LocalVariables, pass.Listener);
        if (pass.LocalVariables.size() < locals) recent.ForgetLocals();  // "~~"
      });
    }
  };
  while (p < end) {
    if (pass.CompactMode) {
      stretch(std::true_type{});
    } else {
      stretch(std::false_type{});
    }
    if (p < end) {  // at a grave accent
      pass.CompactMode = !pass.CompactMode;
      ++p;
    }
  }
  pass.Output.KeepTo(room.At);
  cursor.Position = static_cast<std::int32_t>(p - data);
}

// The pass of this form, as one function that the processor's check picks.
[[gnu::noinline]] void TranslateInForm(ScriptPass& pass) { Translate<false>(pass); }
