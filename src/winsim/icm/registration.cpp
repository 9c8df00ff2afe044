// The colour folder and the installation of profiles into it: an installed profile is a copy of
// its file in the colour folder under the file's own name, which programs then name bare.
#include <string>

#include "icm/icm.h"
#include "winsim/errors.h"
#include "winsim/files.h"

namespace winsim::icm {
namespace {

// Makes the colour folder and the folders above it where they are missing.
bool MakeColorFolder() {
  const std::u16string folder(kColorFolder);
  for (std::size_t at = folder.find(u'\\', 3); at != std::u16string::npos; at = folder.find(u'\\', at + 1)) {
    const std::u16string part = folder.substr(0, at);
    if (GetFileAttributesW(part.c_str()) == INVALID_FILE_ATTRIBUTES) CreateDirectoryW(part.c_str(), nullptr);
  }
  if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) CreateDirectoryW(folder.c_str(), nullptr);
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace
}  // namespace winsim::icm

using namespace winsim::icm;

WINSIM_API BOOL WINAPI GetColorDirectoryW(PCWSTR pMachineName, PWSTR pBuffer, PDWORD pdwSize) {
  if (pMachineName) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  if (!pdwSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const DWORD needed = static_cast<DWORD>((kColorFolder.size() + 1) * sizeof(char16_t));
  if (!pBuffer || *pdwSize < needed) {
    *pdwSize = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  kColorFolder.copy(pBuffer, kColorFolder.size());
  pBuffer[kColorFolder.size()] = u'\0';
  *pdwSize = needed;
  return TRUE;
}

WINSIM_API BOOL WINAPI InstallColorProfileW(PCWSTR pMachineName, PCWSTR pProfileName) {
  if (pMachineName) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  if (!pProfileName || !*pProfileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::u16string path(pProfileName);
  const std::size_t slash = path.find_last_of(u"\\/");
  if (slash == std::u16string::npos || slash + 1 == path.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);  // a full path is asked for
    return FALSE;
  }
  std::vector<BYTE> data;
  if (!ReadProfileFile(path, data)) return FALSE;  // the file call's error stands
  if (!IsProfileHeaderSound(data)) {
    SetLastError(ERROR_INVALID_PROFILE);
    return FALSE;
  }
  if (!MakeColorFolder()) return FALSE;
  const std::u16string target = std::u16string(kColorFolder) + u"\\" + path.substr(slash + 1);
  return CopyFileW(path.c_str(), target.c_str(), FALSE);
}
