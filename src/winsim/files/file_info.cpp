// Times and information of an open file.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "files/file_meta.h"
#include "files/file_object.h"
#include "internal/fail.h"
#include "internal/faults.h"
#include "internal/store_changes.h"
#include "winsim/errors.h"
#include "winsim/files.h"

using winsim::internal::Fail;

using winsim::files::ErrorFromErrno;
using winsim::files::FileFacts;
using winsim::files::FromFileTime;
using winsim::files::LookupFile;
using winsim::files::MetaTarget;

namespace {

// One fstat supplies both the facts and the raw stat, so a caller that mixes them describes a
// single moment. On failure facts is not filled and the last error is set.
bool Describe(winsim::files::FileObject& file, FileFacts& facts, struct stat& st) {
  if (fstat(file.fd, &st) != 0) return Fail(ErrorFromErrno(errno));
  file.NoteStat(st);
  facts = winsim::files::DescribeFile(MetaTarget{file.fd, nullptr}, st);
  return true;
}

// A FILETIME of zero leaves that time alone; all ones asks Windows to stop updating it, which
// here also means leaving it.
bool Changes(const FILETIME* time) {
  // A null pointer counts the same as a zero time, so SetFileTime needs no separate null checks
  // before it dereferences.
  if (!time) return false;
  ULONGLONG value = FromFileTime(*time);
  return value != 0 && value != ~0ULL;
}

}  // namespace

// Each output pointer may be null and is then skipped. The three times come from the same stat,
// except a stored creation time; without one, the creation time falls back to the last write time
// in that stat.
BOOL WINAPI GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime, LPFILETIME lpLastWriteTime) {
  if (winsim::internal::FailNow("GetFileTime")) return FALSE;
  auto file = LookupFile(hFile);
  if (!file) return FALSE;
  struct stat st {};
  if (fstat(file->fd, &st) != 0) return Fail(ErrorFromErrno(errno));
  file->NoteStat(st);
  // The creation time is the only one kept apart from the host times: read it only when asked.
  if (lpCreationTime) *lpCreationTime = winsim::files::ToFileTime(winsim::files::ReadCreationTime(MetaTarget{file->fd, nullptr}, st));
  // Host times are cut down to whole 100 ns units: a nanosecond part of 1,234,567 becomes 12,345
  // units.
  if (lpLastAccessTime) *lpLastAccessTime = winsim::files::ToFileTime(winsim::files::TimespecTo100ns(st.st_atim));
  if (lpLastWriteTime) *lpLastWriteTime = winsim::files::ToFileTime(winsim::files::TimespecTo100ns(st.st_mtim));
  return TRUE;
}

BOOL WINAPI SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime, const FILETIME* lpLastAccessTime,
                        const FILETIME* lpLastWriteTime) {
  if (winsim::internal::FailNow("SetFileTime")) return FALSE;
  const winsim::internal::StoreWrite noted;
  auto file = LookupFile(hFile);
  if (!file) return FALSE;
  if (!file->can_write_attributes) return Fail(ERROR_ACCESS_DENIED);
  // WriteFile and SetEndOfFile hold this lock while they note a write, so fixed_write_time and the
  // host time set below cannot interleave with them on the same file object.
  std::lock_guard guard(file->lock);
  // The creation time lives in an extended attribute, apart from the times futimens sets. Writing
  // it first means that a failure here leaves the access and write times alone.
  if (Changes(lpCreationTime) &&
      !winsim::files::WriteCreationTime(MetaTarget{file->fd, nullptr}, FromFileTime(*lpCreationTime)))
    return Fail(ErrorFromErrno(errno));
  // Slot 0 is the access time and slot 1 the write time. UTIME_OMIT tells futimens to keep the
  // host's value, so a slot not filled below changes nothing.
  struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
  if (Changes(lpLastAccessTime)) times[0] = winsim::files::TimespecFrom100ns(FromFileTime(*lpLastAccessTime));
  if (Changes(lpLastWriteTime)) {
    // The requested time is kept on the file object as well as handed to the host. Its conversion
    // loses nothing, as one unit is exactly 100 ns: 15,000,000 units past 1970 give 1 second and
    // 500,000,000 ns.
    file->fixed_write_time = FromFileTime(*lpLastWriteTime);
    times[1] = winsim::files::TimespecFrom100ns(*file->fixed_write_time);
  }
  if (futimens(file->fd, times) != 0) return Fail(ErrorFromErrno(errno));
  return TRUE;
}

BOOL WINAPI GetFileInformationByHandle(HANDLE hFile, LPBY_HANDLE_FILE_INFORMATION lpFileInformation) {
  if (winsim::internal::FailNow("GetFileInformationByHandle")) return FALSE;
  auto file = LookupFile(hFile);
  if (!file) return FALSE;
  if (!lpFileInformation) return Fail(ERROR_INVALID_PARAMETER);
  FileFacts facts;
  struct stat st {};
  if (!Describe(*file, facts, st)) return FALSE;
  // Filled locally and copied out at the end, so a failed call leaves the caller's structure as it
  // was.
  BY_HANDLE_FILE_INFORMATION info{};
  winsim::files::FillStandard(facts, info);
  info.dwVolumeSerialNumber = static_cast<DWORD>(st.st_dev);
  info.nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
  // The inode number is split into two halves: 0x100000002 gives high 1 and low 2. Together with
  // the volume serial number, taken from the host device number, it lets a caller tell whether two
  // handles reach the same file.
  info.nFileIndexHigh = static_cast<DWORD>(static_cast<ULONGLONG>(st.st_ino) >> 32);
  info.nFileIndexLow = static_cast<DWORD>(st.st_ino);
  *lpFileInformation = info;
  return TRUE;
}

// The basic class only. The change time is the host's status-change time, which moves with every
// change of the file's data or metadata and cannot be set back.
BOOL WINAPI GetFileInformationByHandleEx(HANDLE hFile, FILE_INFO_BY_HANDLE_CLASS FileInformationClass,
                                         LPVOID lpFileInformation, DWORD dwBufferSize) {
  if (winsim::internal::FailNow("GetFileInformationByHandleEx")) return FALSE;
  auto file = LookupFile(hFile);
  if (!file) return FALSE;
  if (FileInformationClass != FileBasicInfo || !lpFileInformation) return Fail(ERROR_INVALID_PARAMETER);
  // A larger buffer is accepted, but no more than sizeof(FILE_BASIC_INFO) bytes of it are written.
  if (dwBufferSize < sizeof(FILE_BASIC_INFO)) return Fail(ERROR_BAD_LENGTH);
  FileFacts facts;
  struct stat st {};
  if (!Describe(*file, facts, st)) return FALSE;
  FILE_BASIC_INFO info{};
  // FILETIME and LARGE_INTEGER carry the same count of 100 ns units, so the two halves are joined
  // without any conversion.
  info.CreationTime.QuadPart = static_cast<LONGLONG>(FromFileTime(facts.creation));
  info.LastAccessTime.QuadPart = static_cast<LONGLONG>(FromFileTime(facts.last_access));
  info.LastWriteTime.QuadPart = static_cast<LONGLONG>(FromFileTime(facts.last_write));
  info.ChangeTime.QuadPart = static_cast<LONGLONG>(winsim::files::TimespecTo100ns(st.st_ctim));
  info.FileAttributes = facts.attributes;
  std::memcpy(lpFileInformation, &info, sizeof info);
  return TRUE;
}
