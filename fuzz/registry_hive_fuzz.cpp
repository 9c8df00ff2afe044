// The hive reader on arbitrary bytes: as a whole file, and as a key tree behind a header that
// already passed, so the tree reader is reached without the fuzzer having to match the checksum.
#include <cstddef>
#include <cstdint>

#include "registry/hive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  winsim::internal::Hive hive;
  if (winsim::internal::DecodeHive(data, size, hive)) winsim::internal::EncodeHive(hive);
  ULONGLONG next_id = size > 0 ? data[0] * 64ULL + 2 : 2;
  if (winsim::internal::DecodeHivePayload(data, size, next_id, hive)) {
    // What was accepted must write back to a file that reads again.
    auto bytes = winsim::internal::EncodeHive(hive);
    if (!winsim::internal::DecodeHive(bytes.data(), bytes.size(), hive)) __builtin_trap();
  }
  return 0;
}
