// A page of the page table built as plain windows, without its dialog template: a top window and
// a child of the matching class for each control, every control bound and initialised through
// the control-type table and the page given its first full layout pass. Tests and benchmarks of
// the page framework drive it in process.
#pragma once

#include "context/driver_context.h"
#include "tables/model_tables.h"
#include "controls/control_types.h"
#include "pages/page_dialog.h"
#include "pages/page_refresh.h"
#include "winsim/win32.h"

namespace zema::testing {

inline const char16_t* PageControlClass(std::uint16_t type) {
  switch (type) {
    case 21: case 22: case 41: case 4: return u"Button";
    case 42: case 47: case 49: return u"ListBox";
    case 43: case 48: return u"ComboBox";
    case 61: case 62: case 63: return u"Edit";
    case 23: case 81: return u"msctls_updown32";
    case 82: case 84: return u"ScrollBar";
    case 85: return TRACKBAR_CLASSW;
    case 104: return WC_TABCONTROLW;
    case 105: return WC_TREEVIEWW;
    default: return u"Static";
  }
}

// The page window of a page built as a dialog: the page procedure gets its messages and the
// context sits where a dialog keeps it, so the controls' own messages (typing, pastes, clicks)
// reach their handlers as on a sheet.
inline LRESULT CALLBACK PageWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (ui::PageSheetDialogProc(window, message, wparam, lparam) && message != WM_PAINT) return 0;
  return DefWindowProcW(window, message, wparam, lparam);
}

inline const char16_t* PageWindowClass() {
  static const ATOM atom = [] {
    WNDCLASSW type{};
    type.lpfnWndProc = PageWindowProc;
    type.cbWndExtra = DLGWINDOWEXTRA;
    type.lpszClassName = u"ZemaTestPage";
    return RegisterClassW(&type);
  }();
  return atom ? u"ZemaTestPage" : u"Static";
}

// Hands every posted message of the thread to its window (the refreshes the handlers post).
inline void PumpPageMessages() {
  MSG message{};
  for (int i = 0; i < 1000 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

inline HWND BuildPageWindows(DriverContext* context, UiPage* page, bool as_dialog = false) {
  HWND window = CreateWindowExW(0, as_dialog ? PageWindowClass() : u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 500,
                                900, nullptr, nullptr, nullptr, nullptr);
  page->window = window;
  context->current_page = static_cast<std::int16_t>(page->page_id);
  if (as_dialog) SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
  for (int i = 0; i < page->control_count; ++i) {
    UiControl& control = page->controls[i];
    DWORD style = WS_CHILD | WS_VISIBLE;
    if (control.type == 41) style |= BS_AUTORADIOBUTTON;
    if (control.type == 22) style |= BS_AUTOCHECKBOX;
    if (control.type == 43) style |= CBS_DROPDOWNLIST;
    if (control.type == 48) style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;
    if (control.type == 42) style |= LBS_NOTIFY;
    if (control.type == 47 || control.type == 49 || control.type == 50)
      style |= LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
    if (control.type == 82 || control.type == 84) style |= SBS_HORZ;
    CreateWindowExW(0, PageControlClass(control.type), u"", style, 30, 20 * i + 25, 80, 16, window,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.control_id)), nullptr, nullptr);
    ui::PageBindControl(context, page, &control);
    ui::ControlInit(context, page, &control);
  }
  ui::PageRefresh(context, page, 1);
  return window;
}

// The page forgets its windows before they go.
inline void DestroyPageWindows(UiPage* page) {
  if (!page || !page->window) return;
  HWND window = page->window;
  page->window = nullptr;
  for (int i = 0; i < page->control_count; ++i) {
    page->controls[i].window = nullptr;
    page->controls[i].saved_procedure = nullptr;
  }
  DestroyWindow(window);
}

}  // namespace zema::testing
