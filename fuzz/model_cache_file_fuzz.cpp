// Whole model cache files, trailer included, through the check that decides whether a cache is
// taken: a file it takes is cut to the image it holds and would be written again, for the source
// and FileVersion its trailer names, byte for byte as it is; a file it refuses is left as it was.
// What it takes must also pass the image check or be refused by it, with no read outside it.
//
// The trailer's hash refuses nearly every mutation, so each input is also tried with the image
// size and hash stamped again as the writer would stamp them, and against the source stamp its
// own trailer names (the seeds are written for an all-zero stamp).
//
// Seeds: the cache files scripts/fuzz writes with model_cache_fuzz (ZEMA_FUZZ_WRITE_SEEDS), and
// the committed cache of a small model.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "devmode/byte_fields.h"
#include "model/model_cache_file.h"
#include "model/model_image.h"

namespace {

using namespace zema;

using fuzzing::Check;

void Try(const std::vector<uint8_t>& input, const ModelSourceStamp& stamp) {
  ImageBytes file(input.begin(), input.end());
  std::u16string version = u"untouched";
  ImageRuleTables tables;
  const CacheRefusal refusal = ModelCheckCacheFile(file, stamp, version, tables);
  if (refusal != CacheRefusal::kNone) {
    Check(std::equal(file.begin(), file.end(), input.begin(), input.end()), "a refused cache file is left as it was");
    Check(version == u"untouched", "a refused cache file names no FileVersion");
    return;
  }
  Check(file.size() + kCacheTrailerSize == input.size() && std::equal(file.begin(), file.end(), input.begin()),
        "a taken cache file is cut to its image, nothing moved");
  const std::vector<uint8_t> again = ModelCacheFileBytes({file.data(), file.size()}, tables, stamp, version);
  Check(again == input, "a taken cache file is written again byte for byte");
  // The image check decides the rest; an image it takes is read no further here (model_cache_fuzz
  // walks images).
  (void)ModelImageFromStored(std::vector<uint8_t>(file.begin(), file.end()), tables);
}

ModelSourceStamp StampOf(const std::vector<uint8_t>& file) {
  using namespace cache_trailer;
  if (file.size() < kCacheTrailerSize) return {};
  const uint8_t* trailer = file.data() + file.size() - kCacheTrailerSize;
  return {ReadField<uint64_t>(trailer, kSourceSize), ReadField<uint64_t>(trailer, kSourceWriteTime),
          ReadField<uint64_t>(trailer, kSourceChangeTime), ReadField<uint64_t>(trailer, kSourceFileId),
          ReadField<uint32_t>(trailer, kSourceVolume)};
}

// The file with the trailer's and the image's sizes and the image hash stamped for its content.
std::vector<uint8_t> Restamped(std::vector<uint8_t> file) {
  using namespace cache_trailer;
  if (file.size() < kCacheTrailerSize + kImageHeaderSize) return file;
  const size_t image_size = file.size() - kCacheTrailerSize;
  uint8_t* trailer = file.data() + image_size;
  WriteField(trailer, kImageSize, static_cast<uint32_t>(image_size));
  WriteField<uint32_t>(file.data(), image_header::kTotalSize, static_cast<uint32_t>(image_size));
  WriteField(trailer, kImageHash, ModelHash64(file.data(), image_size));
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> input(data, data + size);
  Try(input, {});
  Try(input, StampOf(input));
  const std::vector<uint8_t> stamped = Restamped(input);
  Try(stamped, StampOf(stamped));
  return 0;
}
