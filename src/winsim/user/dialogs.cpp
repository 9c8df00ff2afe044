// Dialogs: creation from templates, the dialog class's default handling, keyboard navigation
// and the modal loop.
#include "user/dialogs.h"

#include <algorithm>
#include <deque>

#include "internal/faults.h"
#include "user/queue.h"
#include "user/script_log.h"
#include "winsim/errors.h"
#include "winsim/paint.h"

namespace winsim::user {
namespace {

// Builds dialogs out of parsed templates, answers the messages their procedures leave alone, moves
// the focus by keyboard and runs modal boxes. The exported creation calls parse a template and
// pass it to CreateDialogFromTemplate; the modal ones go on to RunModalLoop. DialogClassProc asks
// the dialog procedure first and falls back to DefDlgProcW. They share the DialogState attached to
// the window: EndDialog sets its ended flag and result, and the loop reads them and destroys the
// window. A handler may destroy the dialog during a Deliver, so creation and the loop look it up
// again by handle instead of keeping a Window pointer.
DialogState* StateOfDialog(HWND hwnd) { return StateOf<DialogState>(hwnd); }

bool IsSpecialResult(UINT msg) {
  // Messages whose answer is the dialog procedure's return value itself.
  return (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) || msg == WM_INITDIALOG || msg == 0x0039 ||
         msg == 0x002E || msg == 0x002F || msg == 0x0037;
}

// Looks at the window's own style bits only. A control on a hidden page is kept out earlier,
// because CollectControls skips a hidden control parent together with all below it. A null or dead
// handle counts as not focusable.
bool Focusable(HWND hwnd) {
  Window* w = Find(hwnd);
  return w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

// Walks the children in order and puts the contents of a control parent in the place of the parent
// itself. With children A, page P holding B and C, then D, the list is A, B, C, D. Disabled
// controls are listed too, so callers that need a focus target must still test Focusable.
void CollectControls(HWND parent, std::vector<HWND>& out) {
  Window* p = Find(parent);
  if (!p) return;
  for (HWND child : p->children) {
    Window* c = Find(child);
    if (!c || !(c->style & WS_VISIBLE)) continue;
    if (c->ex_style & WS_EX_CONTROLPARENT) CollectControls(child, out);
    else out.push_back(child);
  }
}

HWND FirstTabStop(HWND dialog) {
  for (HWND h : DialogControls(dialog)) {
    if (Focusable(h) && (Find(h)->style & WS_TABSTOP)) return h;
  }
  return nullptr;
}

// Sends the command as if the button had been clicked. A disabled button swallows it, but a
// missing one does not: the dialog then gets WM_COMMAND with the id and a null handle, so Enter
// and Escape work without such a button.
LRESULT ClickButton(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  if (button && !IsWindowEnabled(button)) return 0;
  return Deliver(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// With a nonzero low word in lparam, wparam is the handle of the control to focus. Otherwise
// wparam is a direction: zero for the next tab stop, nonzero for the previous one.
void NextControl(HWND dialog, WPARAM wparam, LPARAM lparam) {
  HWND target;
  if (LOWORD(lparam)) target = reinterpret_cast<HWND>(wparam);
  else target = GetNextDlgTabItem(dialog, GetFocus(), wparam ? TRUE : FALSE);
  if (!target) return;
  // Focus handlers run inside this call and may destroy the target, hence the fresh Find before it
  // is sent anything more.
  SetFocus(target);
  // Tabbing into an edit selects its text, so typing replaces it.
  if (Find(target) && (Deliver(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)) Deliver(target, EM_SETSEL, 0, -1);
}

}  // namespace

std::vector<HWND> DialogControls(HWND dialog) {
  std::vector<HWND> out;
  CollectControls(dialog, out);
  return out;
}

// The first visible match in breadth-first order wins at once; the first hidden one is only
// remembered and returned when the whole tree holds no visible match. The root itself is never
// compared with the id.
HWND FindControl(HWND root, int id) {
  std::deque<HWND> pending{root};
  HWND hidden_match = nullptr;
  while (!pending.empty()) {
    Window* w = Find(pending.front());
    pending.pop_front();
    if (!w) continue;
    for (HWND child : w->children) {
      Window* c = Find(child);
      if (!c) continue;
      // Only child windows are matched by id, in line with GetDlgCtrlID, which answers 0 for other
      // windows.
      if (static_cast<int>(c->id) == id && (c->style & WS_CHILD)) {
        if (IsWindowVisible(child)) return child;
        if (!hidden_match) hidden_match = child;
      }
      pending.push_back(child);
    }
  }
  return hidden_match;
}

// The controls were only lent this font through WM_SETFONT; the dialog's state is its one owner.
DialogState::~DialogState() {
  if (font) DeleteObject(font);
}

HWND CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& dialog, HWND parent, DLGPROC proc,
                              LPARAM param, bool show) {
  HFONT font = CreateDialogFont(dialog);
  const DialogUnits units = UnitsOfFont(font);
  RECT rect{0, 0, DluToPixelsX(dialog.cx, units), DluToPixelsY(dialog.cy, units)};
  // The window is made hidden whatever the template says, so that it does not appear half built.
  // The template's own WS_VISIBLE is consulted again at the end, after WM_INITDIALOG.
  DWORD style = dialog.style & ~WS_VISIBLE;
  DWORD ex_style = dialog.ex_style | ((dialog.style & DS_CONTROL) ? WS_EX_CONTROLPARENT : 0);
  if (dialog.style & DS_MODALFRAME) ex_style |= WS_EX_DLGMODALFRAME;
  if (dialog.style & DS_CONTROL) style &= ~(WS_CAPTION | WS_SYSMENU);
  // The template gives the client size, and this grows it to the full window size. It has to come
  // after the style changes above, since caption and frame decide how much is added.
  AdjustWindowRectEx(&rect, style, FALSE, ex_style);
  int x = DluToPixelsX(dialog.x, units);
  int y = DluToPixelsY(dialog.y, units);
  LPCWSTR class_name = u"#32770";
  if (dialog.window_class.IsOrdinal()) {
    class_name = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(dialog.window_class.ordinal));
  } else if (!dialog.window_class.name.empty()) {
    class_name = dialog.window_class.name.c_str();
  }
  // Centres over the owner, or over the screen without one, overriding the template's position.
  // For an owner from 100 to 500 and a dialog 200 wide, x is 100 + (400 - 200) / 2 = 200. Child
  // dialogs keep their template position.
  if (!(style & WS_CHILD) && (dialog.style & (DS_CENTER | DS_MODALFRAME))) {
    RECT owner_rect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (parent) GetWindowRect(parent, &owner_rect);
    x = owner_rect.left + ((owner_rect.right - owner_rect.left) - (rect.right - rect.left)) / 2;
    y = owner_rect.top + ((owner_rect.bottom - owner_rect.top) - (rect.bottom - rect.top)) / 2;
  }
  HWND hwnd = CreateWindowFor(ex_style, class_name, dialog.title.c_str(), style, x, y, rect.right - rect.left,
                              rect.bottom - rect.top, parent, nullptr, instance, nullptr);
  // No DialogState exists yet to own the font, so this path has to delete it. Once the state is
  // attached to the window, the later failure paths leave that to its destructor.
  if (!hwnd) {
    if (font) DeleteObject(font);
    return nullptr;
  }
  Window* w = Find(hwnd);
  auto state = std::make_unique<DialogState>();
  state->font = font;
  state->units = units;
  w->control = std::move(state);
  // The state is in place before the procedure is stored, so the procedure can rely on it from its
  // first call through DialogClassProc. Messages sent during CreateWindowFor come too early to be
  // passed to this procedure.
  SetWindowLongPtrW(hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  // The dialog hears of its font before its controls are made; each control gets it as made.
  if (font) Deliver(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (!Find(hwnd)) return nullptr;

  for (const DialogItem& item : dialog.items) {
    // Both branches must end in a class name, as the default button test below compares the name
    // of the created control's class.
    LPCWSTR item_class = item.window_class.IsOrdinal() ? ClassNameOfAtom(item.window_class.ordinal)
                                                       : item.window_class.name.c_str();
    // An ordinal title travels as the 0xFFFF-and-id pair, as the template holds it.
    WCHAR ordinal_title[3] = {0xFFFF, item.title.ordinal, 0};
    LPCWSTR title = item.title.IsOrdinal() ? ordinal_title : item.title.name.c_str();
    // WS_CHILD is forced on because GetDlgCtrlID and FindControl accept only child windows. For a
    // child the menu argument carries the control id.
    HWND control = CreateWindowFor(item.ex_style | WS_EX_NOPARENTNOTIFY, item_class, title, item.style | WS_CHILD,
                                   DluToPixelsX(item.x, units), DluToPixelsY(item.y, units),
                                   DluToPixelsX(item.cx, units), DluToPixelsY(item.cy, units), hwnd, reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(item.id)),
                                   instance,
                                   item.creation_data.empty() ? nullptr
                                                              : const_cast<BYTE*>(item.creation_data.data()));
    // Creating a control can run code that destroys the dialog. This is tested before the
    // control's own failure, so that a dialog already gone is not destroyed a second time.
    if (!Find(hwnd)) return nullptr;
    // One control that cannot be made fails the whole dialog, unless DS_NOFAILCREATE is set; then
    // it is skipped and the rest are still created.
    if (!control && !(dialog.style & DS_NOFAILCREATE)) {
      DestroyWindowFor(hwnd);
      return nullptr;
    }
    if (control && font) Deliver(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    Window* c = Find(control);
    // Each default push button overwrites the id, so with several in a template the last one
    // counts. With none, default_id stays at IDOK.
    if (c && (c->window_class->name == u"Button") && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      if (auto* state = StateOfDialog(hwnd)) state->default_id = static_cast<int>(item.id);
    }
  }
  HWND first = FirstTabStop(hwnd);
  LRESULT focus = Deliver(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (!Find(hwnd)) return nullptr;
  // A nonzero answer to WM_INITDIALOG asks for the default focus; zero means the procedure has set
  // it itself. The first tab stop is looked up again because the handler may have hidden, disabled
  // or destroyed the earlier one. A child dialog, such as a page, does not take the focus.
  if (focus && !(style & WS_CHILD)) {
    first = FirstTabStop(hwnd);
    if (first) SetFocus(first);
  }
  if ((show || (dialog.style & WS_VISIBLE)) && Find(hwnd)) ShowWindow(hwnd, SW_SHOW);
  return Find(hwnd) ? hwnd : nullptr;
}

// Each pass does one thing only: a queued message, else a script action, else the single Escape,
// else the forced end. Since every step starts the loop over, messages caused by the Escape are
// handled before the dialog is taken to have refused it.
INT_PTR RunModalLoop(HWND dialog, HWND owner, INT_PTR refused) {
  // Remembered so that the code after the loop enables only an owner that was disabled here.
  bool owner_was_enabled = owner && IsWindowEnabled(owner);
  if (owner_was_enabled) EnableWindow(owner, FALSE);
  if (Find(dialog) && !IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOW);
  bool escape_pressed = false;
  // The state is fetched anew on each pass because the previous one may have destroyed the dialog.
  // In that case the loop stops and the result stays -1.
  while (DialogState* state = StateOfDialog(dialog)) {
    if (state->ended) break;
    if (PumpOne(dialog)) continue;
    if (RunNextScriptAction(dialog)) continue;
    if (!escape_pressed) {
      escape_pressed = true;
      Deliver(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
      continue;
    }
    state->ended = true;
    state->result = refused;
  }
  INT_PTR result = -1;
  // The result has to be read before DestroyWindowFor, as the state belongs to the window.
  if (DialogState* state = StateOfDialog(dialog)) result = state->result;
  // The owner is enabled before the dialog is destroyed, so that it can be activated when the
  // dialog goes.
  if (owner_was_enabled && Find(owner)) EnableWindow(owner, TRUE);
  if (Find(dialog)) DestroyWindowFor(dialog);
  return result;
}

LRESULT DialogClassProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hwnd, DWLP_DLGPROC));
  if (proc) {
    INT_PTR handled = proc(hwnd, msg, wparam, lparam);
    // The procedure may have destroyed its own window; neither the window's stored result nor the
    // default handling can be used after that.
    if (!Find(hwnd)) return handled;
    // A nonzero answer normally just means "handled", and the real result is what the procedure
    // stored in DWLP_MSGRESULT. For the special messages the answer is itself the result, for
    // example a brush for WM_CTLCOLORDLG.
    if (handled) return IsSpecialResult(msg) ? handled : GetWindowLongPtrW(hwnd, DWLP_MSGRESULT);
  }
  return DefDlgProcW(hwnd, msg, wparam, lparam);
}

}  // namespace winsim::user

using winsim::user::Deliver;
using winsim::user::DialogState;
using winsim::user::Find;
using winsim::user::FindOrFail;

// The state can be null, for a window that has none attached or during creation, so every case
// that uses it tests it first.
WINSIM_API LRESULT WINAPI DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
  DialogState* state = winsim::user::StateOf<DialogState>(hDlg);
  switch (Msg) {
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(hDlg, IDCANCEL);
      // A disabled Cancel button makes the dialog ignore the close. Without such a button the
      // command is still posted, with a null handle, and the procedure decides.
      if (!cancel || IsWindowEnabled(cancel)) {
        PostMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      }
      return 0;
    }
    case WM_NEXTDLGCTL: winsim::user::NextControl(hDlg, wParam, lParam); return 0;
    case DM_GETDEFID:
      // The stored id counts only while a control with that id exists. A zero answer lacks
      // DC_HASDEFID, and IsDialogMessageW then falls back to IDOK.
      if (state && state->default_id && GetDlgItem(hDlg, state->default_id)) {
        return MAKELRESULT(state->default_id, DC_HASDEFID);
      }
      return 0;
    case DM_SETDEFID:
      if (state) state->default_id = static_cast<int>(wParam);
      return TRUE;
    case WM_SETFOCUS: {
      // Returns the focus to the control that had it when the dialog was deactivated, provided it
      // is still inside the dialog; otherwise the first tab stop gets it.
      HWND target = state && state->saved_focus && IsChild(hDlg, state->saved_focus) ? state->saved_focus
                                                                                     : winsim::user::FirstTabStop(hDlg);
      if (target) SetFocus(target);
      return 0;
    }
    case WM_ACTIVATE:
      if (state && LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        // A focus outside the dialog is not recorded, so an earlier saved control is kept.
        if (IsChild(hDlg, focus)) state->saved_focus = focus;
      }
      return 0;
    case WM_ERASEBKGND: {
      // The dialog face, or the brush the dialog procedure answers WM_CTLCOLORDLG with.
      const HDC dc = reinterpret_cast<HDC>(wParam);
      auto brush = reinterpret_cast<HBRUSH>(Deliver(hDlg, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hDlg)));
      RECT client;
      GetClientRect(hDlg, &client);
      FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_3DFACE));
      return 1;
    }
    case WM_GETFONT: return reinterpret_cast<LRESULT>(state ? state->font : nullptr);
    case WM_GETDLGCODE: return 0;
    default: return DefWindowProcW(hDlg, Msg, wParam, lParam);
  }
}

