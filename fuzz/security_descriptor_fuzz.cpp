// Stored security descriptors are read back from files under the machine root: whatever those
// bytes are, reading stays inside them, and what is read writes back to the same pieces.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "internal/security.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto parts = winsim::internal::ReadSelfRelative(data, size);
  if (!parts) return 0;
  std::vector<BYTE> written = winsim::internal::WriteSelfRelative(*parts);
  auto again = winsim::internal::ReadSelfRelative(written.data(), written.size());
  if (!again || again->owner != parts->owner || again->group != parts->group || again->dacl != parts->dacl ||
      again->sacl != parts->sacl || again->control != parts->control)
    std::abort();
  return 0;
}
