// Property sheets: pages made from PROPSHEETPAGEW (created as dialogs when first shown), the
// sheet with its tab control and buttons, and the notifications pages get: PSN_SETACTIVE,
// PSN_KILLACTIVE (which can keep a page in front), PSN_APPLY to every created page (where
// PSNRET_INVALID or PSNRET_INVALID_NOCHANGEPAGE keeps the sheet open), PSN_QUERYCANCEL and
// PSN_RESET.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

#include "internal/faults.h"
#include "internal/unicode.h"
#include "user/dialogs.h"
#include "winsim/commctrl.h"
#include "winsim/errors.h"
#include "winsim/resources.h"

// Runs property sheets as dialogs whose template is worked out at run time. PropertySheetW gathers
// page handles into a Sheet, has SheetTemplate lay out the tab control and buttons, and passes the
// Sheet to SheetProc, which keeps it in the dialog's DWLP_USER slot. From there buttons, tab
// notifications and PSM_ messages lead to Activate, Apply and Cancel, which talk to the pages
// through NotifyPage. Page handles own a copy of the caller's structure and are listed in one set
// guarded by page_lock, so a handle can be checked before it is used.
struct PROPSHEETPAGE_HANDLE_ {
  std::vector<BYTE> copy;  // the caller's structure as given (dwSize bytes, extra data included)
  HWND hwnd = nullptr;
  bool changed = false;
  PROPSHEETPAGEW* psp() { return reinterpret_cast<PROPSHEETPAGEW*>(copy.data()); }
};

