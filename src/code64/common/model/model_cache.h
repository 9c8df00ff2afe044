// The model cache: the compiled image of a model description kept in a binary cache file beside
// its source (extension "BCS") for every process, and in the process image list, one image per
// source file, for the life of the library.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/model_image.h"

namespace zema {

struct DriverContext;

// The image for the context's printer: the driver data file of the context's driver record, else
// that of its second printer handle. What the context's image slot receives; null when there is
// no usable source.
const ModelImage* ModelCacheLoadImage(DriverContext* context);

// The same for a known driver data file. `context` gives the model record (flag bit 1: the data
// file is a "ZCD" file that names its "ZCS" source; the expected model-data version) and the
// settings mutex; a null context uses the built-in record.
const ModelImage* ModelLoadImageForDataFile(DriverContext* context, std::u16string_view data_file);

// The source path of a data file: with `names_source` a "ZCD" file becomes its "ZCS" source;
// without it the file must itself be the "ZCS" source. None for any other name.
std::optional<std::u16string> ModelSourceOfDataFile(std::u16string_view data_file, bool names_source);

// The cache file beside a source: the extension replaced by (or, without one, extended by) "BCS".
std::u16string ModelMakeCachePath(std::u16string_view source);

// The process image list, keyed by the full source path compared without regard to case.
const ModelImage* ModelCacheFind(std::u16string_view source);
const ModelImage* ModelCacheAdd(std::unique_ptr<ModelImage> image, std::u16string_view source);
void ModelFreeCache();

// The stored image of the cache file when the cache is at least as new as its source and its
// size field matches the file; none otherwise. The content is not checked further here.
std::optional<std::vector<uint8_t>> ModelLoadCachedImage(std::u16string_view source);
void ModelDeleteCache(std::u16string_view source);
void ModelWriteCache(const std::vector<uint8_t>& stored, std::u16string_view source);

// Compiles the source into a relocated image; with `write_permission` and a FileVersion equal to
// `expected_version` the stored image is written to the cache file first. Null when the source
// does not compile.
std::unique_ptr<ModelImage> ModelCompileImage(std::u16string_view source, bool write_permission,
                                              std::u16string_view expected_version);

}  // namespace zema
