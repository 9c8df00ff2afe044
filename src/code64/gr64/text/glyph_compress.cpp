// The glyph-bitmap compressor. The literal scan stops before a run of four equal bytes, or
// before a run of three that a zero byte follows, so that those become repeat runs of their own.
//
// Glyph rows are a few bytes wide, so runs are short (most literals 1 to 7 bytes, most gaps under
// 8 zeros) and the time goes to deciding where each run ends. Walking the runs one after another,
// each deciding where the next begins, makes every decision wait for the one before; instead the
// runs of a 64-byte window are all found at once, as masks with a bit a byte, and then only
// written out.
//
// That works because the runs follow from the bitmap's stretches (bytes in a row that are equal
// and not zero) with one chain of decisions only. No run holds a zero byte, so the zeros before a
// run are the zeros right before it. A stretch of four or more, or of three that a zero inside
// the bitmap follows, is a repeat run wherever it lies (a literal stops before it). One of one or
// two bytes is literal. One of exactly three is a repeat when a run starts at it, when it follows
// a zero or a repeat; otherwise a literal holds it. So a row of such stretches is a repeat when
// the stretch before the row is one of the first kind or starts after a zero: a carry that runs
// through the row's bytes, which one addition settles for 64 bytes at a time.
//
// Runs of at most 64 bytes whose fields take one extension byte at most go to a small stage with
// no check per byte; the stage is copied out, checked against the room, when it could not take
// another window and at the end, so nothing is ever written past the bytes the form ends with.
#include "text/glyph_compress.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zema::gr {
namespace {

// The bytes a window reads from its first: 65 for its masks, and 8 data bytes for a run that
// starts at its last position.
constexpr std::uint32_t kWindowReads = 72;

// The copy of the input's end that its last windows read.
constexpr std::uint32_t kTail = 2 * kWindowReads + 64;
static_assert(kTail % 16 == 0);

// Sixteen bytes at a time, written out: a memset call or a string store takes longer to start
// than these take.
template <std::size_t... I>
void ZeroTail(std::uint8_t* tail, std::index_sequence<I...>) {
#if defined(__SSE2__)
  (_mm_store_si128(reinterpret_cast<__m128i*>(tail + 16 * I), _mm_setzero_si128()), ...);
#else
  std::memset(tail, 0, kTail);
#endif
}

// Bit i of `ink`: byte i is not zero; of `same`: byte i equals byte i + 1; of `hole`: byte i is
// a zero inside the bitmap.
struct Masks {
  std::uint64_t ink = 0;
  std::uint64_t same = 0;
  std::uint64_t hole = 0;
};

Masks MasksOf(const std::uint8_t* w, std::uint64_t inside) {
  Masks m;
#if defined(__SSE2__)
  std::uint64_t zero = 0, same = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 16 * k));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 16 * k + 1));
    zero |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_setzero_si128())))}
            << (16 * k);
    same |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)))} << (16 * k);
  }
  m.ink = ~zero;
  m.same = same;
#else
  for (int i = 0; i < 64; ++i) {
    m.ink |= std::uint64_t{w[i] != 0} << i;
    m.same |= std::uint64_t{w[i] == w[i + 1]} << i;
  }
#endif
  m.hole = ~m.ink & inside;
  return m;
}

// A run's control byte and the extensions of its fields, each of which takes one extension byte
// at most: where its data goes.
inline std::uint8_t* PutFields(std::uint8_t* put, std::uint64_t repeat, std::uint64_t zeros, std::uint64_t field) {
  *put++ = static_cast<std::uint8_t>(repeat << 7 | std::min<std::uint64_t>(zeros, 15) << 3 |
                                     std::min<std::uint64_t>(field, 7));
  if (zeros >= 15) *put++ = static_cast<std::uint8_t>(zeros - 15);
  if (field >= 7) *put++ = static_cast<std::uint8_t>(field - 7);
  return put;
}

// `count` bytes eight at a time: up to 7 bytes more are read and written, which the caller has
// room for and which the next run overwrites.
inline void CopyEights(std::uint8_t* put, const std::uint8_t* from, std::uint64_t count) {
  for (std::uint64_t i = 0; i < count; i += 8) std::memcpy(put + i, from + i, 8);
}

