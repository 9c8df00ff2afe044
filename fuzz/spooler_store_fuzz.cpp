// Arbitrary bytes as the spooler's store: parsing must refuse or accept without a crash, and what
// it accepts must serialise back to a store that parses to the same text.
//
// Every end line of a mutated store would fail its checksum, which would stop the reader before
// any field of the state or of a record is read. So the input is also read with its end lines
// stamped again: each line that starts with the end tag gets the checksum of what it closes (the
// first, every byte before it; each later one, the end line before it and the record between), as
// a store the spooler wrote would have it. The input as it is still reaches the checks themselves.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "spooler/store.h"

namespace {

std::string Checksum(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ULL;  // the store's own sum (FNV-1a, 64 bits)
  for (char c : bytes) hash = (hash ^ static_cast<std::uint8_t>(c)) * 1099511628211ULL;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// The input with every end line carrying the checksum a writer would have given it.
std::string Restamped(std::string_view text) {
  std::string out;
  std::string last_end;  // empty until the whole state is closed
  std::size_t closed = 0;  // where the part the next end line vouches for starts
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find('\n', pos);
    end = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(pos, end - pos);
    pos = end;
    if (!line.starts_with("E\t")) {
      out += line;
      continue;
    }
    const std::string vouched = last_end + out.substr(closed);
    std::string stamped = "E\t" + Checksum(last_end.empty() ? std::string_view(out) : std::string_view(vouched)) + "\n";
    out += stamped;
    closed = out.size();
    last_end = std::move(stamped);
  }
  return out;
}

void Check(std::string_view text) {
  winsim::spooler::State state;
  if (!winsim::spooler::ParseState(text, state)) return;
  std::string again = winsim::spooler::SerializeState(state);
  winsim::spooler::State reread;
  if (!winsim::spooler::ParseState(again, reread) || winsim::spooler::SerializeState(reread) != again) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Check(text);
  const std::string stamped = Restamped(text);
  if (stamped != text) Check(stamped);
  return 0;
}
