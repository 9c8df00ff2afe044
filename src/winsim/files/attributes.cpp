// Attributes and information by name.
#include <sys/stat.h>

#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "files/call_support.h"
#include "files/file_meta.h"
#include "internal/change_watch.h"
#include "internal/faults.h"
#include "internal/store_changes.h"
#include "winsim/errors.h"
#include "winsim/files.h"
#include "winsim/machine.h"

using winsim::files::MetaTarget;
using winsim::files::ResolveForCall;

namespace {

// The existing object a name refers to, resolved into the thread's own ResolvedPath (these calls
// resolve one name each and hold it only until they return); null (last error set) when it is
// missing.
const winsim::internal::ResolvedPath* Existing(LPCWSTR name) {
  thread_local winsim::internal::ResolvedPath path;
  if (!ResolveForCall(name, path)) return nullptr;
  if (!path.exists) {
    SetLastError(winsim::files::MissingError(path));
    return nullptr;
  }
  return &path;
}

// What the by-name query answers: the file's facts, or the error a missing file gives.
struct ByNameAnswer {
  DWORD error = 0;
  FILE_STAT_BASIC_INFORMATION info{};
};

// The answers of the by-name query for paths under a change watch: while the watch notes
// nothing, the file (or its absence), its folders and its stored attributes are as they were
// when the answer was read, so the answer is what a fresh look would give. Kept by the name as
// written, and only for a name that is its own full path, so neither the current folder nor the
// spelling can make one name stand for two files.
class StatByName {
 public:
  static StatByName& Get() {
    static auto* kept = new StatByName;
    return *kept;
  }

  std::optional<ByNameAnswer> Find(LPCWSTR name) {
    std::lock_guard guard(lock_);
    FollowMachine();
    if (answers_.empty()) return std::nullopt;
    auto found = answers_.find(std::u16string_view(name));
    if (found == answers_.end()) return std::nullopt;
    if (!winsim::internal::UnchangedSince(found->second.mark)) {
      answers_.erase(found);
      return std::nullopt;
    }
    return found->second.answer;
  }

  void Keep(std::u16string name, std::uint64_t mark, const ByNameAnswer& answer) {
    std::lock_guard guard(lock_);
    FollowMachine();
    if (answers_.size() >= kMaxNames) answers_.clear();
    answers_.insert_or_assign(std::move(name), Kept{mark, answer});
  }

 private:
  static constexpr size_t kMaxNames = 64;
  struct Kept {
    std::uint64_t mark;
    ByNameAnswer answer;
  };
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view name) const { return std::hash<std::u16string_view>{}(name); }
  };

  void FollowMachine() {
    const winsim::MachineProfile* now = &winsim::CurrentProfile();
    if (now == machine_) return;
    machine_ = now;
    answers_.clear();
  }

  std::mutex lock_;
  const winsim::MachineProfile* machine_ = nullptr;
  std::unordered_map<std::u16string, Kept, NameHash, std::equal_to<>> answers_;
};

FILE_STAT_BASIC_INFORMATION StatBasic(const winsim::internal::ResolvedPath& path) {
  const struct stat& st = path.info;
  const winsim::files::FileFacts facts = winsim::files::DescribeFile(MetaTarget{-1, path.host.c_str()}, st);
  FILE_STAT_BASIC_INFORMATION info{};
  info.FileId.QuadPart = static_cast<LONGLONG>(st.st_ino);
  info.CreationTime.QuadPart = static_cast<LONGLONG>(winsim::files::FromFileTime(facts.creation));
  info.LastAccessTime.QuadPart = static_cast<LONGLONG>(winsim::files::FromFileTime(facts.last_access));
  info.LastWriteTime.QuadPart = static_cast<LONGLONG>(winsim::files::FromFileTime(facts.last_write));
  info.ChangeTime.QuadPart = static_cast<LONGLONG>(winsim::files::TimespecTo100ns(st.st_ctim));
  info.AllocationSize.QuadPart = static_cast<LONGLONG>(st.st_blocks) * 512;
  info.EndOfFile.QuadPart = static_cast<LONGLONG>(facts.size);
  info.FileAttributes = facts.attributes;
  info.NumberOfLinks = static_cast<DWORD>(st.st_nlink);
  info.DeviceType = FILE_DEVICE_DISK;
  info.VolumeSerialNumber.QuadPart = static_cast<LONGLONG>(st.st_dev);
  const auto id = static_cast<ULONGLONG>(st.st_ino);
  for (int i = 0; i < 8; ++i) info.FileId128.Identifier[i] = static_cast<BYTE>(id >> (8 * i));
  return info;
}