// The compressed form as it is written: runs of at most 64 bytes whose fields take one
// extension byte at most go to the stage unchecked (it has room for a window's runs after
// Reserve), the rest straight to the output, each byte checked against the room.
class Writer {
 public:
  // The most a window's staged runs take: at most 65 runs (one from the window before) of a
  // control byte, two extension bytes and their data, at most 64 bytes the window's and 64 of
  // the run from before; and the 8 bytes a run's data copy writes.
  static constexpr std::uint32_t kWindowMost = 65 * 3 + 64 + 64 + 8;

  Writer(std::uint8_t* out, std::uint32_t room) : out_(out), room_(room) {}

  // Makes room in the stage for a window's runs: false when the stage does not fit the room.
  bool Reserve() { return staged_ <= kStage || Flush(); }
  // Where the next staged run goes, and the end of the staged runs after they were written
  // there (the caller keeps the position in a register while it writes a window's runs).
  std::uint8_t* StageEnd() { return stage_ + staged_; }
  void Staged(const std::uint8_t* end) { staged_ = static_cast<std::uint32_t>(end - stage_); }
  // A run the short form does not hold, `zeros` after the last and `run` bytes long, whose bytes
  // are at `data`; `put` is the end of the stage. Into the stage when its fields take one
  // extension byte at most and it has at most 64 bytes (as many as Reserve allows for),
  // otherwise out checked byte by byte. Returns the stage's new end, or null when the run does
  // not fit into the room.
  [[gnu::noinline]] std::uint8_t* Long(std::uint8_t* put, const std::uint8_t* data, std::uint64_t zeros,
                                       std::uint32_t run, bool repeat) {
    const std::uint32_t field = run - 1 - repeat;
    const std::uint32_t count = repeat ? 1 : run;
    const auto control = static_cast<std::uint8_t>(repeat << 7 | std::min<std::uint64_t>(zeros, 15) << 3 |
                                                   std::min<std::uint32_t>(field, 7));
    if (zeros < 15 + 255 && field < 7 + 255 && count <= 64) {
      *put++ = control;
      if (zeros >= 15) *put++ = static_cast<std::uint8_t>(zeros - 15);
      if (field >= 7) *put++ = static_cast<std::uint8_t>(field - 7);
      std::memcpy(put, data, count);
      return put + count;
    }
    Staged(put);
    if (!Flush() || !Put(control)) return nullptr;
    if (zeros >= 15 && !Extension(zeros - 15)) return nullptr;
    if (field >= 7 && !Extension(field - 7)) return nullptr;
    if (!Copy(data, count)) return nullptr;
    return StageEnd();
  }
  // Copies the stage out: false when it does not fit into the room.
  bool Flush() {
    if (staged_ > room_ - used_) return false;
    if (staged_ == 0) return true;  // the output may be null when its room is 0
    std::memcpy(out_ + used_, stage_, staged_);
    used_ += staged_;
    staged_ = 0;
    return true;
  }
  // The checked bytes of a run with an extended field or a long literal (after a Flush).
  bool Put(std::uint8_t byte) {
    if (used_ >= room_) return false;
    out_[used_++] = byte;
    return true;
  }
  // The extension of a field that reached its inline maximum: 255s, then the rest below 255.
  bool Extension(std::uint64_t rest) {
    for (; rest >= 255; rest -= 255)
      if (!Put(255)) return false;
    return Put(static_cast<std::uint8_t>(rest));
  }
  bool Copy(const std::uint8_t* bytes, std::uint32_t count) {
    if (count > room_ - used_) return false;
    if (count == 0) return true;
    std::memcpy(out_ + used_, bytes, count);
    used_ += count;
    return true;
  }
  std::uint32_t used() const { return used_; }

 private:
  static constexpr std::uint32_t kStage = 512;
  std::uint8_t* out_;
  std::uint32_t room_;
  std::uint32_t used_ = 0;
  std::uint32_t staged_ = 0;
  std::uint8_t stage_[kStage + kWindowMost];
};

}  // namespace

