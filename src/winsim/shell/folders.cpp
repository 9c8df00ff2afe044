// Special folders of the machine's user, by CSIDL and by known-folder id, and task memory.
#include <cstdlib>
#include <cstring>

#include "internal/unicode.h"
#include "winsim/errors.h"
#include "winsim/files.h"
#include "winsim/machine.h"
#include "winsim/shell.h"

namespace {

// The folder a CSIDL names; empty when it names none this machine has.
std::u16string FolderOf(int csidl) {
  // The home path is built from the current profile on each call, so a user name of Ann gives
  // C:\Users\Ann.
  const std::u16string home = u"C:\\Users\\" + winsim::internal::Utf8ToUtf16(winsim::CurrentProfile().user_name);
  // The flag bits are masked off first, so CSIDL_APPDATA with CSIDL_FLAG_CREATE still reaches the
  // CSIDL_APPDATA case; the caller tests the create flag itself.
  switch (csidl & ~CSIDL_FLAG_MASK) {
    case CSIDL_APPDATA: return home + u"\\AppData\\Roaming";
    case CSIDL_LOCAL_APPDATA: return home + u"\\AppData\\Local";
    case CSIDL_COMMON_APPDATA: return u"C:\\ProgramData";
    case CSIDL_WINDOWS: return u"C:\\Windows";
    case CSIDL_SYSTEM: return u"C:\\Windows\\System32";
    case CSIDL_PROGRAM_FILES: return u"C:\\Program Files";
    case CSIDL_PROFILE: return home;
    case CSIDL_PERSONAL: return home + u"\\Documents";
    case CSIDL_DESKTOPDIRECTORY: return home + u"\\Desktop";
    case CSIDL_FONTS: return u"C:\\Windows\\Fonts";
    default: return {};
  }
}

struct Known {
  const KNOWNFOLDERID* id;
  int csidl;
};

// Pairs each known-folder id with a CSIDL so that both lookups share FolderOf. A CSIDL listed here
// needs a case there, because SHGetKnownFolderPath does not check for an empty path.
constexpr Known kKnown[] = {
    {&FOLDERID_RoamingAppData, CSIDL_APPDATA}, {&FOLDERID_LocalAppData, CSIDL_LOCAL_APPDATA},
    {&FOLDERID_ProgramData, CSIDL_COMMON_APPDATA}, {&FOLDERID_Windows, CSIDL_WINDOWS},
    {&FOLDERID_System, CSIDL_SYSTEM}, {&FOLDERID_ProgramFiles, CSIDL_PROGRAM_FILES},
    {&FOLDERID_Profile, CSIDL_PROFILE}, {&FOLDERID_Documents, CSIDL_PERSONAL},
    {&FOLDERID_Desktop, CSIDL_DESKTOPDIRECTORY}, {&FOLDERID_Fonts, CSIDL_FONTS},
};

// Creates the folder and the folders above it that are missing.
bool CreateFolders(const std::u16string& path) {
  // Starting at 3 skips the root's backslash. C:\Users\Ann gives C:\Users, then the whole path
  // once no separator is left. Parents come first because CreateDirectoryW makes one level at a
  // time.
  for (size_t at = path.find(u'\\', 3); ; at = path.find(u'\\', at + 1)) {
    std::u16string part = path.substr(0, at);
    if (GetFileAttributesW(part.c_str()) == INVALID_FILE_ATTRIBUTES && !CreateDirectoryW(part.c_str(), nullptr)) {
      return false;
    }
    // Tested after the creation step, so the last folder is made too.
    if (at == std::u16string::npos) return true;
  }
}

// S_OK when the folder is there (made when asked), S_FALSE when it is valid but missing.
HRESULT Locate(const std::u16string& path, bool create) {
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return S_OK;
  if (!create) return S_FALSE;
  return CreateFolders(path) ? S_OK : HRESULT_FROM_WIN32(GetLastError());
}

}  // namespace

WINSIM_API HRESULT WINAPI SHGetFolderPathW(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath) {
  (void)hwnd;
  (void)hToken;
  (void)dwFlags;
  if (!pszPath) return E_INVALIDARG;
  // Emptied before the lookup, so a failure leaves an empty string.
  pszPath[0] = 0;
  std::u16string path = FolderOf(csidl);
  if (path.empty()) return E_INVALIDARG;
  HRESULT hr = Locate(path, (csidl & CSIDL_FLAG_CREATE) != 0);
  // S_FALSE is not a failure: the path of a missing folder is still copied out and S_FALSE
  // returned.
  if (FAILED(hr)) return hr;
  std::memcpy(pszPath, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
  return hr;
}

WINSIM_API HRESULT WINAPI SHGetKnownFolderPath(REFKNOWNFOLDERID rfid, DWORD dwFlags, HANDLE hToken, PWSTR* ppszPath) {
  (void)hToken;
  if (!ppszPath) return E_INVALIDARG;
  *ppszPath = nullptr;
  for (const Known& k : kKnown) {
    if (!(*k.id == rfid)) continue;
    std::u16string path = FolderOf(k.csidl);
    HRESULT hr = Locate(path, (dwFlags & KF_FLAG_CREATE) != 0);
    // Unlike SHGetFolderPathW, a valid but missing folder is an error here, and the output stays
    // null.
    if (hr != S_OK) return hr == S_FALSE ? HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) : hr;
    // The caller owns this block and releases it with CoTaskMemFree.
    auto* out = static_cast<WCHAR*>(CoTaskMemAlloc((path.size() + 1) * sizeof(WCHAR)));
    if (!out) return E_OUTOFMEMORY;
    std::memcpy(out, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    *ppszPath = out;
    return S_OK;
  }
  return E_INVALIDARG;
}

// malloc(0) may return null, so a request for zero bytes takes one and null means only that memory
// ran out.
WINSIM_API LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb) { return std::malloc(cb ? cb : 1); }

WINSIM_API void WINAPI CoTaskMemFree(LPVOID pv) { std::free(pv); }
