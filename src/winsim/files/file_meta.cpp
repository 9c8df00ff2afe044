#include "files/file_meta.h"

#include <sys/xattr.h>

#include <ctime>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "internal/store_file.h"
#include "winsim/errors.h"

namespace winsim::files {
namespace {

constexpr const char* kAttributesName = "user.winsim.attributes";
constexpr const char* kCreationName = "user.winsim.created";
constexpr ULONGLONG kEpochDifference100ns = 116444736000000000ULL;  // 1601-01-01 to 1970-01-01

// A little-endian value of exactly `size` bytes, or nothing when absent.
std::optional<ULONGLONG> ReadValue(MetaTarget target, const char* name, size_t size) {
  unsigned char bytes[8] = {};
  ssize_t got = target.fd >= 0 ? fgetxattr(target.fd, name, bytes, sizeof bytes)
                               : getxattr(target.path, name, bytes, sizeof bytes);
  if (got != static_cast<ssize_t>(size)) return std::nullopt;
  ULONGLONG v = 0;
  for (size_t i = 0; i < size; ++i) v |= static_cast<ULONGLONG>(bytes[i]) << (8 * i);
  return v;
}

bool WriteValue(MetaTarget target, const char* name, ULONGLONG v, size_t size) {
  unsigned char bytes[8];
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(v >> (8 * i));
  int rc = target.fd >= 0 ? fsetxattr(target.fd, name, bytes, size, 0)
                          : setxattr(target.path, name, bytes, size, 0);
  return rc == 0;
}

// The stored values of the host objects described lately, each read once and kept for the state
// the object was in (its stat). Every change of an extended attribute moves the object's
// status-change time, which no caller can set back; a value is kept only when the object's last
// change lay further back than the file system's coarsest clock tick when the read began, so any
// later change shows in the stat that every query takes, and a kept value never answers for it.
class StoredValues {
 public:
  static constexpr size_t kMaxObjects = 4096;  // a process's working set of files and folders

  enum Field { kAttributes, kCreation, kFields };
  using Values = std::optional<ULONGLONG>[kFields];

  // The values of the fields in `fields` (a bit each) into `values`: those kept for this state of
  // the object under one hold of the lock, the rest read from the object.
  void Read(MetaTarget target, const struct stat& st, unsigned fields, Values& values) {
    const Key key{st.st_dev, st.st_ino};
    const internal::FileIdentity state = internal::FileIdentity::Of(st);
    {
      std::lock_guard guard(lock_);
      auto found = objects_.find(key);
      if (found != objects_.end() && found->second.state == state) {
        for (int field = 0; field < kFields; ++field) {
          if ((fields & (1u << field)) && found->second.known[field]) {
            values[field] = found->second.values[field];
            fields &= ~(1u << field);
          }
        }
      }
    }
    if (!fields) return;
    timespec started{};
    clock_gettime(CLOCK_REALTIME, &started);
    for (int field = 0; field < kFields; ++field) {
      if (fields & (1u << field)) values[field] = ReadValue(target, kNames[field], kSizes[field]);
    }
    if (!internal::SettledBefore(state, started)) return;
    std::lock_guard guard(lock_);
    if (objects_.size() >= kMaxObjects && !objects_.count(key)) objects_.clear();
    Object& object = objects_[key];
    if (!(object.state == state)) object = Object{state, {}, {}};
    for (int field = 0; field < kFields; ++field) {
      if (!(fields & (1u << field))) continue;
      object.known[field] = true;
      object.values[field] = values[field];
    }
  }

 private:
  static constexpr const char* kNames[kFields] = {kAttributesName, kCreationName};
  static constexpr size_t kSizes[kFields] = {4, 8};

  struct Key {
    dev_t device;
    ino_t inode;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& key) const {
      return std::hash<ULONGLONG>()(static_cast<ULONGLONG>(key.inode) * 0x9E3779B97F4A7C15ull ^
                                    static_cast<ULONGLONG>(key.device));
    }
  };
  struct Object {
    internal::FileIdentity state;
    bool known[kFields];
    std::optional<ULONGLONG> values[kFields];
  };

