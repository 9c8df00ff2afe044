// List boxes: single and multiple selection, sorted lists, item data, owner-drawn items
// (measured before the dialog's WM_INITDIALOG, as they are measured while the list is made),
// the top index. A selection made by a program is silent; a click or a key that moves the
// selection of a single-selection list tells the parent LBN_SELCHANGE when the list has
// LBS_NOTIFY; the wheel scrolls three entries a notch. A list with WS_VSCROLL shows its bar in
// its frame (non-client) when its entries overflow, and a list is made a whole number of rows
// high when it is made unless it has LBS_NOINTEGRALHEIGHT.
#include <algorithm>
#include <functional>
#include <vector>

#include "user/controls/controls.h"
#include "user/controls/item_list.h"
#include "user/window_store.h"

namespace winsim::user {
// Named for this file: the files of the library are compiled together.
namespace listbox_control {

struct ListBoxState : ControlState {
  explicit ListBoxState(HWND hwnd, DWORD style)
      : list(hwnd, ODT_LISTBOX, style & LBS_SORT, style & LBS_HASSTRINGS,
             style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE), style & LBS_OWNERDRAWVARIABLE) {}
  ItemList list;
};

ItemList& List(HWND hwnd) { return StateOf<ListBoxState>(hwnd)->list; }

bool Multiple(DWORD style) { return style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL); }

// The visible items from the top index down: texts on the list's colour, a selected item in
// the highlight colours, the focused one with a focus rectangle; owner-drawn items are drawn by
// the parent.
void Paint(HWND hwnd) {
  const bool owner_draw = List(hwnd).OwnerDraw();
  std::vector<std::function<void()>> owner_items;
  {
    ControlPaint paint(hwnd, WM_CTLCOLORLISTBOX);
    if (!Find(hwnd)) return;
    ItemList& list = List(hwnd);
    const RECT& client = paint.client();
    LONG y = 0;
    const bool focused = GetFocus() == hwnd;
    const bool multiple = Multiple(Find(hwnd)->style);
    for (int i = list.top; i < list.Count() && y < client.bottom; ++i) {
      const auto& item = list.At(static_cast<size_t>(i));
      const LONG height = static_cast<LONG>(item.height ? item.height : list.item_height);
      const RECT row{0, y, client.right, y + height};
      const bool selected = multiple ? item.selected : i == list.selection;
      if (owner_draw) {
        const UINT state = (selected ? ODS_SELECTED : 0) | (focused && i == list.selection ? ODS_FOCUS : 0) |
                           (paint.enabled() ? 0 : ODS_DISABLED);
        const ULONG_PTR data = item.data;
        owner_items.push_back([hwnd, i, state, row, data] {
          SendDrawItem(hwnd, ODT_LISTBOX, static_cast<UINT>(i), ODA_DRAWENTIRE, state, row, data);
        });
      } else {
        const COLORREF text_color = GetTextColor(paint.dc());
        if (selected) {
          FillRect(paint.dc(), &row, GetSysColorBrush(COLOR_HIGHLIGHT));
          SetTextColor(paint.dc(), GetSysColor(COLOR_HIGHLIGHTTEXT));
        }
        RECT text = row;
        text.left += 2;
        paint.Text(item.text, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_EXPANDTABS);
        SetTextColor(paint.dc(), text_color);
        if (focused && i == list.selection) DrawFocusRect(paint.dc(), &row);
      }
      y += height;
    }
  }
  // The parent draws owner-drawn items with a DC of its own, after the list's paint ends.
  for (auto& draw : owner_items) {
    if (!Find(hwnd)) break;
    draw();
  }
}

// The entry at client height `y`, from the top index down; -1 below the last.
int EntryAt(const ItemList& list, LONG y) {
  LONG top = 0;
  for (int i = list.top; i < list.Count(); ++i) {
    const auto& item = list.At(static_cast<size_t>(i));
    const LONG height = static_cast<LONG>(item.height ? item.height : list.item_height);
    if (y >= top && y < top + height) return i;
    top += height;
  }
  return -1;
}

