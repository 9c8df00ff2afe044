// Tree views: items under items, with text, a parameter, state and expansion. Selecting an item
// (by a person, or by TVM_SELECTITEM) asks the parent with TVN_SELCHANGINGW, which may refuse,
// then tells it TVN_SELCHANGEDW; deleting an item tells TVN_DELETEITEMW.
#include <algorithm>
#include <list>
#include <memory>
#include <vector>

#include "internal/unicode.h"
#include "user/controls/controls.h"
#include "user/window_store.h"
#include "winsim/commctrl.h"

// Keeps a tree of items in which each parent owns its children, and answers the tree view messages
// on it. A handle is the address of the item itself, so TreeViewProc looks it up in the tree
// before following it. The state hangs on the window and is made on first use. Selection and
// deletion run through Select and Remove, which call the parent window in the middle of their
// work, so the order of their steps matters. Painting and clicks share one walk over the visible
// items, so that row n on screen is the item a click on n selects.
struct TREEITEM_ {
  std::u16string text;
  LPARAM param = 0;
  UINT state = 0;
  // The caller's word on whether there are children; it counts only while the item has none of its
  // own.
  int children_flag = 0;
  // Not owning. A top-level item points at the hidden root, so an inserted item has a parent to
  // follow.
  TREEITEM_* parent = nullptr;
  std::vector<std::unique_ptr<TREEITEM_>> children;
};

namespace winsim::user {
// Named for this file: the files of the library are compiled together.
namespace treeview_control {

// The root is a holder for the top-level items: it is not drawn or counted, and TVGN_PARENT
// answers 0 instead of its address.
struct TreeState : ControlState {
  TREEITEM_ root;
  // A plain pointer into the tree; Remove must clear it before the item is freed.
  HTREEITEM selected = nullptr;
};

// The window must exist, since the result of Find is used at once. The cast relies on nothing but
// a TreeState being put in this window's control slot.
TreeState& State(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w->control) w->control = std::make_unique<TreeState>();
  return *static_cast<TreeState*>(w->control.get());
}

// Compares addresses and never follows the item asked about, so a handle that was already deleted
// can be passed. It may walk the whole tree.
bool Contains(const TREEITEM_& node, HTREEITEM item) {
  for (const auto& child : node.children) {
    if (child.get() == item || Contains(*child, item)) return true;
  }
  return false;
}

// Counts the descendants without the node itself: a root with two items, one of them holding
// three, gives 2 + 3 = 5.
size_t Count(const TREEITEM_& node) {
  size_t n = node.children.size();
  for (const auto& child : node.children) n += Count(*child);
  return n;
}

// A null item leaves the structure zeroed, which is how a notification says there was no old or
// new selection. The text is left out of the mask.
void Describe(HTREEITEM item, TVITEMW& out) {
  out = TVITEMW{};
  if (!item) return;
  out.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
  out.hItem = item;
  out.state = item->state;
  out.lParam = item->param;
}

void Store(TREEITEM_& item, const TVITEMW& in) {
  if (in.mask & TVIF_TEXT) item.text = internal::WideView(in.pszText);
  if (in.mask & TVIF_PARAM) item.param = in.lParam;
  // Only the bits in stateMask change: state 0x22 with mask 0x20 and new state 0 becomes 0x02.
  if (in.mask & TVIF_STATE) item.state = (item.state & ~in.stateMask) | (in.state & in.stateMask);
  if (in.mask & TVIF_CHILDREN) item.children_flag = in.cChildren;
}

// Returns false when the parent refuses or the window is gone, and true without any notification
// when the item is already selected.
bool Select(HWND hwnd, HTREEITEM item, UINT action) {
  TreeState& s = State(hwnd);
  if (item == s.selected) return true;
  NMTREEVIEWW notify{};
  notify.action = action;
  Describe(s.selected, notify.itemOld);
  Describe(item, notify.itemNew);
  if (NotifyParent(hwnd, TVN_SELCHANGINGW, &notify.hdr)) return false;
  // The parent may have destroyed the window while answering, and s lives inside it, so this check
  // must come before s is touched again.
  if (!Find(hwnd)) return false;
  if (s.selected) s.selected->state &= ~TVIS_SELECTED;
  s.selected = item;
  if (item) item->state |= TVIS_SELECTED;
  // Described again so that the parent sees the new item with its selected bit set; itemOld stays
  // the snapshot taken before the change.
  Describe(s.selected, notify.itemNew);
  NotifyParent(hwnd, TVN_SELCHANGEDW, &notify.hdr);
  InvalidateRect(hwnd, nullptr, FALSE);
  return true;
}

// Works from the leaves up: the children go first, last one first so that no index shifts, and
// each sends its own notification before its parent does.
void Remove(HWND hwnd, TREEITEM_& parent, size_t index) {
  TREEITEM_* item = parent.children[index].get();
  while (!item->children.empty()) Remove(hwnd, *item, item->children.size() - 1);
  TreeState& s = State(hwnd);
  // Cleared before the parent is told, so a handler that asks for the selection does not get the
  // item being deleted. No selection notification is sent for this.
  if (s.selected == item) s.selected = nullptr;
  NMTREEVIEWW notify{};
  Describe(item, notify.itemOld);
  NotifyParent(hwnd, TVN_DELETEITEMW, &notify.hdr);
  // Erasing frees the item, so it comes after the notification, while the handle and parameter the
  // parent received still mean something.
  parent.children.erase(parent.children.begin() + static_cast<std::ptrdiff_t>(index));
}

// The items as a person sees them: expanded branches open, top to bottom.
void Visible(TREEITEM_& node, std::vector<HTREEITEM>& out) {
  for (auto& child : node.children) {
    out.push_back(child.get());
    // A collapsed item hides its whole branch, though the items below keep their own expanded bits
    // and reappear as they were.
    if (child->state & TVIS_EXPANDED) Visible(*child, out);
  }
}

// The item must be in its parent's list, which callers check first. Stepping past either end gives
// null: index 2 of 3 with step 1 is 3, out of range.
HTREEITEM Sibling(HTREEITEM item, int step) {
  auto& siblings = item->parent->children;
  auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == item; });
  auto index = (it - siblings.begin()) + step;
  return index >= 0 && index < static_cast<std::ptrdiff_t>(siblings.size()) ? siblings[static_cast<size_t>(index)].get()
                                                                            : nullptr;
}

