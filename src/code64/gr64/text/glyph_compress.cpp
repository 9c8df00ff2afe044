// The glyph-bitmap compressor. The literal scan stops before a run of four equal bytes, or
// before a run of three that a zero byte follows, so that those become repeat runs of their own.
//
// Glyph rows are a few bytes wide, so runs are short (most literals 1 to 7 bytes, most gaps under
// 8 zeros) and the time goes to deciding where each run ends. The bitmap is read as windows of
// 64 positions, each described by two masks with a bit a byte (ink: not zero; same: equal to
// the next byte); the positions where a literal stops follow from them by shifts, and each run's
// start and end are one count of trailing zeros or ones, with no loop over its bytes. Runs whose
// fields fit their control byte go to a small stage with no check per byte; the stage is copied
// out, checked against the room, when it fills and at the end, so nothing is ever written past
// the bytes the form ends with.
#include "text/glyph_compress.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zema::gr {
namespace {

std::uint64_t Load8(const std::uint8_t* at) {
  std::uint64_t v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

// The number of bytes from `at` equal to `value`, eight at a step while a word matches.
std::uint32_t CountEqual(const std::uint8_t* in, std::uint32_t at, std::uint32_t end, std::uint8_t value) {
  const std::uint64_t word = 0x0101010101010101ULL * value;
  std::uint32_t p = at;
  while (end - p >= 8 && Load8(in + p) == word) p += 8;
  while (p < end && in[p] == value) ++p;
  return p - at;
}

// The length of the literal run that starts at `s`, a byte at a time: for literals longer than a
// window, which glyphs all but never have.
std::uint32_t LiteralLength(const std::uint8_t* in, std::uint32_t s, std::uint32_t end) {
  std::uint32_t t = s, equal = 0;
  for (std::uint32_t at = s + 1; at < end; ++at) {
    if (in[at] == in[t]) {
      if (++equal == 3) return t - s;
      continue;
    }
    if (in[at] == 0) return equal == 2 ? t - s : at - s;
    t = at;
    equal = 0;
  }
  return end - s;
}

// The bytes a window reads: 64 positions, the byte after them (whether the last equals it), and
// the eight data bytes a run starting at position 59 copies at once.
constexpr std::uint32_t kWindowReads = 67;
// A window's masks settle a literal's end up to this position: a stop there depends on the three
// bytes after it. Runs starting later are decided in a window starting at them.
constexpr std::uint32_t kSettled = 60;

// Bit i of `ink`: byte i is not zero; of `same`: byte i equals byte i + 1 (for i from 0 to 63).
struct Masks {
  std::uint64_t ink;
  std::uint64_t same;
};

Masks MasksOf(const std::uint8_t* w) {
#if defined(__SSE2__)
  std::uint64_t zero = 0, same = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 16 * k));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 16 * k + 1));
    zero |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_setzero_si128())))}
            << (16 * k);
    same |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)))} << (16 * k);
  }
  return {~zero, same};
#else
  Masks m{0, 0};
  for (int i = 0; i < 64; ++i) {
    m.ink |= std::uint64_t{w[i] != 0} << i;
    m.same |= std::uint64_t{w[i] == w[i + 1]} << i;
  }
  return m;
#endif
}

// The compressed form as it is written: runs whose fields fit the control byte into the stage
// unchecked (the stage always has room for one more), the rest straight to the output, each
// byte checked against the room.
class Writer {
 public:
  Writer(std::uint8_t* out, std::uint32_t room) : out_(out), room_(room) {}

  // A control byte and `count` data bytes (at most 8) from `data`, which has 8 bytes to read.
  void Short(std::uint8_t control, const std::uint8_t* data, std::uint32_t count) {
    stage_[staged_] = control;
    std::memcpy(stage_ + staged_ + 1, data, 8);
    staged_ += 1 + count;
  }
  bool Full() const { return staged_ >= kStage; }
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
  std::uint8_t stage_[kStage + 16];
};

}  // namespace

std::int32_t GlyphBitsCompress(const std::uint8_t* input, std::uint32_t length, std::uint8_t* output,
                               std::uint32_t room) {
  // The 16-bit limit is a room like any other.
  Writer out(output, std::min(room, static_cast<std::uint32_t>(kGlyphCompressLimit)));
  std::uint8_t tail[kWindowReads + 29];  // the last bytes, then zeros: no read past the input
  std::uint32_t at = 0;                  // the end of the last run: the zeros skipped count from here
  std::uint32_t base = 0;                // the window's first position
  while (base < length) {
    const std::uint32_t left = length - base;
    const std::uint8_t* w = input + base;
    if (left < kWindowReads) {
      std::memset(tail, 0, sizeof tail);
      std::memcpy(tail, w, left);
      w = tail;
    }
    // The last window: past it there is nothing but zeros, and every position's stop is settled.
    const bool last = left <= 64;
    const std::uint64_t inside = left >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << left) - 1;
    const Masks m = MasksOf(w);
    const std::uint64_t three = m.same & m.same >> 1;  // bytes i to i + 2 equal
    const std::uint64_t four = three & m.same >> 2;
    const std::uint64_t blank = ~m.ink;
    // Where a literal stops: at a zero byte, before four equal bytes, before three that a zero
    // byte inside the bitmap follows.
    const std::uint64_t stop = blank | (m.ink & (four | (three & (blank & inside) >> 3)));
    const std::uint32_t settled = last ? 64 : kSettled;
    std::uint32_t r = 0;  // the window's position the next run is looked for from
    for (;;) {
      const std::uint64_t ahead = m.ink >> r;
      if (ahead == 0) {
        r = 64;
        break;
      }
      const std::uint32_t s = r + static_cast<std::uint32_t>(std::countr_zero(ahead));
      if (s >= settled) {  // decided in a window starting at the run
        r = s;
        break;
      }
      const bool repeat = (three >> s & 1) != 0;
      std::uint32_t run;
      if (repeat) {
        run = static_cast<std::uint32_t>(std::countr_one(m.same >> s)) + 1;
        if (s + run > 64) run += CountEqual(input, base + 65, length, w[s]);  // past the window
      } else {
        const std::uint32_t end = s + 1 + static_cast<std::uint32_t>(std::countr_zero(stop >> s >> 1));
        if (end > settled) {
          if (s > 0) {  // decided in a window starting at the literal
            r = s;
            break;
          }
          run = LiteralLength(input, base, length);
        } else {
          run = end - s;
        }
      }
      const std::uint64_t zeros = base + s - at;
      const std::uint32_t field = run - 1 - repeat;
      const std::uint32_t data = repeat ? 1 : run;
      if (zeros < 15 && field < 7) {
        out.Short(static_cast<std::uint8_t>(repeat << 7 | zeros << 3 | field), w + s, data);
        if (out.Full() && !out.Flush()) return -1;
      } else {
        const auto control = static_cast<std::uint8_t>(repeat << 7 | std::min<std::uint64_t>(zeros, 15) << 3 |
                                                       std::min<std::uint32_t>(field, 7));
        if (!out.Flush() || !out.Put(control)) return -1;
        if (zeros >= 15 && !out.Extension(zeros - 15)) return -1;
        if (field >= 7 && !out.Extension(field - 7)) return -1;
        if (!out.Copy(input + base + s, data)) return -1;
      }
      at = base + s + run;
      r = s + run;
      if (r >= 64) break;
    }
    if (last && r >= 64) break;  // the rest is zeros
    base += r;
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
