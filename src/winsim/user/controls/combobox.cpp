// Combo boxes: drop-down lists and drop-downs with an edit field, owner-drawn items, item data.
// CB_SETCURSEL is silent; a person picking from the list causes CBN_DROPDOWN, CBN_SELCHANGE,
// CBN_SELENDOK and CBN_CLOSEUP; typing into the field causes CBN_EDITUPDATE and CBN_EDITCHANGE.
#include <algorithm>

#include "internal/unicode.h"
#include "user/controls/controls.h"
#include "user/controls/item_list.h"
#include "user/window_store.h"

namespace winsim::user {
// Named for this file: the files of the library are compiled together.
namespace combobox_control {

struct ComboState : ControlState {
  explicit ComboState(HWND hwnd, DWORD style)
      : list(hwnd, ODT_COMBOBOX, style & CBS_SORT, style & CBS_HASSTRINGS,
             style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE), style & CBS_OWNERDRAWVARIABLE) {}
  ItemList list;
  bool dropped = false;
  size_t limit = 0x7FFFFFFE;
  // The selection field's own height, inside the sunken edge and its margin: what WM_MEASUREITEM
  // for item -1 and CB_GETITEMHEIGHT / CB_SETITEMHEIGHT of -1 speak of. A closed drop-down is
  // that high plus the edge above and below it.
  UINT field_height = 12;
};

// The sunken edge and the margin inside it, above and below the selection field together.
constexpr UINT kFieldEdges = 6;
UINT ClosedHeight(const ComboState& s) { return s.field_height + kFieldEdges; }

ComboState& State(HWND hwnd) { return *StateOf<ComboState>(hwnd); }

bool IsDropList(DWORD style) { return (style & 3) == CBS_DROPDOWNLIST; }
bool IsSimple(DWORD style) { return (style & 3) == CBS_SIMPLE; }

// The field shows the selected item's text.
void ShowSelection(HWND hwnd) {
  Window* w = Find(hwnd);
  ItemList& list = State(hwnd).list;
  w->text = list.selection >= 0 && list.HasStrings() ? list.At(static_cast<size_t>(list.selection)).text : u"";
  InvalidateRect(hwnd, nullptr, TRUE);
}

void Drop(HWND hwnd, bool open) {
  ComboState& s = State(hwnd);
  if (s.dropped == open) return;
  if (open) NotifyParentCommand(hwnd, CBN_DROPDOWN);
  if (!Find(hwnd)) return;
  State(hwnd).dropped = open;
  if (!open) NotifyParentCommand(hwnd, CBN_CLOSEUP);
}

void Measure(HWND hwnd, UINT item, UINT& height) {
  Window* w = Find(hwnd);
  MEASUREITEMSTRUCT measure{ODT_COMBOBOX, static_cast<UINT>(w->id), item, 0, height, 0};
  Deliver(w->parent, WM_MEASUREITEM, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&measure));
  if (measure.itemHeight) height = measure.itemHeight;
}

