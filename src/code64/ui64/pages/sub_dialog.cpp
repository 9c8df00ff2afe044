// The opener of sub-dialogs: a page of the page table shown over the page that opens it, as a
// modal dialog or as a property sheet of grouped pages. It owns one undo level of the working
// settings while the dialog shows: an accepted dialog keeps what it changed and relayouts its
// opener, a cancelled one puts every setting and the change mask back.
#include <utility>
#include <vector>

#include "context/context_open.h"
#include "context/driver_context.h"
#include "devmode/private_devmode.h"
#include "file_dialogs/file_dialog.h"
#include "controls/control_types.h"
#include "items/item_access.h"
#include "model/model_lookup.h"
#include "modules/module_registry.h"
#include "modules/undo.h"
#include "pages/page_dialog.h"
#include "pages/page_helpers.h"
#include "pages/page_hooks.h"
#include "pages/page_refresh.h"
#include "system/services.h"
#include "tables/fixed_tables.h"
#include "tables/model_tables.h"
#include "texts/strings.h"

namespace zema::ui {
namespace {

constexpr std::uint16_t kGroupedUserPage = 0x20;
constexpr std::uint16_t kDeviceSheetPage = 0x2, kSubDialogPage = 0x4;
constexpr unsigned kGroupedSheetCaption = 5001;
// The windows a page of the open sheet had: a grouped sheet shows the same page records with
// windows of its own, and the sheet below gets its own back when that one closes.
struct KeptWindows {
  UiPage* page;
  HWND window;
  std::vector<std::pair<HWND, void*>> controls;
};

void Keep(std::vector<KeptWindows>& kept, UiPage* page) {
  if (!page->window || !IsWindow(page->window)) return;
  KeptWindows windows{page, page->window, {}};
  for (int i = 0; i < page->control_count; ++i)
    windows.controls.emplace_back(page->controls[i].window, page->controls[i].saved_procedure);
  kept.push_back(std::move(windows));
}

void GiveBack(const std::vector<KeptWindows>& kept) {
  for (const KeptWindows& windows : kept) {
    if (!IsWindow(windows.window)) continue;
    windows.page->window = windows.window;
    for (int i = 0; i < windows.page->control_count && i < static_cast<int>(windows.controls.size()); ++i) {
      windows.page->controls[i].window = windows.controls[i].first;
      windows.page->controls[i].saved_procedure = windows.controls[i].second;
    }
  }
}

// A device-sheet page opened from the other sheet: its template is a child page with no buttons of
// its own, so it shows alone in a sheet of its own, whose OK and Cancel end it.
bool ShowsAlone(DriverContext* context, const UiPage* page) {
  return !ContextGetDeviceSheet(context) && (page->flags & kDeviceSheetPage) && !(page->flags & kSubDialogPage);
}

INT_PTR RunGroupedSheet(DriverContext* context, UiPage* page, int mode, HWND owner, HINSTANCE library) {
  const std::uint16_t bits = (page->flags & kGroupedUserPage) ? kGroupedUserPage : static_cast<std::uint16_t>(mode);
  std::vector<KeptWindows> kept;
  std::vector<PROPSHEETPAGEW> pages;
  int start = 0;
  PageTable* table = ContextPages(context);
  for (int i = 0; table && i < table->count; ++i) {
    UiPage& each = table->rows[i];
    if (ShowsAlone(context, page) ? &each != page : !(each.flags & bits)) continue;
    if ((each.flags & kGroupedUserPage) && each.symbol && ItemIsHidden(context, each.symbol)) continue;
    if (each.page_id == page->page_id) start = static_cast<int>(pages.size());
    Keep(kept, &each);
    PageForgetWindows(&each);
    PROPSHEETPAGEW sheet_page{};
    sheet_page.dwSize = sizeof sheet_page;
    sheet_page.dwFlags = PSP_HASHELP;
    sheet_page.hInstance = library;
    sheet_page.pszTemplate = MAKEINTRESOURCEW(each.page_id);
    sheet_page.pfnDlgProc = PageSheetDialogProc;
    sheet_page.lParam = reinterpret_cast<LPARAM>(context);
    pages.push_back(sheet_page);
  }
  char16_t caption[1025] = {};
  if (bits == kGroupedUserPage) ResLoadString(context, kGroupedSheetCaption, caption, 1025);
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_HASHELP;
  if (SysIsVistaOrLater()) header.dwFlags |= PSH_NOCONTEXTHELP;
  header.hwndParent = owner;
  header.hInstance = library;
  const char16_t* printer = ContextGetPrinterName(context);
  header.pszCaption = bits == kGroupedUserPage ? caption : (printer ? printer : u"");
  header.nPages = static_cast<UINT>(pages.size());
  header.nStartPage = static_cast<UINT>(start);
  header.ppsp = pages.data();
  const INT_PTR answer = PropertySheetW(&header);
  GiveBack(kept);
  return answer;
}

}  // namespace

INT_PTR PageOpenSubDialog(DriverContext* context, int mode, int page_id, HWND owner) {
  if (!context || !context->work) return 0;
  auto library = reinterpret_cast<HINSTANCE>(ResGetLanguageModule(context));
  if (!library) return -1;
  UiWork* work = context->work;
  const std::int16_t opened_from = context->current_page;
  context->current_page = static_cast<std::int16_t>(page_id);
  DevmodePushUndo(context);
  UiPage* page = PageFind(context, page_id);
  const bool grouped = page && ((mode & 0xF0) || (page->flags & kGroupedUserPage) || ShowsAlone(context, page));
  // A dialog that is already showing is not opened a second time over itself (a grouped sheet
  // shows its pages anew and gives the sheet below its windows back).
  if (!page || (!grouped && page->window && IsWindow(page->window))) {
    DevmodePopUndo(context, true);
    context->current_page = opened_from;
    return 0;
  }
  work->sheet_accepted = 0;
  INT_PTR answer = 0;
  if (grouped) {
    answer = RunGroupedSheet(context, page, mode, owner, library);
  } else if (PageIsFileDialog(page)) {
    answer = FileDialogOpenPage(context, page, owner);
  } else {
    page->modal = 1;
    answer = DialogBoxParamW(library, MAKEINTRESOURCEW(page_id), owner, PageDialogProc, reinterpret_cast<LPARAM>(context));
    page->modal = 0;
    // A dialog that failed to show, or was torn down with its owner, leaves no window behind.
    PageForgetWindows(page);
    if (page_id == work->first_page) work->first_page = 0;
  }
  context->current_page = opened_from;
  UiPage* opener = PageFind(context, opened_from);
  if (answer <= 0) work->sheet_accepted = 0;
  if (work->sheet_accepted) {
    DevmodePopUndo(context, false);
    if (ContextGetDeviceSheet(context)) page->device_confirmed = 1;
    if (opener) ModuleBroadcastEvent(context, kEventSubDialogAccepted, opener);
    if (owner && opener && opener->window) {
      if (PageSubDialogMarksChanged(page_id)) PageMarkChanged(opener);
      PageRefresh(context, opener, 1);
    }
  } else {
    DevmodePopUndo(context, true);
    if (opener) ModuleBroadcastEvent(context, kEventSubDialogCancelled, opener);
  }
  work->sub_dialog_ok = work->sheet_accepted;
  return answer;
}

}  // namespace zema::ui