namespace winsim::user {
namespace {

constexpr int kTabId = 0x3020;

std::mutex page_lock;
// Allocated once and never deleted, so it is still usable while static objects are being destroyed
// at exit. Callers hold page_lock for as long as they use the reference.
std::set<HPROPSHEETPAGE>& LivePages() {
  static auto* pages = new std::set<HPROPSHEETPAGE>;
  return *pages;
}

// Only looks the pointer up and never follows it, so a stale or foreign handle can be asked about.
// The lock ends with the call, so the answer does not keep the page alive afterwards.
bool IsLive(HPROPSHEETPAGE page) {
  std::lock_guard guard(page_lock);
  return LivePages().count(page) != 0;
}

struct Sheet {
  DWORD flags = 0;
  HWND hwnd = nullptr;
  std::vector<HPROPSHEETPAGE> pages;
  // Index into pages of the page in front; -1 until Activate first succeeds, so users of it test
  // for that before indexing.
  int current = -1;
  int start = 0;
  bool saved = false;
  // Collects the ID_PS... flags of PSM_RESTARTWINDOWS and PSM_REBOOTSYSTEM; when nonzero it takes
  // the place of the saved flag in Result.
  INT_PTR restart = 0;
  PFNPROPSHEETCALLBACK callback = nullptr;
};

// Null until WM_INITDIALOG has stored the pointer; SheetProc leaves messages that come earlier to
// the default handling.
Sheet* SheetOf(HWND hwnd) { return reinterpret_cast<Sheet*>(GetWindowLongPtrW(hwnd, DWLP_USER)); }

std::optional<DialogTemplate> PageTemplate(HPROPSHEETPAGE page) {
  PROPSHEETPAGEW* psp = page->psp();
  if (psp->dwFlags & PSP_DLGINDIRECT) {
    // A template in memory comes without a length, so 1 << 20 (1,048,576) bytes is passed as the
    // upper bound in place of a real size.
    return ParseDialogTemplate(reinterpret_cast<const BYTE*>(psp->pResource), 1u << 20);
  }
  size_t size = 0;
  const BYTE* bytes = FindDialogResource(psp->hInstance, psp->pszTemplate, size);
  return bytes ? ParseDialogTemplate(bytes, size) : std::nullopt;
}

// An explicit title wins over the caption in the page's template; a page with neither gets an
// empty tab. PropertySheetW compares pStartPage with this same text.
std::u16string PageTitle(HPROPSHEETPAGE page) {
  PROPSHEETPAGEW* psp = page->psp();
  if ((psp->dwFlags & PSP_USETITLE) && psp->pszTitle) {
    if (IS_INTRESOURCE(psp->pszTitle)) {
      WCHAR buffer[256];
      // The buffer has room for 255 characters and the terminator. A missing string gives n = 0
      // and so an empty title.
      int n = LoadStringW(psp->hInstance, LOWORD(reinterpret_cast<ULONG_PTR>(psp->pszTitle)), buffer, 256);
      return std::u16string(buffer, static_cast<size_t>(n));
    }
    return std::u16string(internal::WideView(psp->pszTitle));
  }
  auto t = PageTemplate(page);
  return t ? t->title : u"";
}

// Answers 0 for a page that has no window, which reads as consent to every question asked here, so
// pages never shown cannot block leaving, applying or cancelling.
LRESULT NotifyPage(Sheet& sheet, HPROPSHEETPAGE page, UINT code, LPARAM lparam) {
  if (!page->hwnd || !Find(page->hwnd)) return 0;
  PSHNOTIFY notify{{sheet.hwnd, 0, code}, lparam};
  return Deliver(page->hwnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
}

bool CreatePage(Sheet& sheet, HPROPSHEETPAGE page) {
  PROPSHEETPAGEW* psp = page->psp();
  // A page callback that answers zero to PSPCB_CREATE vetoes the page, and Activate then fails
  // with the old page still in front.
  if ((psp->dwFlags & PSP_USECALLBACK) && psp->pfnCallback && !psp->pfnCallback(nullptr, PSPCB_CREATE, psp)) {
    return false;
  }
  auto t = PageTemplate(page);
  if (!t) return false;
  // Whatever the template says, the page becomes a frameless child of the sheet. WS_VISIBLE is
  // removed so that it stays hidden until Activate shows it, after PSN_SETACTIVE has let it fill
  // in its controls.
  t->style = (t->style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME)) | WS_CHILD | DS_CONTROL;
  t->ex_style |= WS_EX_CONTROLPARENT;
  // The page's dialog procedure gets a pointer into the handle's own copy, so it stays valid until
  // ReleasePage, whatever the caller does with the original structure.
  page->hwnd = CreateDialogFromTemplate(psp->hInstance, *t, sheet.hwnd, psp->pfnDlgProc, reinterpret_cast<LPARAM>(psp),
                                        false);
  if (!page->hwnd) return false;
  // The page fills the display area of the tab control.
  HWND tab = GetDlgItem(sheet.hwnd, kTabId);
  RECT area;
  GetClientRect(tab, &area);
  // FALSE turns the tab control's whole rectangle into the part below the tabs. The page is a
  // child of the sheet and not of the tab control, so the result must then be mapped, as two
  // points, to sheet coordinates.
  SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  MapWindowPoints(tab, sheet.hwnd, reinterpret_cast<POINT*>(&area), 2);
  SetWindowPos(page->hwnd, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
               SWP_NOREDRAW);
  return true;
}

// Brings page `index` to the front; false when the page in front refuses to leave or the new
// one cannot be made.
bool Activate(Sheet& sheet, int index, bool ask_current) {
  if (index < 0 || index >= static_cast<int>(sheet.pages.size())) return false;
  if (index == sheet.current) return true;
  HPROPSHEETPAGE old = sheet.current >= 0 ? sheet.pages[static_cast<size_t>(sheet.current)] : nullptr;
  // A nonzero answer means the page refuses to leave. Callers pass ask_current as false when the
  // page in front has already agreed or when there is none yet.
  if (ask_current && old && NotifyPage(sheet, old, PSN_KILLACTIVE, 0)) return false;
  HPROPSHEETPAGE page = sheet.pages[static_cast<size_t>(index)];
  // The new page is made before the old one is hidden, so a failure here leaves the old page
  // visible and current unchanged.
  if (!page->hwnd && !CreatePage(sheet, page)) return false;
  NotifyPage(sheet, page, PSN_SETACTIVE, 0);
  if (old && old->hwnd) ShowWindow(old->hwnd, SW_HIDE);
  ShowWindow(page->hwnd, SW_SHOW);
  sheet.current = index;
  // Keeps the tabs in step when the change came from a message or from Apply. TCM_SETCURSEL sends
  // no TCN_SELCHANGE, so this does not lead back into Activate.
  SendMessageW(GetDlgItem(sheet.hwnd, kTabId), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  return true;
}

// Apply is enabled while at least one page is marked changed. With PSH_NOAPPLYNOW the button does
// not exist, hence the test of the handle.
void SetApplyEnabled(Sheet& sheet) {
  bool any = std::any_of(sheet.pages.begin(), sheet.pages.end(), [](HPROPSHEETPAGE p) { return p->changed; });
  if (HWND apply = GetDlgItem(sheet.hwnd, IDAPPLY)) EnableWindow(apply, any ? TRUE : FALSE);
}

// Apply followed by Cancel still returns 1, because saved stays set once changes were applied; 0
// means nothing was saved and no restart was asked for.
INT_PTR Result(const Sheet& sheet) { return sheet.restart ? sheet.restart : (sheet.saved ? 1 : 0); }

// OK and Apply: the page in front must agree to leave, then every created page applies.
bool Apply(Sheet& sheet, bool close) {
  if (sheet.current >= 0 && NotifyPage(sheet, sheet.pages[static_cast<size_t>(sheet.current)], PSN_KILLACTIVE, 0)) {
    return false;
  }
  for (size_t i = 0; i < sheet.pages.size(); ++i) {
    HPROPSHEETPAGE page = sheet.pages[i];
    // A page that was never shown has no window and nothing edited, so it is not asked to apply.
    if (!page->hwnd) continue;
    LRESULT answer = NotifyPage(sheet, page, PSN_APPLY, close ? TRUE : FALSE);
    if (answer == PSNRET_INVALID) {
      // Brings the refusing page forward so the user can correct it. The page in front agreed to
      // leave at the top of this method, so it is not asked a second time.
      Activate(sheet, static_cast<int>(i), false);
      return false;
    }
    if (answer == PSNRET_INVALID_NOCHANGEPAGE) return false;
  }
  // Must come before EndDialog below, since Result reads it to return 1 for OK. The changed marks
  // are cleared only here, after every created page has accepted, so a refusal leaves the Apply
  // button as it was.
  sheet.saved = true;
  for (HPROPSHEETPAGE page : sheet.pages) page->changed = false;
  SetApplyEnabled(sheet);
  if (close) EndDialog(sheet.hwnd, Result(sheet));
  return true;
}

// Only the page in front can refuse, by a nonzero answer to PSN_QUERYCANCEL; after that every
// created page gets PSN_RESET and the sheet closes.
void Cancel(Sheet& sheet) {
  if (sheet.current >= 0 && NotifyPage(sheet, sheet.pages[static_cast<size_t>(sheet.current)], PSN_QUERYCANCEL, 0)) {
    return;
  }
  for (HPROPSHEETPAGE page : sheet.pages) NotifyPage(sheet, page, PSN_RESET, FALSE);
  EndDialog(sheet.hwnd, Result(sheet));
}

// Shared by PSM_PRESSBUTTON and the Help button. Button codes not listed here are ignored.
void PressButton(Sheet& sheet, WPARAM button) {
  switch (button) {
    case PSBTN_OK: Apply(sheet, true); break;
    case PSBTN_APPLYNOW: Apply(sheet, false); break;
    case PSBTN_CANCEL: Cancel(sheet); break;
    case PSBTN_HELP:
      if (sheet.current >= 0) NotifyPage(sheet, sheet.pages[static_cast<size_t>(sheet.current)], PSN_HELP, 0);
      break;
    default: break;
  }
}

int IndexOfWindow(const Sheet& sheet, HWND hwnd) {
  for (size_t i = 0; i < sheet.pages.size(); ++i) {
    if (sheet.pages[i]->hwnd == hwnd) return static_cast<int>(i);
  }
  return -1;
}

// A dialog procedure's return value only says whether it handled the message; the real answer
// travels in DWLP_MSGRESULT. Callers work out the value before this call, so messages sent
// meanwhile cannot overwrite it.
INT_PTR Answer(HWND hwnd, LRESULT value) {
  SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, value);
  return TRUE;
}

INT_PTR SheetMessage(Sheet& sheet, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case PSM_CHANGED:
    case PSM_UNCHANGED: {
      int index = IndexOfWindow(sheet, reinterpret_cast<HWND>(wparam));
      // The page names itself by its window, and a window that belongs to no page changes nothing.
      if (index >= 0) sheet.pages[static_cast<size_t>(index)]->changed = msg == PSM_CHANGED;
      SetApplyEnabled(sheet);
      return Answer(hwnd, 0);
    }
    case PSM_PRESSBUTTON: PressButton(sheet, wparam); return Answer(hwnd, 0);
    case PSM_APPLY: return Answer(hwnd, Apply(sheet, false));
    case PSM_SETCURSEL: {
      int index = static_cast<int>(wparam);
      // A page handle takes precedence over the index in wparam. A handle that is not in this
      // sheet becomes -1, which Activate turns down.
      if (lparam) {
        auto found = std::find(sheet.pages.begin(), sheet.pages.end(), reinterpret_cast<HPROPSHEETPAGE>(lparam));
        index = found == sheet.pages.end() ? -1 : static_cast<int>(found - sheet.pages.begin());
      }
      return Answer(hwnd, Activate(sheet, index, true));
    }
    case PSM_GETCURRENTPAGEHWND:
      return Answer(hwnd, reinterpret_cast<LRESULT>(
                              sheet.current >= 0 ? sheet.pages[static_cast<size_t>(sheet.current)]->hwnd : nullptr));
    case PSM_INDEXTOHWND:
      return Answer(hwnd, wparam < sheet.pages.size() ? reinterpret_cast<LRESULT>(sheet.pages[wparam]->hwnd) : 0);
    case PSM_HWNDTOINDEX: return Answer(hwnd, IndexOfWindow(sheet, reinterpret_cast<HWND>(wparam)));
    case PSM_INDEXTOPAGE:
      return Answer(hwnd, wparam < sheet.pages.size() ? reinterpret_cast<LRESULT>(sheet.pages[wparam]) : 0);
    case PSM_GETTABCONTROL: return Answer(hwnd, reinterpret_cast<LRESULT>(GetDlgItem(hwnd, kTabId)));
    case PSM_QUERYSIBLINGS:
      // Asks the created pages in order and stops at the first nonzero answer, which becomes the
      // answer of the whole message.
      for (HPROPSHEETPAGE page : sheet.pages) {
        if (!page->hwnd) continue;
        if (LRESULT r = Deliver(page->hwnd, PSM_QUERYSIBLINGS, wparam, lparam)) return Answer(hwnd, r);
      }
      return Answer(hwnd, 0);
    case PSM_CANCELTOCLOSE:
      EnableWindow(GetDlgItem(hwnd, IDCANCEL), FALSE);
      SetDlgItemTextW(hwnd, IDOK, u"Close");
      return Answer(hwnd, 0);
    case PSM_RESTARTWINDOWS: sheet.restart |= ID_PSRESTARTWINDOWS; return Answer(hwnd, 0);
    case PSM_REBOOTSYSTEM: sheet.restart |= ID_PSREBOOTSYSTEM; return Answer(hwnd, 0);
    case PSM_SETTITLEW: {
      // Null and resource numbers both pass IS_INTRESOURCE and give an empty title, so only real
      // pointers are read as text. With PSH_PROPTITLE, "Mouse" becomes "Mouse Properties".
      std::u16string title = IS_INTRESOURCE(reinterpret_cast<LPCWSTR>(lparam))
                                 ? u""
                                 : std::u16string(internal::WideView(reinterpret_cast<LPCWSTR>(lparam)));
      if (wparam & PSH_PROPTITLE) title += u" Properties";
      SetWindowTextW(hwnd, title.c_str());
      return Answer(hwnd, 0);
    }
    case PSM_ISDIALOGMESSAGE: return Answer(hwnd, IsDialogMessageW(hwnd, reinterpret_cast<LPMSG>(lparam)));
    case PSM_GETRESULT: return Answer(hwnd, Result(sheet));
    default: return FALSE;
  }
}

INT_PTR SheetProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_INITDIALOG) {
    auto* sheet = reinterpret_cast<Sheet*>(lparam);
    // The window and the DWLP_USER slot are set before any page is made: CreatePage needs the
    // window as parent, and a page may send PSM_ messages to the sheet while it is being
    // initialized.
    sheet->hwnd = hwnd;
    SetWindowLongPtrW(hwnd, DWLP_USER, lparam);
    HWND tab = GetDlgItem(hwnd, kTabId);
    for (size_t i = 0; i < sheet->pages.size(); ++i) {
      std::u16string title = PageTitle(sheet->pages[i]);
      TCITEMW item{TCIF_TEXT | TCIF_PARAM, 0, 0, title.data(), 0, 0, static_cast<LPARAM>(i)};
      SendMessageW(tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    // When the start page cannot be made, the others are tried in order until one is in front. If
    // all of them fail, the sheet opens with current still at -1.
    if (!Activate(*sheet, sheet->start, false)) {
      for (int i = 0; i < static_cast<int>(sheet->pages.size()) && sheet->current < 0; ++i) Activate(*sheet, i, false);
    }
    SetFocus(tab);
    // FALSE tells the dialog manager that the focus has already been set, here to the tabs.
    return FALSE;
  }
  Sheet* sheet = SheetOf(hwnd);
  if (!sheet) return FALSE;
  switch (msg) {
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK: Apply(*sheet, true); return TRUE;
        case IDAPPLY: Apply(*sheet, false); return TRUE;
        case IDCANCEL: Cancel(*sheet); return TRUE;
        case IDHELP: PressButton(*sheet, PSBTN_HELP); return TRUE;
        default:
          // Commands of controls a page placed on the sheet go to the page in front.
          if (sheet->current >= 0 && sheet->pages[static_cast<size_t>(sheet->current)]->hwnd) {
            SendMessageW(sheet->pages[static_cast<size_t>(sheet->current)]->hwnd, WM_COMMAND, wparam, lparam);
            return TRUE;
          }
          return FALSE;
      }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lparam);
      if (header->idFrom != kTabId) return FALSE;
      if (header->code == TCN_SELCHANGING) {
        HPROPSHEETPAGE current = sheet->current >= 0 ? sheet->pages[static_cast<size_t>(sheet->current)] : nullptr;
        // TRUE in DWLP_MSGRESULT makes the tab control keep its old selection, so TCN_SELCHANGE
        // does not follow.
        return Answer(hwnd, current && NotifyPage(*sheet, current, PSN_KILLACTIVE, 0) ? TRUE : FALSE);
      }
      if (header->code == TCN_SELCHANGE) {
        // The page in front already agreed during TCN_SELCHANGING, so Activate is told not to ask
        // again.
        Activate(*sheet, static_cast<int>(SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0)), false);
        return TRUE;
      }
      return FALSE;
    }
    default: return SheetMessage(*sheet, hwnd, msg, wparam, lparam);
  }
}