// The field with the selected item's text (a drop-down list shows it highlighted while it has
// the focus) and the drop button at its right; an owner-drawn field is drawn by the parent.
void Paint(HWND hwnd) {
  Window* w = Find(hwnd);
  const bool drop_list = IsDropList(w->style);
  RECT field{};
  bool owner_draw = false;
  {
    ControlPaint paint(hwnd, drop_list ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, false);
    if (!Find(hwnd)) return;
    ComboState& s = State(hwnd);
    RECT frame{0, 0, paint.client().right, static_cast<LONG>(ClosedHeight(s))};
    FillRect(paint.dc(), &frame, GetSysColorBrush(paint.enabled() ? COLOR_WINDOW : COLOR_3DFACE));
    DrawEdge(paint.dc(), &frame, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    const int button = GetSystemMetrics(SM_CXVSCROLL);
    RECT arrow{frame.right - button, frame.top, frame.right, frame.bottom};
    DrawFrameControl(paint.dc(), &arrow, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (paint.enabled() ? 0 : DFCS_INACTIVE));
    field = RECT{frame.left, frame.top, arrow.left, frame.bottom};
    owner_draw = s.list.OwnerDraw();
    if (!owner_draw) {
      RECT text = field;
      if (drop_list && GetFocus() == hwnd) {
        InflateRect(&text, -1, -1);
        FillRect(paint.dc(), &text, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(paint.dc(), GetSysColor(COLOR_HIGHLIGHTTEXT));
      }
      text.left += 2;
      paint.Text(Find(hwnd)->text, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
  }
  if (owner_draw && Find(hwnd)) {
    ComboState& s = State(hwnd);
    UINT state = ODS_COMBOBOXEDIT | (GetFocus() == hwnd ? ODS_SELECTED | ODS_FOCUS : 0) |
                 (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
    ULONG_PTR data = s.list.selection >= 0 ? s.list.At(static_cast<size_t>(s.list.selection)).data : 0;
    // The field's entry is drawn inside the field: what it does not fit is cut, not drawn over
    // the drop arrow.
    SendDrawItem(hwnd, ODT_COMBOBOX, static_cast<UINT>(s.list.selection), ODA_DRAWENTIRE, state, field, data, &field);
  }
}

void TypeChar(HWND hwnd, WCHAR c) {
  Window* w = Find(hwnd);
  ComboState& s = State(hwnd);
  if (IsDropList(w->style)) {
    // A key in a drop-down list selects the next item that starts with it.
    WCHAR prefix[2] = {c, 0};
    LRESULT found = s.list.Find(static_cast<WPARAM>(s.list.selection), reinterpret_cast<LPARAM>(prefix), false);
    if (found != CB_ERR && found != s.list.selection) {
      s.list.selection = static_cast<int>(found);
      ShowSelection(hwnd);
      NotifyParentCommand(hwnd, CBN_SELCHANGE);
    }
    return;
  }
  if (c == VK_BACK) {
    if (!w->text.empty()) w->text.pop_back();
  } else if (c >= 0x20) {
    if (w->text.size() >= s.limit) {
      MessageBeep(0);
      return;
    }
    w->text.push_back(c);
  } else {
    return;
  }
  s.list.selection = -1;
  NotifyParentCommand(hwnd, CBN_EDITUPDATE);
  if (Find(hwnd)) NotifyParentCommand(hwnd, CBN_EDITCHANGE);
}

}  // namespace combobox_control

LRESULT ComboBoxProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  using namespace combobox_control;
  LRESULT font;
  if (HandleFontMessage(hwnd, msg, wparam, font)) return font;
  Window* w = Find(hwnd);
  if (!w) return 0;
  if (msg == WM_NCCREATE) {
    w->control = std::make_unique<ComboState>(hwnd, w->style);
    return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
  if (!StateOf<ComboState>(hwnd)) return DefWindowProcW(hwnd, msg, wparam, lparam);
  ComboState& s = State(hwnd);
  ItemList& list = s.list;
  switch (msg) {
    case WM_CREATE:
      if ((w->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) && w->parent) {
        // The selection field first, then the items of a fixed-height list.
        Measure(hwnd, static_cast<UINT>(-1), s.field_height);
        if (Find(hwnd) && (w->style & CBS_OWNERDRAWFIXED)) Measure(hwnd, 0, State(hwnd).list.item_height);
      }
      // A closed drop-down is as high as its field: the height it was made with is its list's.
      if (Window* made = Find(hwnd); made && !IsSimple(made->style))
        SetWindowPos(hwnd, nullptr, 0, 0, made->rect.right - made->rect.left, 0,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    case WM_WINDOWPOSCHANGING:
      if (auto* pos = reinterpret_cast<WINDOWPOS*>(lparam); pos && !(pos->flags & SWP_NOSIZE) && !IsSimple(w->style))
        pos->cy = static_cast<int>(ClosedHeight(s));
      return DefWindowProcW(hwnd, msg, wparam, lparam);
    case WM_SETTEXT:
      if (IsDropList(w->style)) return CB_ERR;
      return DefWindowProcW(hwnd, msg, wparam, lparam);
    case CB_ADDSTRING: return list.Add(lparam);
    case CB_INSERTSTRING: return list.Insert(wparam, lparam);
    case CB_DELETESTRING: {
      bool was_selected = static_cast<int>(wparam) == list.selection;
      LRESULT left = list.Delete(wparam);
      if (was_selected) ShowSelection(hwnd);
      return left;
    }
    case CB_RESETCONTENT:
      list.Reset();
      ShowSelection(hwnd);
      return 0;
    case CB_GETCOUNT: return list.Count();
    case CB_GETLBTEXT: return list.Text(wparam, lparam);
    case CB_GETLBTEXTLEN: return list.TextLength(wparam);
    case CB_FINDSTRING: return list.Find(wparam, lparam, false);
    case CB_FINDSTRINGEXACT: return list.Find(wparam, lparam, true);
    case CB_SELECTSTRING: {
      LRESULT found = list.Find(wparam, lparam, false);
      if (found != CB_ERR) {
        list.selection = static_cast<int>(found);
        ShowSelection(hwnd);
      }
      return found;
    }
    case CB_SETCURSEL: {
      auto index = static_cast<int>(static_cast<LONG>(wparam));
      list.selection = list.Valid(static_cast<WPARAM>(index)) ? index : -1;
      ShowSelection(hwnd);
      return list.selection == -1 ? CB_ERR : list.selection;
    }
    case CB_GETCURSEL: return list.selection < 0 ? CB_ERR : list.selection;
    case CB_GETITEMDATA: return list.Valid(wparam) ? static_cast<LRESULT>(list.At(wparam).data) : CB_ERR;
    case CB_SETITEMDATA:
      if (!list.Valid(wparam)) return CB_ERR;
      list.At(wparam).data = static_cast<ULONG_PTR>(lparam);
      return TRUE;
    case CB_GETTOPINDEX: return list.top;
    case CB_SETTOPINDEX:
      if (!list.Valid(wparam)) return CB_ERR;
      list.top = static_cast<int>(wparam);
      return 0;
    case CB_SETITEMHEIGHT:
      if (static_cast<LONG>(wparam) == -1) s.field_height = static_cast<UINT>(lparam);
      else list.item_height = static_cast<UINT>(lparam);
      return 0;
    case CB_GETITEMHEIGHT: return static_cast<LONG>(wparam) == -1 ? s.field_height : list.item_height;
    case CB_SHOWDROPDOWN: Drop(hwnd, wparam != 0); return TRUE;
    case CB_GETDROPPEDSTATE: return s.dropped ? TRUE : FALSE;
    case CB_LIMITTEXT: s.limit = wparam ? wparam : 0x7FFFFFFE; return TRUE;
    case CB_GETEDITSEL: return MAKELRESULT(0, std::min<size_t>(w->text.size(), 0xFFFF));
    case CB_SETEDITSEL: return IsDropList(w->style) ? CB_ERR : TRUE;
    case CB_GETDROPPEDCONTROLRECT: {
      auto* rect = reinterpret_cast<RECT*>(lparam);
      if (rect) GetWindowRect(hwnd, rect);
      return TRUE;
    }
    case EM_SETSEL: return 0;
    case WM_CHAR: TypeChar(hwnd, static_cast<WCHAR>(wparam)); return 0;
    case WM_KEYDOWN:
      if (wparam == VK_DOWN || wparam == VK_UP) {
        int next = list.selection + (wparam == VK_DOWN ? 1 : -1);
        if (list.Valid(static_cast<WPARAM>(next))) {
          list.selection = next;
          ShowSelection(hwnd);
          NotifyParentCommand(hwnd, CBN_SELCHANGE);
        }
      }
      return 0;
    case WM_MOUSEWHEEL: {
      // The wheel over a closed list moves the selection one entry a notch, as the arrow keys do.
      if (s.dropped) return 0;
      const int notches = static_cast<short>(HIWORD(wparam)) / WHEEL_DELTA;
      const int next = std::clamp(list.selection - notches, 0, std::max(0, list.Count() - 1));
      if (notches != 0 && list.Valid(static_cast<WPARAM>(next)) && next != list.selection) {
        list.selection = next;
        ShowSelection(hwnd);
        NotifyParentCommand(hwnd, CBN_SELCHANGE);
      }
      return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS: NotifyParentCommand(hwnd, CBN_SETFOCUS); return 0;
    case WM_KILLFOCUS:
      if (s.dropped) Drop(hwnd, false);
      if (Find(hwnd)) NotifyParentCommand(hwnd, CBN_KILLFOCUS);
      return 0;
    case WM_PAINT: Paint(hwnd); return 0;
    default:
      if (msg == UserSelectMessage()) {
        if (!list.Valid(wparam)) return FALSE;
        Drop(hwnd, true);
        if (!Find(hwnd)) return TRUE;
        ComboState& now = State(hwnd);
        bool changed = now.list.selection != static_cast<int>(wparam);
        now.list.selection = static_cast<int>(wparam);
        ShowSelection(hwnd);
        if (changed) NotifyParentCommand(hwnd, CBN_SELCHANGE);
        if (Find(hwnd)) NotifyParentCommand(hwnd, CBN_SELENDOK);
        if (Find(hwnd)) Drop(hwnd, false);
        return TRUE;
      }
      return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
}

}  // namespace winsim::user
