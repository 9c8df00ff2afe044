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

}  // namespace

// Eight bytes at a time; every word moves the state through a multiply and a rotation, so a
// changed or moved byte anywhere changes the result.
uint64_t ModelHash64(const uint8_t* bytes, size_t size) {
  uint64_t state = Mix(size ^ kMultiplier);
  size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    uint64_t word = 0;
    std::memcpy(&word, bytes + at, 8);
    state = RotateLeft(state ^ Mix(word), 29) * kMultiplier;
  }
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

std::optional<std::vector<uint8_t>> ModelCacheFileImage(std::string_view file, const ModelSourceStamp& stamp,
                                                        CacheRefusal* why) {
  using namespace cache_header;
  auto refuse = [&](CacheRefusal reason) -> std::optional<std::vector<uint8_t>> {
    if (why != nullptr) *why = reason;
    return std::nullopt;
  };
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  if (file.size() < kCacheHeaderSize || ReadField<uint32_t>(bytes, kMagic) != kCacheMagic ||
      ReadField<uint32_t>(bytes, kFormatVersion) != kCacheFormatVersion) {
    return refuse(CacheRefusal::kForeign);
  }
  ModelSourceStamp made_from{ReadField<uint64_t>(bytes, kSourceSize), ReadField<uint64_t>(bytes, kSourceWriteTime),
                             ReadField<uint64_t>(bytes, kSourceHash)};
  if (made_from != stamp) return refuse(CacheRefusal::kForeign);
  // The image must be larger than its header and say its own size, as the file does.
  const uint64_t image_size = file.size() - kCacheHeaderSize;
  const uint8_t* image = bytes + kCacheHeaderSize;
  if (image_size <= kImageHeaderSize || ReadField<uint32_t>(bytes, kImageSize) != image_size ||
      ReadField<uint32_t>(image, image_header::kTotalSize) != image_size ||
      ReadField<uint64_t>(bytes, kImageHash) != ModelHash64(image, image_size)) {
    return refuse(CacheRefusal::kDamaged);
  }
  if (why != nullptr) *why = CacheRefusal::kNone;
  return std::vector<uint8_t>(image, image + image_size);
}

}  // namespace zema
