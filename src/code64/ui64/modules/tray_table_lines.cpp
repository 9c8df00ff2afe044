// The lines of the option page's tray table, drawn by the module: per input tray its name, the
// paper size and media type it holds (the texts of the page's paper and media lists) and the
// picture of its orientation, each cell as wide as its column.
#include "controls/control_numbers.h"
#include "controls/control_values.h"
#include "modules/function_list.h"

#include "context/driver_context.h"
#include "controls/control_types.h"
#include "features/chapters/tray_numbers.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "pages/picture_drawing.h"
#include "texts/strings.h"

namespace zema::ui {
namespace {

// The picture with the next number, 6194, is the other one used in the orientation column.
constexpr unsigned kPortraitPicture = 6193;

// The string of a tray's setting shown through the value list of the page's control for it.
void SettingText(DriverContext* context, UiPage* page, int control_id, int item, char16_t* text) {
  // The tray's value goes through the item of the page's control, which turns it into the string
  // id that the control's list would show. Without such a control the tray's own UI value serves
  // as the id.
  UiControl* control = ControlFindOnPage(page, control_id);
  std::int32_t shown = ItemGetUiValue(context, item, nullptr);
  if (control && control->item) shown = ItemValueToUi(context, control->item, shown);
  // Set before the load, so a value of 0 or less gives an empty cell text.
  text[0] = 0;
  if (shown > 0) ResLoadString(context, static_cast<unsigned>(shown), text, kTextChars);
}

// The opaque flag paints the whole cell in the current background colour, so even an empty text
// clears it. The text is centred vertically: a cell from 20 to 40 with height 14 starts at 23.
void TextCell(HDC dc, const RECT& cell, int text_height, const char16_t* text) {
  ExtTextOutW(dc, cell.left, (cell.top + cell.bottom - text_height) / 2, ETO_CLIPPED | ETO_OPAQUE, &cell, text,
              static_cast<UINT>(lstrlenW(text)), nullptr);
}

}  // namespace

INT_PTR FuncListDrawTrayLine(DriverContext* context, UiPage* page, UiControl* table, const DRAWITEMSTRUCT* draw) {
  // A change of focus alone draws nothing here and still counts as handled.
  if (!draw || !(draw->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) || !table->window) return 1;
  HWND view = table->window;
  HDC dc = draw->hDC;
  const bool disabled = (table->state & kStateDisabled) != 0;
  const bool selected = (draw->itemState & ODS_SELECTED) != 0;
  // Disabled is tested before selected, so a disabled table shows no highlighted row.
  const COLORREF back = GetSysColor(disabled ? COLOR_BTNFACE : selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  const COLORREF fore = GetSysColor(disabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
  // The old colours are kept because the device context belongs to the caller; both are put back
  // after the last column.
  const COLORREF old_back = SetBkColor(dc, back);
  const COLORREF old_fore = SetTextColor(dc, fore);

  char16_t name[kTextChars] = {};
  LVITEMW line{};
  line.mask = LVIF_TEXT | LVIF_PARAM;
  line.iItem = static_cast<int>(draw->itemID);
  line.pszText = name;
  line.cchTextMax = kTextChars;
  SendMessageW(view, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&line));
  // The row's parameter holds an option number, not a tray number. It must be converted first, as
  // the result is the offset into the paper, orientation and media items.
  const int n = TrayNumberOfOption(static_cast<int>(line.lParam));
  SIZE measure{};
  GetTextExtentPoint32W(dc, u"Ag", 2, &measure);

  RECT cell = draw->rcItem;
  for (int column = 0; column < 4; ++column) {
    const int width = static_cast<int>(SendMessageW(view, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
    // Cells follow each other from the row's left edge: widths 80 and 60 give 0 to 80 and then 80
    // to 140.
    cell.right = cell.left + width;
    char16_t text[kTextChars] = {};
    switch (column) {
      case 0: TextCell(dc, cell, measure.cy, name); break;
      case 1:
        SettingText(context, page, kPaperSize, kTrayPaper + n, text);
        TextCell(dc, cell, measure.cy, text);
        break;
      case 2: {
        // Text cells clear themselves, but this one holds only a picture, so its background is
        // filled first.
        HBRUSH brush = CreateSolidBrush(back);
        FillRect(dc, &cell, brush);
        DeleteObject(brush);
        const bool feed = ItemGetValue(context, item::zdmMachineTypeFeed, nullptr) == 1;
        const bool landscape = ItemGetValue(context, kTrayOrient + n, nullptr) != 0;
        // The second picture is taken when both flags agree. Landscape with feed, or neither,
        // gives 6194; just one of them gives 6193.
        const unsigned picture = kPortraitPicture + ((landscape ? feed : !feed) ? 1 : 0);
        ResDrawResourcePicture(context, dc, cell.left, (cell.top + cell.bottom) / 2, picture,
                               kPicturePlain | kPictureMiddleY, back);
        break;
      }
      default:
        SettingText(context, page, kMedia, kTrayMedia + n, text);
        TextCell(dc, cell, measure.cy, text);
        break;
    }
    cell.left = cell.right;
  }
  SetTextColor(dc, old_fore);
  SetBkColor(dc, old_back);
  // Drawn last, as the opaque cells would otherwise paint over the focus frame.
  if ((draw->itemAction & ODA_FOCUS) || (draw->itemState & ODS_FOCUS)) DrawFocusRect(dc, &draw->rcItem);
  return 1;
}

}  // namespace zema::ui
