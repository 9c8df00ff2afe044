/*
 * Forwards model loading to the model cache and returns its answer unchanged.
 */
#include "context/context_seams.h"

#include "model/model_cache.h"

namespace zema {

const ModelImage* ModelLoadImage(DriverContext* context) { return ModelCacheLoadImage(context); }

}  // namespace zema
