// The model-description reader and statements over arbitrary bytes: a model file is outside
// input, so no text may crash the parse, overrun a buffer or loop without end.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/model_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zema::ModelParseReport report;
  auto state = zema::ModelParseText(std::string_view(reinterpret_cast<const char*>(data), size), &report);
  (void)state;
  return 0;
}
