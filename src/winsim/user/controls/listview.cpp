// List views in report form: columns, items with sub-item texts, a parameter and state. Every
// state change, made by a person or by LVM_SETITEMSTATE, asks the parent (LVN_ITEMCHANGING,
// which may refuse) and tells it (LVN_ITEMCHANGED); a click ends with NM_CLICK.
#include <algorithm>
#include <functional>
#include <vector>

#include "internal/unicode.h"
#include "user/controls/controls.h"
#include "user/window_store.h"
#include "winsim/commctrl.h"

namespace winsim::user {
// Named for this file: the files of the library are compiled together.
namespace listview_control {

// Runs a report-style list view whose columns and rows live in a state object attached to the
// window. ListViewProc turns messages into reads and changes of that state, and Paint draws from
// it. Once a row exists, its state bits change through ChangeState, which lets the parent refuse
// first. Notifications run the parent's code in the middle of a handler, so references into the
// rows must not be relied on after one, and the state is fetched again.
struct ListViewState : ControlState {
  struct Column {
    std::u16string text;
    int width = 0;
    int format = 0;
  };
  struct Row {
    // A row starts with one empty text, so texts[0] exists even when an item is inserted without
    // text.
    std::vector<std::u16string> texts{std::u16string()};
    LPARAM param = 0;
    UINT state = 0;
  };
  std::vector<Column> columns;
  std::vector<Row> rows;
  DWORD extended = 0;
};

// Creates the state on first use. The window must exist, because the result of Find is used
// unchecked; callers that have just notified the parent test Find first.
ListViewState& State(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w->control) w->control = std::make_unique<ListViewState>();
  return *static_cast<ListViewState*>(w->control.get());
}

// Sends one notification and returns the parent's answer, which callers read as a refusal for
// LVN_ITEMCHANGING. The structure lives on this stack frame, so it is valid only during the call.
// An item of -1 stands for the whole list.
LRESULT Tell(HWND hwnd, UINT code, int item, UINT old_state, UINT new_state, LPARAM param) {
  NMLISTVIEW notify{};
  notify.iItem = item;
  notify.uOldState = old_state;
  notify.uNewState = new_state;
  notify.uChanged = code == LVN_ITEMCHANGING || code == LVN_ITEMCHANGED ? LVIF_STATE : 0;
  notify.lParam = param;
  return NotifyParent(hwnd, code, &notify.hdr);
}

// Changes one item's state under `mask`; false when the parent refuses.
bool ChangeState(HWND hwnd, size_t index, UINT state, UINT mask) {
  auto& row = State(hwnd).rows[index];
  // Bits outside the mask survive: a selected and focused row (3) with state 0 and mask
  // LVIS_SELECTED (2) becomes 1, still focused.
  UINT next = (row.state & ~mask) | (state & mask);
  // Nothing would change, so the parent is not asked and the call counts as a success.
  if (next == row.state) return true;
  // The old state and parameter are copied now because the parent may add or delete rows while it
  // is asked, which can leave `row` dangling.
  UINT old = row.state;
  LPARAM param = row.param;
  if (Tell(hwnd, LVN_ITEMCHANGING, static_cast<int>(index), old, next, param)) return false;
  // The parent may have destroyed the window or removed rows while answering, so both are checked
  // before the row is looked up again.
  if (!Find(hwnd) || index >= State(hwnd).rows.size()) return false;
  State(hwnd).rows[index].state = next;
  // Sent after the new state is stored, so a parent that reads the item back sees the change.
  Tell(hwnd, LVN_ITEMCHANGED, static_cast<int>(index), old, next, param);
  InvalidateRect(hwnd, nullptr, FALSE);
  return true;
}

// `capacity` counts the terminator: a text of 10 characters with capacity 4 gives 3 characters and
// a null. A null buffer or a capacity below 1 writes nothing.
void CopyOut(const std::u16string& text, LPWSTR out, int capacity) {
  if (!out || capacity <= 0) return;
  size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
  std::copy_n(text.begin(), n, out);
  out[n] = 0;
}

// Applies the text and parameter that the mask names, and returns false for a row that does not
// exist or a negative sub-item.
bool SetItem(ListViewState& s, const LVITEMW& in) {
  if (in.iItem < 0 || static_cast<size_t>(in.iItem) >= s.rows.size() || in.iSubItem < 0) return false;
  auto& row = s.rows[static_cast<size_t>(in.iItem)];
  if (in.mask & LVIF_TEXT) {
    // Texts grow on demand: setting sub-item 3 on a row with one text makes four, with 1 and 2
    // left empty. A row can therefore hold fewer texts than there are columns.
    if (row.texts.size() <= static_cast<size_t>(in.iSubItem)) row.texts.resize(static_cast<size_t>(in.iSubItem) + 1);
    row.texts[static_cast<size_t>(in.iSubItem)] = internal::WideView(in.pszText);
  }
  // The parameter belongs to the whole row, so it is taken only with sub-item 0.
  if (in.iSubItem == 0 && (in.mask & LVIF_PARAM)) row.param = in.lParam;
  return true;
}

// The report view: a header of column buttons, then a row per item with its texts under
// their columns; selected rows in the highlight colours. With LVS_OWNERDRAWFIXED the parent
// draws each row (WM_DRAWITEM), with a DC of its own once the view's paint has ended.
void PaintRows(HWND hwnd, std::vector<std::function<void()>>& owner_rows);

// PaintRows fills the list of owner-drawn rows and ends its own paint on return; only then do the
// parent's drawing calls run. Each call holds copies of its values, so it does not depend on the
// rows staying where they were.
void Paint(HWND hwnd) {
  std::vector<std::function<void()>> owner_rows;
  PaintRows(hwnd, owner_rows);
  for (auto& draw : owner_rows) draw();
}

void PaintRows(HWND hwnd, std::vector<std::function<void()>>& owner_rows) {
  const bool owner_draw = Find(hwnd) && (Find(hwnd)->style & LVS_OWNERDRAWFIXED);
  ControlPaint paint(hwnd, 0);
  const ListViewState& s = State(hwnd);
  const RECT& client = paint.client();
  TEXTMETRICW tm{};
  GetTextMetricsW(paint.dc(), &tm);
  // Two pixels of space above and below the font: a height of 16 gives rows of 20 and a header of
  // 22.
  const LONG row_height = tm.tmHeight + 4;
  LONG x = 0;
  for (const auto& column : s.columns) {
    RECT head{x, 0, x + column.width, row_height + 2};
    DrawFrameControl(paint.dc(), &head, DFC_BUTTON, DFCS_BUTTONPUSH);
    head.left += 4;
    paint.Text(column.text, head, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    x += column.width;
  }
  // Without columns there is no header, so the rows start at the top.
  LONG y = s.columns.empty() ? 0 : row_height + 2;
  for (const auto& row : s.rows) {
    // A row cut by the bottom edge is still drawn; the loop ends at the first one that starts at
    // or below it.
    if (y >= client.bottom) break;
    const RECT line{0, y, client.right, y + row_height};
    if (owner_draw) {
      // The vector is contiguous and `row` is a reference into it, so the pointer difference is
      // the row's index.
      const UINT index = static_cast<UINT>(&row - s.rows.data());
      const UINT state = (row.state & LVIS_SELECTED ? ODS_SELECTED : 0) | (row.state & LVIS_FOCUSED ? ODS_FOCUS : 0) |
                         (paint.enabled() ? 0 : ODS_DISABLED);
      const auto data = static_cast<ULONG_PTR>(row.param);
      owner_rows.push_back([hwnd, index, state, line, data] {
        SendDrawItem(hwnd, ODT_LISTVIEW, index, ODA_DRAWENTIRE, state, line, data);
      });
      y += row_height;
      continue;
    }
    // Kept so that the highlight colour of a selected row does not carry over to the rows after
    // it.
    const COLORREF color = GetTextColor(paint.dc());
    if (row.state & LVIS_SELECTED) {
      FillRect(paint.dc(), &line, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(paint.dc(), GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    LONG cx = 0;
    // At least one pass is made, so a view without columns still shows each row's first text
    // across the client width.
    for (size_t c = 0; c < std::max<size_t>(s.columns.size(), 1); ++c) {
      const LONG width = s.columns.empty() ? client.right : s.columns[c].width;
      // The text is inset from its column: one 100 wide at 0 gets the span from 4 to 98.
      RECT cell{cx + 4, y, cx + width - 2, y + row_height};
      if (c < row.texts.size()) paint.Text(row.texts[c], cell, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
      cx += width;
    }
    SetTextColor(paint.dc(), color);
    y += row_height;
  }
}

}  // namespace listview_control

LRESULT ListViewProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  using namespace listview_control;
  // Both are taken before any notification goes out. Handlers that tell the parent and then need
  // the rows again fetch State afresh, and `count` stays at its value on entry.
  ListViewState& s = State(hwnd);
  auto count = static_cast<int>(s.rows.size());
  switch (msg) {
    case LVM_INSERTCOLUMNW: {
      auto* in = reinterpret_cast<const LVCOLUMNW*>(lparam);
      if (!in) return -1;
      // A position past the end appends: with 2 columns, 9 becomes 2, and that real position is
      // returned.
      size_t at = std::min(static_cast<size_t>(wparam), s.columns.size());
      ListViewState::Column column;
      if (in->mask & LVCF_TEXT) column.text = internal::WideView(in->pszText);
      if (in->mask & LVCF_WIDTH) column.width = in->cx;
      if (in->mask & LVCF_FMT) column.format = in->fmt;
      s.columns.insert(s.columns.begin() + static_cast<std::ptrdiff_t>(at), column);
      return static_cast<LRESULT>(at);
    }
    case LVM_GETCOLUMNW: {
      auto* out = reinterpret_cast<LVCOLUMNW*>(lparam);
      if (!out || wparam >= s.columns.size()) return FALSE;
      const auto& column = s.columns[wparam];
      // The caller's mask chooses which fields are filled in; the others are left as they came.
      if (out->mask & LVCF_TEXT) CopyOut(column.text, out->pszText, out->cchTextMax);
      if (out->mask & LVCF_WIDTH) out->cx = column.width;
      if (out->mask & LVCF_FMT) out->fmt = column.format;
      if (out->mask & LVCF_SUBITEM) out->iSubItem = static_cast<int>(wparam);
      return TRUE;
    }
    case LVM_SETCOLUMNW: {
      auto* in = reinterpret_cast<const LVCOLUMNW*>(lparam);
      if (!in || wparam >= s.columns.size()) return FALSE;
      if (in->mask & LVCF_TEXT) s.columns[wparam].text = internal::WideView(in->pszText);
      if (in->mask & LVCF_WIDTH) s.columns[wparam].width = in->cx;
      if (in->mask & LVCF_FMT) s.columns[wparam].format = in->fmt;
      return TRUE;
    }
    case LVM_DELETECOLUMN:
      if (wparam >= s.columns.size()) return FALSE;
      s.columns.erase(s.columns.begin() + static_cast<std::ptrdiff_t>(wparam));
      return TRUE;
    case LVM_GETCOLUMNWIDTH: return wparam < s.columns.size() ? s.columns[wparam].width : 0;
    case LVM_SETCOLUMNWIDTH:
      if (wparam >= s.columns.size()) return FALSE;
      // Only the low word counts, read as a signed 16-bit value.
      s.columns[wparam].width = static_cast<SHORT>(LOWORD(lparam));
      return TRUE;
    case LVM_INSERTITEMW: {
      auto* in = reinterpret_cast<const LVITEMW*>(lparam);
      // An insert makes a whole row, so it must name sub-item 0; texts for the other columns are
      // set afterwards.
      if (!in || in->iItem < 0 || in->iSubItem != 0) return -1;
      size_t at = std::min(static_cast<size_t>(in->iItem), s.rows.size());
      ListViewState::Row row;
      if (in->mask & LVIF_TEXT) row.texts[0] = internal::WideView(in->pszText);
      if (in->mask & LVIF_PARAM) row.param = in->lParam;
      // The first state is stored directly, without asking the parent through LVN_ITEMCHANGING.
      if (in->mask & LVIF_STATE) row.state = in->state & in->stateMask;
      s.rows.insert(s.rows.begin() + static_cast<std::ptrdiff_t>(at), row);
      // The row is already in place, so the parent can query or change it while handling this.
      Tell(hwnd, LVN_INSERTITEM, static_cast<int>(at), 0, 0, 0);
      InvalidateRect(hwnd, nullptr, FALSE);
      return static_cast<LRESULT>(at);
    }
    case LVM_SETITEMW:
      return lparam && SetItem(s, *reinterpret_cast<const LVITEMW*>(lparam)) ? TRUE : FALSE;
    case LVM_SETITEMTEXTW: {
      auto* in = reinterpret_cast<const LVITEMW*>(lparam);
      if (!in) return FALSE;
      // Works on a copy, so the caller's structure stays as it was: the row comes from wparam, and
      // the mask is forced to text alone.
      LVITEMW item = *in;
      item.iItem = static_cast<int>(wparam);
      item.mask = LVIF_TEXT;
      return SetItem(s, item) ? TRUE : FALSE;
    }
    case LVM_GETITEMW:
    case LVM_GETITEMTEXTW: {
      auto* out = reinterpret_cast<LVITEMW*>(lparam);
      // LVM_GETITEMW names the row in the structure, LVM_GETITEMTEXTW in wparam.
      int index = msg == LVM_GETITEMW ? (out ? out->iItem : -1) : static_cast<int>(wparam);
      if (!out || index < 0 || index >= count || out->iSubItem < 0) return msg == LVM_GETITEMW ? FALSE : 0;
      const auto& row = s.rows[static_cast<size_t>(index)];
      // A sub-item that was never given a text reads as empty and is not an error.
      std::u16string text = static_cast<size_t>(out->iSubItem) < row.texts.size() ? row.texts[static_cast<size_t>(out->iSubItem)] : u"";
      if (msg == LVM_GETITEMTEXTW || (out->mask & LVIF_TEXT)) CopyOut(text, out->pszText, out->cchTextMax);
      // The answer is the length after cutting, without the terminator: 10 characters with
      // cchTextMax 4 return 3.
      if (msg == LVM_GETITEMTEXTW) return static_cast<LRESULT>(std::min<size_t>(text.size(), out->cchTextMax > 0 ? out->cchTextMax - 1 : 0));
      if (out->mask & LVIF_PARAM) out->lParam = row.param;
      if (out->mask & LVIF_STATE) out->state = row.state & out->stateMask;
      return TRUE;
    }
    case LVM_GETITEMCOUNT: return count;
    case LVM_DELETEITEM: {
      if (static_cast<int>(wparam) >= count) return FALSE;
      // Told while the row still exists, so the parent can use its parameter to release what it
      // keeps for the item.
      Tell(hwnd, LVN_DELETEITEM, static_cast<int>(wparam), 0, 0, s.rows[wparam].param);
      auto& rows = State(hwnd).rows;
      // The parent may have removed rows in the meantime, so the index is checked against the
      // current rows.
      if (wparam < rows.size()) rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(wparam));
      InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    }
    case LVM_DELETEALLITEMS: {
      // A parent that answers LVN_DELETEALLITEMS with TRUE is not told of each item.
      bool each = !Tell(hwnd, LVN_DELETEALLITEMS, -1, 0, 0, 0);
      // The rows stay until the loop has told the parent of each one, with its parameter, and are
      // cleared together afterwards.
      for (int i = 0; each && i < count; ++i) Tell(hwnd, LVN_DELETEITEM, i, 0, 0, State(hwnd).rows[static_cast<size_t>(i)].param);
      State(hwnd).rows.clear();
      InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    }
    case LVM_SETITEMSTATE: {
      auto* in = reinterpret_cast<const LVITEMW*>(lparam);
      if (!in) return FALSE;
      auto index = static_cast<int>(static_cast<LONG>(wparam));
      // An index of -1 applies the change to all rows and answers TRUE even if the parent refused
      // some of them; for a single row, a refusal gives FALSE.
      if (index == -1) {
        for (int i = 0; i < count; ++i) ChangeState(hwnd, static_cast<size_t>(i), in->state, in->stateMask);
        return TRUE;
      }
      if (index < 0 || index >= count) return FALSE;
      return ChangeState(hwnd, static_cast<size_t>(index), in->state, in->stateMask) ? TRUE : FALSE;
    }
    case LVM_GETITEMSTATE:
      return static_cast<int>(wparam) < count ? static_cast<LRESULT>(s.rows[wparam].state & static_cast<UINT>(lparam)) : 0;
    case LVM_GETNEXTITEM: {
      // The search excludes the start row: -1 begins at row 0, and 2 begins at row 3.
      auto start = static_cast<int>(static_cast<LONG>(wparam));
      // Only these two flags filter. With both, a row must be selected and focused; with neither,
      // the next row matches.
      UINT want = LOWORD(lparam) & (LVNI_SELECTED | LVNI_FOCUSED);
      for (int i = start + 1; i < count; ++i) {
        UINT st = s.rows[static_cast<size_t>(i)].state;
        if ((!(want & LVNI_SELECTED) || (st & LVIS_SELECTED)) && (!(want & LVNI_FOCUSED) || (st & LVIS_FOCUSED))) return i;
      }
      return -1;
    }
    case LVM_GETSELECTEDCOUNT:
      return std::count_if(s.rows.begin(), s.rows.end(), [](const auto& r) { return (r.state & LVIS_SELECTED) != 0; });
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      DWORD old = s.extended;
      // A mask of 0 means all bits. With 0x21 stored, mask 0x20 and value 0 leave 0x01, and the
      // old 0x21 is returned.
      DWORD mask = wparam ? static_cast<DWORD>(wparam) : 0xFFFFFFFF;
      s.extended = (s.extended & ~mask) | (static_cast<DWORD>(lparam) & mask);
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return s.extended;
    // Asks a dialog to pass arrow keys and characters here instead of using them for navigation.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT: Paint(hwnd); return 0;
    default:
      if (msg == UserSelectMessage()) {
        // A click on a row: the others lose the selection (single selection), it gains it.
        if (static_cast<int>(wparam) >= count) return FALSE;
        // A plain click selects only the clicked row, in single- and multiple-selection lists.
        for (int i = 0; i < static_cast<int>(State(hwnd).rows.size()); ++i) {
          // The other rows are cleared before the clicked one is set, so the parent hears of the
          // losses first. The row count is read again on each turn because the parent may change
          // the rows.
          if (i != static_cast<int>(wparam)) ChangeState(hwnd, static_cast<size_t>(i), 0, LVIS_SELECTED | LVIS_FOCUSED);
        }
        if (Find(hwnd) && wparam < State(hwnd).rows.size()) {
          ChangeState(hwnd, wparam, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        }
        // The click is reported even when the parent refused the state changes, provided the
        // window still exists.
        if (Find(hwnd)) NotifyParent(hwnd, NM_CLICK);
        return TRUE;
      }
      return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
}

}  // namespace winsim::user
