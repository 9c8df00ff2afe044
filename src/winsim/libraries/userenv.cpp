// UserEnv.dll of the system folder: the user-profile folder of the machine's user, which a
// machine has only when this library was put into its System32 folder (without it a program that
// loads the library finds none, as on a machine without user profiles).
#include <string>

#include "winsim/export.h"
#include "winsim/files.h"
#include "winsim/machine.h"
#include "winsim/text.h"
#include "winsim/win32.h"

extern "C" WINSIM_API BOOL WINAPI GetUserProfileDirectoryW(HANDLE token, LPWSTR directory, LPDWORD size) {
  if (!token || !size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string& user = winsim::CurrentProfile().user_name;
  WCHAR name[64] = {};
  if (!MultiByteToWideChar(CP_UTF8, 0, user.c_str(), -1, name, 64)) return FALSE;
  std::u16string path = u"C:\\Users\\";
  path += name;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  const DWORD needed = static_cast<DWORD>(path.size() + 1);
  if (!directory || *size < needed) {
    *size = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  path.copy(directory, path.size());
  directory[path.size()] = u'\0';
  *size = needed;
  return TRUE;
}
