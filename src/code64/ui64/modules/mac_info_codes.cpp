// The information-code list of its dialog: a fixed table of six columns (header text and width
// in 350ths of the list's client width) and six rows of resource texts, which the module puts
// into the list view when the dialog starts and draws row by row, each cell clipped to its
// column.
#include "modules/job_type_ui.h"

#include "context/driver_context.h"
#include "controls/control_types.h"
#include "texts/strings.h"

namespace zema::ui {
namespace {

// Fills a list view once and then paints its rows from fixed string ids. JobTypeMacInfoCodes
// receives the dialog's messages and passes start-up to Build and draw requests to DrawRow. Only
// the first cell of a row is stored in the list; the other cells are loaded from the resources at
// each paint, so an item's position must stay its index into kCodeRows.
constexpr int kCodeList = 3341;
constexpr int kColumns = 6, kWidthUnits = 350, kCellChars = 128;

struct Column {
  unsigned header;
  int width;
};
// The widths add up to 349, so the columns together stay within the 350 units: in a client area
// 700 pixels wide the first gets 700 * 24 / 350 = 48 and all six take 698.
constexpr Column kColumnTable[kColumns] = {{14114, 24}, {14115, 36}, {14118, 91}, {14117, 90}, {14119, 70}, {14116, 38}};

// The string ids of each row's cells; a zero first cell ends the table.
constexpr unsigned kCodeRows[][kColumns] = {
    {14013, 14120, 14120, 14120, 14120, 14120}, {14014, 14120, 14121, 14121, 14120, 14120},
    {14015, 14120, 14122, 14122, 14120, 14120}, {14016, 14173, 14120, 14120, 14120, 14120},
    {14017, 14173, 14122, 14122, 14120, 14120}, {14018, 14173, 14123, 14123, 14123, 14173},
    {0, 0, 0, 0, 0, 0},
};

void Build(DriverContext* context, HWND view) {
  RECT client{};
  GetClientRect(view, &client);
  const int width = client.right - client.left;
  for (int c = 0; c < kColumns; ++c) {
    char16_t header[kCellChars] = {};
    ResLoadString(context, kColumnTable[c].header, header, kCellChars);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_SUBITEM | LVCF_WIDTH;
    column.pszText = header;
    column.iSubItem = c;
    column.cx = width * kColumnTable[c].width / kWidthUnits;
    // Deleting position c before inserting there replaces a column the list already has; where
    // there is none, the delete merely fails.
    SendMessageW(view, LVM_DELETECOLUMN, static_cast<WPARAM>(c), 0);
    SendMessageW(view, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
  // Rows go in by ascending index, so item r is table row r, as DrawRow expects.
  for (int r = 0; kCodeRows[r][0] != 0; ++r) {
    char16_t text[kCellChars] = {};
    ResLoadString(context, kCodeRows[r][0], text, kCellChars);
    LVITEMW entry{};
    entry.mask = LVIF_TEXT | LVIF_PARAM;
    entry.iItem = r;
    entry.pszText = text;
    entry.lParam = r;
    SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&entry));
  }
}

void DrawRow(DriverContext* context, HWND view, const DRAWITEMSTRUCT* draw) {
  const auto row = static_cast<int>(draw->itemID);
  // The table has seven entries with its end row, so 0 to 5 pass; an itemID of all ones, which an
  // empty list can send, becomes -1 and is refused.
  if (row < 0 || row >= static_cast<int>(sizeof(kCodeRows) / sizeof(kCodeRows[0])) - 1) return;
  HDC dc = draw->hDC;
  const COLORREF back = GetSysColor(COLOR_WINDOW);
  HBRUSH brush = CreateSolidBrush(back);
  FillRect(dc, &draw->rcItem, brush);
  DeleteObject(brush);
  SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
  const COLORREF old = SetBkColor(dc, back);
  int left = draw->rcItem.left;
  for (int c = 0; c < kColumns; ++c) {
    // The width is asked at each paint, so the cells follow a column resized since Build.
    const int width = static_cast<int>(SendMessageW(view, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0));
    char16_t text[kCellChars] = {};
    if (c == 0) {
      LVITEMW entry{};
      entry.iSubItem = 0;
      entry.pszText = text;
      entry.cchTextMax = kCellChars;
      SendMessageW(view, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&entry));
    } else {
      ResLoadString(context, kCodeRows[row][c], text, kCellChars);
    }
    RECT cell{left, draw->rcItem.top, left + width, draw->rcItem.bottom};
    DrawTextW(dc, text, -1, &cell, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    left += width;
  }
  SetBkColor(dc, old);
}

}  // namespace

INT_PTR JobTypeMacInfoCodes(DriverContext* context, UiPage* page, int control_id, UINT message, WPARAM wparam,
                            LPARAM lparam) {
  if (control_id != kCodeList) return 0;
  UiControl* control = ControlFindOnPage(page, control_id);
  HWND view = control ? control->window : nullptr;
  if (!view) return 0;
  switch (message) {
    case WM_INITDIALOG:
      // The count check keeps a repeated start from adding the rows twice; while layout_guard is
      // set nothing is filled, yet the message still counts as handled.
      if (SendMessageW(view, LVM_GETITEMCOUNT, 0, 0) == 0 && !context->work->layout_guard) Build(context, view);
      return 1;
    case WM_DRAWITEM:
      if (lparam) DrawRow(context, view, reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
      return 1;
    case WM_COMMAND: return LOWORD(wparam) == control_id ? 1 : 0;
    default: return 0;
  }
}

}  // namespace zema::ui
