// Bitmap files a user or a model names are read by the pages: whatever the bytes, the reader
// answers a failure code or a layout whose palette and rows lie inside the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "pages/bitmap_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A block of exactly the input's size: a read past it is a fault the sanitiser reports.
  std::vector<uint8_t> bytes(data, data + size);
  zema::ui::BmpLayout layout;
  if (zema::ui::ResParseBmp(bytes.data(), bytes.size(), &layout) != zema::ui::kBmpOk) return 0;
  if (14ull + layout.header_bytes + layout.pixel_bytes > size) std::abort();
  if (layout.width <= 0 || layout.height == 0) std::abort();
  return 0;
}
