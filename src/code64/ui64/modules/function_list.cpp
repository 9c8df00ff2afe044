/*
 * Runs the option page: clicks on the function list switch settings through a table of rows, and
 * the tray table with its four edit controls reads and writes the settings of one tray at a time.
 * Messages enter through FuncListControlHook, which finds the page and control and hands them to
 * PageHook. The selected tray is kept as the tray table's own control value, and a setting's id is
 * a family base plus that tray's number. A toggled row can switch on alternatives, and the
 * returned flags tell the click handler whether to redraw the list or rebuild the tray table.
 * Restore Defaults learns which settings to put back through FuncListEventHook.
 */
#include "modules/function_list.h"

#include <algorithm>
#include <string>

#include "context/driver_context.h"
#include "context/model_record.h"
#include "controls/control_numbers.h"
#include "controls/control_types.h"
#include "controls/control_values.h"
#include "features/chapters/tray_numbers.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "model/control_state.h"
#include "modules/module_registry.h"
#include "pages/page_defaults.h"
#include "pages/page_helpers.h"
#include "pages/page_refresh.h"
#include "pages/picture_drawing.h"
#include "tables/model_tables.h"
#include "texts/strings.h"

namespace zema::ui {
namespace {

// The orientation radios share one control value, which is the id of the chosen button: 2173 or
// 2175, not the 0 or 1 stored for the tray.
constexpr int kFunctionList = 2164, kPortrait = 2173, kLandscape = 2175, kLock = 2551, kFunctionDefaults = 2176;
// Base id: adding a tray's number gives the setting that is 1 when the tray has a line in the
// table and 0 when it has none.
constexpr int kTrayField = 10111;
constexpr int kFirstTrayOption = 2;
// In column order: tray name, paper size, orientation picture, media type. FitColumns relies on
// the same order.
constexpr unsigned kColumnHeaders[] = {6001, 6002, 6003, 6004};
// A WM_COMMAND wparam with notification code 1, which is LBN_SELCHANGE, in its high word and no
// control id in the low word.
constexpr int kSelectionChange = 0x10000;
// The line's on/off box: off 7001, on 7003, each followed by its greyed form.
constexpr unsigned kBoxOff = 7001, kBoxOn = 7003;

std::int32_t Ui(DriverContext* context, int item) { return ItemGetUiValue(context, item, nullptr); }

// The list ends at the entry whose item is 0, and a null list applies nothing.
void Apply(DriverContext* context, const void* list) {
  for (const auto* s = static_cast<const FuncListSetting*>(list); s && s->item != 0; ++s)
    ItemSetUiValue(context, s->item, s->value);
}

// A row is disabled while its condition holds, so a match greys the line although the field speaks
// of enabling. A row without a condition is never disabled.
bool Disabled(DriverContext* context, const FuncListRow& row) {
  const auto* when = static_cast<const FuncListCondition*>(row.enable_conditions);
  return when && Ui(context, when->item) == when->value;
}

const FuncListAlternative* Alternatives(const FuncListRow& row) {
  return static_cast<const FuncListAlternative*>(row.alternatives);
}

HWND Window(UiPage* page, int id) {
  UiControl* control = ControlFindOnPage(page, id);
  return control ? control->window : nullptr;
}

// The table's value is an option id, which must be turned into a tray number before it is added to
// a family base.
int SelectedTray(DriverContext* context, UiPage* page) {
  UiControl* table = ControlFindOnPage(page, kTrayTable);
  return TrayNumberOfOption(table ? ItemGetUiValueOfControl(context, table) : 0);
}

void SetControl(DriverContext* context, UiPage* page, int id, std::int32_t value) {
  if (UiControl* control = ControlFindOnPage(page, id)) ItemSetUiValueOfControl(context, control, value);
}

// The four controls of the selected tray show its paper, media, orientation and lock.
void LoadTray(DriverContext* context, UiPage* page) {
  const int n = SelectedTray(context, page);
  SetControl(context, page, kPaperSize, Ui(context, kTrayPaper + n));
  SetControl(context, page, kMedia, Ui(context, kTrayMedia + n));
  // The stored orientation is translated to a button id here: 0 selects 2173, anything else 2175.
  // Orientation() does the reverse.
  SetControl(context, page, kPortrait, Ui(context, kTrayOrient + n) != 0 ? kLandscape : kPortrait);
  SetControl(context, page, kLock, Ui(context, kTrayLock + n));
}

// Each tray option of the table's node in model order, with whether the tray has a line: a hidden
// tray has none (this build's small-paper alias table is empty).
template <class Visit>
void ForEachTrayOption(DriverContext* context, UiControl* table, Visit visit) {
  // Without a node the loop starts on an empty option and visits nothing.
  ImageRecord node = ControlOptionNode(context, table);
  for (ImageRecord option = node ? node.Follow(image_node::kValues) : ImageRecord{}; option;
       option = ModelNodeNextOption(node, option)) {
    ImageRecord conditions;
    const std::uint16_t id = ModelNodeGetOptionId(node, option, &conditions);
    if (id == 0) break;
    // Hidden options are visited too, with false, because BuildTrayTable must clear the flags of
    // trays that have no line.
    visit(option, id, !(conditions && RuleIsOptionHidden(node, id, context)));
  }
}

// The room a cell leaves around its text, and the width of the orientation column's pictures.
constexpr int kCellMargins = 12, kPictureColumn = 24;

// Measures in the font currently selected into the device context, so the caller must select the
// control's font first.
LONG TextWidth(HDC dc, const char16_t* text) {
  SIZE extent{};
  GetTextExtentPoint32W(dc, text, lstrlenW(text), &extent);
  return extent.cx;
}

// The widest of the texts a control of the page may show: the tray's paper size and media type
// are drawn with the texts of the page's lists for them.
LONG WidestOption(DriverContext* context, UiPage* page, int id, HDC dc) {
  UiControl* control = ControlFindOnPage(page, id);
  LONG widest = 0;
  if (!control) return widest;
  ForEachVisibleOption(context, ControlNode(context, control), [&](std::uint16_t option, ImageRecord) {
    char16_t text[kTextChars] = {};
    // An option whose text cannot be loaded does not count towards the width.
    if (ResLoadString(context, option, text, kTextChars) > 0) widest = std::max(widest, TextWidth(dc, text));
  });
  return widest;
}

// Each column as wide as its heading and the widest text it may show, so that none is cut.
void FitColumns(DriverContext* context, UiPage* page, HWND view, const char16_t (*headers)[kTextChars]) {
  HDC dc = GetDC(view);
  // A fresh device context holds the system font, so the table's own font is selected for
  // measuring and the old one put back before the release.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(view, WM_GETFONT, 0, 0)));
  LONG widths[4] = {};
  for (int c = 0; c < 4; ++c) widths[c] = TextWidth(dc, headers[c]);
  const LRESULT rows = SendMessageW(view, LVM_GETITEMCOUNT, 0, 0);
  // The tray names are read back from the rows, so this has to run after the rows are inserted.
  for (LRESULT row = 0; row < rows; ++row) {
    char16_t name[kTextChars] = {};
    LVITEMW item{};
    item.pszText = name;
    item.cchTextMax = kTextChars;
    SendMessageW(view, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    widths[0] = std::max(widths[0], TextWidth(dc, name));
  }
  widths[1] = std::max(widths[1], WidestOption(context, page, kPaperSize, dc));
  widths[2] = std::max<LONG>(widths[2], kPictureColumn);
  widths[3] = std::max(widths[3], WidestOption(context, page, kMedia, dc));
  SelectObject(dc, old);
  ReleaseDC(view, dc);
  // For example, a widest text of 80 gives a column of 92, and an orientation heading narrower
  // than 24 gives one of 36.
  for (int c = 0; c < 4; ++c)
    SendMessageW(view, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(c), MAKELPARAM(widths[c] + kCellMargins, 0));
}

// Fills the table only when it has no rows, so a repeated initialisation neither duplicates lines
// nor moves the selection. A caller that wants new contents must delete the rows first, as
// RebuildTable does.
INT_PTR BuildTrayTable(DriverContext* context, UiPage* page, UiControl* table) {
  HWND view = table->window;
  if (!view || SendMessageW(view, LVM_GETITEMCOUNT, 0, 0) != 0 || context->work->layout_guard) return 1;
  RECT client{};
  GetClientRect(view, &client);
  char16_t headers[4][kTextChars] = {};
  for (int c = 0; c < 4; ++c) {
    char16_t* header = headers[c];
    ResLoadString(context, kColumnHeaders[c], header, kTextChars);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_SUBITEM | LVCF_WIDTH;
    column.pszText = header;
    column.iSubItem = c;
    // A provisional quarter of the client width; FitColumns sets the final width once the rows
    // exist.
    column.cx = (client.right - client.left) / 4;
    // On a rebuild the columns are still there, since only the rows were deleted; removing column
    // c before inserting it keeps the count at four.
    SendMessageW(view, LVM_DELETECOLUMN, static_cast<WPARAM>(c), 0);
    SendMessageW(view, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
  // A starting value in case no tray has a line. Otherwise the first tray with a line replaces it
  // below, so a rebuild also moves the selection back to that tray.
  ItemSetUiValueOfControl(context, table, kFirstTrayOption);
  bool first = true;
  int line = 0;
  ForEachTrayOption(context, table, [&](ImageRecord option, std::uint16_t id, bool present) {
    const int n = TrayNumberOfOption(id);
    if (present) {
      if (first) ItemSetUiValueOfControl(context, table, id);
      first = false;
      char16_t text[kTextChars] = {};
      LoadOptionText(context, id, option, text);
      LVITEMW entry{};
      entry.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
      entry.iItem = line++;
      entry.pszText = text;
      // The row carries its option id, which the LVN_ITEMCHANGED notification returns in lParam
      // and PageHook stores as the selected tray.
      entry.lParam = id;
      // The table's value was already set for the first present tray, so exactly that row is
      // inserted as selected.
      entry.state = entry.stateMask = id == ItemGetUiValueOfControl(context, table) ? LVIS_SELECTED : 0;
      SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&entry));
    }
    // Written only when the flag contradicts the table: a present tray with 0 becomes 1, a hidden
    // one with 1 becomes 0, and any other value stays as it is.
    if (Ui(context, kTrayField + n) == (present ? 0 : 1)) ItemSetUiValue(context, kTrayField + n, present ? 1 : 0);
  });
  FitColumns(context, page, view, headers);
  // Comes last because it reads the selection settled by the loop above.
  LoadTray(context, page);
  return 1;
}

void RedrawTable(UiPage* page) {
  if (HWND view = Window(page, kTrayTable)) InvalidateRect(view, nullptr, FALSE);
}

// The rows must go before ControlInit, because BuildTrayTable returns at once while any are left.
void RebuildTable(DriverContext* context, UiPage* page) {
  UiControl* table = ControlFindOnPage(page, kTrayTable);
  if (!table || !table->window) return;
  SendMessageW(table->window, LVM_DELETEALLITEMS, 0, 0);
  ControlInit(context, page, table);
}

// Gives the stored form, 0 for portrait and 1 for anything else, including a page without the
// radio control.
std::int32_t Orientation(DriverContext* context, UiPage* page) {
  UiControl* radios = ControlFindOnPage(page, kPortrait);
  return radios && ItemGetUiValueOfControl(context, radios) == kPortrait ? 0 : 1;
}

// A click or the space key on a line of the function list.
INT_PTR ClickLine(DriverContext* context, UiPage* page, UiControl* list) {
  if (!list->window) return 1;
  const LRESULT line = SendMessageW(list->window, LB_GETCURSEL, 0, 0);
  // With no line selected the key is 0, which FuncListFindRow never matches, so nothing is
  // switched.
  const int key = line < 0 ? 0 : static_cast<int>(SendMessageW(list->window, LB_GETITEMDATA, static_cast<WPARAM>(line), 0));
  if ((list->state & kStateDisabled) == 0) {
    const int flags = FuncListToggle(context, key);
    if (flags & kFuncListRedraw) InvalidateRect(list->window, nullptr, FALSE);
    // The table is rebuilt only on request, since the switched function may change which trays
    // have a line.
    if (flags & kFuncListRebuild) RebuildTable(context, page);
  }
  ItemSetUiValueOfControl(context, list, 0);
  ControlCommand(context, page, list, kSelectionChange, 0);
  PageMarkChanged(page);
  PageRefresh(context, page, 0);
  return 1;
}

void DrawLine(DriverContext* context, UiControl* list, const DRAWITEMSTRUCT* draw) {
  // Item data 0 means there is no key, so neither a text nor a row to draw.
  if (!(draw->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) || draw->itemData == 0) return;
  const int key = static_cast<int>(draw->itemData);
  // The key serves twice: as the label that finds the table row and as the id of the line's text.
  const FuncListRow* row = FuncListFindRow(key, ModelCodeOf(context));
  bool grey = (list->state & kStateDisabled) != 0;
  // A line with a row is greyed by the row's condition. Keys 285 to 288 without a row are greyed
  // while the remote output option is 0 instead.
  if (row) grey = grey || Disabled(context, *row);
  else if (key >= 285 && key <= 288) grey = grey || Ui(context, item::zdmOutputOptionTypeRemote) == 0;
  HDC dc = draw->hDC;
  const COLORREF back = GetSysColor(grey ? COLOR_BTNFACE : COLOR_WINDOW);
  HBRUSH brush = CreateSolidBrush(back);
  FillRect(dc, &draw->rcItem, brush);
  DeleteObject(brush);
  char16_t text[kTextChars] = {};
  ResLoadString(context, static_cast<unsigned>(key), text, kTextChars);
  SIZE size{};
  GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
  SetTextColor(dc, GetSysColor(grey ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
  const COLORREF old = SetBkColor(dc, back);
  // The text starts two text heights in, leaving room for the box, and is centred vertically: in a
  // line from 0 to 20 with text 16 high, it is drawn at x = left + 32, y = 2.
  ExtTextOutW(dc, draw->rcItem.left + 2 * size.cy, (draw->rcItem.top + draw->rcItem.bottom - size.cy) / 2,
              ETO_CLIPPED | ETO_OPAQUE, &draw->rcItem, text, static_cast<UINT>(lstrlenW(text)), nullptr);
  // The box at the line's top-left corner says whether the function is on; greyed with the line.
  const unsigned box = (row && FuncListRowIsOn(context, *row) ? kBoxOn : kBoxOff) + (grey ? 1 : 0);
  ResDrawResourcePicture(context, dc, draw->rcItem.left, draw->rcItem.top, box, kPicturePlain, back);
  SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
  SetBkColor(dc, old);
  if ((draw->itemAction & ODA_FOCUS) || (draw->itemState & ODS_FOCUS)) DrawFocusRect(dc, &draw->rcItem);
}

// Returns 1 when the message has been dealt with here and 0 when it is left to others.
INT_PTR PageHook(DriverContext* context, UiPage* page, UiControl* control, UINT message, WPARAM wparam, LPARAM lparam) {
  const int id = control->control_id;
  // Commands and notifications name their sender in the low word of wparam; those from another
  // control are not for this case.
  if ((message == WM_COMMAND || message == WM_NOTIFY) && LOWORD(wparam) != id) return 0;
  // Taken before the switch, so the edits below go to the tray that was selected when the message
  // arrived.
  const int n = SelectedTray(context, page);
  switch (id) {
    case kFunctionList:
      if (message == WM_LBUTTONUP || (message == WM_CHAR && wparam == 32)) return ClickLine(context, page, control);
      if (message == WM_DRAWITEM && lparam) {
        DrawLine(context, control, reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
        return 1;
      }
      return 0;
    case kTrayTable:
      if (message == WM_INITDIALOG) return BuildTrayTable(context, page, control);
      if (message == WM_COMMAND) return 1;
      if (message == WM_DRAWITEM && lparam)
        return FuncListDrawTrayLine(context, page, control, reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
      if (message == WM_NOTIFY && lparam) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lparam);
        if (change->hdr.code != static_cast<UINT>(LVN_ITEMCHANGED)) return 0;
        ModuleBroadcastEvent(context, kEventRevalidate, nullptr);
        // Moving the selection also reports the row that lost it, which is skipped here. A row
        // that is already the stored tray is skipped too, so the controls are not loaded again.
        if ((change->uNewState & LVIS_SELECTED) && change->lParam != ItemGetUiValueOfControl(context, control)) {
          ItemSetUiValueOfControl(context, control, static_cast<std::int32_t>(change->lParam));
          LoadTray(context, page);
          PageRefresh(context, page, 0);
        }
        return 1;
      }
      return 0;
    case kPaperSize:
    case kMedia:
      if (message != WM_COMMAND || HIWORD(wparam) != CBN_SELCHANGE) return 0;
      // The control takes its new value first; the lines below copy that value into the selected
      // tray's setting.
      ControlCommand(context, page, control, wparam, lparam);
      if (id == kPaperSize) {
        // The orientation control is read again after the paper change and stored with the tray if
        // the two differ, so the setting matches what the page shows.
        const std::int32_t orientation = Orientation(context, page);
        if (Ui(context, kTrayOrient + n) != orientation) ItemSetUiValue(context, kTrayOrient + n, orientation);
      }
      ItemSetUiValue(context, (id == kPaperSize ? kTrayPaper : kTrayMedia) + n, ItemGetUiValueOfControl(context, control));
      RedrawTable(page);
      // The tray's setting changed after the control's own refresh: Restore Defaults follows it.
      PageRefresh(context, page, 0);
      return 1;
    case kLock:
      if (message != WM_COMMAND) return 0;
      ControlCommand(context, page, control, wparam, lparam);
      ItemSetUiValue(context, kTrayLock + n, ItemGetUiValueOfControl(context, control));
      RedrawTable(page);
      PageRefresh(context, page, 0);
      return 1;
    case kPortrait:
    case kLandscape:
      if (message != WM_COMMAND) return 0;
      ControlCommand(context, page, control, wparam, lparam);
      // Both buttons end here, and Orientation() reads the choice through the portrait control
      // whichever was clicked.
      ItemSetUiValue(context, kTrayOrient + n, Orientation(context, page));
      RedrawTable(page);
      PageMarkChanged(page);
      PageRefresh(context, page, 1);
      return 1;
    case kFunctionDefaults:
      if (message != WM_COMMAND) return 0;
      // The command runs first, so that the list and the tray table are redrawn from the settings
      // it leaves behind.
      ControlCommand(context, page, control, wparam, lparam);
      PageMarkChanged(page);
      if (HWND list = Window(page, kFunctionList)) InvalidateRect(list, nullptr, FALSE);
      RebuildTable(context, page);
      PageRefresh(context, page, 1);
      return 1;
    default:
      return 0;
  }
}

// The settings the page's Restore Defaults puts back: the options of the function list's lines
// and the paper, media, orientation and lock of every tray the table shows. The controls of the
// selected tray and the list only show them.
void NameSettings(DriverContext* context, UiPage* page, PageDefaultsQuery* query) {
  query->views = {kFunctionList, kTrayTable, kPaperSize, kMedia, kPortrait, kLandscape, kLock};
  // Id 0 stands for no setting, as in a row without a second item. Duplicates are not filtered, so
  // rows that share a setting name it more than once.
  auto add = [query](int id) {
    if (id != 0) query->settings.push_back(id);
  };
  auto add_list = [&add](const void* list) {
    for (const auto* s = static_cast<const FuncListSetting*>(list); s && s->item != 0; ++s) add(s->item);
  };
  if (HWND list = Window(page, kFunctionList)) {
    const LRESULT lines = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT line = 0; line < lines; ++line) {
      const auto key = static_cast<int>(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(line), 0));
      const FuncListRow* row = FuncListFindRow(key, ModelCodeOf(context));
      // Lines with no table row and disabled lines contribute nothing, so their settings are not
      // named.
      if (!row || Disabled(context, *row)) continue;
      add(static_cast<int>(row->item));
      add(static_cast<int>(row->item2));
      // Both lists are named because a line may have been switched either way since the defaults
      // were in force.
      add_list(row->settings_on);
      add_list(row->settings_off);
    }
  }
  if (UiControl* table = ControlFindOnPage(page, kTrayTable)) {
    ForEachTrayOption(context, table, [&add](ImageRecord, std::uint16_t id, bool present) {
      if (!present) return;
      const int n = TrayNumberOfOption(id);
      for (int family : {kTrayPaper, kTrayMedia, kTrayOrient, kTrayLock}) add(family + n);
    });
  }
}

}  // namespace

// Searches up to the row with label 0 and returns the first match. Key 0 therefore finds nothing,
// as does a model without a table.
const FuncListRow* FuncListFindRow(int key, int model_code) {
  for (const FuncListRow* row = ModelGetFuncListTable(model_code); row && row->label != 0; ++row)
    if (row->label == key) return row;
  return nullptr;
}

// A row with two items is on only when both hold their values; item2 of 0 means the first alone
// decides.
bool FuncListRowIsOn(DriverContext* context, const FuncListRow& row) {
  return Ui(context, static_cast<int>(row.item)) == row.value &&
         (row.item2 == 0 || Ui(context, static_cast<int>(row.item2)) == row.value2);
}

// Goes through the table once, in order. A row later in the table sees the settings written for an
// earlier one, but earlier rows are not looked at again.
int FuncListApplyAlternatives(DriverContext* context, const FuncListRow* switched) {
  const int model = ModelCodeOf(context);
  int flags = 0;
  for (const FuncListRow* row = ModelGetFuncListTable(model); row && row->label != 0; ++row) {
    const FuncListAlternative* alternatives = Alternatives(*row);
    if (!alternatives || !FuncListRowIsOn(context, *row)) continue;
    bool any_on = false;
    for (const FuncListAlternative* a = alternatives; a->marker != 0 && !any_on; ++a) {
      // An alternative that has no row in this model's table counts as off.
      const FuncListRow* other = FuncListFindRow(a->key, model);
      any_on = other && FuncListRowIsOn(context, *other);
    }
    if (any_on) continue;
    // The first alternative is preferred, but not if it is the row just switched, as that would
    // undo the user's click. Say A is on with alternatives B and C: switching B off while C is off
    // turns C on, not B again. If neither can be used, A is left without one.
    const FuncListRow* pick = FuncListFindRow(alternatives[0].key, model);
    if (!pick || pick == switched)
      pick = alternatives[0].marker != 0 && alternatives[1].marker != 0 ? FuncListFindRow(alternatives[1].key, model)
                                                                         : nullptr;
    if (!pick) continue;
    // Only the picked row's own items are written; its settings_on list is not applied.
    ItemSetUiValue(context, static_cast<int>(pick->item), pick->value);
    if (pick->item2) ItemSetUiValue(context, static_cast<int>(pick->item2), pick->value2);
    if (pick->refresh_lists) flags |= kFuncListRebuild;
    if (pick->refresh_page) flags |= kFuncListRedraw;
  }
  return flags;
}

int FuncListToggle(DriverContext* context, int key) {
  const FuncListRow* row = FuncListFindRow(key, ModelCodeOf(context));
  if (!row || Disabled(context, *row)) return 0;
  if (!FuncListRowIsOn(context, *row)) {
    ItemSetUiValue(context, static_cast<int>(row->item), row->value);
    if (row->item2) ItemSetUiValue(context, static_cast<int>(row->item2), row->value2);
    Apply(context, row->settings_on);
  } else {
    // Assumes a setting with the values 0 and 1: a row that is on at 1 goes to 0, and one that is
    // on at 0 goes to 1. Changing the first item is enough, since a row needs both to be on.
    ItemSetUiValue(context, static_cast<int>(row->item), 1 - row->value);
    Apply(context, row->settings_off);
  }
  // Must follow the writes above, because it judges each row by the current settings.
  int flags = FuncListApplyAlternatives(context, row);
  if (row->refresh_page) flags |= kFuncListRedraw;
  if (row->refresh_lists) flags |= kFuncListRebuild;
  return flags;
}

INT_PTR FuncListControlHook(DriverContext* context, int page_id, int control_id, UINT message, WPARAM wparam,
                            LPARAM lparam, void*) {
  // Control id 0 means the page itself, which has no handling here.
  if (page_id != kOptionPage || control_id == 0) return 0;
  UiPage* page = PageFind(context, page_id);
  UiControl* control = page ? ControlFindOnPage(page, control_id) : nullptr;
  return control ? PageHook(context, page, control, message, wparam, lparam) : 0;
}

int FuncListEventHook(DriverContext* context, int event, void* argument, void*) {
  auto* query = static_cast<PageDefaultsQuery*>(argument);
  // The argument is looked into only once the event is known to be the defaults query, since other
  // events may pass something else.
  if (event != kEventPageShowsDefaults || !query || !query->page || query->page->page_id != kOptionPage) return 0;
  NameSettings(context, query->page, query);
  return 1;
}

}  // namespace zema::ui