WINSIM_API HWND WINAPI CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate, HWND hWndParent,
                                                  DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  if (winsim::internal::FailNow("CreateDialogIndirectParamW")) return nullptr;
  // A template in memory carries no size; the caller vouches for it as the system assumes.
  auto parsed = winsim::user::ParseDialogTemplate(reinterpret_cast<const BYTE*>(lpTemplate), 1u << 20);
  if (!parsed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // With show false, a template without WS_VISIBLE yields a hidden dialog that the caller has to
  // show. The modal calls pass false as well, but RunModalLoop shows the window itself.
  return winsim::user::CreateDialogFromTemplate(hInstance, *parsed, hWndParent, lpDialogFunc, dwInitParam, false);
}

WINSIM_API HWND WINAPI CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                          DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  if (winsim::internal::FailNow("CreateDialogParamW")) return nullptr;
  size_t size = 0;
  const BYTE* bytes = winsim::user::FindDialogResource(hInstance, lpTemplateName, size);
  if (!bytes) return nullptr;
  auto parsed = winsim::user::ParseDialogTemplate(bytes, size);
  if (!parsed) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  return winsim::user::CreateDialogFromTemplate(hInstance, *parsed, hWndParent, lpDialogFunc, dwInitParam, false);
}

namespace {

INT_PTR RunDialogBox(HINSTANCE instance, const winsim::user::DialogTemplate& dialog, HWND parent, DLGPROC proc,
                     LPARAM param) {
  // The caller may pass a child window as parent. Its top-level window is used as owner, because
  // that is the one to be disabled while the box is up.
  HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
  HWND hwnd = winsim::user::CreateDialogFromTemplate(instance, dialog, owner, proc, param, false);
  if (!hwnd) return -1;
  return winsim::user::RunModalLoop(hwnd, owner);
}

}  // namespace

