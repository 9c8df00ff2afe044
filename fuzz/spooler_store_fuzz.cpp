// Arbitrary bytes as the spooler's store: parsing must refuse or accept without a crash, and what
// it accepts must serialise back to a store that parses to the same text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "spooler/store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  winsim::spooler::State state;
  if (!winsim::spooler::ParseState(text, state)) return 0;
  std::string again = winsim::spooler::SerializeState(state);
  winsim::spooler::State reread;
  if (!winsim::spooler::ParseState(again, reread) || winsim::spooler::SerializeState(reread) != again) std::abort();
  return 0;
}