// The entries of the standard height that the client area shows, at least one.
int RowsInView(HWND hwnd, const ItemList& list) {
  RECT c{};
  GetClientRect(hwnd, &c);
  return std::max<int>(1, static_cast<int>(c.bottom / static_cast<LONG>(list.item_height)));
}

// A person moved the selection of a single-selection list to `index`.
void PickEntry(HWND hwnd, int index) {
  ItemList& list = List(hwnd);
  const DWORD style = Find(hwnd)->style;
  if (!list.Valid(static_cast<WPARAM>(index)) || (style & LBS_NOSEL) || Multiple(style) || index == list.selection)
    return;
  list.selection = index;
  // The selection stays in view.
  const int rows = RowsInView(hwnd, list);
  if (index < list.top) list.top = index;
  if (index >= list.top + rows) list.top = index - rows + 1;
  InvalidateRect(hwnd, nullptr, TRUE);
  if (style & LBS_NOTIFY) NotifyParentCommand(hwnd, LBN_SELCHANGE);
}

// The highest top index the bar scrolls to: the last entries fill the view.
int LastTop(HWND hwnd, const ItemList& list) { return std::max(0, list.Count() - RowsInView(hwnd, list)); }

// A list with WS_VSCROLL shows its bar when its entries do not all fit, greyed when they fit
// and the list has LBS_DISABLENOSCROLL, and none otherwise. The bar's range is the entries,
// its page the rows in view and its position the top index.
void SyncBar(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || !(w->style & WS_VSCROLL) || !StateOf<ListBoxState>(hwnd)) return;
  const ItemList& list = List(hwnd);
  RECT c{};
  GetClientRect(hwnd, &c);
  LONG total = 0;
  for (int i = 0; i < list.Count() && total <= c.bottom; ++i) {
    const auto& item = list.At(static_cast<size_t>(i));
    total += static_cast<LONG>(item.height ? item.height : list.item_height);
  }
  const bool overflow = total > c.bottom;
  const bool show = overflow || (w->style & LBS_DISABLENOSCROLL);
  Window::ScrollRange& range = w->scroll[SB_VERT];
  range.min = 0;
  range.max = std::max(list.Count() - 1, 0);
  range.page = static_cast<UINT>(std::min(RowsInView(hwnd, list), std::max(list.Count(), 1)));
  range.pos = list.top;
  if (show != w->vbar || overflow != w->vbar_enabled) {
    w->vbar = show;
    w->vbar_enabled = overflow;
    InvalidateRect(hwnd, nullptr, TRUE);
  }
}

