#include "files/file_meta.h"

#include <sys/xattr.h>

#include <optional>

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

// The bits SetFileAttributesW may set; the others describe the object itself.
constexpr DWORD kStoredBits = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                              FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                              FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

DWORD ReadAttributes(MetaTarget target, bool is_directory) {
  auto value = ReadValue(target, kAttributesName, 4);
  DWORD stored = value ? static_cast<DWORD>(*value) & kStoredBits : (is_directory ? 0 : FILE_ATTRIBUTE_ARCHIVE);
  if (is_directory) stored |= FILE_ATTRIBUTE_DIRECTORY;
  return stored ? stored : FILE_ATTRIBUTE_NORMAL;
}

bool WriteAttributes(MetaTarget target, DWORD attributes) {
  return WriteValue(target, kAttributesName, attributes & kStoredBits, 4);
}

ULONGLONG ReadCreationTime(MetaTarget target, const struct stat& st) {
  auto created = ReadValue(target, kCreationName, 8);
  return created ? *created : TimespecTo100ns(st.st_mtim);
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

FILETIME ToFileTime(ULONGLONG time100ns) {
  return FILETIME{static_cast<DWORD>(time100ns), static_cast<DWORD>(time100ns >> 32)};
}

ULONGLONG FromFileTime(const FILETIME& ft) {
  return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FileFacts DescribeFile(MetaTarget target, const struct stat& st) {
  FileFacts facts;
  bool is_directory = S_ISDIR(st.st_mode);
  facts.attributes = ReadAttributes(target, is_directory);
  facts.creation = ToFileTime(ReadCreationTime(target, st));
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
