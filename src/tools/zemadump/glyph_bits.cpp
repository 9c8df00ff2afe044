// Expansion of the run-length form of glyph bitmaps.
#include "glyph_bits.h"

#include <cstdio>
#include <cstring>

namespace zemadump {
namespace {

bool Fail(std::string* problem, const char* what, size_t at) {
  char text[128];
  std::snprintf(text, sizeof text, "%s at byte %zu of the compressed bitmap", what, at);
  *problem = text;
  return false;
}

// A field that reached its inline maximum goes on in extension bytes: 255s, then one below 255.
bool Extend(const uint8_t* in, size_t length, size_t* at, uint64_t* value) {
  for (;;) {
    if (*at >= length) return false;
    const uint8_t byte = in[(*at)++];
    *value += byte;
    if (byte != 255) return true;
    if (*value > (uint64_t{1} << 40)) return false;  // longer than any bitmap
  }
}

}  // namespace

bool GlyphBitsExpand(const uint8_t* in, size_t length, uint8_t* out, size_t room, std::string* problem) {
  if (room) std::memset(out, 0, room);  // an empty bitmap may come without a buffer
  size_t at = 0, pos = 0;
  while (at < length) {
    const size_t run_at = at;
    const uint8_t control = in[at++];
    uint64_t zeros = (control >> 3) & 15, field = control & 7;
    if (zeros == 15 && !Extend(in, length, &at, &zeros)) return Fail(problem, "zero count cut off", run_at);
    if (field == 7 && !Extend(in, length, &at, &field)) return Fail(problem, "run count cut off", run_at);
    const bool repeat = (control & 0x80) != 0;
    const uint64_t count = repeat ? field + 2 : field + 1;
    if (zeros > room - pos || count > room - pos - zeros) return Fail(problem, "run past the end of the bitmap", run_at);
    pos += zeros;
    if (repeat) {
      if (at >= length) return Fail(problem, "repeat byte missing", run_at);
      std::memset(out + pos, in[at++], count);
    } else {
      if (count > length - at) return Fail(problem, "literal bytes cut off", run_at);
      std::memcpy(out + pos, in + at, count);
      at += count;
    }
    pos += count;
  }
  return true;
}

}  // namespace zemadump