WINSIM_API INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate,
                                                  HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  if (winsim::internal::FailNow("DialogBoxIndirectParamW")) return -1;
  auto parsed = winsim::user::ParseDialogTemplate(reinterpret_cast<const BYTE*>(hDialogTemplate), 1u << 20);
  if (!parsed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  return RunDialogBox(hInstance, *parsed, hWndParent, lpDialogFunc, dwInitParam);
}

WINSIM_API INT_PTR WINAPI DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                          DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  if (winsim::internal::FailNow("DialogBoxParamW")) return -1;
  size_t size = 0;
  const BYTE* bytes = winsim::user::FindDialogResource(hInstance, lpTemplateName, size);
  if (!bytes) return -1;
  auto parsed = winsim::user::ParseDialogTemplate(bytes, size);
  if (!parsed) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return -1;
  }
  return RunDialogBox(hInstance, *parsed, hWndParent, lpDialogFunc, dwInitParam);
}

// Only marks the dialog as ended and hides it. RunModalLoop destroys it on its next pass, so a
// procedure that calls this can go on using its handle until it returns.
WINSIM_API BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult) {
  DialogState* state = winsim::user::StateOf<DialogState>(hDlg);
  if (!state) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  state->ended = true;
  state->result = nResult;
  // The owner comes back before the dialog goes, so that it can take the focus again.
  if (HWND owner = GetWindow(hDlg, GW_OWNER)) EnableWindow(owner, TRUE);
  ShowWindow(hDlg, SW_HIDE);
  return TRUE;
}