std::int32_t GlyphBitsCompress(const std::uint8_t* input, std::uint32_t length, std::uint8_t* output,
                               std::uint32_t room) {
  // The 16-bit limit is a room like any other.
  Writer out(output, std::min(room, static_cast<std::uint32_t>(kGlyphCompressLimit)));
  if (length == 0) return 0;
  // Windows whose reads would pass the input read a copy of its end followed by zeros; the
  // copy starts at a window, the first whose reads pass the end or one before.
  const std::uint32_t tail_base = length > kWindowReads ? (length - kWindowReads) / 64 * 64 : 0;
  // It holds fewer than kWindowReads + 64 bytes of the input, and the last window reads
  // kWindowReads bytes from its last byte at most.
  alignas(16) std::uint8_t tail[kTail];
  ZeroTail(tail, std::make_index_sequence<kTail / 16>());
  std::memcpy(tail, input + tail_base, length - tail_base);
  auto source = [&](std::uint64_t p) {
    return p + kWindowReads <= length ? input + p : tail + (p - tail_base);
  };
  auto masks_at = [&](std::uint64_t p) {
    if (p >= length) return Masks{};
    const std::uint64_t left = length - p;
    return MasksOf(source(p), left >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << left) - 1);
  };

  // What carries from one window to the next: its masks, and the carry of the rows of stretches
  // of three.
  Masks before;                // the window before (none: the bytes before the bitmap are zeros)
  std::uint64_t before_chained = 0, before_anchor = 0, before_chained_repeat = 0, before_repeat_end = 0;
  bool carry = false;
  std::uint64_t at = 0;        // the end of the last run: the zeros skipped count from here
  bool open = false;           // a run started in an earlier window and has not ended
  std::uint64_t open_start = 0;
  const std::uint8_t* open_data = nullptr;  // its bytes, with 8 to read
  bool open_repeat = false;

  Masks m = masks_at(0);
  for (std::uint64_t p = 0; p < length; p += 64) {
    const Masks next = masks_at(p + 64);
    const std::uint8_t* w = source(p);
    // Bytes ahead (i + 1, i + 2, i + 3) and behind (i - 1 to i - 3), across the windows.
    const std::uint64_t same1 = m.same >> 1 | next.same << 63;
    const std::uint64_t same2 = m.same >> 2 | next.same << 62;
    const std::uint64_t hole3 = m.hole >> 3 | next.hole << 61;
    const std::uint64_t ink_before = m.ink << 1 | before.ink >> 63;
    const std::uint64_t equal1 = m.same << 1 | before.same >> 63;  // byte i equals byte i - 1
    const std::uint64_t equal2 = m.same << 2 | before.same >> 62;  // byte i - 1 equals byte i - 2
    const std::uint64_t equal3 = m.same << 3 | before.same >> 61;  // byte i - 2 equals byte i - 3
    const std::uint64_t zero3 = ~(m.ink << 3 | before.ink >> 61);  // byte i - 3 is zero
    const std::uint64_t three = m.same & same1;
    const std::uint64_t four = three & same2;

    const std::uint64_t stretch = m.ink & ~equal1;  // the first byte of a stretch
    const std::uint64_t first = m.ink & ~ink_before;  // ... that follows a zero
    const std::uint64_t big = stretch & (four | (three & hole3));
    const std::uint64_t three_only = stretch & three & ~big;
    const std::uint64_t chained = three_only & ~first;  // repeats when the stretch before is
    // The last byte of a stretch that is a repeat run whatever comes before it: four or more, or
    // three after a zero. (A last byte of three before a zero is never followed by a stretch.)
    const std::uint64_t anchor = m.ink & equal1 & equal2 & (equal3 | zero3);
    std::uint64_t chained_repeat = 0;
    if (chained != 0) {  // (glyphs have few)
      const std::uint64_t chained_bytes = chained | chained << 1 | chained << 2 | before_chained >> 63 |
                                          before_chained >> 62;
      const std::uint64_t rows_from_anchor = (anchor << 1 | before_anchor >> 63) & chained_bytes;
      std::uint64_t sum;
      const bool carry1 = __builtin_add_overflow(chained_bytes, rows_from_anchor, &sum);
      const bool carry2 = __builtin_add_overflow(sum, std::uint64_t{carry}, &sum);
      carry = carry1 || carry2;
      chained_repeat = chained & chained_bytes & ~sum;
    } else {
      carry = false;  // no row of them reaches the window's last byte
    }
    const std::uint64_t repeat = big | (three_only & first) | chained_repeat;
    // The last byte of a repeat run's stretch, and the byte after it.
    const std::uint64_t repeat_end = anchor | chained_repeat << 2 | before_chained_repeat >> 62;
    const std::uint64_t after_repeat = repeat_end << 1 | before_repeat_end >> 63;
    const std::uint64_t starts = first | repeat | (stretch & after_repeat);
    std::uint64_t ends = (~m.ink & ink_before) | (starts & ~first);
    std::uint64_t begins = starts;

    before = m;
    before_chained = chained;
    before_anchor = anchor;
    before_chained_repeat = chained_repeat;
    before_repeat_end = repeat_end;
    m = next;

    if (open && ends == 0) continue;  // still inside the run
    if (!out.Reserve()) return -1;
    std::uint8_t* put = out.StageEnd();
    std::uint64_t last = at - p;  // the end of the last run from the window (wrapping below it)
    if (open) {
      const auto e = static_cast<std::uint64_t>(std::countr_zero(ends));
      ends &= ends - 1;
      const std::uint64_t zeros = open_start - at;
      const std::uint64_t earlier = p - open_start;  // its bytes before this window
      if (zeros < 15 + 255 && earlier <= 64) {
        // Begun in the window before: its bytes there and here lie in the two windows' reads.
        put = PutFields(put, open_repeat, zeros, earlier + e - 1 - open_repeat);
        if (open_repeat) {
          *put++ = *open_data;
        } else {
          CopyEights(put, open_data, earlier);
          CopyEights(put + earlier, w, e);
          put += earlier + e;
        }
      } else {
        put = out.Long(put, open_data, zeros, static_cast<std::uint32_t>(p + e - open_start), open_repeat);
        if (put == nullptr) return -1;
      }
      last = e;
      open = false;
    }
    while (ends != 0) {
      // As many runs begin as end (one that began before is written above), so `begins` is not
      // empty either.
      const auto s = static_cast<std::uint64_t>(__builtin_ctzll(begins));
      const auto e = static_cast<std::uint64_t>(__builtin_ctzll(ends));
      begins &= begins - 1;
      ends &= ends - 1;
      const std::uint64_t is_repeat = repeat >> s & 1;
      const std::uint64_t zeros = s - last;
      const std::uint64_t run = e - s;
      const std::uint64_t field = run - 1 - is_repeat;
      last = e;
      if (zeros < 15 && field < 7) [[likely]] {  // the runs of glyph rows
        // The control byte and the data: eight bytes copied, of which the next run overwrites
        // those past the run's.
        put[0] = static_cast<std::uint8_t>(is_repeat << 7 | zeros << 3 | field);
        std::memcpy(put + 1, w + s, 8);
        put += 1 + (is_repeat != 0 ? 1 : run);
      } else if (zeros < 15 + 255) {
        // A run after a long gap or a long run inside the window: each field takes one extension
        // byte at most and its data lies in the window's reads, eight bytes at a time.
        put = PutFields(put, is_repeat, zeros, field);
        const std::uint64_t count = is_repeat != 0 ? 1 : run;
        CopyEights(put, w + s, count);
        put += count;
      } else {
        put = out.Long(put, w + s, zeros, static_cast<std::uint32_t>(run), is_repeat != 0);
        if (put == nullptr) return -1;
      }
    }
    out.Staged(put);
    at = p + last;
    if (begins != 0) {
      const auto s = static_cast<std::uint64_t>(std::countr_zero(begins));
      open = true;
      open_start = p + s;
      open_data = w + s;
      open_repeat = (repeat >> s & 1) != 0;
    }
  }
  // A run still open ends with the bitmap.
  if (open) {
    if (!out.Reserve()) return -1;
    std::uint8_t* put = out.Long(out.StageEnd(), open_data, open_start - at,
                                 static_cast<std::uint32_t>(length - open_start), open_repeat);
    if (put == nullptr) return -1;
    out.Staged(put);
  }
  if (!out.Flush()) return -1;
  return static_cast<std::int32_t>(out.used());
}

std::uint32_t GlyphBitsCompressRows(const std::uint8_t* bits, std::uint8_t* output, std::uint32_t room,
                                    std::uint32_t rows, std::uint32_t row_bytes) {
  const std::uint64_t length = std::uint64_t{rows} * row_bytes;
  if (length > UINT32_MAX) return 0;
  const std::int32_t n = GlyphBitsCompress(bits, static_cast<std::uint32_t>(length), output, room);
  return n < 0 ? 0 : static_cast<std::uint32_t>(n);
}

}  // namespace zema::gr
