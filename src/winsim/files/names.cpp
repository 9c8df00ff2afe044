// Copies, moves and deletes of files, and folders made and removed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "files/call_support.h"
#include "files/file_meta.h"
#include "files/file_object.h"
#include "files/share_locks.h"
#include "internal/clock.h"
#include "internal/fail.h"
#include "internal/faults.h"
#include "internal/file_writes.h"
#include "internal/store_changes.h"
#include "internal/unicode.h"
#include "winsim/errors.h"
#include "winsim/files.h"
#include "winsim/handles.h"

using winsim::internal::Fail;

using winsim::files::MetaTarget;
using winsim::files::ResolveForCall;
using winsim::internal::ResolvedPath;

namespace {

// Folders made by this machine keep their path under this limit unless written as "\\?\".
constexpr size_t kFolderPathLimit = MAX_PATH - 12;

// Follows symbolic links, and answers false when the object is missing or cannot be read.
bool IsDirectory(const std::filesystem::path& host) {
  struct stat st {};
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

DWORD Attributes(const std::filesystem::path& host) {
  return winsim::files::ReadAttributes(MetaTarget{-1, host.c_str()}, IsDirectory(host));
}

// Removing or renaming a file needs delete access, which every open of it must share.
DWORD CheckDeletable(const std::filesystem::path& host) {
  return winsim::files::ProbeShare(host, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
}

// Copies from both file pointers onward in pieces of up to 64 KiB; a successful read of 0 bytes
// marks the end. On false, the last error is that of the read or write that failed.
bool CopyContents(HANDLE from, HANDLE to) {
  std::vector<unsigned char> chunk(64 * 1024);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(from, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr)) return false;
    if (got == 0) return true;
    DWORD put = 0;
    if (!WriteFile(to, chunk.data(), got, &put, nullptr)) return false;
  }
}

}  // namespace

BOOL WINAPI DeleteFileW(LPCWSTR lpFileName) {
  if (winsim::internal::FailNow("DeleteFileW")) return FALSE;
  // A named local lives until the call returns, whichever return is taken; an unnamed temporary
  // would end on this line.
  const winsim::internal::StoreWrite noted;
  auto path = ResolveForCall(lpFileName);
  if (!path) return FALSE;
  if (!path->exists) return Fail(winsim::files::MissingError(*path));
  if (IsDirectory(path->host)) return Fail(ERROR_ACCESS_DENIED);
  // The host's unlink knows nothing of the Windows attributes, so the read-only bit has to be
  // enforced here.
  if (Attributes(path->host) & FILE_ATTRIBUTE_READONLY) return Fail(ERROR_ACCESS_DENIED);
  // Zero is ERROR_SUCCESS, so the branch is taken only when the probe reports a conflict.
  if (DWORD error = CheckDeletable(path->host)) return Fail(error);
  if (unlink(path->host.c_str()) != 0) return Fail(winsim::files::ErrorFromErrno(errno));
  return TRUE;
}

