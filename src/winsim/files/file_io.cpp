// Reading, writing and the file pointer of an open file.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "files/file_object.h"
#include "internal/fail.h"
#include "internal/faults.h"
#include "internal/file_writes.h"
#include "internal/store_changes.h"
#include "winsim/errors.h"
#include "winsim/files.h"

using winsim::internal::Fail;

using winsim::files::ErrorFromErrno;
using winsim::files::FileObject;
using winsim::files::LookupFile;

namespace {

// The high half is widened before the shift, which would otherwise be lost in 32 bits: high 1 and
// low 0x10 give 0x100000010.
ULONGLONG OverlappedOffset(const OVERLAPPED* overlapped) {
  return (static_cast<ULONGLONG>(overlapped->OffsetHigh) << 32) | overlapped->Offset;
}

// Moves the pointer; the new position, or nothing with the last error set.
bool MovePointer(FileObject& file, LONGLONG distance, DWORD method, ULONGLONG& position) {
  // The caller holds the file's lock. file.position is assigned after the last check, so a refused
  // move leaves the pointer where it was.
  LONGLONG base = 0;
  switch (method) {
    case FILE_BEGIN:
      break;
    case FILE_CURRENT:
      base = static_cast<LONGLONG>(file.position);
      break;
    case FILE_END: {
      ULONGLONG size = 0;
      if (!file.Size(size)) return false;
      base = static_cast<LONGLONG>(size);
      break;
    }
    default:
      return Fail(ERROR_INVALID_PARAMETER);
  }
  LONGLONG target = 0;
  // A sum past the signed 64-bit range is refused here instead of wrapping to a negative target.
  if (__builtin_add_overflow(base, distance, &target)) return Fail(ERROR_INVALID_PARAMETER);
  // From position 10, a distance of -11 gives -1 and fails, while -10 lands on 0. A target beyond
  // the end of the file is allowed, as no size is checked.
  if (target < 0) return Fail(ERROR_NEGATIVE_SEEK);
  file.position = static_cast<ULONGLONG>(target);
  position = file.position;
  return true;
}

}  // namespace

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     LPOVERLAPPED lpOverlapped) {
  // Cleared before anything can fail, so a failed read reports zero bytes, even one that fails
  // after some bytes have arrived.
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
  if (winsim::internal::FailNow("ReadFile")) return FALSE;
  auto file = LookupFile(hFile);
  if (!file) return FALSE;
  if (!file->can_read) return Fail(ERROR_ACCESS_DENIED);
  if (!lpBuffer && nNumberOfBytesToRead) return Fail(ERROR_INVALID_PARAMETER);
  // Held from reading the pointer to storing it, so two reads through the same file object take
  // consecutive ranges and not the same one.
  std::lock_guard guard(file->lock);
  ULONGLONG offset = lpOverlapped ? OverlappedOffset(lpOverlapped) : file->position;
  DWORD done = 0;
  auto* out = static_cast<unsigned char*>(lpBuffer);
  // pread may return fewer bytes than asked, so the loop goes on until the request is filled or
  // the file ends. If 10 bytes are wanted and 6 remain, the passes return 6 and then 0, and the
  // call succeeds with 6.
  while (done < nNumberOfBytesToRead) {
    ssize_t got = pread(file->fd, out + done, nNumberOfBytesToRead - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Fail(ErrorFromErrno(errno));
    if (got == 0) break;  // end of file: success with fewer bytes
    done += static_cast<DWORD>(got);
  }
  // The pointer moves for an overlapped request too: 20 bytes read at offset 100 leave it at 120.
  file->position = offset + done;
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = done;
  return TRUE;
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                      LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
  if (winsim::internal::FailNow("WriteFile")) return FALSE;
  const winsim::internal::StoreWrite noted;
  auto file = LookupFile(hFile);
  if (!file) return FALSE;
  if (!file->can_write) return Fail(ERROR_ACCESS_DENIED);
  if (!lpBuffer && nNumberOfBytesToWrite) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard guard(file->lock);
  ULONGLONG offset = lpOverlapped ? OverlappedOffset(lpOverlapped) : file->position;
  // In append mode the file's current size replaces the offset chosen above, whether that came
  // from the pointer or from lpOverlapped.
  if (file->append_only && !file->Size(offset)) return FALSE;
  DWORD done = 0;
  const auto* in = static_cast<const unsigned char*>(lpBuffer);
  while (done < nNumberOfBytesToWrite) {
    ssize_t put = pwrite(file->fd, in + done, nNumberOfBytesToWrite - done, static_cast<off_t>(offset + done));
    if (put < 0 && errno == EINTR) continue;
    // Unlike a failed read, a failed write reports the bytes already stored and moves the pointer
    // past them. A result of zero is treated as a full disk, since retrying it could loop forever.
    if (put <= 0) {
      file->position = offset + done;
      if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
      return Fail(put < 0 ? ErrorFromErrno(errno) : ERROR_DISK_FULL);
    }
    done += static_cast<DWORD>(put);
  }
  file->position = offset + done;
  if (done) winsim::files::NoteWrite(*file);
  // A file object is counted once, at its first write that stores data; the flag is tested and set
  // under the file's lock. Objects with an empty counted_name are not counted.
  if (done && !file->counted_name.empty() && !file->write_counted) {
    file->write_counted = true;
    winsim::internal::NoteFileWritten(file->counted_name);
  }
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
  return TRUE;
}

DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) {
  if (winsim::internal::FailNow("SetFilePointer")) return INVALID_SET_FILE_POINTER;
  auto file = LookupFile(hFile);
  if (!file) return INVALID_SET_FILE_POINTER;
  // Without a high part the distance is a signed 32-bit value; with one, the two form 64 bits.
  LONGLONG distance = lpDistanceToMoveHigh
                          ? static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(*lpDistanceToMoveHigh)) << 32) |
                                                  static_cast<DWORD>(lDistanceToMove))
                          : static_cast<LONGLONG>(lDistanceToMove);
  std::lock_guard guard(file->lock);
  // Saved first because MovePointer has already stored the new position by the time the 32-bit
  // check below can refuse it.
  ULONGLONG previous = file->position;
  ULONGLONG position = 0;
  if (!MovePointer(*file, distance, dwMoveMethod, position)) return INVALID_SET_FILE_POINTER;
  if (!lpDistanceToMoveHigh && position > 0xFFFFFFFFULL) {
    file->position = previous;  // a position the caller could not read back is refused
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(position >> 32);
  // INVALID_SET_FILE_POINTER is also a valid low part: callers tell by the last error.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(position);
}

BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, LARGE_INTEGER* lpNewFilePointer,
                             DWORD dwMoveMethod) {
  if (winsim::internal::FailNow("SetFilePointerEx")) return FALSE;
  auto file = LookupFile(hFile);
  if (!file) return FALSE;
  std::lock_guard guard(file->lock);
  ULONGLONG position = 0;
  // The full 64-bit position goes out through lpNewFilePointer and success through the return
  // value, so the last error need not be cleared as in SetFilePointer.
  if (!MovePointer(*file, liDistanceToMove.QuadPart, dwMoveMethod, position)) return FALSE;
  if (lpNewFilePointer) lpNewFilePointer->QuadPart = static_cast<LONGLONG>(position);
  return TRUE;
}

BOOL WINAPI SetEndOfFile(HANDLE hFile) {
  if (winsim::internal::FailNow("SetEndOfFile")) return FALSE;
  const winsim::internal::StoreWrite noted;
  auto file = LookupFile(hFile);
  if (!file) return FALSE;
  if (!file->can_write) return Fail(ERROR_ACCESS_DENIED);
  std::lock_guard guard(file->lock);
  ULONGLONG size = 0;
  if (!file->Size(size)) return FALSE;
  // Only shrinking is refused while the file is mapped. With a size of 300, position 100 fails if
  // a mapping exists, while position 400 goes on to ftruncate, which extends the file with zero
  // bytes.
  if (file->position < size && winsim::files::HasMapping(file->fd)) return Fail(ERROR_USER_MAPPED_FILE);
  if (ftruncate(file->fd, static_cast<off_t>(file->position)) != 0) return Fail(ErrorFromErrno(errno));
  winsim::files::NoteWrite(*file);
  return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  if (winsim::internal::FailNow("GetFileSize")) return INVALID_FILE_SIZE;
  auto file = LookupFile(hFile);
  if (!file) return INVALID_FILE_SIZE;
  ULONGLONG size = 0;
  if (!file->Size(size)) return INVALID_FILE_SIZE;
  if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
  // As with the file pointer, INVALID_FILE_SIZE is a valid low part when the last error is clear.
  if (static_cast<DWORD>(size) == INVALID_FILE_SIZE) SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size);
}

BOOL WINAPI GetFileSizeEx(HANDLE hFile, LARGE_INTEGER* lpFileSize) {
  if (winsim::internal::FailNow("GetFileSizeEx")) return FALSE;
  auto file = LookupFile(hFile);
  if (!file) return FALSE;
  if (!lpFileSize) return Fail(ERROR_INVALID_PARAMETER);
  ULONGLONG size = 0;
  if (!file->Size(size)) return FALSE;
  lpFileSize->QuadPart = static_cast<LONGLONG>(size);
  return TRUE;
}

// Needs write access, as WriteFile does. Writes go straight to the descriptor with pwrite, so
// there is no buffer of this layer to empty before fsync.
BOOL WINAPI FlushFileBuffers(HANDLE hFile) {
  if (winsim::internal::FailNow("FlushFileBuffers")) return FALSE;
  auto file = LookupFile(hFile);
  if (!file) return FALSE;
  if (!file->can_write) return Fail(ERROR_ACCESS_DENIED);
  if (fsync(file->fd) != 0) return Fail(ErrorFromErrno(errno));
  return TRUE;
}