// The sheet's own template: the tab control around the largest page, then the buttons.
DialogTemplate SheetTemplate(const PROPSHEETHEADERW& header, const Sheet& sheet) {
  // The smallest page area, in dialog units; each larger page template stretches it, so that every
  // page fits the same tab control.
  SHORT page_cx = 212, page_cy = 188;
  for (HPROPSHEETPAGE page : sheet.pages) {
    if (auto t = PageTemplate(page)) {
      page_cx = std::max(page_cx, t->cx);
      page_cy = std::max(page_cy, t->cy);
    }
  }
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK | DS_CONTEXTHELP | DS_CENTER;
  t.ex_style = WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME;
  std::u16string caption;
  if (header.pszCaption && !IS_INTRESOURCE(header.pszCaption)) caption = internal::WideView(header.pszCaption);
  if (header.dwFlags & PSH_PROPTITLE) caption += u" Properties";
  t.title = caption;
  // With the smallest page, 212 by 188, the tab control is 220 by 210, the buttons start at 4 +
  // 210 + 6 = 220, and the sheet is 228 by 240.
  SHORT tab_cx = static_cast<SHORT>(page_cx + 8);
  SHORT tab_cy = static_cast<SHORT>(page_cy + 22);
  t.cx = static_cast<SHORT>(tab_cx + 8);
  SHORT button_y = static_cast<SHORT>(4 + tab_cy + 6);
  t.cy = static_cast<SHORT>(button_y + 14 + 6);
  AddItem(t, WC_TABCONTROLW, u"", kTabId, WS_TABSTOP | WS_CLIPSIBLINGS | WS_GROUP, 4, 4, tab_cx, tab_cy);
  bool help = header.dwFlags & PSH_HASHELP;
  bool apply = !(header.dwFlags & PSH_NOAPPLYNOW);
  // Right-aligns buttons 50 wide with gaps of 4, counting the bools as 0 or 1. On a sheet 228 wide
  // with Apply and no Help, x = 228 - 4 - 150 - 8 = 66; the buttons stand at 66, 120 and 174, and
  // the last ends at 224.
  SHORT x = static_cast<SHORT>(t.cx - 4 - 50 * (2 + apply + help) - 4 * (1 + apply + help));
  AddItem(t, u"Button", u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, x, button_y, 50, 14);
  x = static_cast<SHORT>(x + 54);
  AddItem(t, u"Button", u"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, x, button_y, 50, 14);
  if (apply) {
    x = static_cast<SHORT>(x + 54);
    // Starts disabled, as no page has changed yet; SetApplyEnabled turns it on after PSM_CHANGED.
    AddItem(t, u"Button", u"&Apply", IDAPPLY, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, x, button_y, 50, 14);
  }
  if (help) {
    x = static_cast<SHORT>(x + 54);
    AddItem(t, u"Button", u"Help", IDHELP, BS_PUSHBUTTON | WS_TABSTOP, x, button_y, 50, 14);
  }
  return t;
}

// Ends a handle's life. The callback runs first, while the structure still exists and without
// page_lock held, so it may itself create or destroy pages. The handle leaves the live set before
// it is deleted, so IsLive never vouches for freed memory.
void ReleasePage(HPROPSHEETPAGE page) {
  PROPSHEETPAGEW* psp = page->psp();
  if ((psp->dwFlags & PSP_USECALLBACK) && psp->pfnCallback) psp->pfnCallback(nullptr, PSPCB_RELEASE, psp);
  if ((psp->dwFlags & PSP_USEREFPARENT) && psp->pcRefParent && *psp->pcRefParent) --*psp->pcRefParent;
  {
    std::lock_guard guard(page_lock);
    LivePages().erase(page);
  }
  delete page;
}

}  // namespace
}  // namespace winsim::user

