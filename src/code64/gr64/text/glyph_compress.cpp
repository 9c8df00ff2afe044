// The glyph-bitmap compressor. The literal scan stops before a run of four equal bytes, or
// before a run of three that a zero byte follows, so that those become repeat runs of their own.
#include "text/glyph_compress.h"

#include <cstring>

namespace zema::gr {
namespace {

std::uint64_t Load8(const std::uint8_t* at) {
  std::uint64_t v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

// The first position from `at` whose byte is not zero, or `end`; eight bytes at a step while they
// are all zero (the white around and inside a glyph).
std::uint32_t SkipZeros(const std::uint8_t* in, std::uint32_t at, std::uint32_t end) {
  while (end - at >= 8 && Load8(in + at) == 0) at += 8;
  while (at < end && in[at] == 0) ++at;
  return at;
}

// The number of bytes from `at` equal to `value`, eight at a step while a word matches.
std::uint32_t CountEqual(const std::uint8_t* in, std::uint32_t at, std::uint32_t end, std::uint8_t value) {
  const std::uint64_t word = 0x0101010101010101ULL * value;
  std::uint32_t p = at;
  while (end - p >= 8 && Load8(in + p) == word) p += 8;
  while (p < end && in[p] == value) ++p;
  return p - at;
}

class Writer {
 public:
  Writer(std::uint8_t* out, std::uint32_t room) : out_(out), room_(room) {}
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
    for (std::uint32_t i = 0; i < count; ++i) out_[used_++] = bytes[i];
    return true;
  }
  std::uint32_t used() const { return used_; }

 private:
  std::uint8_t* out_;
  std::uint32_t room_;
  std::uint32_t used_ = 0;
};

// The length of the literal run that starts at `s`.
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

}  // namespace

std::int32_t GlyphBitsCompress(const std::uint8_t* input, std::uint32_t length, std::uint8_t* output,
                               std::uint32_t room) {
  Writer out(output, room);
  std::uint32_t at = 0;
  for (;;) {
    const std::uint32_t s = SkipZeros(input, at, length);
    if (s >= length) return static_cast<std::int32_t>(out.used());
    const std::uint64_t zeros = s - at;
    const std::uint32_t same = CountEqual(input, s + 1, length, input[s]);
    const bool repeat = same >= 2;
    const std::uint32_t run = repeat ? same + 1 : LiteralLength(input, s, length);
    const std::uint64_t field = repeat ? same - 1 : run - 1;
    const auto control = static_cast<std::uint8_t>((repeat ? 0x80 : 0) | (zeros < 15 ? zeros : 15) << 3 |
                                                   (field < 7 ? field : 7));
    if (!out.Put(control)) return -1;
    if (zeros >= 15 && !out.Extension(zeros - 15)) return -1;
    if (field >= 7 && !out.Extension(field - 7)) return -1;
    if (repeat ? !out.Put(input[s]) : !out.Copy(input + s, run)) return -1;
    if (out.used() > static_cast<std::uint32_t>(kGlyphCompressLimit)) return -1;
    at = s + run;
  }
}

std::uint32_t GlyphBitsCompressRows(const std::uint8_t* bits, std::uint8_t* output, std::uint32_t room,
                                    std::uint32_t rows, std::uint32_t row_bytes) {
  const std::uint64_t length = std::uint64_t{rows} * row_bytes;
  if (length > UINT32_MAX) return 0;
  const std::int32_t n = GlyphBitsCompress(bits, static_cast<std::uint32_t>(length), output, room);
  return n < 0 ? 0 : static_cast<std::uint32_t>(n);
}

}  // namespace zema::gr