// A fresh look at `name` through `path`; none (last error set) when the name itself is refused.
std::optional<ByNameAnswer> Look(LPCWSTR name, winsim::internal::ResolvedPath& path) {
  if (!ResolveForCall(name, path)) return std::nullopt;
  if (!path.exists) return ByNameAnswer{winsim::files::MissingError(path), {}};
  return ByNameAnswer{0, StatBasic(path)};
}

// The first name along `host` that does not exist: a watch on it notes its making, where a watch
// cannot be put on anything beneath it.
std::string FirstMissing(std::string host) {
  for (size_t slash = host.rfind('/'); slash != std::string::npos && slash > 0; slash = host.rfind('/')) {
    struct stat st;
    if (stat(host.substr(0, slash).c_str(), &st) == 0) break;
    host.resize(slash);
  }
  return host;
}

// Looks at `name` and, when it names a file or none by its own full path, puts the path under
// watch and looks again, so the answer kept was read with the watch in place.
std::optional<ByNameAnswer> LookAndKeep(LPCWSTR name) {
  thread_local winsim::internal::ResolvedPath path;
  std::optional<ByNameAnswer> first = Look(name, path);
  std::u16string full;
  if (!first || path.is_directory || winsim::internal::FullWindowsPath(name, full) != ERROR_SUCCESS || full != name)
    return first;
  const std::string host = path.host;
  const auto mark =
      winsim::internal::ArmChangeWatch(winsim::MachineRoot().native(), path.exists ? host : FirstMissing(host));
  if (!mark) return first;
  std::optional<ByNameAnswer> again = Look(name, path);
  if (again && !path.is_directory && path.host == host) StatByName::Get().Keep(std::move(full), *mark, *again);
  return again;
}

}  // namespace

DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName) {
  if (winsim::internal::FailNow("GetFileAttributesW")) return INVALID_FILE_ATTRIBUTES;
  auto path = Existing(lpFileName);
  if (!path) return INVALID_FILE_ATTRIBUTES;
  // The resolution's stat found the object; its stored bits are all that is left to read.
  return winsim::files::ReadAttributes(MetaTarget{-1, path->host.c_str()}, path->info);
}

BOOL WINAPI SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes) {
  if (winsim::internal::FailNow("SetFileAttributesW")) return FALSE;
  const winsim::internal::StoreWrite noted;
  auto path = Existing(lpFileName);
  if (!path) return FALSE;
  if (!winsim::files::WriteAttributes(MetaTarget{-1, path->host.c_str()}, dwFileAttributes)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation) {
  if (winsim::internal::FailNow("GetFileAttributesExW")) return FALSE;
  if (fInfoLevelId != GetFileExInfoStandard || !lpFileInformation) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto path = Existing(lpFileName);
  if (!path) return FALSE;
  const winsim::files::FileFacts facts = winsim::files::DescribeFile(MetaTarget{-1, path->host.c_str()}, path->info);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  winsim::files::FillStandard(facts, data);
  *static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(lpFileInformation) = data;
  return TRUE;
}

// One resolution of the name and the stat it took, or the answer (facts or missing file) kept
// for the name while its watch notes no change: no handle, so no share mode is met, as on
// Windows, where the query needs no more than the right to read attributes.
BOOL WINAPI GetFileInformationByName(PCWSTR FileName, FILE_INFO_BY_NAME_CLASS FileInformationClass,
                                     PVOID FileInfoBuffer, ULONG FileInfoBufferSize) {
  if (winsim::internal::FailNow("GetFileInformationByName")) return FALSE;
  if (FileInformationClass != FileStatBasicByNameInfo || !FileInfoBuffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (FileInfoBufferSize < sizeof(FILE_STAT_BASIC_INFORMATION)) {
    SetLastError(ERROR_BAD_LENGTH);
    return FALSE;
  }
  std::optional<ByNameAnswer> answer = StatByName::Get().Find(FileName);
  if (!answer) answer = LookAndKeep(FileName);
  if (!answer) return FALSE;
  if (answer->error) {
    SetLastError(answer->error);
    return FALSE;
  }
  std::memcpy(FileInfoBuffer, &answer->info, sizeof answer->info);
  return TRUE;
}