// The visible items top to bottom, indented by depth, with a box showing + or - before an item
// that has children; the selected item in the highlight colours.
void Paint(HWND hwnd) {
  ControlPaint paint(hwnd, 0);
  TreeState& s = State(hwnd);
  std::vector<HTREEITEM> shown;
  Visible(s.root, shown);
  TEXTMETRICW tm{};
  GetTextMetricsW(paint.dc(), &tm);
  const LONG height = tm.tmHeight + 2, indent = 19;
  LONG y = 0;
  for (HTREEITEM item : shown) {
    if (y >= paint.client().bottom) break;
    int depth = 0;
    // Counts the ancestors below the root, so a top-level item has depth 0 and one two levels down
    // starts at x = 38.
    for (TREEITEM_* p = item->parent; p && p != &s.root; p = p->parent) ++depth;
    const LONG x = depth * indent;
    if (!item->children.empty() || item->children_flag > 0) {
      const LONG cy = y + height / 2;
      // A box 9 pixels square centred on the row; the bar inside is the minus, and the stem added
      // for a collapsed item makes it a plus.
      RECT box{x + 5, cy - 4, x + 14, cy + 5};
      FrameRect(paint.dc(), &box, GetSysColorBrush(COLOR_3DSHADOW));
      RECT bar{x + 7, cy, x + 12, cy + 1};
      FillRect(paint.dc(), &bar, GetSysColorBrush(COLOR_WINDOWTEXT));
      if (!(item->state & TVIS_EXPANDED)) {
        RECT stem{x + 9, cy - 2, x + 10, cy + 3};
        FillRect(paint.dc(), &stem, GetSysColorBrush(COLOR_WINDOWTEXT));
      }
    }
    // Starts with no width because DT_CALCRECT draws nothing and widens the rectangle to fit the
    // text. The 4 pixels added later leave 2 on each side, and the bottom is set back to the full
    // row.
    RECT label{x + indent, y, x + indent, y + height};
    DrawTextW(paint.dc(), item->text.c_str(), static_cast<int>(item->text.size()), &label,
              DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    label.right += 4;
    label.bottom = y + height;
    const COLORREF color = GetTextColor(paint.dc());
    if (item == s.selected) {
      FillRect(paint.dc(), &label, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(paint.dc(), GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    RECT text = label;
    text.left += 2;
    paint.Text(item->text, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SetTextColor(paint.dc(), color);
    y += height;
  }
}

}  // namespace treeview_control

LRESULT TreeViewProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  using namespace treeview_control;
  TreeState& s = State(hwnd);
  auto valid = [&](HTREEITEM item) { return item && Contains(s.root, item); };
  switch (msg) {
    case TVM_INSERTITEMW: {
      auto* in = reinterpret_cast<const TVINSERTSTRUCTW*>(lparam);
      if (!in) return 0;
      // TVI_ROOT is a marker and not an address, so it has to be turned into the real root before
      // anything follows it.
      TREEITEM_* parent = in->hParent == TVI_ROOT || !in->hParent ? &s.root : in->hParent;
      if (parent != &s.root && !valid(parent)) return 0;
      auto item = std::make_unique<TREEITEM_>();
      item->parent = parent;
      Store(*item, in->item);
      auto& siblings = parent->children;
      // The end is also the fallback when the item to insert after is not among these siblings.
      auto at = siblings.end();
      if (in->hInsertAfter == TVI_FIRST) {
        at = siblings.begin();
      } else if (in->hInsertAfter == TVI_SORT) {
        // Goes before the first sibling that sorts after it, ignoring case, so equal texts keep
        // their order of insertion. This places it properly only among siblings already in order.
        at = std::find_if(siblings.begin(), siblings.end(),
                          [&](const auto& c) { return internal::CompareNoCase(c->text, item->text) > 0; });
      } else if (in->hInsertAfter != TVI_LAST) {
        auto after = std::find_if(siblings.begin(), siblings.end(),
                                  [&](const auto& c) { return c.get() == in->hInsertAfter; });
        if (after != siblings.end()) at = after + 1;
      }
      // Taken before the move below, which leaves the unique_ptr empty.
      HTREEITEM handle = item.get();
      siblings.insert(at, std::move(item));
      InvalidateRect(hwnd, nullptr, FALSE);
      return reinterpret_cast<LRESULT>(handle);
    }
    case TVM_DELETEITEM: {
      auto item = reinterpret_cast<HTREEITEM>(lparam);
      if (item == TVI_ROOT || !item) {
        while (!s.root.children.empty()) Remove(hwnd, s.root, s.root.children.size() - 1);
        return TRUE;
      }
      if (!valid(item)) return FALSE;
      auto& siblings = item->parent->children;
      auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == item; });
      Remove(hwnd, *item->parent, static_cast<size_t>(it - siblings.begin()));
      return TRUE;
    }
    case TVM_GETCOUNT: return static_cast<LRESULT>(Count(s.root));
    case TVM_EXPAND: {
      auto item = reinterpret_cast<HTREEITEM>(lparam);
      if (!valid(item)) return FALSE;
      // Keeps the two bits that hold the action and drops any flags sent along with it.
      UINT action = static_cast<UINT>(wparam) & 3;
      if (action == TVE_EXPAND) item->state |= TVIS_EXPANDED;
      else if (action == TVE_COLLAPSE) item->state &= ~TVIS_EXPANDED;
      else if (action == TVE_TOGGLE) item->state ^= TVIS_EXPANDED;
      return TRUE;
    }
    case TVM_GETNEXTITEM: {
      auto item = reinterpret_cast<HTREEITEM>(lparam);
      // These two requests do not use the item, so they are answered before the handle is checked.
      switch (wparam) {
        case TVGN_ROOT: return s.root.children.empty() ? 0 : reinterpret_cast<LRESULT>(s.root.children.front().get());
        case TVGN_CARET: return reinterpret_cast<LRESULT>(s.selected);
        default: break;
      }
      if (!valid(item)) return 0;
      switch (wparam) {
        case TVGN_NEXT: return reinterpret_cast<LRESULT>(Sibling(item, 1));
        case TVGN_PREVIOUS: return reinterpret_cast<LRESULT>(Sibling(item, -1));
        case TVGN_PARENT: return item->parent == &s.root ? 0 : reinterpret_cast<LRESULT>(item->parent);
        case TVGN_CHILD: return item->children.empty() ? 0 : reinterpret_cast<LRESULT>(item->children.front().get());
        default: return 0;
      }
    }
    case TVM_SELECTITEM: {
      auto item = reinterpret_cast<HTREEITEM>(lparam);
      // A null item is allowed and clears the selection; any other must be in the tree.
      if (wparam != TVGN_CARET || (item && !valid(item))) return FALSE;
      return Select(hwnd, item, TVC_UNKNOWN) ? TRUE : FALSE;
    }
    case TVM_GETITEMW: {
      auto* out = reinterpret_cast<TVITEMW*>(lparam);
      if (!out || !valid(out->hItem)) return FALSE;
      HTREEITEM item = out->hItem;
      if ((out->mask & TVIF_TEXT) && out->pszText && out->cchTextMax > 0) {
        // Leaves room for the terminator: a buffer of 5 takes at most 4 characters, and longer
        // text is cut.
        size_t n = std::min(item->text.size(), static_cast<size_t>(out->cchTextMax - 1));
        std::copy_n(item->text.begin(), n, out->pszText);
        out->pszText[n] = 0;
      }
      if (out->mask & TVIF_PARAM) out->lParam = item->param;
      if (out->mask & TVIF_STATE) out->state = item->state & out->stateMask;
      // Real children outweigh the flag the caller stored.
      if (out->mask & TVIF_CHILDREN) out->cChildren = item->children.empty() ? item->children_flag : 1;
      return TRUE;
    }
    case TVM_SETITEMW: {
      auto* in = reinterpret_cast<const TVITEMW*>(lparam);
      if (!in || !valid(in->hItem)) return FALSE;
      Store(*in->hItem, *in);
      return TRUE;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT: Paint(hwnd); return 0;
    default:
      if (msg == UserSelectMessage()) {
        // A click on the n-th item a person sees.
        std::vector<HTREEITEM> shown;
        Visible(s.root, shown);
        if (wparam >= shown.size()) return FALSE;
        // The parent may still refuse; TRUE says only that there was an item at that row.
        Select(hwnd, shown[wparam], TVC_BYMOUSE);
        return TRUE;
      }
      return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
}

}  // namespace winsim::user
