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

std::vector<uint8_t> ModelCacheFileBytes(const std::vector<uint8_t>& stored, const ModelSourceStamp& stamp) {
  using namespace cache_header;
  std::vector<uint8_t> file(kCacheHeaderSize + stored.size());
  WriteField<uint32_t>(file.data(), kMagic, kCacheMagic);
  WriteField<uint32_t>(file.data(), kFormatVersion, kCacheFormatVersion);
  WriteField<uint64_t>(file.data(), kImageHash, ModelHash64(stored.data(), stored.size()));
  WriteField<uint64_t>(file.data(), kSourceSize, stamp.size);
  WriteField<uint64_t>(file.data(), kSourceWriteTime, stamp.write_time);
  WriteField<uint64_t>(file.data(), kSourceHash, stamp.hash);
  WriteField<uint32_t>(file.data(), kImageSize, static_cast<uint32_t>(stored.size()));
  if (!stored.empty()) std::memcpy(file.data() + kCacheHeaderSize, stored.data(), stored.size());
  return file;
}

CacheRefusal ModelCheckCacheHeader(const uint8_t* header, uint64_t file_size, const ModelSourceStamp& stamp) {
  using namespace cache_header;
  if (file_size < kCacheHeaderSize || ReadField<uint32_t>(header, kMagic) != kCacheMagic ||
      ReadField<uint32_t>(header, kFormatVersion) != kCacheFormatVersion) {
    return CacheRefusal::kForeign;
  }
  ModelSourceStamp made_from{ReadField<uint64_t>(header, kSourceSize), ReadField<uint64_t>(header, kSourceWriteTime),
                             ReadField<uint64_t>(header, kSourceHash)};
  if (made_from != stamp) return CacheRefusal::kForeign;
  // The image must be larger than its header and say its own size, as the file does.
  const uint64_t image_size = file_size - kCacheHeaderSize;
  if (image_size <= kImageHeaderSize || ReadField<uint32_t>(header, kImageSize) != image_size) {
    return CacheRefusal::kDamaged;
  }
  return CacheRefusal::kNone;
}

CacheRefusal ModelCheckCacheImage(const uint8_t* header, const std::vector<uint8_t>& image) {
  using namespace cache_header;
  if (image.size() <= kImageHeaderSize || ReadField<uint32_t>(header, kImageSize) != image.size() ||
      ReadField<uint32_t>(image.data(), image_header::kTotalSize) != image.size() ||
      ReadField<uint64_t>(header, kImageHash) != ModelHash64(image.data(), image.size())) {
    return CacheRefusal::kDamaged;
  }
  return CacheRefusal::kNone;
}

}  // namespace zema