// TRUE means that the message has been dealt with, dispatching included, and the caller must not
// dispatch it again. FALSE means that it does not belong to this dialog.
WINSIM_API BOOL WINAPI IsDialogMessageW(HWND hDlg, LPMSG lpMsg) {
  if (!lpMsg || !Find(hDlg) || (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd))) return FALSE;
  if (lpMsg->message == WM_KEYDOWN) {
    // The window the key is meant for tells which keys it wants. When it claims one, the break
    // below leaves the switch and the key is dispatched to it as usual.
    LRESULT code = lpMsg->hwnd ? Deliver(lpMsg->hwnd, WM_GETDLGCODE, lpMsg->wParam, reinterpret_cast<LPARAM>(lpMsg)) : 0;
    switch (lpMsg->wParam) {
      case VK_TAB:
        if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) break;
        // The high bit of GetKeyState is set while the key is down, so Shift+Tab goes backwards.
        winsim::user::NextControl(hDlg, (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0, 0);
        return TRUE;
      case VK_RETURN: {
        if (code & DLGC_WANTALLKEYS) break;
        HWND focus = GetFocus();
        // Enter presses the focused control if it reports itself a push button, default or not;
        // otherwise the dialog's default id, and failing that IDOK. With the focus in an edit and
        // default_id 5 on an existing button, DM_GETDEFID answers 5 with DC_HASDEFID and 5 is
        // clicked.
        LRESULT focus_code = focus ? Deliver(focus, WM_GETDLGCODE, 0, 0) : 0;
        int id = IDOK;
        if (focus_code & DLGC_DEFPUSHBUTTON) id = GetDlgCtrlID(focus);
        else if (focus_code & DLGC_UNDEFPUSHBUTTON) id = GetDlgCtrlID(focus);
        else if (LRESULT def = Deliver(hDlg, DM_GETDEFID, 0, 0); HIWORD(def) == DC_HASDEFID) id = LOWORD(def);
        winsim::user::ClickButton(hDlg, id);
        return TRUE;
      }
      case VK_ESCAPE:
        if (code & DLGC_WANTALLKEYS) break;
        winsim::user::ClickButton(hDlg, IDCANCEL);
        return TRUE;
      default: break;
    }
  }
  TranslateMessage(lpMsg);
  DispatchMessageW(lpMsg);
  return TRUE;
}

