// The model cache: the compiled image of a model description kept in a binary cache file beside
// its source (extension "BCS") for every process, and in the process image list, one image per
// source file as it is now, for the life of the library.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/image_bytes.h"
#include "model/model_cache_file.h"
#include "model/model_image.h"
#include "winsim/types.h"

namespace zema {

struct DriverContext;

// How a load came by its image, or why it has none.
enum class ModelLoadOutcome {
  kListed,          // the image of the process image list
  kCacheTaken,      // the cache file passed every check
  kCacheRebuilt,    // a cache file failed a check: compiled from the source and written again
  kCacheWritten,    // there was no cache file: compiled and written
  kNotCached,       // compiled; the source's FileVersion keeps it out of the cache file
  kNoModelName,     // the data file's name names no model description
  kSourceNotFound,  // the model description is not there
  kDoesNotCompile,  // it cannot be read or parsed
  kTooLarge,        // it passes the limits of a model's conditions or image: refused
};
struct ModelLoadReport {
  ModelLoadOutcome outcome = ModelLoadOutcome::kDoesNotCompile;
  CacheRefusal refusal = CacheRefusal::kNone;  // why a cache file there was not taken
};

// The image for the context's printer: the driver data file of the context's driver record, else
// that of its second printer handle. What the context's image slot receives; null when there is
// no usable source.
const ModelImage* ModelCacheLoadImage(DriverContext* context);

// The same for a known driver data file. `context` gives the model record (flag bit 1: the data
// file is a "ZCD" file that names its "ZCS" source; the expected model-data version) and the
// settings mutex; a null context uses the built-in record.
const ModelImage* ModelLoadImageForDataFile(DriverContext* context, std::u16string_view data_file,
                                            ModelLoadReport* report = nullptr);

// The source path of a data file: with `names_source` a "ZCD" file becomes its "ZCS" source;
// without it the file must itself be the "ZCS" source. None for any other name.
std::optional<std::u16string> ModelSourceOfDataFile(std::u16string_view data_file, bool names_source);

// The cache file beside a source: the extension replaced by (or, without one, extended by) "BCS".
std::u16string ModelMakeCachePath(std::u16string_view source);

// The process image list, keyed by the full source path compared without regard to case and the
// source's stamp: the library may stay loaded from one job to the next, so an image listed for a
// source since changed is never answered again. It stays listed, as contexts made from it may
// still hold it.
const ModelImage* ModelCacheFind(std::u16string_view source, const ModelSourceStamp& stamp);
const ModelImage* ModelCacheAdd(std::unique_ptr<ModelImage> image, std::u16string_view source,
                                const ModelSourceStamp& stamp);
// The number the process's image list gave `image`, or 0 when the list does not hold it. The list
// keeps an image, unchanged, until it is freed, and never gives its number to another image, so
// the number tells an image from one made later at the same address.
std::uint64_t ModelCacheSerialOf(const ModelImage* image);
void ModelFreeCache();

// A model source as read once: its bytes and its stamp. None when it cannot be read.
struct ModelSource {
  ModelTextBytes content;
  ModelSourceStamp stamp;
  std::string_view text() const { return {content.data(), content.size()}; }
};
std::optional<ModelSource> ModelReadSource(std::u16string_view source);

// The stamp of a source open for reading. None when its handle cannot tell.
std::optional<ModelSourceStamp> ModelSourceStampOf(HANDLE source);
// The same stamp taken by the source's name, without opening it. None when it is not there.
std::optional<ModelSourceStamp> ModelSourceStampByName(std::u16string_view source);

// The stored image of a cache file, where its rule area's tables lie and the FileVersion of the
// source it was compiled from.
struct ModelCachedImage {
  ImageBytes stored;
  ImageRuleTables tables;
  std::u16string source_version;
};

// The cache file's stored image when the cache is at least as new as its source (as of `stamp`),
// its trailer binds it to the source with `stamp` and its content is whole; none otherwise, with
// the reason in `why`. The image itself is not checked here.
std::optional<ModelCachedImage> ModelLoadCachedImage(std::u16string_view source, const ModelSourceStamp& stamp,
                                                     CacheRefusal* why = nullptr);
void ModelDeleteCache(std::u16string_view source);
void ModelWriteCache(std::span<const uint8_t> stored, const ImageRuleTables& tables, std::u16string_view source,
                     const ModelSourceStamp& stamp, std::u16string_view source_version);

// Compiles the source into a relocated image; with `write_permission` and a FileVersion equal to
// `expected_version` the stored image is written to the cache file first. Null when the source
// does not compile; `too_large` then tells whether it was refused for passing the limits.
std::unique_ptr<ModelImage> ModelCompileImage(std::u16string_view source, bool write_permission,
                                              std::u16string_view expected_version, bool* too_large = nullptr);
std::unique_ptr<ModelImage> ModelCompileSource(const ModelSource& content, std::u16string_view source,
                                               bool write_permission, std::u16string_view expected_version,
                                               bool* too_large = nullptr);

}  // namespace zema
