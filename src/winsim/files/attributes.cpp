// Attributes and information by name.
#include <sys/stat.h>

#include <cstring>

#include "files/call_support.h"
#include "files/file_meta.h"
#include "internal/faults.h"
#include "winsim/errors.h"
#include "winsim/files.h"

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

// One resolution of the name and the stat it took: no handle, so no share mode is met, as on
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
  auto path = Existing(FileName);
  if (!path) return FALSE;
  const struct stat& st = path->info;
  const winsim::files::FileFacts facts = winsim::files::DescribeFile(MetaTarget{-1, path->host.c_str()}, st);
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
  std::memcpy(FileInfoBuffer, &info, sizeof info);
  return TRUE;
}