  std::mutex lock_;
  std::unordered_map<Key, Object, KeyHash> objects_;
};

StoredValues& Stored() {
  static auto* values = new StoredValues;
  return *values;
}

// The bits SetFileAttributesW may set; the others describe the object itself.
constexpr DWORD kStoredBits = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                              FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                              FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

DWORD AttributesFrom(std::optional<ULONGLONG> value, bool is_directory) {
  DWORD stored = value ? static_cast<DWORD>(*value) & kStoredBits : (is_directory ? 0 : FILE_ATTRIBUTE_ARCHIVE);
  if (is_directory) stored |= FILE_ATTRIBUTE_DIRECTORY;
  return stored ? stored : FILE_ATTRIBUTE_NORMAL;
}

}  // namespace

DWORD ReadAttributes(MetaTarget target, bool is_directory) {
  return AttributesFrom(ReadValue(target, kAttributesName, 4), is_directory);
}

DWORD ReadAttributes(MetaTarget target, const struct stat& st) {
  StoredValues::Values values;
  Stored().Read(target, st, 1u << StoredValues::kAttributes, values);
  return AttributesFrom(values[StoredValues::kAttributes], S_ISDIR(st.st_mode));
}

bool WriteAttributes(MetaTarget target, DWORD attributes) {
  return WriteValue(target, kAttributesName, attributes & kStoredBits, 4);
}

namespace {

ULONGLONG CreationFrom(std::optional<ULONGLONG> value, const struct stat& st) {
  return value ? *value : TimespecTo100ns(st.st_mtim);
}

}  // namespace

ULONGLONG ReadCreationTime(MetaTarget target, const struct stat& st) {
  StoredValues::Values values;
  Stored().Read(target, st, 1u << StoredValues::kCreation, values);
  return CreationFrom(values[StoredValues::kCreation], st);
}

bool WriteCreationTime(MetaTarget target, ULONGLONG time100ns) {
  return WriteValue(target, kCreationName, time100ns, 8);
}

ULONGLONG TimespecTo100ns(const struct timespec& ts) {
  LONGLONG units = static_cast<LONGLONG>(ts.tv_sec) * 10000000LL + ts.tv_nsec / 100;
  return static_cast<ULONGLONG>(units + static_cast<LONGLONG>(kEpochDifference100ns));
}

struct timespec TimespecFrom100ns(ULONGLONG time100ns) {
  LONGLONG since_1970 = static_cast<LONGLONG>(time100ns) - static_cast<LONGLONG>(kEpochDifference100ns);
  LONGLONG seconds = since_1970 / 10000000LL;
  LONGLONG rest = since_1970 % 10000000LL;
  if (rest < 0) {
    rest += 10000000LL;
    --seconds;
  }
  struct timespec ts {};
  ts.tv_sec = static_cast<time_t>(seconds);
  ts.tv_nsec = static_cast<decltype(ts.tv_nsec)>(rest * 100);
  return ts;
}

FileFacts DescribeFile(MetaTarget target, const struct stat& st) {
  FileFacts facts;
  bool is_directory = S_ISDIR(st.st_mode);
  // Both stored values in one look at what is kept.
  StoredValues::Values values;
  Stored().Read(target, st, (1u << StoredValues::kAttributes) | (1u << StoredValues::kCreation), values);
  facts.attributes = AttributesFrom(values[StoredValues::kAttributes], is_directory);
  facts.creation = ToFileTime(CreationFrom(values[StoredValues::kCreation], st));
  facts.last_access = ToFileTime(TimespecTo100ns(st.st_atim));
  facts.last_write = ToFileTime(TimespecTo100ns(st.st_mtim));
  facts.size = is_directory ? 0 : static_cast<ULONGLONG>(st.st_size);
  return facts;
}

bool DescribePath(const std::filesystem::path& host, FileFacts& facts) {
  struct stat st {};
  if (stat(host.c_str(), &st) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  facts = DescribeFile(MetaTarget{-1, host.c_str()}, st);
  return true;
}

}  // namespace winsim::files
