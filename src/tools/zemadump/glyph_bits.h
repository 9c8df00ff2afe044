// The reader of compressed glyph bitmaps: each run's control byte, extension bytes and data,
// expanded into the raw rows of the glyph. It never reads past its input nor writes past the
// bitmap, whatever the bytes say.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zemadump {

// Expands `length` bytes of runs into `out`, which holds the `room` bytes of the raw bitmap and
// is zeroed first. False, with the reason in `problem`, for a run cut off by the end of the
// input or one that reaches past the bitmap.
bool GlyphBitsExpand(const uint8_t* input, size_t length, uint8_t* out, size_t room, std::string* problem);

}  // namespace zemadump
