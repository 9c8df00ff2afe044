// The hive reader on arbitrary bytes: as a whole file, and as a key tree behind a header that
// already passed, so the tree reader is reached without the fuzzer having to match the checksum.
//
// A mutated hive fails its checksums before the key tree or a change record is read, so the
// input is also read with its checksums stamped again: the header's over the payload it names,
// and each change record's over its body (a record whose length runs past the file is cut to
// what is left), as the writer would have stamped them. What the reader accepts writes back to a
// file that reads again, to the same keys and values: the file written of what it read is
// written again byte for byte.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "registry/hive.h"

namespace {

constexpr std::size_t kHeaderSize = 32;

std::uint32_t Checksum(const std::uint8_t* bytes, std::size_t size) {
  std::uint32_t hash = 2166136261u;  // the hive's own sum (FNV-1a, 32 bits)
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}
std::uint32_t Get32(const std::uint8_t* at) {
  return at[0] | static_cast<std::uint32_t>(at[1]) << 8 | static_cast<std::uint32_t>(at[2]) << 16 |
         static_cast<std::uint32_t>(at[3]) << 24;
}
void Put32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::vector<std::uint8_t> Restamped(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  if (size < kHeaderSize) return bytes;
  std::size_t payload = Get32(&bytes[12]);
  if (payload > size - kHeaderSize) {
    payload = size - kHeaderSize;
    Put32(&bytes[12], static_cast<std::uint32_t>(payload));
  }
  Put32(&bytes[16], Checksum(&bytes[kHeaderSize], payload));
  for (std::size_t pos = kHeaderSize + payload; pos + 8 <= size;) {
    std::size_t body = Get32(&bytes[pos]);
    if (body > size - pos - 8) {
      body = size - pos - 8;
      Put32(&bytes[pos], static_cast<std::uint32_t>(body));
    }
    Put32(&bytes[pos + 4], Checksum(&bytes[pos + 8], body));
    pos += 8 + body;
  }
  return bytes;
}

bool SameKey(const winsim::internal::RegKey& a, const winsim::internal::RegKey& b) {
  if (a.name != b.name || a.id != b.id || a.last_write != b.last_write || a.values.size() != b.values.size() ||
      a.subkeys.size() != b.subkeys.size())
    return false;
  for (std::size_t i = 0; i < a.values.size(); ++i)
    if (a.values[i].name != b.values[i].name || a.values[i].type != b.values[i].type ||
        a.values[i].data != b.values[i].data)
      return false;
  for (std::size_t i = 0; i < a.subkeys.size(); ++i)
    if (!SameKey(a.subkeys[i], b.subkeys[i])) return false;
  return true;
}

// `hive` written to a file must read again to the same keys and values, which write the same file.
void CheckWritesBack(const winsim::internal::Hive& hive) {
  const auto bytes = winsim::internal::EncodeHive(hive);
  winsim::internal::Hive again;
  if (!winsim::internal::DecodeHive(bytes.data(), bytes.size(), again)) __builtin_trap();
  if (again.next_id != hive.next_id || !SameKey(again.root, hive.root)) __builtin_trap();
  if (winsim::internal::EncodeHive(again) != bytes) __builtin_trap();
}

void Check(const std::uint8_t* data, std::size_t size) {
  winsim::internal::Hive hive;
  if (winsim::internal::DecodeHive(data, size, hive)) CheckWritesBack(hive);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Check(data, size);
  const std::vector<std::uint8_t> stamped = Restamped(data, size);
  Check(stamped.data(), stamped.size());
  winsim::internal::Hive hive;
  ULONGLONG next_id = size > 0 ? data[0] * 64ULL + 2 : 2;
  if (winsim::internal::DecodeHivePayload(data, size, next_id, hive)) {
    // What was accepted must write back to a file that reads again.
    CheckWritesBack(hive);
  }
  return 0;
}