// Searches direct children only, unlike FindControl, and the first of several equal ids wins. A
// miss sets the last error.
WINSIM_API HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) {
  auto* w = FindOrFail(hDlg);
  if (!w) return nullptr;
  for (HWND child : w->children) {
    auto* c = Find(child);
    if (c && static_cast<int>(c->id) == nIDDlgItem) return child;
  }
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

WINSIM_API int WINAPI GetDlgCtrlID(HWND hWnd) {
  auto* w = FindOrFail(hWnd);
  return w && (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
}

WINSIM_API BOOL WINAPI SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  return item ? SetWindowTextW(item, lpString) : FALSE;
}

WINSIM_API UINT WINAPI GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  if (!item) {
    // Leaves the caller an empty string rather than an unset buffer when the control is missing.
    if (lpString && cchMax > 0) lpString[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowTextW(item, lpString, cchMax));
}

WINSIM_API BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
  std::u16string text;
  // Widened to 64 bits so that both readings fit: 0xFFFFFFFF becomes "-1" when signed and
  // "4294967295" when not.
  long long value = bSigned ? static_cast<long long>(static_cast<INT>(uValue)) : static_cast<long long>(uValue);
  for (char c : std::to_string(value)) text.push_back(static_cast<WCHAR>(c));
  return SetDlgItemTextW(hDlg, nIDDlgItem, text.c_str());
}

