#include "model/model_cache_file.h"

#include <cstring>

#include "devmode/byte_fields.h"
#include "model/model_image.h"

namespace zema {
namespace {

constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

uint64_t Mix(uint64_t value) {
  value ^= value >> 33;
  value *= 0xFF51AFD7ED558CCDull;
  value ^= value >> 33;
  value *= 0xC4CEB9FE1A85EC53ull;
  return value ^ (value >> 33);
}

uint64_t RotateLeft(uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

// The full 128-bit product of two words, its halves folded together.
uint64_t FoldedProduct(uint64_t a, uint64_t b) {
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

uint64_t Word(const uint8_t* at) {
  uint64_t word = 0;
  std::memcpy(&word, at, 8);
  return word;
}

constexpr uint64_t kLaneKeys[4] = {0xA0761D6478BD642Full, 0xE7037ED1A0B428DBull, 0x8EBC6AF09C88C6E3ull,
                                   0x589965CC75374CC3ull};

}  // namespace

// Four lanes of sixteen bytes each, so that the lanes' multiplies overlap: each pair of words
// goes through one full-width multiply with the lane's state (one multiply per sixteen bytes
// keeps the hash well ahead of the read that brings the bytes), and the lanes are folded
// together with the length at the end, so a changed or moved byte anywhere changes the result
// but for a chance of about one in 2^64.
uint64_t ModelHash64(const uint8_t* bytes, size_t size) {
  uint64_t lanes[4] = {Mix(size ^ kMultiplier), Mix(size + 1), Mix(size + 2), Mix(size + 3)};
  size_t at = 0;
  for (; at + 64 <= size; at += 64) {
    for (int lane = 0; lane < 4; ++lane) {
      const uint8_t* words = bytes + at + 16 * lane;
      lanes[lane] = FoldedProduct(Word(words) ^ kLaneKeys[lane], Word(words + 8) ^ lanes[lane]);
    }
  }
  uint64_t state = Mix(lanes[0]) ^ RotateLeft(Mix(lanes[1]), 17) ^ RotateLeft(Mix(lanes[2]), 31) ^
                   RotateLeft(Mix(lanes[3]), 47);
  for (; at + 8 <= size; at += 8) state = RotateLeft(state ^ Mix(Word(bytes + at)), 29) * kMultiplier;
  uint64_t tail = 0;
  for (size_t i = 0; at + i < size; ++i) tail |= uint64_t{bytes[at + i]} << (8 * i);
  return Mix(state ^ Mix(tail ^ (size & 7)));
}

std::vector<uint8_t> ModelCacheFileBytes(std::span<const uint8_t> stored, const ModelSourceStamp& stamp,
                                         std::u16string_view source_version) {
  using namespace cache_trailer;
  std::vector<uint8_t> file(stored.size() + kCacheTrailerSize);
  if (!stored.empty()) std::memcpy(file.data(), stored.data(), stored.size());
  uint8_t* trailer = file.data() + stored.size();
  WriteField<uint32_t>(trailer, kMagic, kCacheMagic);
  WriteField<uint32_t>(trailer, kFormatVersion, kCacheFormatVersion);
  WriteField<uint64_t>(trailer, kImageHash, ModelHash64(stored.data(), stored.size()));
  WriteField<uint64_t>(trailer, kSourceSize, stamp.size);
  WriteField<uint64_t>(trailer, kSourceWriteTime, stamp.write_time);
  WriteField<uint64_t>(trailer, kSourceChangeTime, stamp.change_time);
  WriteField<uint64_t>(trailer, kSourceFileId, stamp.file_id);
  WriteField<uint32_t>(trailer, kSourceVolume, stamp.volume);
  WriteField<uint32_t>(trailer, kImageSize, static_cast<uint32_t>(stored.size()));
  for (size_t i = 0; i < source_version.size() && i + 1 < kSourceFileVersionChars; ++i) {
    WriteField<uint16_t>(trailer, kSourceFileVersion + 2 * i, source_version[i]);
  }
  return file;
}

CacheRefusal ModelCheckCacheFile(ImageBytes& file, const ModelSourceStamp& stamp,
                                 std::u16string& source_version) {
  using namespace cache_trailer;
  if (file.size() < kCacheTrailerSize) return CacheRefusal::kForeign;
  const uint64_t image_size = file.size() - kCacheTrailerSize;
  const uint8_t* trailer = file.data() + image_size;
  if (ReadField<uint32_t>(trailer, kMagic) != kCacheMagic ||
      ReadField<uint32_t>(trailer, kFormatVersion) != kCacheFormatVersion) {
    return CacheRefusal::kForeign;
  }
  const ModelSourceStamp made_from{ReadField<uint64_t>(trailer, kSourceSize),
                                   ReadField<uint64_t>(trailer, kSourceWriteTime),
                                   ReadField<uint64_t>(trailer, kSourceChangeTime),
                                   ReadField<uint64_t>(trailer, kSourceFileId),
                                   ReadField<uint32_t>(trailer, kSourceVolume)};
  if (made_from != stamp) return CacheRefusal::kForeign;
  // The image must be larger than its header and say its own size, as the trailer does.
  if (image_size <= kImageHeaderSize || ReadField<uint32_t>(trailer, kImageSize) != image_size ||
      ReadField<uint32_t>(file.data(), image_header::kTotalSize) != image_size ||
      ReadField<uint64_t>(trailer, kImageHash) != ModelHash64(file.data(), image_size)) {
    return CacheRefusal::kDamaged;
  }
  // The FileVersion ends inside its field, and zeros fill the rest: no byte of the trailer goes
  // unchecked.
  std::u16string version;
  bool ended = false;
  for (uint32_t i = 0; i < kSourceFileVersionChars; ++i) {
    const auto c = static_cast<char16_t>(ReadField<uint16_t>(trailer, kSourceFileVersion + 2 * i));
    if (c == 0) {
      ended = true;
    } else if (ended) {
      return CacheRefusal::kDamaged;
    } else {
      version.push_back(c);
    }
  }
  if (!ended) return CacheRefusal::kDamaged;
  source_version = std::move(version);
  file.resize(image_size);
  return CacheRefusal::kNone;
}

}  // namespace zema
