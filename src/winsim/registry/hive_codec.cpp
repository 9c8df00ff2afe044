// The hive file form. Header (48 bytes, little-endian): magic "WSREGHIV", version, payload size,
// payload checksum (FNV-1a), a zero word, the next key id, then the committed length of the file
// u64 with its own checksum u32 and a zero word. Version 1 files (a 32-byte header without the
// committed length, every byte committed) are still read. Payload: the root key record.
//   key:   id u64, last write u64, name length u16 + UTF-16LE name, value count u32 + values,
//          subkey count u32 + subkeys (sorted without regard to case)
//   value: name length u16 + UTF-16LE name, type u32, data size u32 + data
// Change records follow the key tree: size u32 and checksum u32 of the body, then the body:
//   next key id u64, entry count u32, entries:
//   entry: kind u8 (1 the key's own state, 2 the key removed), depth u16 + that many names,
//          state: id u64, last write u64, value count u32 + values; removed: the parent's last write u64
// Reading checks every length against what is left, so a damaged file is refused, not trusted.
// A writer appends a record and then writes the committed length: bytes past it are an append
// that a killed writer left unfinished and are not part of the hive, while a file shorter than
// its committed length, or a committed record that fails its check, is damage.
#include <algorithm>
#include <cstring>
#include <set>

#include "internal/unicode.h"
#include "registry/hive.h"

