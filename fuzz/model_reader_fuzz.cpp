// The model-description reader and statements over arbitrary bytes: a model file is outside
// input, so no text may crash the parse, overrun a buffer or loop without end, whatever the
// machine's code page, and whatever parses builds an image that passes its own check.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "code_page_machine.h"
#include "model/model_image.h"
#include "model/model_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  zema::fuzzing::OnEachCodePage([&] {
    zema::ModelParseReport report;
    auto state = zema::ModelParseText(text, &report);
    if (!state) return;
    zema::ImageRuleTables tables;
    std::vector<uint8_t> stored = zema::ModelBuildStoredImage(std::move(state), &tables);
    if (!stored.empty() && !zema::ModelCheckStoredImage(stored, tables)) std::abort();
  });
  return 0;
}
