// Attributes by name.
#include <sys/stat.h>

#include "files/call_support.h"
#include "files/file_meta.h"
#include "internal/faults.h"
#include "winsim/errors.h"
#include "winsim/files.h"

using winsim::files::MetaTarget;
using winsim::files::ResolveForCall;

namespace {

// The existing object a name refers to; nothing (last error set) when it is missing.
std::optional<winsim::internal::ResolvedPath> Existing(LPCWSTR name) {
  auto path = ResolveForCall(name);
  if (path && !path->exists) {
    SetLastError(winsim::files::MissingError(*path));
    return std::nullopt;
  }
  return path;
}

}  // namespace

DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName) {
  if (winsim::internal::FailNow("GetFileAttributesW")) return INVALID_FILE_ATTRIBUTES;
  auto path = Existing(lpFileName);
  if (!path) return INVALID_FILE_ATTRIBUTES;
  // The resolution's stat found the object; its stored bits are all that is left to read.
  return winsim::files::ReadAttributes(MetaTarget{-1, path->host.c_str()}, path->is_directory);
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
