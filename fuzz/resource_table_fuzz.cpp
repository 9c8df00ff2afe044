// The resource table reader on arbitrary bytes: every entry it accepts must lie inside them.
#include <cstdint>
#include <cstring>
#include <vector>

#include "internal/resource_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The table sits four-byte aligned in its library; keep that so data offsets mean the same.
  std::vector<uint32_t> aligned((size + 3) / 4);
  if (size) std::memcpy(aligned.data(), data, size);
  auto* bytes = reinterpret_cast<const BYTE*>(aligned.data());
  auto table = winsim::internal::ParseResourceTable(bytes, size);
  if (!table) return 0;
  volatile BYTE sink = 0;
  for (const auto& entry : table->entries) {
    if (entry.data < bytes || entry.data + entry.size > bytes + size) __builtin_trap();
    for (DWORD i = 0; i < entry.size; ++i) sink = sink ^ entry.data[i];
  }
  return 0;
}
