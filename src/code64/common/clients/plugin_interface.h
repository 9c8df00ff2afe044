// What the driver and its plug-in libraries agree on: the exports and function tables of the
// UI-control plug-ins (which may take over the copy guard and the watermark) and of the tab-page
// plug-in (which adds a page to the device property sheets). The stand-in plug-ins build on it.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema::plugin {

inline constexpr DWORD kInterfaceVersion = 256;

// UI-control plug-ins: the get-interface export answers non-zero on success; so do open and
// query.
using UiControlHandle = void*;
struct UiControlInterface {
  void* reserved0;
  void* reserved1;
  BOOL(WINAPI* open)(HANDLE printer, UiControlHandle* control);
  void(WINAPI* close)(UiControlHandle control);
  BOOL(WINAPI* query)(UiControlHandle control, DWORD question, DWORD* answer);
};
inline constexpr DWORD kQuestionCopyGuard = 1;
inline constexpr DWORD kQuestionWatermark = 2;
using UiControlGetInterfaceFn = BOOL(WINAPI*)(DWORD version, UiControlInterface** table);
using UiControlDisposeInterfaceFn = void(WINAPI*)(UiControlInterface* table);
inline constexpr char kUiControlGetInterface[] = "UICTRLGetInterface";
inline constexpr char kUiControlDisposeInterface[] = "UICTRLDisposeInterface";

// The tab-page plug-in: the get-interface export and make-page answer 0 on success.
using TabPageObject = void*;
struct TabPageInterface {
  void* reserved0;
  DWORD(WINAPI* create)(TabPageObject* object);
  void(WINAPI* release)(TabPageObject object);
  DWORD(WINAPI* make_page)(const BYTE* parameters, HPROPSHEETPAGE* page, TabPageObject object);
};
using TabPageGetInterfaceFn = DWORD(WINAPI*)(DWORD version, TabPageInterface** table);
using TabPageDisposeInterfaceFn = void(WINAPI*)(TabPageInterface* table);
inline constexpr char kTabPageGetInterface[] = "TBUIGetInterface";
inline constexpr char kTabPageDisposeInterface[] = "TBUIDisposeInterface";

// The page parameters handed to make-page: 40 bytes, read through these offsets.
inline constexpr DWORD kPageParametersSize = 40;
enum PageParameter : DWORD {
  kParamSize = 0,
  kParamPrinterName = 8,   // address of the wide printer name
  kParamMayChange = 16,    // 1 when the user may change settings
  kParamColour = 20,       // 1 for a colour model
  kParamAuthentication = 24,
  kParamModelCode1 = 28,   // three 16-bit codes of the printer's model-list entry
  kParamModelCode2 = 30,
  kParamModelCode3 = 32,
  kParamFixed17 = 34,
  kParamFixed1 = 36,
};

// Output-filter plug-ins (the rendering library's category): the get-interface export answers
// non-zero with a packed table whose entry pointers stand at 4-byte alignment, read through
// these offsets. open is handed the library chain: the filters' paths in list order, then the
// spooler-side library's, then a null entry.
using FilterHandle = ULONG_PTR;
using FilterOpenFn = BOOL(WINAPI*)(FilterHandle* handle, char** chain);
using FilterHandleFn = BOOL(WINAPI*)(FilterHandle handle);
using FilterStartDocFn = BOOL(WINAPI*)(FilterHandle handle, HANDLE printer, DWORD job_id);
using FilterWriteFn = BOOL(WINAPI*)(FilterHandle handle, const void* bytes, DWORD count, DWORD* written);
enum FilterEntry : DWORD {
  kFilterOpen = 4,
  kFilterClose = 12,
  kFilterStartDoc = 20,
  kFilterEndDoc = 28,
  kFilterStartPage = 36,
  kFilterEndPage = 44,
  kFilterWrite = 52,
  kFilterTableSize = 60,
};
using FilterGetInterfaceFn = BOOL(WINAPI*)(DWORD version, BYTE** table);
using FilterDisposeInterfaceFn = void(WINAPI*)(BYTE* table);
inline constexpr char kFilterGetInterface[] = "IZEMAGetInterface";
inline constexpr char kFilterDisposeInterface[] = "IZEMADisposeInterface";

// The identifier the tab-page plug-in is registered under.
inline constexpr char kTabPagePluginId[] = "com.orven.zema.sorbaui";
inline constexpr char16_t kTabPagePluginIdWide[] = u"com.orven.zema.sorbaui";

}  // namespace zema::plugin