namespace winsim::internal {
namespace {

constexpr char kMagic[8] = {'W', 'S', 'R', 'E', 'G', 'H', 'I', 'V'};
constexpr DWORD kVersion = 2;
constexpr DWORD kUncommittedVersion = 1;
constexpr size_t kHeaderSize = 48;
constexpr size_t kUncommittedHeaderSize = 32;
constexpr size_t kMinValueRecord = 2 + 4 + 4;
constexpr size_t kMinKeyRecord = 8 + 8 + 2 + 4 + 4;
constexpr size_t kRecordHeaderSize = 8;
constexpr BYTE kPutEntry = 1;
constexpr BYTE kRemoveEntry = 2;

DWORD Checksum(const BYTE* bytes, size_t size) {
  DWORD hash = 2166136261u;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

class Writer {
 public:
  explicit Writer(std::vector<BYTE>& out) : out_(out) {}
  template <class T>
  void Put(T value) {
    for (size_t i = 0; i < sizeof(T); ++i) out_.push_back(static_cast<BYTE>(static_cast<ULONGLONG>(value) >> (8 * i)));
  }
  void PutName(const std::u16string& name) {
    Put(static_cast<WORD>(name.size()));
    for (char16_t c : name) Put(static_cast<WORD>(c));
  }
  void PutBytes(const std::vector<BYTE>& bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }

 private:
  std::vector<BYTE>& out_;
};

void WriteValues(Writer& w, const RegKey& key) {
  w.Put(static_cast<DWORD>(key.values.size()));
  for (const auto& value : key.values) {
    w.PutName(value.name);
    w.Put(value.type);
    w.Put(static_cast<DWORD>(value.data.size()));
    w.PutBytes(value.data);
  }
}

void WriteKey(Writer& w, const RegKey& key) {
  w.Put(key.id);
  w.Put(key.last_write);
  w.PutName(key.name);
  WriteValues(w, key);
  w.Put(static_cast<DWORD>(key.subkeys.size()));
  for (const auto& sub : key.subkeys) WriteKey(w, sub);
}

class Reader {
 public:
  Reader(const BYTE* bytes, size_t size) : bytes_(bytes), size_(size) {}
  size_t Left() const { return size_ - pos_; }
  template <class T>
  bool Get(T& value) {
    if (Left() < sizeof(T)) return false;
    ULONGLONG v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<ULONGLONG>(bytes_[pos_ + i]) << (8 * i);
    pos_ += sizeof(T);
    value = static_cast<T>(v);
    return true;
  }
  bool GetName(std::u16string& name, size_t max_chars) {
    WORD length = 0;
    if (!Get(length) || length > max_chars || Left() < size_t{length} * 2) return false;
    name.resize(length);
    for (auto& c : name) {
      WORD unit = 0;
      Get(unit);
      c = static_cast<char16_t>(unit);
    }
    return true;
  }
  bool GetBytes(std::vector<BYTE>& out, size_t count) {
    if (Left() < count) return false;
    out.assign(bytes_ + pos_, bytes_ + pos_ + count);
    pos_ += count;
    return true;
  }

 private:
  const BYTE* bytes_;
  size_t size_;
  size_t pos_ = 0;
};

bool ReadValues(Reader& r, RegKey& key) {
  DWORD count = 0;
  if (!r.Get(count) || count > r.Left() / kMinValueRecord) return false;
  key.values.resize(count);
  std::set<std::u16string> seen;  // upper-cased: a name may appear once
  for (auto& value : key.values) {
    DWORD size = 0;
    if (!r.GetName(value.name, kMaxValueNameChars) || !r.Get(value.type) || !r.Get(size) || !r.GetBytes(value.data, size))
      return false;
    std::u16string upper = value.name;
    for (auto& c : upper) c = UpperChar(c);
    if (!seen.insert(std::move(upper)).second) return false;
  }
  return true;
}

bool ReadKey(Reader& r, RegKey& key, ULONGLONG next_id, size_t depth) {
  if (depth > kMaxKeyDepth) return false;
  if (!r.Get(key.id) || key.id == 0 || key.id >= next_id || !r.Get(key.last_write)) return false;
  if (!r.GetName(key.name, kMaxKeyNameChars)) return false;
  // Only the root has no name.
  if ((depth == 0) != key.name.empty()) return false;
  if (!ReadValues(r, key)) return false;
  DWORD count = 0;
  if (!r.Get(count) || count > r.Left() / kMinKeyRecord) return false;
  key.subkeys.resize(count);
  for (size_t i = 0; i < count; ++i) {
    if (!ReadKey(r, key.subkeys[i], next_id, depth + 1)) return false;
    // Strictly ascending: the order lookups rely on, and no name twice.
    if (i > 0 && CompareNoCase(key.subkeys[i - 1].name, key.subkeys[i].name) >= 0) return false;
  }
  return true;
}

// One change record's body applied to `hive`.
bool ApplyRecord(Reader& r, Hive& hive) {
  ULONGLONG next_id = 0;
  DWORD count = 0;
  if (!r.Get(next_id) || next_id < hive.next_id || !r.Get(count) || count > r.Left() / 3) return false;
  hive.next_id = next_id;
  for (DWORD e = 0; e < count; ++e) {
    BYTE kind = 0;
    WORD depth = 0;
    if (!r.Get(kind) || !r.Get(depth) || depth > kMaxKeyDepth || depth > r.Left() / 2) return false;
    std::vector<std::u16string> path(depth);
    for (auto& name : path)
      if (!r.GetName(name, kMaxKeyNameChars) || name.empty()) return false;
    RegKey* parent = depth ? Walk(&hive.root, path, depth - 1u) : nullptr;
    if (depth && !parent) return false;
    if (kind == kRemoveEntry) {
      // Gone already when a key was made and removed again within one change.
      RegKey* doomed = depth ? FindSubkey(*parent, path.back()) : nullptr;
      if (!depth || !r.Get(parent->last_write)) return false;
      if (doomed) parent->subkeys.erase(parent->subkeys.begin() + (doomed - parent->subkeys.data()));
      continue;
    }
    if (kind != kPutEntry) return false;
    RegKey state;
    if (!r.Get(state.id) || state.id == 0 || state.id >= next_id || !r.Get(state.last_write) || !ReadValues(r, state))
      return false;
    RegKey* key = &hive.root;
    if (depth) {
      key = FindSubkey(*parent, path.back());
      // Another id under the name is a key removed and made again within the change.
      if (key && key->id != state.id) {
        parent->subkeys.erase(parent->subkeys.begin() + (key - parent->subkeys.data()));
        key = nullptr;
      }
      if (!key) {
        const ULONGLONG parent_written = parent->last_write;  // its own entry says when it changed
        key = &InsertSubkey(hive, *parent, path.back(), state.last_write);
        parent->last_write = parent_written;
        hive.next_id = next_id;  // the insertion drew an id of its own; the record's is the one
        key->id = state.id;
      }
    }
    if (key->id != state.id) return false;
    key->last_write = state.last_write;
    key->values = std::move(state.values);
  }
  return true;
}

}  // namespace

void HiveChanges::Put(std::vector<std::u16string> path) {
  // A key made below a key just made records its parent once.
  if (!entries_.empty() && !entries_.back().removed && entries_.back().path == path) return;
  entries_.push_back({false, std::move(path)});
}

void HiveChanges::Remove(std::vector<std::u16string> path) { entries_.push_back({true, std::move(path)}); }

RegKey* FindSubkey(RegKey& parent, std::u16string_view name) {
  auto it = std::lower_bound(parent.subkeys.begin(), parent.subkeys.end(), name,
                             [](const RegKey& key, std::u16string_view n) { return CompareNoCase(key.name, n) < 0; });
  return it != parent.subkeys.end() && EqualNoCase(it->name, name) ? &*it : nullptr;
}

RegValue* FindValue(RegKey& key, std::u16string_view name) {
  for (auto& value : key.values)
    if (EqualNoCase(value.name, name)) return &value;
  return nullptr;
}

RegKey& InsertSubkey(Hive& hive, RegKey& parent, std::u16string_view name, ULONGLONG now) {
  auto it = std::lower_bound(parent.subkeys.begin(), parent.subkeys.end(), name,
                             [](const RegKey& key, std::u16string_view n) { return CompareNoCase(key.name, n) < 0; });
  RegKey key;
  key.name = std::u16string(name);
  key.id = hive.next_id++;
  key.last_write = now;
  parent.last_write = now;
  return *parent.subkeys.insert(it, std::move(key));
}

std::vector<BYTE> EncodeHive(const Hive& hive) {
  std::vector<BYTE> payload;
  Writer body(payload);
  WriteKey(body, hive.root);

  std::vector<BYTE> out(kMagic, kMagic + sizeof kMagic);
  Writer header(out);
  header.Put(kVersion);
  header.Put(static_cast<DWORD>(payload.size()));
  header.Put(Checksum(payload.data(), payload.size()));
  header.Put(DWORD{0});
  header.Put(hive.next_id);
  const size_t size = kHeaderSize + payload.size();
  const auto commit = EncodeHiveCommit(size);
  out.insert(out.end(), commit.begin(), commit.end());
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

std::vector<BYTE> EncodeHiveCommit(size_t committed) {
  std::vector<BYTE> out;
  Writer w(out);
  w.Put(static_cast<ULONGLONG>(committed));
  w.Put(Checksum(out.data(), out.size()));
  w.Put(DWORD{0});
  return out;
}

std::vector<BYTE> EncodeHiveRecord(const Hive& hive, const HiveChanges& changes) {
  std::vector<BYTE> body;
  Writer w(body);
  w.Put(hive.next_id);
  w.Put(DWORD{0});  // the entry count, known at the end
  DWORD count = 0;
  for (const auto& entry : changes.entries()) {
    const RegKey* key = Walk(&hive.root, entry.path, entry.path.size());
    const RegKey* parent = entry.path.empty() ? nullptr : Walk(&hive.root, entry.path, entry.path.size() - 1);
    // A key made and removed again within the change has no state to record; a removal below a
    // key removed later is part of that one.
    if (entry.removed ? !parent : !key) continue;
    w.Put(entry.removed ? kRemoveEntry : kPutEntry);
    w.Put(static_cast<WORD>(entry.path.size()));
    for (const auto& name : entry.path) w.PutName(name);
    if (entry.removed) {
      w.Put(parent->last_write);
    } else {
      w.Put(key->id);
      w.Put(key->last_write);
      WriteValues(w, *key);
    }
    ++count;
  }
  for (size_t i = 0; i < 4; ++i) body[8 + i] = static_cast<BYTE>(count >> (8 * i));
  std::vector<BYTE> out;
  Writer header(out);
  header.Put(static_cast<DWORD>(body.size()));
  header.Put(Checksum(body.data(), body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

bool DecodeHive(const BYTE* bytes, size_t size, Hive& hive, HiveLayout* layout) {
  if (!bytes || size < kUncommittedHeaderSize || std::memcmp(bytes, kMagic, sizeof kMagic) != 0) return false;
  Reader header(bytes + sizeof kMagic, size - sizeof kMagic);
  DWORD version = 0, payload_size = 0, checksum = 0, zero = 1;
  header.Get(version);
  header.Get(payload_size);
  header.Get(checksum);
  header.Get(zero);
  header.Get(hive.next_id);
  if ((version != kVersion && version != kUncommittedVersion) || zero != 0) return false;
  const size_t header_size = version == kVersion ? kHeaderSize : kUncommittedHeaderSize;
  // What the file says is committed; a file of the first version is committed whole.
  size_t committed = size;
  if (version == kVersion) {
    ULONGLONG length = 0;
    DWORD length_check = 0, tail = 1;
    if (!header.Get(length) || !header.Get(length_check) || !header.Get(tail) || tail != 0) return false;
    if (Checksum(bytes + kHiveCommitAt, sizeof length) != length_check || length > size) return false;
    committed = static_cast<size_t>(length);
  }
  if (committed < header_size || payload_size > committed - header_size) return false;
  const BYTE* payload = bytes + header_size;
  if (Checksum(payload, payload_size) != checksum) return false;
  if (!DecodeHivePayload(payload, payload_size, hive.next_id, hive)) return false;
  size_t pos = header_size + payload_size;
  if (layout) *layout = HiveLayout{pos, pos, version == kVersion};
  while (pos < committed) {
    // A committed record cut short is damage like any other: a write that fails takes its bytes back.
    if (committed - pos < kRecordHeaderSize) return false;
    Reader header_of(bytes + pos, kRecordHeaderSize);
    DWORD body_size = 0, body_checksum = 0;
    header_of.Get(body_size);
    header_of.Get(body_checksum);
    if (body_size > committed - pos - kRecordHeaderSize) return false;
    const BYTE* body = bytes + pos + kRecordHeaderSize;
    if (Checksum(body, body_size) != body_checksum) return false;
    Reader r(body, body_size);
    if (!ApplyRecord(r, hive) || r.Left() != 0) return false;
    pos += kRecordHeaderSize + body_size;
  }
  if (layout) layout->whole = pos;
  return true;
}

bool DecodeHivePayload(const BYTE* bytes, size_t size, ULONGLONG next_id, Hive& hive) {
  Reader body(bytes, size);
  hive.next_id = next_id;
  hive.root = RegKey{};
  return ReadKey(body, hive.root, next_id, 0) && body.Left() == 0;
}

}  // namespace winsim::internal
