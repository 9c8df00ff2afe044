// The layout of the model cache file: the stored image, byte for byte, then a trailer that binds
// the file to the source it was compiled from and to its own content. The source is named by its
// identity as its open handle reports it (size, last-write time, change time, file id and
// volume): any change of the source moves its change time, so a cache whose trailer names the
// source as it is now holds that source's image, and its FileVersion is the one the trailer
// keeps, without a read of the source. The trailer also keeps where the image's rule tables lie,
// which the image's check needs and its header does not say, and a hash of the image and those
// bounds, so a damaged file is refused before its image is checked. A file of an older format
// (the bare image, the image behind a header, or a shorter trailer) never matches the trailer and
// is rebuilt from the source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/image_bytes.h"
#include "model/model_image.h"

namespace zema {

namespace cache_trailer {
inline constexpr uint32_t kMagic = 0;          // "ZBCS"
inline constexpr uint32_t kFormatVersion = 4;  // kCacheFormatVersion
inline constexpr uint32_t kImageHash = 8;  // of the image and the rule tables' bounds
inline constexpr uint32_t kSourceSize = 16;
inline constexpr uint32_t kSourceWriteTime = 24;   // FILETIME as one 64-bit count
inline constexpr uint32_t kSourceChangeTime = 32;  // the same
inline constexpr uint32_t kSourceFileId = 40;
inline constexpr uint32_t kSourceVolume = 48;
inline constexpr uint32_t kImageSize = 52;
inline constexpr uint32_t kSourceFileVersion = 56;  // 16 UTF-16 characters, NUL-terminated
inline constexpr uint32_t kSourceFileVersionChars = 16;
inline constexpr uint32_t kRuleTables = 88;  // 8 unsigned 32-bit bounds, as ImageRuleTables
}  // namespace cache_trailer
inline constexpr uint32_t kCacheTrailerSize = 120;
inline constexpr uint32_t kCacheMagic = 0x5343425A;
// 2: the header binds the file to its source and carries the hash of the image.
// 3: the hashes run over four lanes.
// 4: each lane takes sixteen bytes per full-width multiply.
// 5: a trailer after the image names the source by its identity and keeps its FileVersion.
// 6: the hash runs over eight lanes that a vector multiply takes four at a time.
// 7: the trailer keeps where the rule area's tables lie.
inline constexpr uint32_t kCacheFormatVersion = 7;

// A fast 64-bit hash of a byte range (not for secrets: it detects damage and mix-ups), in the
// widest form the processor has.
uint64_t ModelHash64(const uint8_t* bytes, size_t size);
// The forms that compute it. Each gives the same value: a cache file written on one processor is
// read on another.
enum class ModelHashForm { kWordByWord, kTwoLaneVectors, kFourLaneVectors };
bool ModelHashFormAvailable(ModelHashForm form);
// The hash in `form`, or word by word where the processor does not have that form.
uint64_t ModelHash64As(ModelHashForm form, const uint8_t* bytes, size_t size);

// What identifies a model source as it is now: its size, its last-write time, its change time
// (which every change of the file moves, also one that keeps the size and sets the write time
// back) and the file id with its volume (a file put in its place is another file).
struct ModelSourceStamp {
  uint64_t size = 0;
  uint64_t write_time = 0;
  uint64_t change_time = 0;
  uint64_t file_id = 0;
  uint32_t volume = 0;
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

// The cache file for a stored image (with its rule area's `tables`) of the source with `stamp`,
// whose FileVersion statement reads `source_version` (at most 15 characters are kept).
std::vector<uint8_t> ModelCacheFileBytes(std::span<const uint8_t> stored, const ImageRuleTables& tables,
                                         const ModelSourceStamp& stamp, std::u16string_view source_version);

// Checks the whole content of a cache file against the source with `stamp`. When it is taken,
// `file` is cut to the stored image it holds (the trailer's bytes dropped, nothing moved),
// `source_version` receives the source's FileVersion and `tables` the bounds of the image's rule
// area's tables, which the image check tests.
CacheRefusal ModelCheckCacheFile(ImageBytes& file, const ModelSourceStamp& stamp, std::u16string& source_version,
                                 ImageRuleTables& tables);

}  // namespace zema
