// The tab-page plug-in: adds a "Security" page to the device property sheets that names the
// printer and says whether the user may change its settings. Calls, and the page parameters it
// was handed, are noted in a log read through ZmSorbaCallLog.
#include <cstring>
#include <string>

#include "../call_log.h"
#include "clients/plugin_interface.h"
#include "winsim/export.h"
#include "winsim/win32.h"

namespace {

namespace pl = zema::plugin;

// Filled by MakePage and read by PageProc when the dialog starts, which can be well after MakePage
// has returned; hence it is kept in a global and not on the stack.
struct Page {
  std::u16string printer;
  bool may_change = false;
};

// Only its address matters: Create hands it out as the object, and MakePage accepts no other.
int g_object = 0;
Page g_page;

standin::CallLog& Log() {
  static standin::CallLog log;
  return log;
}

// Copies the bytes because a field in the parameter block need not be aligned for its type.
DWORD Dword(const BYTE* bytes, DWORD offset) {
  DWORD value = 0;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

WORD Word(const BYTE* bytes, DWORD offset) {
  WORD value = 0;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

std::string Narrow(const std::u16string& text) {
  std::string out;
  // Each UTF-16 unit outside ASCII becomes one '?', so a surrogate pair gives two.
  for (char16_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

// An empty child page of 240 by 120 dialog units; its texts are made when it starts.
alignas(4) const WORD kPageTemplate[] = {
    0x0040 | 0x0400 /* DS_SETFONT | DS_CONTROL */, 0x4000 /* WS_CHILD */, 0, 0, 0, 0, 0, 240, 120, 0, 0, 0,
    8, u'M', u'S', u' ', u'S', u'h', u'e', u'l', u'l', u' ', u'D', u'l', u'g', 0};

INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM, LPARAM) {
  // FALSE leaves every other message to the dialog's default handling.
  if (message != WM_INITDIALOG) return FALSE;
  const std::u16string lines[] = {
      u"Security settings of " + g_page.printer,
      g_page.may_change ? u"You may change the security settings." : u"Only an administrator may change them.",
  };
  int top = 16;
  for (const std::u16string& line : lines) {
    // Position and size are in pixels here, unlike the template's dialog units. The two lines land
    // at 16 and 44 from the top.
    CreateWindowExW(0, u"STATIC", line.c_str(), WS_CHILD | WS_VISIBLE, 16, top, 420, 20, page, nullptr, nullptr,
                    nullptr);
    top += 28;
  }
  // TRUE lets the system set the initial keyboard focus.
  return TRUE;
}

DWORD WINAPI Create(pl::TabPageObject* object) {
  Log().Note("create");
  if (!object) return ERROR_INVALID_PARAMETER;
  *object = &g_object;
  return 0;
}

void WINAPI Release(pl::TabPageObject) { Log().Note("release"); }

DWORD WINAPI MakePage(const BYTE* parameters, HPROPSHEETPAGE* page, pl::TabPageObject object) {
  // The block's own size field is checked before any other field of it is read, so a block of
  // another layout is turned away. The null tests come first because Dword reads through the
  // pointer.
  if (!parameters || !page || object != &g_object || Dword(parameters, pl::kParamSize) != pl::kPageParametersSize)
    return ERROR_INVALID_PARAMETER;
  const char16_t* printer = nullptr;
  // The block holds a pointer to the name, not its characters; the text is then copied into g_page
  // so that it outlasts this call. A null pointer gives an empty name.
  std::memcpy(&printer, parameters + pl::kParamPrinterName, sizeof printer);
  g_page.printer = printer ? printer : u"";
  g_page.may_change = Dword(parameters, pl::kParamMayChange) != 0;
  Log().Note("page printer=" + Narrow(g_page.printer) + " change=" + std::to_string(Dword(parameters, pl::kParamMayChange)) +
             " colour=" + std::to_string(Dword(parameters, pl::kParamColour)) + " fixed=" +
             std::to_string(Word(parameters, pl::kParamFixed17)) + "," + std::to_string(Word(parameters, pl::kParamFixed1)));
  PROPSHEETPAGEW sheet{};
  sheet.dwSize = sizeof sheet;
  // PSP_DLGINDIRECT makes pResource a template in memory instead of a resource, and PSP_USETITLE
  // makes the sheet take pszTitle in place of the template's title.
  sheet.dwFlags = PSP_DLGINDIRECT | PSP_USETITLE;
  sheet.pszTitle = u"Security";
  sheet.pResource = reinterpret_cast<LPCDLGTEMPLATEW>(kPageTemplate);
  sheet.pfnDlgProc = PageProc;
  *page = CreatePropertySheetPageW(&sheet);
  return *page ? 0 : ERROR_OUTOFMEMORY;
}

// The entries are positional and must follow the field order of TabPageInterface; the first field
// stays null.
pl::TabPageInterface g_table{nullptr, Create, Release, MakePage};

}  // namespace

extern "C" WINSIM_API DWORD WINAPI TBUIGetInterface(DWORD version, pl::TabPageInterface** table) {
  Log().Note("interface");
  // The call is noted before this test, so a refused request shows in the log too.
  if (!table || version != pl::kInterfaceVersion) return ERROR_INVALID_PARAMETER;
  *table = &g_table;
  return 0;
}

extern "C" WINSIM_API void WINAPI TBUIDisposeInterface(pl::TabPageInterface*) { Log().Note("dispose"); }

extern "C" WINSIM_API DWORD WINAPI ZmSorbaCallLog(char* buffer, DWORD size) { return Log().Copy(buffer, size); }

extern "C" WINSIM_API void WINAPI ZmSorbaClearLog() { Log().Clear(); }
