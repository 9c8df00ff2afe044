// The hive reader on arbitrary bytes: as a whole file, and as a key tree behind a header that
// already passed, so the tree reader is reached without the fuzzer having to match the checksum.
//
// A mutated hive fails its checksums before the key tree or a change record is read, so the
// input is also read with its checksums stamped again: the header's over the payload it names,
// and each change record's over its body (a record whose length runs past the file is cut to
// what is left; a file with a committed length has that length, cut to the file, stamped too),
// as the writer would have stamped them. What the reader accepts writes back to a file that reads
// again, to the same keys and values: the file written of what it read is written again byte for
// byte. The key tree's form has one way to write each tree (every field in its place, lengths and
// counts before what they count), so a tree read without change records is written again as the
// very bytes it was read from, with the next key id of its header: a field the reader drops or
// misreads shows against the input itself, not only against a second read of the same reader.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_check.h"
#include "registry/hive.h"

namespace {

constexpr std::size_t kHeaderSize = 32;  // a file of the first version
constexpr std::size_t kCommittedHeaderSize = 48;  // a file with its committed length
constexpr std::size_t kNextIdAt = 24;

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
  // A file with a committed length: the length (cut to the file) gets its checksum again.
  const bool commits = Get32(&bytes[8]) == 2 && size >= kCommittedHeaderSize;
  const std::size_t header = commits ? kCommittedHeaderSize : kHeaderSize;
  std::size_t end = size;
  if (commits) {
    std::uint64_t committed = Get32(&bytes[32]) | static_cast<std::uint64_t>(Get32(&bytes[36])) << 32;
    if (committed > size || committed < header) committed = size;
    Put32(&bytes[32], static_cast<std::uint32_t>(committed));
    Put32(&bytes[36], static_cast<std::uint32_t>(committed >> 32));
    Put32(&bytes[40], Checksum(&bytes[32], 8));
    Put32(&bytes[44], 0);
    end = static_cast<std::size_t>(committed);
  }
  std::size_t payload = Get32(&bytes[12]);
  if (payload > end - header) {
    payload = end - header;
    Put32(&bytes[12], static_cast<std::uint32_t>(payload));
  }
  Put32(&bytes[16], Checksum(&bytes[header], payload));
  for (std::size_t pos = header + payload; pos + 8 <= end;) {
    std::size_t body = Get32(&bytes[pos]);
    if (body > end - pos - 8) {
      body = end - pos - 8;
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

// The key tree of `hive` in the file form: the payload of the file the writer makes of it.
std::vector<std::uint8_t> TreeBytes(const winsim::internal::Hive& hive) {
  const auto file = winsim::internal::EncodeHive(hive);
  return {file.begin() + kCommittedHeaderSize, file.end()};
}

// A key tree the reader takes is written again as the bytes it was read from.
void CheckTreeAsRead(const std::uint8_t* data, std::size_t size, std::uint64_t next_id) {
  winsim::internal::Hive tree;
  if (!winsim::internal::DecodeHivePayload(data, size, next_id, tree)) return;
  CheckWritesBack(tree);
  zema::fuzzing::Check(TreeBytes(tree) == std::vector<std::uint8_t>(data, data + size),
                       "a key tree read otherwise than its bytes hold it");
}

void Check(const std::uint8_t* data, std::size_t size) {
  winsim::internal::Hive hive;
  winsim::internal::HiveLayout layout;
  if (!winsim::internal::DecodeHive(data, size, hive, &layout)) return;
  CheckWritesBack(hive);
  // The file's key tree as its header places it, read on its own: the change records after it
  // change the hive, not the bytes of the tree.
  const std::size_t header = layout.commits ? kCommittedHeaderSize : kHeaderSize;
  const std::uint64_t next_id = Get32(data + kNextIdAt) | static_cast<std::uint64_t>(Get32(data + kNextIdAt + 4)) << 32;
  CheckTreeAsRead(data + header, layout.base - header, next_id);
  if (layout.whole == layout.base)
    zema::fuzzing::Check(hive.next_id == next_id, "the next key id read otherwise than the header holds it");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Check(data, size);
  const std::vector<std::uint8_t> stamped = Restamped(data, size);
  Check(stamped.data(), stamped.size());
  // The bytes as a key tree behind a header that passed.
  CheckTreeAsRead(data, size, size > 0 ? data[0] * 64ULL + 2 : 2);
  return 0;
}
