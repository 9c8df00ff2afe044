// A UI-control plug-in: it tells the driver whether it provides the copy guard and the
// watermark itself. What it provides is set per library file name under the machine's key
// "Software\ORVEN\ZemaPlugins\StandIn\<file name>": REG_DWORD "Provides" (bit 0 the copy guard,
// bit 1 the watermark), "RefuseInterface" and "RefuseOpen" (non-zero: that call fails). Every
// call is noted, with the file name, in a log kept under the same key ("Log", REG_SZ), since each
// copy is loaded and freed within one query.
#include <string>

#include "clients/plugin_interface.h"
#include "winsim/export.h"
#include "winsim/win32.h"

namespace {

namespace pl = zema::plugin;

HMODULE g_module = nullptr;
int g_control = 0;  // the control handle a caller gets back

std::u16string FileName() {
  char16_t path[MAX_PATH] = {};
  GetModuleFileNameW(g_module, path, MAX_PATH);
  std::u16string text = path;
  const auto slash = text.find_last_of(u"\\/");
  return slash == std::u16string::npos ? text : text.substr(slash + 1);
}

std::u16string KeyPath() { return u"Software\\ORVEN\\ZemaPlugins\\StandIn\\" + FileName(); }

DWORD Setting(const char16_t* name) {
  HKEY key = nullptr;
  DWORD value = 0, type = 0, size = sizeof value;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, KeyPath().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD)
    value = 0;
  RegCloseKey(key);
  return value;
}

void Note(const std::u16string& line) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, KeyPath().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return;
  char16_t text[2048] = {};
  DWORD type = 0, size = sizeof text - sizeof(char16_t);
  if (RegQueryValueExW(key, u"Log", nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS) text[0] = 0;
  const std::u16string log = std::u16string(text) + line + u"\n";
  RegSetValueExW(key, u"Log", 0, REG_SZ, reinterpret_cast<const BYTE*>(log.c_str()),
                 static_cast<DWORD>((log.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
}

BOOL WINAPI Open(HANDLE, pl::UiControlHandle* control) {
  const bool refused = Setting(u"RefuseOpen") != 0;
  Note(refused ? u"open refused" : u"open");
  if (control) *control = refused ? nullptr : &g_control;
  return refused || !control ? FALSE : TRUE;
}

void WINAPI Close(pl::UiControlHandle) { Note(u"close"); }

BOOL WINAPI Query(pl::UiControlHandle control, DWORD question, DWORD* answer) {
  if (control != &g_control || !answer) return FALSE;
  const DWORD provides = Setting(u"Provides");
  *answer = (question == pl::kQuestionCopyGuard && (provides & 1)) || (question == pl::kQuestionWatermark && (provides & 2));
  Note(question == pl::kQuestionCopyGuard ? u"query copy guard" : u"query watermark");
  return TRUE;
}

pl::UiControlInterface g_table{nullptr, nullptr, Open, Close, Query};

}  // namespace

extern "C" WINSIM_API BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_module = module;
  return TRUE;
}

extern "C" WINSIM_API BOOL WINAPI UICTRLGetInterface(DWORD version, pl::UiControlInterface** table) {
  const bool refused = version != pl::kInterfaceVersion || !table || Setting(u"RefuseInterface") != 0;
  Note(refused ? u"interface refused" : u"interface");
  if (table) *table = refused ? nullptr : &g_table;
  return refused ? FALSE : TRUE;
}

extern "C" WINSIM_API void WINAPI UICTRLDisposeInterface(pl::UiControlInterface*) { Note(u"dispose"); }