using winsim::user::IsLive;
using winsim::user::Sheet;

WINSIM_API HPROPSHEETPAGE WINAPI CreatePropertySheetPageW(LPCPROPSHEETPAGEW constPropSheetPagePointer) {
  if (winsim::internal::FailNow("CreatePropertySheetPageW")) return nullptr;
  const PROPSHEETPAGEW* in = constPropSheetPagePointer;
  if (!in || in->dwSize < PROPSHEETPAGEW_V1_SIZE || in->dwSize > 0x10000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto page = std::make_unique<PROPSHEETPAGE_HANDLE_>();
  // The buffer is never smaller than the current structure and starts as zeros, so fields that an
  // older, shorter structure lacks read as zero. A longer structure keeps its extra data at the
  // end.
  page->copy.assign(std::max<size_t>(in->dwSize, sizeof(PROPSHEETPAGEW)), 0);
  std::memcpy(page->copy.data(), in, in->dwSize);
  PROPSHEETPAGEW* psp = page->psp();
  if ((psp->dwFlags & PSP_USECALLBACK) && psp->pfnCallback) psp->pfnCallback(nullptr, PSPCB_ADDREF, psp);
  if ((psp->dwFlags & PSP_USEREFPARENT) && psp->pcRefParent) ++*psp->pcRefParent;
  // From here the handle belongs to the caller, until ReleasePage deletes it through
  // DestroyPropertySheetPage or at the end of a sheet.
  HPROPSHEETPAGE handle = page.release();
  std::lock_guard guard(winsim::user::page_lock);
  winsim::user::LivePages().insert(handle);
  return handle;
}

WINSIM_API BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE hPSPage) {
  if (!IsLive(hPSPage)) return FALSE;
  // The page's window goes first, because its dialog procedure may still use the structure that
  // ReleasePage frees.
  if (hPSPage->hwnd && IsWindow(hPSPage->hwnd)) DestroyWindow(hPSPage->hwnd);
  winsim::user::ReleasePage(hPSPage);
  return TRUE;
}

