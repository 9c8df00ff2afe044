// A small reader of job streams for the host tool and the tests, written from the stream's
// formats: frames of an 8-byte header and their bytes, and the display-list records that the 0xF5
// frames carry.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zema::stream {

struct StreamFrame {
  std::uint8_t type = 0;
  std::vector<std::uint8_t> bytes;
  std::string Text() const { return std::string(bytes.begin(), bytes.end()); }
  std::uint8_t Code() const { return type; }
};

struct StreamRecord {
  std::uint8_t op = 0;
  std::vector<std::uint8_t> bytes;
  std::uint32_t U32(std::size_t at) const {
    std::uint32_t v = 0;
    if (at + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 4);
    return v;
  }
  std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
  std::uint8_t Code() const { return op; }
};

inline std::uint32_t ReadLe32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24; }

// The frames of a stream; `ok` is false for a header whose bytes 1-3 are not zero or whose
// length runs past the end.
inline std::vector<StreamFrame> ReadFrames(const std::vector<std::uint8_t>& stream, bool* ok) {
  std::vector<StreamFrame> frames;
  *ok = true;
  std::size_t at = 0;
  while (at < stream.size()) {
    if (stream.size() - at < 8 || stream[at + 1] || stream[at + 2] || stream[at + 3]) {
      *ok = false;
      break;
    }
    const std::uint32_t length = ReadLe32(&stream[at + 4]);
    if (stream.size() - at - 8 < length) {
      *ok = false;
      break;
    }
    frames.push_back({stream[at], std::vector<std::uint8_t>(stream.begin() + at + 8, stream.begin() + at + 8 + length)});
    at += 8 + length;
  }
  return frames;
}

// The length of the record at `p` by its opcode's rule; 0 for an unknown opcode.
inline std::uint32_t RecordLength(const std::uint8_t* p, std::size_t left) {
  if (left < 4) return 0;
  switch (p[0]) {
    case 0x10: case 0x11: case 0x12: case 0x13: case 0x20:
    case 0x51: case 0x52: case 0x53: case 0x54: case 0x55: case 0x57:
      return left >= 8 ? ReadLe32(p + 4) : 0;
    case 0x30: return p[1];
    case 0x31: case 0x32: case 0x34: case 0x35: case 0x37: case 0x61: return 4;
    case 0x33: case 0x36: return 8;
    case 0x40: return left >= 6 ? ((p[4] | p[5] << 8) + 9u) & ~3u : 0;
    case 0x50: case 0x56: return left >= 16 ? static_cast<std::uint32_t>(p[14] | p[15] << 8) : 0;
    case 0x60: return 16;
    case 0x70: return p[2];
    default: return 0;
  }
}

// The records of a run of bytes (a page's 0xF5 frames joined); `ok` false for a record of no
// known length, not a multiple of 4 or running past the end.
inline std::vector<StreamRecord> ReadRecords(const std::vector<std::uint8_t>& bytes, bool* ok) {
  std::vector<StreamRecord> records;
  *ok = true;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::uint32_t length = RecordLength(&bytes[at], bytes.size() - at);
    if (length == 0 || length % 4 || length > bytes.size() - at) {
      *ok = false;
      break;
    }
    records.push_back({bytes[at], std::vector<std::uint8_t>(bytes.begin() + at, bytes.begin() + at + length)});
    at += length;
  }
  return records;
}

// "F3 F4 F0 " for frames, "60 70 61 " for records: the type or opcode of each, in hex.
template <class Item>
std::string CodeList(const std::vector<Item>& items) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string list;
  for (const auto& item : items) {
    const std::uint8_t code = item.Code();
    list += {kHex[code >> 4], kHex[code & 15], ' '};
  }
  return list;
}

inline std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace zema::stream
