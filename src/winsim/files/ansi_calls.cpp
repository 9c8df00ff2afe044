// The ANSI forms of the calls that take paths: each converts through the machine code page (with
// the MAX_PATH limit of that conversion) and does what its wide form does.
#include "files/call_support.h"
#include "internal/codepage.h"
#include "internal/faults.h"
#include "winsim/files.h"

namespace {

using winsim::files::AnsiPath;

// The path converted and handed to the wide form, or `failed` with the conversion's error.
template <class Result, class Call>
Result WithPath(LPCSTR path, Result failed, Call call) {
  // The converted string is held here until the call returns, so the pointer given to the wide
  // form stays valid throughout. On a failed conversion the wide form is not called, and the last
  // error set by AnsiPath stands.
  auto wide = AnsiPath(path);
  return wide ? call(wide->c_str()) : failed;
}

// Both paths converted, or FALSE with the conversion's error.
template <class Call>
BOOL WithTwoPaths(LPCSTR first, LPCSTR second, Call call) {
  // Converted in order, so when both paths are bad the caller gets the error of the first. The
  // call runs only once both have converted, so a bad second path leaves the files untouched.
  auto a = AnsiPath(first);
  if (!a) return FALSE;
  auto b = AnsiPath(second);
  if (!b) return FALSE;
  return call(a->c_str(), b->c_str());
}

}  // namespace

BOOL WINAPI SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes) {
  // The fault check under the ANSI name comes before any conversion. SetFileAttributesW then makes
  // its own check under the wide name, so a fault set for either name can fail this call.
  if (winsim::internal::FailNow("SetFileAttributesA")) return FALSE;
  return WithPath(lpFileName, FALSE, [&](LPCWSTR path) { return SetFileAttributesW(path, dwFileAttributes); });
}

BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName) {
  if (winsim::internal::FailNow("RemoveDirectoryA")) return FALSE;
  return WithPath(lpPathName, FALSE, [&](LPCWSTR path) { return RemoveDirectoryW(path); });
}

BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName) {
  if (winsim::internal::FailNow("SetCurrentDirectoryA")) return FALSE;
  return WithPath(lpPathName, FALSE, [&](LPCWSTR path) { return SetCurrentDirectoryW(path); });
}

DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
  if (winsim::internal::FailNow("GetCurrentDirectoryA")) return 0;
  WCHAR wide[MAX_PATH + 1];
  DWORD length = GetCurrentDirectoryW(MAX_PATH + 1, wide);
  // A result above MAX_PATH is the size needed, not a length written, so the local buffer then
  // holds no path to convert.
  if (length == 0 || length > MAX_PATH) return 0;
  // The caller's size is measured against the converted text, since one UTF-16 unit may take more
  // than one byte in the code page.
  return winsim::files::CopyOutAnsi(std::u16string_view(wide, length), lpBuffer, nBufferLength);
}

BOOL WINAPI CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
  if (winsim::internal::FailNow("CopyFileA")) return FALSE;
  // Capturing by reference is enough, because the lambda runs before WithTwoPaths returns and is
  // not kept.
  return WithTwoPaths(lpExistingFileName, lpNewFileName,
                      [&](LPCWSTR from, LPCWSTR to) { return CopyFileW(from, to, bFailIfExists); });
}

BOOL WINAPI MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
  if (winsim::internal::FailNow("MoveFileA")) return FALSE;
  return WithTwoPaths(lpExistingFileName, lpNewFileName, [](LPCWSTR from, LPCWSTR to) { return MoveFileW(from, to); });
}

BOOL WINAPI SetEnvironmentVariableA(LPCSTR lpName, LPCSTR lpValue) {
  if (winsim::internal::FailNow("SetEnvironmentVariableA")) return FALSE;
  // Names and values are not paths, so they are converted directly, without the MAX_PATH limit of
  // AnsiPath. A null name becomes an empty one and is left to the wide form to judge.
  std::u16string name = winsim::internal::AnsiToWide(lpName ? lpName : "");
  // A null value removes the variable, so it must reach the wide form as null; converted to an
  // empty string it would ask for something else.
  if (!lpValue) return SetEnvironmentVariableW(name.c_str(), nullptr);
  std::u16string value = winsim::internal::AnsiToWide(lpValue);
  return SetEnvironmentVariableW(name.c_str(), value.c_str());
}

BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
  if (winsim::internal::FailNow("DeleteFileA")) return FALSE;
  return WithPath(lpFileName, FALSE, [&](LPCWSTR path) { return DeleteFileW(path); });
}

BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
  if (winsim::internal::FailNow("CreateDirectoryA")) return FALSE;
  return WithPath(lpPathName, FALSE, [&](LPCWSTR path) { return CreateDirectoryW(path, lpSecurityAttributes); });
}

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
  if (winsim::internal::FailNow("GetFileAttributesA")) return INVALID_FILE_ATTRIBUTES;
  // The failure value is INVALID_FILE_ATTRIBUTES, not 0, so a failed conversion looks the same to
  // the caller as a failed query.
  return WithPath(lpFileName, INVALID_FILE_ATTRIBUTES, [](LPCWSTR path) { return GetFileAttributesW(path); });
}