WINSIM_API INT_PTR WINAPI PropertySheetW(LPCPROPSHEETHEADERW lppsph) {
  if (winsim::internal::FailNow("PropertySheetW")) return -1;
  if (!lppsph || (lppsph->dwSize != sizeof(PROPSHEETHEADERW) && lppsph->dwSize != PROPSHEETHEADERW_V1_SIZE) ||
      lppsph->nPages == 0 || lppsph->nPages > 100) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  auto sheet = std::make_unique<Sheet>();
  sheet->flags = lppsph->dwFlags;
  sheet->callback = (lppsph->dwFlags & PSH_USECALLBACK) ? lppsph->pfnCallback : nullptr;
  for (UINT i = 0; i < lppsph->nPages; ++i) {
    HPROPSHEETPAGE page;
    if (lppsph->dwFlags & PSH_PROPSHEETPAGE) {
      // Each structure is as long as its own dwSize says.
      const BYTE* at = reinterpret_cast<const BYTE*>(lppsph->ppsp);
      // Walks over the structures before this one; for i = 2 it adds the dwSize of the first and
      // of the second.
      for (UINT j = 0; j < i; ++j) at += reinterpret_cast<const PROPSHEETPAGEW*>(at)->dwSize;
      page = CreatePropertySheetPageW(reinterpret_cast<const PROPSHEETPAGEW*>(at));
    } else {
      page = lppsph->phpage[i];
      // Handles that are not live are left out and not treated as an error. Only a sheet left
      // without pages fails, and the start index counts within the pages kept.
      if (!IsLive(page)) page = nullptr;
    }
    if (page) sheet->pages.push_back(page);
  }
  if (sheet->pages.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (lppsph->dwFlags & PSH_USEPSTARTPAGE) {
    // The search does not stop at a match, so the last of several pages with the same title is
    // opened; with no match the first page is.
    for (size_t i = 0; i < sheet->pages.size(); ++i) {
      if (winsim::user::PageTitle(sheet->pages[i]) == winsim::internal::WideView(lppsph->pStartPage)) {
        sheet->start = static_cast<int>(i);
      }
    }
  } else if (lppsph->nStartPage < sheet->pages.size()) {
    sheet->start = static_cast<int>(lppsph->nStartPage);
  }
  winsim::user::DialogTemplate t = winsim::user::SheetTemplate(*lppsph, *sheet);
  if (sheet->callback) sheet->callback(nullptr, PSCB_PRECREATE, 0);
  HWND owner = lppsph->hwndParent ? GetAncestor(lppsph->hwndParent, GA_ROOT) : nullptr;
  bool modeless = lppsph->dwFlags & PSH_MODELESS;
  Sheet* raw = sheet.get();
  HWND hwnd = winsim::user::CreateDialogFromTemplate(lppsph->hInstance, t, owner, winsim::user::SheetProc,
                                                     reinterpret_cast<LPARAM>(raw), modeless);
  if (!hwnd) {
    // The pages count as handed over once creation is tried, so they are released on failure too
    // and the caller must not destroy them again.
    for (HPROPSHEETPAGE page : sheet->pages) winsim::user::ReleasePage(page);
    return -1;
  }
  if (sheet->callback) sheet->callback(hwnd, PSCB_INITIALIZED, 0);
  if (modeless) {
    sheet.release();  // the modeless sheet lives as long as its window
    return reinterpret_cast<INT_PTR>(hwnd);
  }
  // The unique_ptr still owns the Sheet here, which keeps SheetProc's raw pointer valid for the
  // whole loop; the pages are released only after the loop has ended.
  INT_PTR result = winsim::user::RunModalLoop(hwnd, owner, 0);
  for (HPROPSHEETPAGE page : sheet->pages) winsim::user::ReleasePage(page);
  return result;
}

// The common-controls library answers as version 6.10, the one that draws visual styles where
// the desktop has them.
WINSIM_API HRESULT WINAPI DllGetVersion(DLLVERSIONINFO* pdvi) {
  if (!pdvi || pdvi->cbSize != sizeof(DLLVERSIONINFO)) return E_INVALIDARG;
  pdvi->dwMajorVersion = 6;
  pdvi->dwMinorVersion = 10;
  pdvi->dwBuildNumber = 19041;
  pdvi->dwPlatformID = 2;  // DLLVER_PLATFORM_NT
  return S_OK;
}