// Zero is both a valid number and the failure answer; only *lpTranslated tells them apart. It is
// cleared first, so each early return reports failure.
WINSIM_API UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) {
  if (lpTranslated) *lpTranslated = FALSE;
  WCHAR buffer[64];
  // A length of zero can also mean an empty text, so the control is looked up again to tell that
  // from a missing one.
  if (!GetDlgItemTextW(hDlg, nIDDlgItem, buffer, 64) && !GetDlgItem(hDlg, nIDDlgItem)) return 0;
  // Leading and trailing spaces are allowed; anything else that is not a digit is not a number.
  const WCHAR* p = buffer;
  while (*p == u' ') ++p;
  bool negative = false;
  if (bSigned && *p == u'-') {
    negative = true;
    ++p;
  }
  if (*p < u'0' || *p > u'9') return 0;
  unsigned long long value = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    value = value * 10 + static_cast<unsigned>(*p - u'0');
    // Tested after each digit, so value never gets near the 64-bit limit however many digits
    // follow.
    if (value > 0xFFFFFFFFull) return 0;
  }
  while (*p == u' ') ++p;
  if (*p) return 0;
  // The negative range reaches one further: "-2147483648" is accepted, while "2147483648" is
  // refused when signed.
  if (bSigned && (negative ? value > 0x80000000ull : value > 0x7FFFFFFFull)) return 0;
  if (lpTranslated) *lpTranslated = TRUE;
  // A negative number is returned as its 32-bit pattern, so "-5" gives 0xFFFFFFFB and the caller
  // casts it back to int.
  return negative ? static_cast<UINT>(-static_cast<long long>(value)) : static_cast<UINT>(value);
}

WINSIM_API BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  HWND item = GetDlgItem(hDlg, nIDButton);
  if (!item) return FALSE;
  SendMessageW(item, BM_SETCHECK, uCheck, 0);
  return TRUE;
}

