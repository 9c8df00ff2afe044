// The user-code provider library: it hands the driver the code of the signed-in user. The code
// comes from the current user's key "Software\ORVEN\orvucode\Client" (REG_SZ "Code"; no value:
// the user has no code). A test makes the calls fail there too: REG_DWORD "RefuseOpen" and
// "RefuseGet" are the answers of those calls. The call log notes calls and results, never a code.
#include <cstdio>
#include <cstring>
#include <string>

#include "../call_log.h"
#include "clients/user_code_interface.h"
#include "winsim/export.h"
#include "winsim/win32.h"

namespace {

namespace uc = zema::usercode;

constexpr char16_t kClientKey[] = u"Software\\ORVEN\\orvucode\\Client";
int g_marker = 0;  // the handle a caller gets back

standin::CallLog& Log() {
  static standin::CallLog log;
  return log;
}

// One value of the client key of the wanted type; false when absent.
bool ReadValue(const char16_t* name, DWORD wanted, void* data, DWORD size) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kClientKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0;
  const bool found = RegQueryValueExW(key, name, nullptr, &type, static_cast<BYTE*>(data), &size) == ERROR_SUCCESS &&
                     type == wanted;
  RegCloseKey(key);
  return found;
}

DWORD Setting(const char16_t* name) {
  DWORD value = 0;
  return ReadValue(name, REG_DWORD, &value, sizeof value) ? value : 0;
}

std::string Number(DWORD value) { return std::to_string(value); }

}  // namespace

extern "C" WINSIM_API DWORD WINAPI ZUCOpenUCDataA(DWORD reserved, DWORD mode, DWORD flags, uc::ProviderHandle* handle) {
  const DWORD answer = handle ? Setting(u"RefuseOpen") : ERROR_INVALID_PARAMETER;
  Log().Note("open " + Number(reserved) + " " + Number(mode) + " " + Number(flags) + " -> " + Number(answer));
  if (handle) *handle = answer == 0 ? &g_marker : nullptr;
  return answer;
}

extern "C" WINSIM_API DWORD WINAPI ZUCGetClientUserCodeA(uc::ProviderHandle handle, DWORD, DWORD, DWORD, char* buffer,
                                                        DWORD* size) {
  DWORD answer = Setting(u"RefuseGet");
  if (handle != &g_marker || !buffer || !size) answer = ERROR_INVALID_PARAMETER;
  char16_t code[64] = {};
  if (answer == 0 && !ReadValue(u"Code", REG_SZ, code, sizeof code - sizeof(char16_t))) answer = uc::kNoCode;
  if (answer == 0) {
    char ansi[64] = {};
    const int length = WideCharToMultiByte(CP_ACP, 0, code, -1, ansi, sizeof ansi, nullptr, nullptr);
    if (length <= 0 || static_cast<DWORD>(length) > *size) {
      answer = ERROR_INSUFFICIENT_BUFFER;
      *size = length > 0 ? static_cast<DWORD>(length) : 0;
    } else {
      std::memcpy(buffer, ansi, static_cast<std::size_t>(length));
      *size = static_cast<DWORD>(length);
    }
    std::memset(ansi, 0, sizeof ansi);
  }
  std::memset(code, 0, sizeof code);
  Log().Note("get -> " + Number(answer));
  return answer;
}

extern "C" WINSIM_API DWORD WINAPI ZUCCloseUCDataA(uc::ProviderHandle handle, DWORD) {
  const DWORD answer = handle == &g_marker ? 0 : ERROR_INVALID_HANDLE;
  Log().Note("close -> " + Number(answer));
  return answer;
}

extern "C" WINSIM_API DWORD WINAPI ZucCallLog(char* buffer, DWORD size) { return Log().Copy(buffer, size); }

extern "C" WINSIM_API void WINAPI ZucClearLog() { Log().Clear(); }
