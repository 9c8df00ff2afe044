// The 16-bit style file calls, kept by Windows for old code: thin forms of the handle calls
// whose handles fit an int.
#include "files/call_support.h"
#include "internal/faults.h"
#include "winsim/errors.h"
#include "winsim/files.h"
#include "winsim/handles.h"

namespace {

// The cast through INT_PTR extends the sign, so HFILE_ERROR (-1) becomes INVALID_HANDLE_VALUE on
// 64-bit builds too.
HANDLE ToHandle(HFILE file) { return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(file)); }

HFILE ToHFile(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE) return HFILE_ERROR;
  auto value = reinterpret_cast<INT_PTR>(handle);
  if (value > 0x7FFFFFFF) {  // the table hands out small values; refuse rather than truncate
    // The caller never sees this handle, so it is closed here or it would leak. The error is set
    // afterwards so the close cannot replace it.
    CloseHandle(handle);
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return HFILE_ERROR;
  }
  return static_cast<HFILE>(value);
}

DWORD ShareFromMode(int mode) {
  // The sharing mode sits in bits 4 to 6: for OF_SHARE_DENY_WRITE | OF_READWRITE, 0x22, the mask
  // leaves 0x20 and others may only read.
  switch (mode & 0x70) {
    case OF_SHARE_EXCLUSIVE: return 0;
    case OF_SHARE_DENY_WRITE: return FILE_SHARE_READ;
    case OF_SHARE_DENY_READ: return FILE_SHARE_WRITE;
    default: return FILE_SHARE_READ | FILE_SHARE_WRITE;  // compatibility mode and deny-none share both
  }
}

DWORD AccessFromMode(int mode) {
  // The access mode is the low two bits. OF_READ is 0 and takes the default, as does the undefined
  // value 3.
  switch (mode & 0x3) {
    case OF_WRITE: return GENERIC_WRITE;
    case OF_READWRITE: return GENERIC_READ | GENERIC_WRITE;
    default: return GENERIC_READ;
  }
}

}  // namespace

HFILE WINAPI _lopen(LPCSTR lpPathName, int iReadWrite) {
  if (winsim::internal::FailNow("_lopen")) return HFILE_ERROR;
  auto wide = winsim::files::AnsiPath(lpPathName);
  if (!wide) return HFILE_ERROR;
  return ToHFile(CreateFileW(wide->c_str(), AccessFromMode(iReadWrite), ShareFromMode(iReadWrite), nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

HFILE WINAPI _lcreat(LPCSTR lpPathName, int iAttribute) {
  if (winsim::internal::FailNow("_lcreat")) return HFILE_ERROR;
  auto wide = winsim::files::AnsiPath(lpPathName);
  if (!wide) return HFILE_ERROR;
  // Other bits are dropped: 0x21 (archive and read-only) passes on as 0x01, and 0x20 leaves
  // nothing, which becomes FILE_ATTRIBUTE_NORMAL below.
  DWORD attributes = static_cast<DWORD>(iAttribute) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  return ToHFile(CreateFileW(wide->c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             CREATE_ALWAYS, attributes ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr));
}

HFILE WINAPI _lclose(HFILE hFile) {
  if (winsim::internal::FailNow("_lclose")) return HFILE_ERROR;
  return CloseHandle(ToHandle(hFile)) ? 0 : HFILE_ERROR;
}

UINT WINAPI _lread(HFILE hFile, LPVOID lpBuffer, UINT uBytes) {
  if (winsim::internal::FailNow("_lread")) return static_cast<UINT>(HFILE_ERROR);
  DWORD got = 0;
  // A failure returns 0xFFFFFFFF, while 0 is a successful read at the end of the file.
  if (!ReadFile(ToHandle(hFile), lpBuffer, uBytes, &got, nullptr)) return static_cast<UINT>(HFILE_ERROR);
  return got;
}

UINT WINAPI _lwrite(HFILE hFile, LPCSTR lpBuffer, UINT uBytes) {
  if (winsim::internal::FailNow("_lwrite")) return static_cast<UINT>(HFILE_ERROR);
  DWORD put = 0;
  if (!WriteFile(ToHandle(hFile), lpBuffer, uBytes, &put, nullptr)) return static_cast<UINT>(HFILE_ERROR);
  return put;
}

LONG WINAPI _llseek(HFILE hFile, LONG lOffset, int iOrigin) {
  if (winsim::internal::FailNow("_llseek")) return HFILE_ERROR;
  // The origins 0, 1 and 2 are the same numbers as FILE_BEGIN, FILE_CURRENT and FILE_END, so they
  // pass straight through.
  DWORD position = SetFilePointer(ToHandle(hFile), lOffset, nullptr, static_cast<DWORD>(iOrigin));
  // 0xFFFFFFFF can also be the low half of a real position, so only the last error tells a failure
  // from a success.
  if (position == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) return HFILE_ERROR;
  return static_cast<LONG>(position);
}