// Without LBS_NOINTEGRALHEIGHT a list is made a whole number of rows high, so no row shows cut.
void KeepIntegralHeight(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || (w->style & (LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE))) return;
  RECT c{};
  GetClientRect(hwnd, &c);
  const auto row = static_cast<LONG>(List(hwnd).item_height);
  const LONG cut = row ? c.bottom % row : 0;
  if (c.bottom < row || cut == 0) return;
  SetWindowPos(hwnd, nullptr, 0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top - cut,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The list's own bar moved: a line, a page or to an end, as a scroll bar moves its window.
void Scroll(HWND hwnd, WPARAM code) {
  ItemList& list = List(hwnd);
  const int rows = RowsInView(hwnd, list);
  int next = list.top;
  switch (LOWORD(code)) {
    case SB_LINEUP: next = list.top - 1; break;
    case SB_LINEDOWN: next = list.top + 1; break;
    case SB_PAGEUP: next = list.top - rows; break;
    case SB_PAGEDOWN: next = list.top + rows; break;
    case SB_TOP: next = 0; break;
    case SB_BOTTOM: next = LastTop(hwnd, list); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: next = HIWORD(code); break;
    default: return;
  }
  next = std::max(next, 0);
  if (next > list.top) next = std::min(next, std::max(LastTop(hwnd, list), list.top));
  if (next == list.top) return;
  list.top = next;
  InvalidateRect(hwnd, nullptr, TRUE);
}

LRESULT Handle(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  Window* w = Find(hwnd);
  ItemList& list = List(hwnd);
  DWORD style = w->style;
  switch (msg) {
    case WM_CREATE:
      if ((style & LBS_OWNERDRAWFIXED) && w->parent) {
        MEASUREITEMSTRUCT measure{ODT_LISTBOX, static_cast<UINT>(w->id), 0, 0, list.item_height, 0};
        Deliver(w->parent, WM_MEASUREITEM, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&measure));
        if (Find(hwnd) && measure.itemHeight) List(hwnd).item_height = measure.itemHeight;
      }
      if (Find(hwnd)) KeepIntegralHeight(hwnd);
      return 0;
    case WM_VSCROLL: Scroll(hwnd, wparam); return 0;
    case LB_ADDSTRING: return list.Add(lparam);
    case LB_INSERTSTRING: return list.Insert(wparam, lparam);
    case LB_DELETESTRING: return list.Delete(wparam);
    case LB_RESETCONTENT: list.Reset(); return 0;
    case LB_GETCOUNT: return list.Count();
    case LB_GETTEXT: return list.Text(wparam, lparam);
    case LB_GETTEXTLEN: return list.TextLength(wparam);
    case LB_FINDSTRING: return list.Find(wparam, lparam, false);
    case LB_FINDSTRINGEXACT: return list.Find(wparam, lparam, true);
    case LB_SELECTSTRING: {
      LRESULT found = list.Find(wparam, lparam, false);
      if (found != LB_ERR && !Multiple(style)) list.selection = static_cast<int>(found);
      InvalidateRect(hwnd, nullptr, TRUE);
      return found;
    }
    case LB_SETCURSEL: {
      if (Multiple(style)) return LB_ERR;
      auto index = static_cast<int>(static_cast<LONG>(wparam));
      list.selection = list.Valid(static_cast<WPARAM>(index)) ? index : -1;
      InvalidateRect(hwnd, nullptr, TRUE);
      return list.selection == -1 ? LB_ERR : list.selection;
    }
    case LB_GETCURSEL: return Multiple(style) ? list.selection : (list.selection < 0 ? LB_ERR : list.selection);
    case LB_SETSEL: {
      if (!Multiple(style)) return LB_ERR;
      auto index = static_cast<LONG>(lparam);
      if (index == -1) {
        for (int i = 0; i < list.Count(); ++i) list.At(static_cast<size_t>(i)).selected = wparam != 0;
      } else if (list.Valid(static_cast<WPARAM>(index))) {
        list.At(static_cast<size_t>(index)).selected = wparam != 0;
        list.selection = index;
      } else {
        return LB_ERR;
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case LB_GETSEL:
      if (!list.Valid(wparam)) return LB_ERR;
      return Multiple(style) ? list.At(wparam).selected : static_cast<int>(wparam) == list.selection;
    case LB_GETSELCOUNT: {
      if (!Multiple(style)) return LB_ERR;
      int n = 0;
      for (int i = 0; i < list.Count(); ++i) n += list.At(static_cast<size_t>(i)).selected;
      return n;
    }
    case LB_GETSELITEMS: {
      if (!Multiple(style)) return LB_ERR;
      auto* out = reinterpret_cast<int*>(lparam);
      int n = 0;
      for (int i = 0; i < list.Count() && static_cast<WPARAM>(n) < wparam; ++i) {
        if (list.At(static_cast<size_t>(i)).selected) out[n++] = i;
      }
      return n;
    }
    case LB_GETITEMDATA: return list.Valid(wparam) ? static_cast<LRESULT>(list.At(wparam).data) : LB_ERR;
    case LB_SETITEMDATA:
      if (!list.Valid(wparam)) return LB_ERR;
      list.At(wparam).data = static_cast<ULONG_PTR>(lparam);
      return TRUE;
    case LB_GETTOPINDEX: return list.top;
    case LB_SETTOPINDEX:
      if (static_cast<int>(wparam) >= std::max(list.Count(), 1)) return LB_ERR;
      list.top = static_cast<int>(wparam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case LB_GETCARETINDEX: return list.selection < 0 ? 0 : list.selection;
    case LB_SETCARETINDEX:
      if (!list.Valid(wparam)) return LB_ERR;
      list.selection = static_cast<int>(wparam);
      return 0;
    case LB_GETITEMHEIGHT:
      if (list.Valid(wparam) && list.At(wparam).height) return list.At(wparam).height;
      return list.item_height;
    case LB_SETITEMHEIGHT:
      if (LOWORD(lparam) == 0 || LOWORD(lparam) > 255) return LB_ERR;
      if ((style & LBS_OWNERDRAWVARIABLE) && list.Valid(wparam)) list.At(wparam).height = LOWORD(lparam);
      else list.item_height = LOWORD(lparam);
      return 0;
    case LB_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lparam);
      if (!rect || static_cast<int>(wparam) > list.Count()) return LB_ERR;
      RECT client;
      GetClientRect(hwnd, &client);
      LONG y = 0;
      for (int i = list.top; i < static_cast<int>(wparam); ++i) {
        y += static_cast<LONG>(list.At(static_cast<size_t>(i)).height ? list.At(static_cast<size_t>(i)).height
                                                                     : list.item_height);
      }
      *rect = RECT{0, y, client.right, y + static_cast<LONG>(list.item_height)};
      return 1;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      InvalidateRect(hwnd, nullptr, FALSE);
      if (style & LBS_NOTIFY) NotifyParentCommand(hwnd, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      InvalidateRect(hwnd, nullptr, FALSE);
      if (style & LBS_NOTIFY) NotifyParentCommand(hwnd, LBN_KILLFOCUS);
      return 0;
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_KEYDOWN: {
      const int count = list.Count(), at = list.selection;
      const int page = RowsInView(hwnd, list);
      switch (wparam) {
        case VK_UP: PickEntry(hwnd, at < 0 ? 0 : at - 1); break;
        case VK_DOWN: PickEntry(hwnd, at + 1); break;
        case VK_HOME: PickEntry(hwnd, 0); break;
        case VK_END: PickEntry(hwnd, count - 1); break;
        case VK_PRIOR: PickEntry(hwnd, std::max(0, at - page)); break;
        case VK_NEXT: PickEntry(hwnd, std::min(count - 1, at + page)); break;
        default: break;
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (GetFocus() != hwnd) SetFocus(hwnd);
      if (Find(hwnd)) PickEntry(hwnd, EntryAt(List(hwnd), GET_Y_LPARAM(lparam)));
      return 0;
    case WM_MOUSEWHEEL: {
      const int notches = static_cast<short>(HIWORD(wparam)) / WHEEL_DELTA;
      list.top = std::clamp(list.top - 3 * notches, 0, std::max(0, list.Count() - 1));
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    default:
      if (msg == UserScrollMessage()) {
        // A script pressing a part of the list's bar, as a press there would.
        if (!w->vbar || !w->vbar_enabled || wparam > SB_BOTTOM) return FALSE;
        Scroll(hwnd, wparam);
        return TRUE;
      }
      if (msg == UserSelectMessage()) {
        if (!list.Valid(wparam) || (style & LBS_NOSEL)) return FALSE;
        if (Multiple(style)) {
          list.At(wparam).selected = !list.At(wparam).selected;
        }
        list.selection = static_cast<int>(wparam);
        InvalidateRect(hwnd, nullptr, TRUE);
        if (style & LBS_NOTIFY) NotifyParentCommand(hwnd, LBN_SELCHANGE);
        return TRUE;
      }
      return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
}

}  // namespace listbox_control

LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  using namespace listbox_control;
  LRESULT font;
  if (HandleFontMessage(hwnd, msg, wparam, font)) return font;
  Window* w = Find(hwnd);
  if (!w) return 0;
  if (msg == WM_NCCREATE) {
    w->control = std::make_unique<ListBoxState>(hwnd, w->style);
    return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
  if (!StateOf<ListBoxState>(hwnd)) return DefWindowProcW(hwnd, msg, wparam, lparam);
  const LRESULT result = Handle(hwnd, msg, wparam, lparam);
  // Whatever the message changed (entries, top index, size), the bar follows before anyone
  // asks for the client area or paints.
  if (msg != WM_NCDESTROY && msg != WM_DESTROY) SyncBar(hwnd);
  return result;
}

}  // namespace winsim::user
