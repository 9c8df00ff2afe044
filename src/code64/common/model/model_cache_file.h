// The layout of the model cache file: a header that binds the file to the source it was compiled
// from and to its own content, then the stored image. A cache is taken only when its header is
// of this format, names the source as it is now (size, write time and a hash of its bytes) and
// the hash of the image it carries matches; any other file is rebuilt from the source. A file of
// an older format (the bare image, which begins with its FileVersion text) never matches the
// header and is rebuilt the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zema {

namespace cache_header {
inline constexpr uint32_t kMagic = 0;          // "ZBCS"
inline constexpr uint32_t kFormatVersion = 4;  // kCacheFormatVersion
inline constexpr uint32_t kImageHash = 8;
inline constexpr uint32_t kSourceSize = 16;
inline constexpr uint32_t kSourceWriteTime = 24;  // FILETIME as one 64-bit count
inline constexpr uint32_t kSourceHash = 32;
inline constexpr uint32_t kImageSize = 40;
}  // namespace cache_header
inline constexpr uint32_t kCacheHeaderSize = 48;
inline constexpr uint32_t kCacheMagic = 0x5343425A;
// 2: the header binds the file to its source and carries the hash of the image.
// 3: the hashes run over four lanes.
// 4: each lane takes sixteen bytes per full-width multiply.
inline constexpr uint32_t kCacheFormatVersion = 4;

// A fast 64-bit hash of a byte range (not for secrets: it detects damage and mix-ups).
uint64_t ModelHash64(const uint8_t* bytes, size_t size);
inline uint64_t ModelHash64(std::string_view text) {
  return ModelHash64(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// What identifies a model source: its size, its last-write time and the hash of its bytes.
struct ModelSourceStamp {
  uint64_t size = 0;
  uint64_t write_time = 0;
  uint64_t hash = 0;
  bool operator==(const ModelSourceStamp&) const = default;
};

// Why a cache file was not taken.
enum class CacheRefusal {
  kNone,
  kMissing,        // no file, or it cannot be read
  kStale,          // older than its source
  kForeign,        // another format, or made from another source or another state of it
  kDamaged,        // sizes or the image hash disagree with the content
  kImageRejected,  // the image fails its own check, or its FileVersion is not the source's
};

// The cache file for a stored image of the source with `stamp`.
std::vector<uint8_t> ModelCacheFileBytes(const std::vector<uint8_t>& stored, const ModelSourceStamp& stamp);

// The two halves of the check of a cache file, for a reader that takes the header and the image
// apart: the header of a file of `file_size` bytes (at least kCacheHeaderSize readable at
// `header` when the size allows) against `stamp`, then the image read after it.
CacheRefusal ModelCheckCacheHeader(const uint8_t* header, uint64_t file_size, const ModelSourceStamp& stamp);
CacheRefusal ModelCheckCacheImage(const uint8_t* header, const std::vector<uint8_t>& image);

}  // namespace zema
