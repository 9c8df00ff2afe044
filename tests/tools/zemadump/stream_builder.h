// Job streams built by hand from the stream's format, for the reader's tests: frames with their
// 8-byte headers, and display-list records with the fields each record's layout gives.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace zemadump::testing {

using Bytes = std::vector<uint8_t>;

inline void Put8(Bytes& b, uint8_t v) { b.push_back(v); }
inline void Put16(Bytes& b, uint16_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
inline void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
inline void Put32At(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
inline void PutRect(Bytes& b, int32_t l, int32_t t, int32_t r, int32_t bottom) {
  for (int32_t v : {l, t, r, bottom}) Put32(b, uint32_t(v));
}
inline void PadTo(Bytes& b, size_t size) { b.resize(size, 0); }
inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Frame types.
inline constexpr uint8_t kEmpty = 0xF0, kPageEnd = 0xF1, kJobStart = 0xF3, kPageStart = 0xF4, kList = 0xF5, kAborted = 0xF6,
                          kBlob = 0xF7;

class StreamBuilder {
 public:
  // Appends a frame; answers the offset of its header. `length` overrides the announced length.
  size_t Frame(uint8_t type, const Bytes& data, int64_t length = -1) {
    const size_t at = bytes_.size();
    Put8(bytes_, type);
    bytes_.insert(bytes_.end(), {0, 0, 0});
    Put32(bytes_, uint32_t(length < 0 ? data.size() : size_t(length)));
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return at;
  }
  size_t Text(uint8_t type, std::string_view text) { return Frame(type, Bytes(text.begin(), text.end())); }
  size_t Raw(const Bytes& data) {
    const size_t at = bytes_.size();
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return at;
  }
  const Bytes& bytes() const { return bytes_; }
  Bytes& bytes() { return bytes_; }

 private:
  Bytes bytes_;
};

// Records, each with its header and fill bytes as the display-list format lays them out.
inline Bytes PageStartRecord(uint32_t width, uint32_t height, uint16_t dpi) {
  Bytes b{0x60, 0, 0, 0};
  Put32(b, width);
  Put32(b, height);
  Put16(b, dpi);
  Put16(b, dpi);
  return b;
}
inline Bytes PageEndRecord() { return {0x61, 0, 0, 0}; }
// 0x54: a glyph of cx x cy pixels loaded with its bitmap bytes, raw (kind 0) or compressed (2).
inline Bytes GlyphLoadRecord(uint16_t code, uint32_t cx, uint32_t cy, uint8_t kind, const Bytes& bitmap) {
  Bytes b{0x54, 0, 0x08, 0};
  Put32(b, uint32_t((bitmap.size() + 3) / 4 * 4 + 28));
  Put32(b, uint32_t(bitmap.size()));
  Put32(b, cx);
  Put32(b, cy);
  Put32(b, 0);
  Put16(b, code);
  b.insert(b.end(), {kind, 0});
  b.insert(b.end(), bitmap.begin(), bitmap.end());
  PadTo(b, (b.size() + 3) / 4 * 4);
  return b;
}
inline Bytes CommentRecord(std::string_view text) {
  Bytes b{0x70, uint8_t(text.size()), uint8_t((text.size() + 7) & ~size_t{3}), 0};
  b.insert(b.end(), text.begin(), text.end());
  PadTo(b, (text.size() + 7) & ~size_t{3});
  return b;
}
inline Bytes RopRecord(uint8_t rop) { return {0x31, rop, 0, 0}; }
inline Bytes ColourRecord(uint32_t bgr) { return {0x30, 8, 0x01, 0, uint8_t(bgr), uint8_t(bgr >> 8), uint8_t(bgr >> 16), 0}; }
inline Bytes FillRecord(int32_t l, int32_t t, int32_t r, int32_t bottom) {
  Bytes b{0x10, 0, 1, 0};
  Put32(b, 40);
  PutRect(b, l, t, r, bottom);
  PutRect(b, l, t, r, bottom);
  return b;
}
// A bitmap record: `format` the low format byte (0 1-bit, 4 24-bit, ...), a palette of
// `palette_bytes` (0 for none), `rows` rows of `row_size` bytes.
inline Bytes BitmapRecord(uint8_t format, uint32_t width, uint32_t rows, uint32_t palette_bytes, uint32_t row_size) {
  Bytes b{0x20, 0, uint8_t(format | (palette_bytes == 0 ? 0x20 : 0)), 0};
  const uint32_t head = 56 + ((palette_bytes + 3) & ~3u);
  Put32(b, head + rows * row_size);
  PutRect(b, 10, 20, 10 + int32_t(width), 20 + int32_t(rows));
  for (uint32_t v : {0u, 0u, width, rows, 10u, 20u, width, rows}) Put32(b, v);
  PadTo(b, head);
  for (uint32_t i = 0; i < rows * row_size; ++i) b.push_back(uint8_t(i));
  return b;
}
// A path of lines only: one closed figure from (0,0) through `points` more points (28.4 units).
inline Bytes LinePathRecord(uint32_t points, uint8_t kind) {
  Bytes b{0x12, 0, uint8_t(kind | 0x08), 0};
  Put32(b, 28 + 12 + 12 * points);
  PutRect(b, 0, 0, 10, 10);
  Put32(b, 3 * points + 3);
  Put32(b, points);
  Put32(b, 0);
  Put32(b, 0);
  for (uint32_t i = 1; i <= points; ++i) {
    Put32(b, 0);
    Put32(b, 16 * i);
    Put32(b, 16 * (i % 2));
  }
  return b;
}

// The settings blob: a devmode of 220 + 1,016 bytes whose private part begins "ZEMA".
inline Bytes SettingsBlob(uint16_t size = 220, uint16_t extra = 1016, size_t length = 1236) {
  Bytes b(length, 0);
  std::memcpy(b.data(), u"Zema Sample", 22);
  std::memcpy(b.data() + 68, &size, 2);
  std::memcpy(b.data() + 70, &extra, 2);
  std::memcpy(b.data() + 220, "ZEMA", 4);
  return b;
}

}  // namespace zemadump::testing
