// Full paths, the current directory and the well-known folders.
#include <sys/stat.h>

#include "files/call_support.h"
#include "files/environment.h"
#include "internal/faults.h"
#include "internal/paths.h"
#include "internal/unicode.h"
#include "winsim/errors.h"
#include "winsim/files.h"

namespace {

constexpr std::u16string_view kWindowsFolder = u"C:\\Windows";
constexpr std::u16string_view kSystemFolder = u"C:\\Windows\\System32";

// The current directory as callers see it: no trailing separator except at a drive's root.
std::u16string CurrentForCaller() {
  std::u16string current = winsim::internal::CurrentDirectory();
  // A drive root such as "C:\" is exactly three characters and keeps its separator, since "C:"
  // alone would mean something else; "C:\Temp\" is longer and becomes "C:\Temp".
  if (current.size() > 3 && current.back() == u'\\') current.pop_back();
  return current;
}

// The temporary folder: the first of TMP, TEMP and USERPROFILE that is set, else the Windows
// folder; made full and ended with a separator.
std::u16string TempFolder() {
  std::u16string folder(kWindowsFolder);
  for (std::u16string_view name : {u"TMP", u"TEMP", u"USERPROFILE"}) {
    auto value = winsim::files::EnvironmentValue(name);
    // A variable that is set but empty counts as unset, so the search goes on to the next name.
    if (value && !value->empty()) {
      folder = *value;
      break;
    }
  }
  std::u16string full;
  // A value that cannot be made full falls back to the Windows folder, which also gives back()
  // below a character to read.
  if (winsim::internal::FullWindowsPath(folder, full) != ERROR_SUCCESS) full = kWindowsFolder;
  if (full.back() != u'\\') full.push_back(u'\\');
  return full;
}

// A folder call's answer through the string-out protocol of its character width.
DWORD AnswerFolder(std::string_view api, std::u16string_view folder, WCHAR* buffer, DWORD size) {
  // The buffer's pointer type picks between the two overloads. A forced failure answers 0 before
  // the buffer is touched.
  return winsim::internal::FailNow(api) ? 0 : winsim::files::CopyOut(folder, buffer, size);
}

DWORD AnswerFolder(std::string_view api, std::u16string_view folder, CHAR* buffer, DWORD size) {
  return winsim::internal::FailNow(api) ? 0 : winsim::files::CopyOutAnsi(folder, buffer, size);
}

}  // namespace

DWORD WINAPI GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer, LPWSTR* lpFilePart) {
  // Cleared before any check, so each failing return leaves the caller a null file part and not a
  // stale pointer.
  if (lpFilePart) *lpFilePart = nullptr;
  if (winsim::internal::FailNow("GetFullPathNameW")) return 0;
  std::u16string full;
  if (!lpFileName || !*lpFileName) {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  if (DWORD error = winsim::internal::FullWindowsPath(winsim::internal::WideView(lpFileName), full)) {
    SetLastError(error);
    return 0;
  }
  DWORD result = winsim::files::CopyOut(full, lpBuffer, nBufferLength);
  // A result below the buffer length means the text fitted; otherwise it is the size needed and
  // the buffer holds no path to point into. The file part points into the caller's own buffer: in
  // "C:\Temp\a.txt" the last separator is at index 7, so it starts at 8. A path ending in a
  // separator names a folder and keeps the null.
  if (result < nBufferLength && lpBuffer && lpFilePart && full.back() != u'\\')
    *lpFilePart = lpBuffer + full.find_last_of(u'\\') + 1;
  return result;
}

DWORD WINAPI GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer) {
  if (winsim::internal::FailNow("GetCurrentDirectoryW")) return 0;
  return winsim::files::CopyOut(CurrentForCaller(), lpBuffer, nBufferLength);
}

BOOL WINAPI SetCurrentDirectoryW(LPCWSTR lpPathName) {
  if (winsim::internal::FailNow("SetCurrentDirectoryW")) return FALSE;
  auto path = winsim::files::ResolveForCall(lpPathName);
  if (!path) return FALSE;
  struct stat st {};
  // The stat call also catches a folder that went away after the path was resolved; both cases
  // report the code that MissingError picks for this path.
  if (!path->exists || stat(path->host.c_str(), &st) != 0) {
    SetLastError(winsim::files::MissingError(*path));
    return FALSE;
  }
  // stat follows symbolic links, so a host link to a folder is accepted here.
  if (!S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  // Only a path that passed every check is stored, so a failed call leaves the current directory
  // as it was. The Windows form is kept, not the host path.
  winsim::internal::SetCurrentDirectoryPath(path->full);
  return TRUE;
}

UINT WINAPI GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) {
  return AnswerFolder("GetWindowsDirectoryW", kWindowsFolder, lpBuffer, uSize);
}

UINT WINAPI GetSystemWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) {
  return AnswerFolder("GetSystemWindowsDirectoryW", kWindowsFolder, lpBuffer, uSize);
}

UINT WINAPI GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize) {
  return AnswerFolder("GetSystemDirectoryW", kSystemFolder, lpBuffer, uSize);
}

DWORD WINAPI GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer) {
  // The folder is worked out anew on each call, so a change to the variables shows at once. The
  // temporary string lives until the call returns, which keeps the view passed on valid.
  return AnswerFolder("GetTempPathW", TempFolder(), lpBuffer, nBufferLength);
}

UINT WINAPI GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) {
  return AnswerFolder("GetWindowsDirectoryA", kWindowsFolder, lpBuffer, uSize);
}

UINT WINAPI GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize) {
  return AnswerFolder("GetSystemDirectoryA", kSystemFolder, lpBuffer, uSize);
}

DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
  return AnswerFolder("GetTempPathA", TempFolder(), lpBuffer, nBufferLength);
}
