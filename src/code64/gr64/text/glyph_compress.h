// The run-length form of glyph bitmaps: runs of equal or literal bytes, each preceded by the
// count of zero bytes it skips; zero bytes after the last run are not written at all.
//
// A run is a control byte (bit 7 repeat run; bits 6-3 zero bytes skipped, 15 meaning extension
// bytes follow; bits 2-0 the count field, 7 meaning extension bytes follow), the zero-count
// extension, the count extension (each: bytes of 255 adding 255, ended by a byte below 255
// adding its value), then the data: one byte standing count + 2 times, or count + 1 bytes.
#pragma once

#include <cstdint>

namespace zema::gr {

// The largest compressed form: its length travels as a 16-bit count.
inline constexpr std::int32_t kGlyphCompressLimit = 0xFFFF;

// Compresses `length` bytes into `output` of `room` bytes: the bytes written, or -1 when they
// would not fit into `room` (or past the 16-bit limit). Never writes past `room`.
std::int32_t GlyphBitsCompress(const std::uint8_t* input, std::uint32_t length, std::uint8_t* output,
                               std::uint32_t room);
// `rows` rows of `row_bytes` bytes: the compressed length, 0 when it does not fit (the bitmap
// then travels raw).
std::uint32_t GlyphBitsCompressRows(const std::uint8_t* bits, std::uint8_t* output, std::uint32_t room,
                                    std::uint32_t rows, std::uint32_t row_bytes);

}  // namespace zema::gr