WINSIM_API UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton) {
  HWND item = GetDlgItem(hDlg, nIDButton);
  // Zero stands for an unchecked button and for a missing one alike.
  return item ? static_cast<UINT>(SendMessageW(item, BM_GETCHECK, 0, 0)) : 0;
}

// The range includes both ends, and ids without a control are skipped. If nIDCheckButton lies
// outside it, all buttons found in the range end up unchecked.
WINSIM_API BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  for (int id = nIDFirstButton; id <= nIDLastButton; ++id) {
    if (HWND item = GetDlgItem(hDlg, id)) SendMessageW(item, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : 0, 0);
  }
  return TRUE;
}

WINSIM_API LRESULT WINAPI SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  return item ? SendMessageW(item, Msg, wParam, lParam) : 0;
}

// Wraps round at both ends: with stops A, B, C the next after C is A and the one before A is C. A
// control that is not a stop, or null, leads to the first stop, or the last when going back. With
// no stops at all hCtl comes back unchanged.
WINSIM_API HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  std::vector<HWND> controls = winsim::user::DialogControls(hDlg);
  std::vector<HWND> stops;
  for (HWND h : controls) {
    if (winsim::user::Focusable(h) && (Find(h)->style & WS_TABSTOP)) stops.push_back(h);
  }
  if (stops.empty()) return hCtl;
  auto it = std::find(stops.begin(), stops.end(), hCtl);
  if (it == stops.end()) return bPrevious ? stops.back() : stops.front();
  if (bPrevious) return it == stops.begin() ? stops.back() : *(it - 1);
  return it + 1 == stops.end() ? stops.front() : *(it + 1);
}

WINSIM_API HWND WINAPI GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  // The group of a control runs from the last WS_GROUP control at or before it to the next one.
  std::vector<HWND> controls = winsim::user::DialogControls(hDlg);
  auto it = std::find(controls.begin(), controls.end(), hCtl);
  if (it == controls.end()) return nullptr;
  auto start = it;
  while (start != controls.begin() && !(Find(*start)->style & WS_GROUP)) --start;
  auto end = it + 1;
  while (end != controls.end() && !(Find(*end)->style & WS_GROUP)) ++end;
  std::vector<HWND> group(start, end);
  auto pos = std::find(group.begin(), group.end(), hCtl) - group.begin();
  auto count = static_cast<std::ptrdiff_t>(group.size());
  // The last step, equal to count, lands on hCtl again, so every member gets its turn. Adding
  // count * 2 keeps the index from going negative: going back from position 0 of 3, step 1 gives
  // (0 - 1 + 6) % 3 = 2.
  for (std::ptrdiff_t step = 1; step <= count; ++step) {
    std::ptrdiff_t i = bPrevious ? (pos - step + count * 2) % count : (pos + step) % count;
    if (winsim::user::Focusable(group[static_cast<size_t>(i)])) return group[static_cast<size_t>(i)];
  }
  return hCtl;
}

// Converts the rectangle in place; horizontal edges use the x unit and vertical positions the y
// unit.
WINSIM_API BOOL WINAPI MapDialogRect(HWND hDlg, RECT* lpRect) {
  if (!FindOrFail(hDlg) || !lpRect) return FALSE;
  // A dialog's own units; any other window measures in the system font's.
  const DialogState* state = winsim::user::StateOf<DialogState>(hDlg);
  const winsim::user::DialogUnits units = state ? state->units : winsim::user::UnitsOfFont(nullptr);
  lpRect->left = winsim::user::DluToPixelsX(lpRect->left, units);
  lpRect->right = winsim::user::DluToPixelsX(lpRect->right, units);
  lpRect->top = winsim::user::DluToPixelsY(lpRect->top, units);
  lpRect->bottom = winsim::user::DluToPixelsY(lpRect->bottom, units);
  return TRUE;
}

WINSIM_API LONG WINAPI GetDialogBaseUnits(void) {
  const winsim::user::DialogUnits units = winsim::user::UnitsOfFont(nullptr);
  // The horizontal unit goes in the low word and the vertical one in the high word, both measured
  // for the system font and not for any particular dialog.
  return MAKELONG(units.x, units.y);
}