BOOL WINAPI CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) {
  if (winsim::internal::FailNow("CopyFileW")) return FALSE;
  const winsim::internal::StoreWrite noted;
  // Sharing only reads keeps writers out, so the source cannot change halfway through the copy.
  HANDLE from = CreateFileW(lpExistingFileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (from == INVALID_HANDLE_VALUE) return FALSE;
  BY_HANDLE_FILE_INFORMATION info{};
  GetFileInformationByHandle(from, &info);
  // The copy is written first and takes the source's attributes (read-only included) at the end.
  DWORD initial = info.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  HANDLE to = CreateFileW(lpNewFileName, GENERIC_WRITE, 0, nullptr, bFailIfExists ? CREATE_NEW : CREATE_ALWAYS, initial,
                          nullptr);
  if (to == INVALID_HANDLE_VALUE) {
    // Saved first, since closing the source may replace the last error.
    DWORD error = GetLastError();
    CloseHandle(from);
    return Fail(error);
  }
  bool copied = CopyContents(from, to);
  // Taken right after the copy, before the calls below can overwrite the reason for a failure.
  DWORD error = GetLastError();
  // Set after the last write, because each write moves the last-write time to the machine clock.
  if (copied) SetFileTime(to, nullptr, nullptr, &info.ftLastWriteTime);
  CloseHandle(from);
  CloseHandle(to);
  if (!copied) return Fail(error);
  // FILE_ATTRIBUTE_NORMAL is valid only alone, so it is removed before the archive bit is added: a
  // normal source (0x80) gives 0x20 and a read-only one (0x01) gives 0x21. Both handles are closed
  // by now, including the target's, which shared nothing.
  SetFileAttributesW(lpNewFileName, (info.dwFileAttributes & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_ARCHIVE);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL WINAPI MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags) {
  if (winsim::internal::FailNow("MoveFileExW")) return FALSE;
  const winsim::internal::StoreWrite noted;
  // Any other flag, such as MOVEFILE_DELAY_UNTIL_REBOOT, is refused rather than ignored.
  if (dwFlags & ~(MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH))
    return Fail(ERROR_INVALID_PARAMETER);
  auto from = ResolveForCall(lpExistingFileName);
  if (!from) return FALSE;
  if (!from->exists) return Fail(winsim::files::MissingError(*from));
  auto to = ResolveForCall(lpNewFileName);
  if (!to) return FALSE;
  if (!to->parent_exists) return Fail(ERROR_PATH_NOT_FOUND);

  const bool folder = IsDirectory(from->host);
  // The first characters of the full paths are the drive letters. From C: to D:, a file moves only
  // with MOVEFILE_COPY_ALLOWED and a folder not at all.
  if (winsim::internal::UpperChar(from->full[0]) != winsim::internal::UpperChar(to->full[0]) &&
      (folder || !(dwFlags & MOVEFILE_COPY_ALLOWED)))
    return Fail(ERROR_NOT_SAME_DEVICE);
  if (DWORD error = CheckDeletable(from->host)) return Fail(error);

  std::filesystem::path target = to->host;
  // Both names lead to the same host object, so the replace checks do not apply. Moving
  // "readme.txt" to "README.TXT" works without MOVEFILE_REPLACE_EXISTING.
  if (to->exists && to->host == from->host) {
    // Only the case of the name changes: the new name keeps the case the caller wrote.
    auto slash = to->full.find_last_of(u'\\');
    target = std::filesystem::path(to->host).parent_path() / winsim::internal::Utf16ToUtf8(std::u16string_view(to->full).substr(slash + 1));
  } else if (to->exists) {
    // The rename would silently drop the file now at the target, so that file must first pass the
    // tests DeleteFileW makes: not a folder, not read-only, and its opens share deletion.
    if (!(dwFlags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS);
    if (folder || IsDirectory(to->host)) return Fail(ERROR_ACCESS_DENIED);
    if (Attributes(to->host) & FILE_ATTRIBUTE_READONLY) return Fail(ERROR_ACCESS_DENIED);
    if (DWORD error = CheckDeletable(to->host)) return Fail(error);
  }
  if (std::rename(from->host.c_str(), target.c_str()) != 0) return Fail(winsim::files::ErrorFromErrno(errno));
  if (dwFlags & MOVEFILE_WRITE_THROUGH) {
    // The move is on the disk before the call returns: the folder that now holds the name is flushed.
    const int folder = open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The rename has already happened, so a folder that cannot be opened or flushed does not turn
    // the move into a failure.
    if (folder >= 0) {
      fsync(folder);
      close(folder);
    }
  }
  // Reached only after a successful rename; the move counts as a write to the new name.
  winsim::internal::NoteFileWritten(to->full);
  return TRUE;
}

BOOL WINAPI MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) {
  if (winsim::internal::FailNow("MoveFileW")) return FALSE;
  // MOVEFILE_REPLACE_EXISTING is not passed, so a target that is another existing file gives
  // ERROR_ALREADY_EXISTS.
  return MoveFileExW(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
  if (winsim::internal::FailNow("CreateDirectoryW")) return FALSE;
  const winsim::internal::StoreWrite noted;
  // The limit is 260 - 12 = 248, and a path beyond it is reported as ERROR_FILENAME_EXCED_RANGE.
  auto path = ResolveForCall(lpPathName, false, kFolderPathLimit, ERROR_FILENAME_EXCED_RANGE);
  if (!path) return FALSE;
  if (path->exists) return Fail(ERROR_ALREADY_EXISTS);
  if (!path->parent_exists) return Fail(ERROR_PATH_NOT_FOUND);
  if (mkdir(path->host.c_str(), 0777) != 0)
    return Fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : winsim::files::ErrorFromErrno(errno));
  // One reading of the machine clock serves the creation, access and write times, so all three
  // agree; mkdir itself stamped the folder with the host's clock.
  ULONGLONG now = winsim::internal::SystemTime100ns();
  winsim::files::WriteCreationTime(MetaTarget{-1, path->host.c_str()}, now);
  struct timespec times[2] = {winsim::files::TimespecFrom100ns(now), winsim::files::TimespecFrom100ns(now)};
  utimensat(AT_FDCWD, path->host.c_str(), times, 0);
  winsim::files::RecordFileSecurity(path->host, lpSecurityAttributes);
  return TRUE;
}

BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName) {
  if (winsim::internal::FailNow("RemoveDirectoryW")) return FALSE;
  const winsim::internal::StoreWrite noted;
  auto path = ResolveForCall(lpPathName);
  if (!path) return FALSE;
  if (!path->exists) return Fail(winsim::files::MissingError(*path));
  if (!IsDirectory(path->host)) return Fail(ERROR_DIRECTORY);
  if (Attributes(path->host) & FILE_ATTRIBUTE_READONLY) return Fail(ERROR_ACCESS_DENIED);
  // The process keeps its current directory open, so that folder cannot go.
  std::u16string folder = path->full;
  // The comparison below is between whole strings, so the folder is given a closing backslash
  // unless, like a drive's root, it already has one.
  if (folder.back() != u'\\') folder.push_back(u'\\');
  if (winsim::internal::EqualNoCase(folder, winsim::internal::CurrentDirectory())) return Fail(ERROR_SHARING_VIOLATION);
  if (rmdir(path->host.c_str()) != 0) {
    // POSIX lets rmdir report a folder with entries as either ENOTEMPTY or EEXIST, so both become
    // ERROR_DIR_NOT_EMPTY.
    return Fail(errno == ENOTEMPTY || errno == EEXIST ? ERROR_DIR_NOT_EMPTY : winsim::files::ErrorFromErrno(errno));
  }
  return TRUE;
}
