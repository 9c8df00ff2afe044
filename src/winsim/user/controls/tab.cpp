// Tab controls: items with text and a parameter, the selected tab (TCM_SETCURSEL is silent; a
// click asks the parent with TCN_SELCHANGING, which may refuse, then tells it TCN_SELCHANGE)
// and the display area below the tabs.
#include <algorithm>
#include <vector>

#include "internal/unicode.h"
#include "user/controls/controls.h"
#include "user/window_store.h"
#include "winsim/commctrl.h"

namespace winsim::user {
// Named for this file: the files of the library are compiled together.
namespace tab_control {

// Painting, TCM_ADJUSTRECT and TCM_GETITEMRECT share this height, so a change here moves the tabs
// and the display area together.
constexpr LONG kTabHeight = 21;

struct TabState : ControlState {
  struct Item {
    std::u16string text;
    LPARAM param = 0;
    DWORD state = 0;
  };
  std::vector<Item> items;
  // Index into items, or -1 when no tab is selected. Inserting and deleting must adjust it so that
  // it keeps naming the same tab.
  int selected = -1;
};

// Made on first use, like the other controls' state. The window must exist, because the result of
// Find is used unchecked.
TabState& State(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w->control) w->control = std::make_unique<TabState>();
  return *static_cast<TabState*>(w->control.get());
}

// Copies just the fields named in the mask, so a caller can change the text and leave the
// parameter alone. State bits outside dwStateMask survive: state 5 with mask 3 and new bits 2
// becomes 4 | 2 = 6.
void Store(TabState::Item& item, const TCITEMW& in) {
  if (in.mask & TCIF_TEXT) item.text = internal::WideView(in.pszText);
  if (in.mask & TCIF_PARAM) item.param = in.lParam;
  if (in.mask & TCIF_STATE) item.state = (item.state & ~in.dwStateMask) | (in.dwState & in.dwStateMask);
}

// The tabs in a row along the top, each as wide as its label; the selected one raised above the
// others and joined to the frame of the page area below.
void Paint(HWND hwnd) {
  ControlPaint paint(hwnd, 0, true, COLOR_3DFACE);
  const TabState& s = State(hwnd);
  const RECT& client = paint.client();
  RECT page{0, kTabHeight, client.right, client.bottom};
  // The page frame goes first so that the tabs can be painted over its top edge.
  DrawEdge(paint.dc(), &page, EDGE_RAISED, BF_RECT);
  LONG x = 2;
  RECT selected_tab{};
  for (size_t i = 0; i < s.items.size(); ++i) {
    const std::u16string& text = s.items[i].text;
    RECT label{0, 0, 0, 0};
    // DT_CALCRECT measures the label without drawing it; the tab is that width plus 12 pixels of
    // padding.
    DrawTextW(paint.dc(), text.c_str(), static_cast<int>(text.size()), &label, DT_SINGLELINE | DT_CALCRECT);
    const bool selected = static_cast<int>(i) == s.selected;
    // The selected tab starts 2 pixels higher and reaches one row further down, covering row 21,
    // where the page frame begins. That removes the line between the tab and its page.
    RECT tab{x, selected ? 0 : 2, x + (label.right - label.left) + 12, kTabHeight + (selected ? 1 : 0)};
    if (selected) {
      InflateRect(&tab, 2, 0);
      selected_tab = tab;
    }
    FillRect(paint.dc(), &tab, GetSysColorBrush(COLOR_3DFACE));
    RECT edge = tab;
    // The bottom edge is left out so that the tab stays open towards the page.
    DrawEdge(paint.dc(), &edge, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
    paint.Text(text, tab, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    if (selected && GetFocus() == hwnd) {
      RECT focus = tab;
      InflateRect(&focus, -3, -3);
      DrawFocusRect(paint.dc(), &focus);
    }
    x += (label.right - label.left) + 12;
  }
  (void)selected_tab;
}

}  // namespace tab_control

// Font messages are answered first, then the tab messages work on the stored items. TCM_SETCURSEL
// changes the selection without asking the parent, while the message from UserSelectMessage takes
// the path with notifications.
LRESULT TabProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  using namespace tab_control;
  LRESULT font;
  if (HandleFontMessage(hwnd, msg, wparam, font)) return font;
  TabState& s = State(hwnd);
  auto count = static_cast<int>(s.items.size());
  switch (msg) {
    case TCM_GETITEMCOUNT: return count;
    case TCM_INSERTITEMW: {
      auto* item = reinterpret_cast<const TCITEMW*>(lparam);
      if (!item || static_cast<int>(wparam) < 0) return -1;
      // An index past the end appends: with 3 tabs, index 10 inserts at 3, and 3 is returned.
      size_t at = std::min(static_cast<size_t>(wparam), s.items.size());
      TabState::Item stored;
      Store(stored, *item);
      s.items.insert(s.items.begin() + static_cast<std::ptrdiff_t>(at), stored);
      // With nothing selected, an insertion selects tab 0. Otherwise a tab inserted at or before
      // the selected one pushes it along: selected 1 and an insertion at 0 give 2, still the same
      // tab.
      if (s.selected < 0) s.selected = 0;
      else if (s.selected >= static_cast<int>(at)) ++s.selected;
      InvalidateRect(hwnd, nullptr, TRUE);
      return static_cast<LRESULT>(at);
    }
    case TCM_SETITEMW: {
      auto* item = reinterpret_cast<const TCITEMW*>(lparam);
      if (!item || static_cast<int>(wparam) >= count) return FALSE;
      Store(s.items[wparam], *item);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TCM_GETITEMW: {
      auto* item = reinterpret_cast<TCITEMW*>(lparam);
      if (!item || static_cast<int>(wparam) >= count) return FALSE;
      const TabState::Item& stored = s.items[wparam];
      if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        // cchTextMax counts the terminating zero, so a buffer of 4 receives "Gen" from "General"
        // and then the zero.
        size_t n = std::min(stored.text.size(), static_cast<size_t>(item->cchTextMax - 1));
        std::copy_n(stored.text.begin(), n, item->pszText);
        item->pszText[n] = 0;
      }
      if (item->mask & TCIF_PARAM) item->lParam = stored.param;
      if (item->mask & TCIF_STATE) item->dwState = stored.state & item->dwStateMask;
      return TRUE;
    }
    case TCM_DELETEITEM:
      if (static_cast<int>(wparam) >= count) return FALSE;
      s.items.erase(s.items.begin() + static_cast<std::ptrdiff_t>(wparam));
      // Deleting the selected tab leaves none selected. Deleting an earlier one moves the index
      // down: selected 2 becomes 1 when tab 0 goes.
      if (s.selected == static_cast<int>(wparam)) s.selected = -1;
      else if (s.selected > static_cast<int>(wparam)) --s.selected;
      return TRUE;
    case TCM_DELETEALLITEMS:
      s.items.clear();
      s.selected = -1;
      return TRUE;
    case TCM_GETCURSEL:
    case TCM_GETCURFOCUS: return s.selected;
    case TCM_SETCURSEL:
    case TCM_SETCURFOCUS: {
      int old = s.selected;
      if (static_cast<int>(wparam) >= count) return -1;
      s.selected = static_cast<int>(wparam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case TCM_ADJUSTRECT: {
      auto* rect = reinterpret_cast<RECT*>(lparam);
      if (!rect) return 0;
      // Display area from window area (FALSE) or the reverse (TRUE).
      if (wparam) {
        // The two branches are exact inverses. A window area of 0, 0, 200, 100 gives the display
        // area 4, 23, 196, 96, and the other direction restores it.
        rect->left -= 4;
        rect->right += 4;
        rect->top -= kTabHeight + 2;
        rect->bottom += 4;
      } else {
        rect->left += 4;
        rect->right -= 4;
        rect->top += kTabHeight + 2;
        rect->bottom -= 4;
      }
      return 0;
    }
    case TCM_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lparam);
      if (!rect || static_cast<int>(wparam) >= count) return FALSE;
      LONG x = 2;
      // Widths are reckoned at 6 pixels a character plus 12, without a device context. After a tab
      // with 4 characters, the next one starts at 2 + 12 + 24 = 38.
      for (size_t i = 0; i < wparam; ++i) x += 12 + 6 * static_cast<LONG>(s.items[i].text.size());
      *rect = RECT{x, 2, x + 12 + 6 * static_cast<LONG>(s.items[wparam].text.size()), kTabHeight};
      return TRUE;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_PAINT: Paint(hwnd); return 0;
    default:
      if (msg == UserSelectMessage()) {
        if (static_cast<int>(wparam) >= count) return FALSE;
        // Choosing the tab that is already selected succeeds without any notification.
        if (static_cast<int>(wparam) == s.selected) return TRUE;
        if (NotifyParent(hwnd, TCN_SELCHANGING)) return TRUE;  // the parent keeps the current tab
        // The parent may have destroyed the control while handling the notification, so the window
        // is looked up again and the state fetched afresh before the change.
        if (!Find(hwnd)) return TRUE;
        State(hwnd).selected = static_cast<int>(wparam);
        InvalidateRect(hwnd, nullptr, TRUE);
        // Sent after the index has changed, so a parent that asks for TCM_GETCURSEL in its handler
        // gets the new tab.
        NotifyParent(hwnd, TCN_SELCHANGE);
        return TRUE;
      }
      return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
}

}  // namespace winsim::user
