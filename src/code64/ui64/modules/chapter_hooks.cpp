// The chapter module's hooks in the property sheets: the chapter page's Add, Delete and Delete-all
// buttons over the entry list, its owner-drawn list (also shown greyed on the cover and mark-paper
// page), the page-list edit that starts empty, the Delete button that follows the selection, the
// tray recount when the page closes with OK, the undo copy of the entries around a sub-dialog, and
// the pages of covers, mark paper and chapters opened from their buttons.
#include "modules/ui_modules.h"

#include <algorithm>
#include <cstring>

#include "clients/bidi_client.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "controls/control_kinds.h"
#include "controls/control_types.h"
#include "controls/control_values.h"
#include "features/chapters/tray_numbers.h"
#include "features/chapters/chapter_entries.h"
#include "features/chapters/chapter_merge.h"
#include "features/chapters/chapter_module.h"
#include "features/chapters/page_list.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "model/control_state.h"
#include "modules/module_registry.h"
#include "pages/page_dialog.h"
#include "pages/page_hooks.h"
#include "pages/page_refresh.h"
#include "system/memory.h"
#include "tables/model_tables.h"
#include "texts/messages.h"
#include "texts/strings.h"

namespace zema::ui {
namespace {

// Carries out the user's work on chapter entries and tray displays, starting from control messages
// and module events. ChapterControlHook takes a control's message and offers it first to the
// page-opening buttons, then to the tray combos, then to the tray lines, and on the chapter and
// cover/mark pages finally to ListPageHook. The Add, Delete and Delete-all buttons do not touch
// the entries there: they broadcast an action, which ChapterAction turns into the edit, and the
// page is refreshed afterwards. ChapterEventHook answers for the Delete button's state and keeps a
// copy of the entry array, whose pointer lives in the caller's data; the modules-started event
// must clear that pointer before an undo event uses it.
constexpr int kChapterPage = 1044, kCoverMarkPage = 1042;
constexpr int kPageEdit = 2776, kChapterList = 2800, kGreyList = 2813, kChapterCheck = 2726, kChapterDelete = 2802,
              kAdd = 3981, kDeleteAll = 3990;
constexpr unsigned kMsgConfirmDelete = 10064, kMsgConfirmClear = 12001, kMsgTrayInUse = 10074;
constexpr int kEventSubDialogDisabled = 3;
// Counts the terminator, so at most 512 typed characters are read. DrawLine uses the same limit
// when it copies an entry's range into a cell.
constexpr int kPageTextChars = 513;
constexpr int kPlaceholderLines = 0;
// Gives the list box its lines. DrawLine paints from the entry with the line's index and does not
// read this text.
constexpr char16_t kPlaceholder[] = u"ABCDEFG";
constexpr int kManualFeed = 7;
// Strings of the list's columns: the kinds, and the print values 0, 1 and 2.
constexpr unsigned kKindStrings[] = {906, 907, 908, 13770};
// Indexed by the entry's print value, as the table above is by its kind. DrawLine checks the value
// against the table's length first, so a longer table needs its bound there changed too.
constexpr unsigned kPrintStrings[] = {915, 909, 910};

// The buttons that open a page of their own, by the page they are on.
struct Opener {
  int page;
  int button;
  int opens;
};
// The page and the button must both match. Button 3533 on page 1002 opens the cover and mark-paper
// page, whose button 3945 leads on to the chapter page; page 1031 can be reached from either of
// the first two pages.
constexpr Opener kOpeners[] = {{1002, 3533, kCoverMarkPage},       {1002, 3534, 1031},
                               {kCoverMarkPage, 3945, kChapterPage}, {kCoverMarkPage, 3940, 1030},
                               {kCoverMarkPage, 3946, 1031},         {kCoverMarkPage, 3942, 1043},
                               {kCoverMarkPage, 3944, 4014}};

// Asks for no background erase, because DrawLine fills the whole rectangle of a line itself.
void Redraw(UiPage* page, int list) {
  if (HWND window = ControlFindWindow(page, list)) InvalidateRect(window, nullptr, FALSE);
}

// Puts the focus back into the page edit after the message, so the refused text can be corrected
// at once. Without a page the message is shown without an owner and the focus stays where it is.
void Warn(DriverContext* context, UiPage* page, unsigned id) {
  ResMessageBoxButtons(context, page ? page->window : nullptr, id, MB_OK);
  if (HWND edit = page ? ControlFindWindow(page, kPageEdit) : nullptr) SetFocus(edit);
}

// Gives LB_ERR, which is negative, both when the list has no window and when no line is selected,
// so callers need a single test for a line below 0.
int Selection(UiPage* page) {
  HWND list = ControlFindWindow(page, kChapterList);
  return list ? static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)) : LB_ERR;
}

void Select(UiPage* page, int line) {
  if (HWND list = ControlFindWindow(page, kChapterList))
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(line < 0 ? 0 : line), 0);
  Redraw(page, kChapterList);
}

// Action 300: the typed pages, checked, parsed, sorted and merged; every refusal shows why and
// leaves the entries and the typed text as they were.
void AddPages(DriverContext* context) {
  UiPage* page = PageFind(context, kChapterPage);
  if (!page || !page->window) return;
  ModuleRequestDeferredLoad(context);
  auto* list = static_cast<PageList*>(MemAllocZero(sizeof(PageList)));
  auto* text = static_cast<char16_t*>(MemAllocZero(sizeof(char16_t) * kPageTextChars));
  if (list && text) {
    // What the edit shows is what was typed, whether or not the edit has handed it to its item.
    if (HWND edit = ControlFindWindow(page, kPageEdit)) GetWindowTextW(edit, text, kPageTextChars);
    else ItemGetStringOfControl(context, kPageEdit, text, kPageTextChars);
    // A non-zero message is the string id of the refusal. It forces the count to -1 below, so text
    // with bad characters is never parsed and takes the same warning path as a parse error.
    int message = ChapterCheckPageChars(text);
    const int kind = static_cast<int>(ItemGetValue(context, item::wdmChapterKind, nullptr));
    // Three outcomes follow: a negative count warns, zero does nothing, and a positive count goes
    // on to sorting and merging. The limit handed to the parser is the slot count, or the
    // wdmChapterMax setting while there are no slots.
    const int count = message ? -1 : ChapterParsePageList(text, kPageTextChars, kind, ChapterSlots(context) > 0 ?
                                                              ChapterSlots(context) : static_cast<int>(ItemGetValue(context, item::wdmChapterMax, nullptr)),
                                                          list, &message);
    if (count < 0) {
      Warn(context, page, static_cast<unsigned>(message));
    } else if (count > 0) {
      ChapterSortPages(list, count, kind);
      // Zero means merged. A failure may come without a message id, and then the list is just
      // redrawn, since a warning with id 0 would have no text.
      if (ChapterMergePages(context, *list, &message) == 0) {
        Select(page, ChapterGetCount(context) - 1);
      } else {
        if (message) Warn(context, page, static_cast<unsigned>(message));
        Redraw(page, kChapterList);
      }
    }
  }
  MemFree(list);
  MemFree(text);
}

void DeleteSelected(DriverContext* context) {
  UiPage* page = PageFind(context, kChapterPage);
  if (!page || !page->window) return;
  if (ResMessageBoxStyled(context, page->window, kMsgConfirmDelete, MB_ICONQUESTION, MB_OKCANCEL) != IDOK) return;
  // Read after the confirmation, together with the count before deletion, because the choice of
  // the next line below needs the old count.
  const int line = Selection(page);
  const int before = ChapterGetCount(context);
  if (line < 0 || ChapterDeleteEntry(context, line) != 0) return;
  Select(page, line == before - 1 ? line - 1 : line);
  PageRefresh(context, page, 1);
}

void ClearEntries(DriverContext* context) {
  UiPage* page = PageFind(context, kChapterPage);
  if (!page || !page->window) return;
  if (ResMessageBoxStyled(context, page->window, kMsgConfirmClear, MB_ICONQUESTION, MB_OKCANCEL) != IDOK) return;
  ChapterClearAll(context);
  Select(page, 0);
  PageRefresh(context, page, 1);
}

void Text(DriverContext* context, unsigned id, char16_t* out, int capacity) {
  // Ends the buffer before the load, so a string that cannot be loaded leaves an empty text
  // instead of whatever the buffer held.
  out[0] = 0;
  ResLoadString(context, id, out, capacity);
}

// One line of the chapter list: number, page, kind, tray and print value of entry `line`.
void DrawLine(DriverContext* context, int page_id, const DRAWITEMSTRUCT* draw) {
  if (!(draw->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return;
  HDC dc = draw->hDC;
  // Greying depends on the page and not on the list's id. It also wins over the selection, so a
  // selected line on the cover and mark-paper page is not highlighted.
  const bool grey = page_id == kCoverMarkPage;
  const bool selected = (draw->itemState & ODS_SELECTED) != 0;
  const COLORREF back = GetSysColor(grey ? COLOR_BTNFACE : selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  const COLORREF fore = GetSysColor(grey ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
  HBRUSH brush = CreateSolidBrush(back);
  FillRect(dc, &draw->rcItem, brush);
  DeleteObject(brush);
  SetTextColor(dc, fore);
  const COLORREF old_back = SetBkColor(dc, back);

  // Zeroed, so a column that gets no value is drawn empty. A line without an entry, or whose entry
  // has page 0, therefore shows its number alone.
  char16_t cells[5][1025] = {};
  const int line = static_cast<int>(draw->itemID);
  wsprintfW(cells[0], u"%d", line + 1);
  if (const std::uint8_t* record = ChapterGetEntry(context, line)) {
    const ChapterEntry entry = ChapterEntryRead(record);
    if (entry.page != 0) {
      if (entry.kind == kChapterKindDesignated) lstrcpynW(cells[1], entry.range, kPageTextChars);
      else wsprintfW(cells[1], u"%d", entry.page);
      if (entry.kind < 4) Text(context, kKindStrings[entry.kind], cells[2], 1025);
      // Tray and print value are shown for kind 0 and for designated pages; the other kinds leave
      // both columns blank.
      if (entry.kind == 0 || entry.kind == kChapterKindDesignated) {
        const ModelItem* tray = ItemFind(context, item::wdmChapterTray);
        // The stored tray value is first turned into its option id, and that id serves as the
        // string id of the tray's name.
        Text(context, static_cast<unsigned>(ItemValueToUi(context, tray, entry.tray)), cells[3], 1025);
        if (entry.print < 3) Text(context, kPrintStrings[entry.print], cells[4], 1025);
      }
    }
  }
  const RECT& item = draw->rcItem;
  const int width = item.left + item.right;
  // Column starts are scaled from a width of 320. A line from 0 to 320 starts its columns at 0,
  // 24, 50, 142 and 246; one from 0 to 640 at 0, 48, 100, 284 and 492.
  const int starts[5] = {item.left, width * 24 / 320, width * 50 / 320, width * 142 / 320, width * 246 / 320};
  for (int c = 0; c < 5; ++c) {
    if (c > 0) {
      MoveToEx(dc, starts[c] - 1, item.top, nullptr);
      LineTo(dc, starts[c] - 1, item.bottom);
    }
    // The opaque rectangle reaches to the right edge of the line, so each cell wipes what the text
    // before it spilled over. The cells must therefore be drawn from left to right, and the
    // separator, one pixel left of its column, must come after the previous cell or that cell
    // would paint over it.
    RECT clip{starts[c], item.top, item.right, item.bottom};
    SIZE size{};
    const int length = lstrlenW(cells[c]);
    GetTextExtentPoint32W(dc, cells[c], length, &size);
    const int y = item.top + (item.bottom - item.top - size.cy) / 2;
    ExtTextOutW(dc, starts[c], y, ETO_CLIPPED | ETO_OPAQUE, &clip, cells[c], static_cast<UINT>(length), nullptr);
  }
  // Drawn after the cells, whose opaque rectangles cover the bottom row of the line as well.
  MoveToEx(dc, item.left, item.bottom - 1, nullptr);
  LineTo(dc, item.right, item.bottom - 1);
  SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
  SetBkColor(dc, old_back);
  if ((draw->itemAction & ODA_FOCUS) || (draw->itemState & ODS_FOCUS)) DrawFocusRect(dc, &item);
}

void FillList(DriverContext* context, UiPage* page, int id) {
  HWND list = ControlFindWindow(page, id);
  if (!list) return;
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  // The list shows, and the page edits, the entries the printer keeps.
  ModuleRequestDeferredLoad(context);
  ModuleRevalidateAll(context);
  // The number of lines is the largest number of entries, not the present one. With a maximum of
  // 10 and 3 entries, the list has 10 lines and the last 7 show their number alone.
  const int lines = static_cast<int>(ItemGetValue(context, item::wdmChapterMax, nullptr)) + kPlaceholderLines;
  for (int i = 0; i < lines; ++i) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kPlaceholder));
  SendMessageW(list, LB_SETCURSEL, 0, 0);
  InvalidateRect(list, nullptr, FALSE);
}

// Switching the chapter function on while entries use the tray the document prints from.
void WarnTrayInUse(DriverContext* context, UiPage* page, UiControl* control) {
  if (!control || !control->window || SendMessageW(control->window, BM_GETCHECK, 0, 0) != BST_CHECKED) return;
  // The warning is for the moment of switching on: the button is checked while the setting still
  // reads 0. With any other value the entries are not looked at.
  if (ItemGetUiValueOfControl(context, control) != 0) return;
  const int count = ChapterGetCount(context);
  const auto source = ItemGetValue(context, item::dmDefaultSource, nullptr);
  if (count == 0 || source == kManualFeed) return;
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* record = ChapterGetEntry(context, i);
    if (!record) break;
    // The first entry with the document's tray ends the search, so the user sees one message
    // however many entries share that tray.
    if (ChapterEntryRead(record).tray == source) {
      ResMessageBoxButtons(context, page->window, kMsgTrayInUse, MB_OK);
      return;
    }
  }
}

// The tray combos of the cover, mark-paper and chapter pages: the options of the control's
// setting, each tray the printer reports as the default for these sheets followed by a note.
struct TrayCombo {
  int control;
  int default_item;  // 0: the chapter tray with its three defaults and separation masks
  // The bit that must be set in the ContextGetBidiFunc value before the default tray is believed.
  // The chapter trays use bits 4, 8 and 16 of the same byte, apart from the 1, 2 and 64 used here.
  std::uint8_t mark;
  unsigned note;
};
constexpr TrayCombo kTrayCombos[] = {{2440, item::zdmCoverDefTray, 1, 916},
                                     {2752, item::zdmCoverDefTray, 1, 916},
                                     {2443, item::zdmMPDefTray, 2, 911},
                                     {2846, item::zdmReverseCoverDefTray, 64, 919},
                                     {2771, 0, 0, 0}};
constexpr unsigned kChapterNotes[3] = {912, 913, 914};
constexpr unsigned kGenericTrayNote = 921;
constexpr int kSeparationMasks[3] = {item::zdmTrayChapterSep1, item::zdmTrayChapterSep2, item::zdmTrayChapterSep3};
constexpr int kChapterDefaults[3] = {item::zdmChapterDefTray1, item::zdmChapterDefTray2, item::zdmChapterDefTray3};
constexpr std::uint8_t kChapterMarks[3] = {4, 8, 16};

// Returns the string id of the note for a tray option, or 0 for none. The defaults are tried in
// order and the first match wins, so a tray that fits two of them carries the note of the lower
// one.
unsigned ChapterNote(DriverContext* context, std::int32_t value, int option) {
  const int most = static_cast<int>(ItemGetValue(context, item::wdmChapterTrayMax, nullptr));
  const std::uint8_t known = ContextGetBidiFunc(context);
  // The remainder keeps the shift below within the 32 bits of the mask, as a shift by 32 or more
  // is undefined. Tray 33 would thus test bit 1.
  const unsigned tray = static_cast<unsigned>(TrayNumberOfOption(option)) % 32;
  for (int k = 0; k < 3; ++k) {
    // Defaults beyond the wdmChapterTrayMax setting are not read: with a maximum of 2, the third
    // counts as 0. Its separation mask is still tested.
    const ItemValue default_tray = most >= k + 1 ? ItemGetValue(context, kChapterDefaults[k], nullptr) : 0;
    const auto mask = static_cast<std::uint32_t>(ItemGetUiValue(context, kSeparationMasks[k], nullptr));
    if ((value == default_tray && (known & kChapterMarks[k])) || (mask & (1u << tray)))
      return ItemUseGenericTrayNote() ? kGenericTrayNote : kChapterNotes[k];
  }
  return 0;
}

// Returns 1 even when there is nothing to fill, so ChapterControlHook treats the message as
// handled and does not offer it to the later hooks.
INT_PTR FillTrayCombo(DriverContext* context, UiPage* page, UiControl* control, const TrayCombo& combo) {
  if (!control->item || !control->window) return 1;
  SendMessageW(control->window, CB_RESETCONTENT, 0, 0);
  ImageRecord node = ControlOptionNode(context, control);
  if (!node) return 1;
  const ItemValue default_tray = combo.default_item ? ItemGetValue(context, combo.default_item, nullptr) : 0;
  const std::uint8_t known = ContextGetBidiFunc(context);
  char16_t text[kTextChars];
  ForEachVisibleOption(context, node, [&](std::uint16_t id, ImageRecord option) {
    const std::int32_t value = ItemUiToValue(context, control->item, id);
    text[0] = 0;
    LoadOptionText(context, id, option, text);
    unsigned note = 0;
    if (combo.default_item) note = (known & combo.mark) && value == default_tray ? combo.note : 0;
    else note = ChapterNote(context, value, id);
    if (note) {
      char16_t noted[kTextChars] = {};
      Text(context, note, noted, kTextChars);
      std::u16string line = std::u16string(text) + u"   " + noted;
      lstrcpynW(text, line.c_str(), kTextChars);
    }
    const LRESULT at = SendMessageW(control->window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // The option id is stored with the line, because hidden options and sorting can make a line's
    // position differ from the option's. A negative index means the line was not added and has
    // nowhere to keep the id.
    if (at >= 0) SendMessageW(control->window, CB_SETITEMDATA, static_cast<WPARAM>(at), id);
  });
  // Emptying the combo dropped its selection, so it is set again once the lines are back.
  ControlSyncComboSelection(context, page, control);
  return 1;
}

INT_PTR TrayComboHook(DriverContext* context, UiPage* page, int control_id, UINT message) {
  if (message != WM_INITDIALOG) return 0;
  for (const TrayCombo& combo : kTrayCombos) {
    if (combo.control != control_id) continue;
    UiControl* control = ControlFindOnPage(page, control_id);
    return control ? FillTrayCombo(context, page, control, combo) : 0;
  }
  return 0;
}

INT_PTR ListPageHook(DriverContext* context, UiPage* page, int control_id, UINT message, WPARAM wparam, LPARAM lparam) {
  UiControl* control = ControlFindOnPage(page, control_id);
  if (!control) return 0;
  // A command from another control is left alone, even though the hook was called for this one.
  if (message == WM_COMMAND && LOWORD(wparam) != control_id) return 0;
  switch (control_id) {
    case kPageEdit:
      if (page->page_id == kChapterPage && message == WM_INITDIALOG) ItemSetStringOfControl(context, kPageEdit, u"");
      return 0;
    case kChapterList:
    case kGreyList:
      if (message == WM_DRAWITEM) {
        if (lparam) DrawLine(context, page->page_id, reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
        return 1;
      }
      if (message == WM_INITDIALOG) {
        FillList(context, page, control_id);
        return 1;
      }
      if (message == WM_COMMAND && ControlGetNotifyCode(wparam, lparam) == LBN_SELCHANGE) PageRefresh(context, page, 1);
      return 0;
    case kChapterCheck:
      if (message == WM_COMMAND) WarnTrayInUse(context, page, control);
      return 0;
    case kAdd:
    case kChapterDelete:
    case kDeleteAll:
      if (page->page_id != kChapterPage || message != WM_COMMAND || HIWORD(wparam) != BN_CLICKED) return 0;
      // ChapterAction does the work behind these codes, including the confirmation. The refresh
      // after it runs whether or not the user went through with the change.
      ModuleBroadcastAction(context, control_id == kAdd ? kActionChapterAdd
                                     : control_id == kChapterDelete ? kActionChapterDelete : kActionChapterClear);
      PageRefresh(context, page, 1);
      return 1;
    case IDOK:
      // The page closes with OK: the tray-use items follow the entries kept.
      if (page->page_id == kChapterPage && message == WM_COMMAND) ChapterRecountTrays(context);
      return 0;
    case IDCANCEL:
      // The undo copy in ChapterEventHook holds the entries but not their number, so Cancel sets
      // the number back from the kept count.
      if (page->page_id == kChapterPage && message == WM_COMMAND)
        ItemSetValue(context, item::wdmChapterNum, context->work->chapter_kept_count);
      return 0;
    default:
      return 0;
  }
}

// The undo copy of the entries, kept in the row's private data.
std::uint8_t* HeldCopy(void* data) {
  // The data block holds a pointer to the copy, not the entries themselves. It is untyped memory,
  // and memcpy reads the pointer without relying on alignment.
  std::uint8_t* held = nullptr;
  if (data) std::memcpy(&held, data, sizeof held);
  return held;
}
// Overwrites the stored pointer without freeing what it pointed to, so a caller replacing a copy
// must free the old one first.
void SetHeldCopy(void* data, std::uint8_t* copy) {
  if (data) std::memcpy(data, &copy, sizeof copy);
}

}  // namespace

// The three list actions return 1 even when the user cancels or the input is refused: the result
// says that the code was taken, not that entries changed.
int ChapterAction(DriverContext* context, int code, void* data) {
  switch (code) {
    case kActionChapterAdd: AddPages(context); return 1;
    case kActionChapterDelete: DeleteSelected(context); return 1;
    case kActionChapterClear: ClearEntries(context); return 1;
    default: return ChapterActionNoUi(context, code, data);
  }
}

// The tray status lines of the cover, slip-sheet, back-cover, reverse-cover and chapter pages: the
// chosen tray in full and with its paper, the main tray in full, the second tray's caption alone.
// A line bound to a setting shows the tray that setting holds; the tray here is that of a line
// bound to none, which names its tray by its own text.
struct TrayLine {
  int control;
  int tray;
  int mode;
};
constexpr TrayLine kTrayLines[] = {{2458, 0, 0}, {2518, 0, 0}, {2754, 0, 0}, {2847, 0, 0}, {2772, 0, 0},
                                   {2462, 0, 0}, {2459, 1, 1}, {2519, 1, 1}, {2760, 1, 1}, {2848, 1, 1},
                                   {2782, 1, 1}, {2463, 1, 2}};
constexpr int kTrayLinePages[] = {1030, 1031, 1043, 4014, 1044};

// Both the page and the control must be listed; otherwise 0 leaves the painting to others.
INT_PTR TrayLineHook(DriverContext* context, UiPage* page, int control_id, UINT message) {
  if (message != WM_PAINT && message != WM_ERASEBKGND) return 0;
  if (std::find(std::begin(kTrayLinePages), std::end(kTrayLinePages), page->page_id) == std::end(kTrayLinePages)) return 0;
  for (const TrayLine& line : kTrayLines) {
    if (line.control != control_id) continue;
    UiControl* control = ControlFindOnPage(page, control_id);
    if (!control) return 0;
    // The table's tray number is used just for a control without a setting, so changing it has no
    // effect on a bound line.
    const int tray = control->item ? TrayNumberOfOption(ItemGetUiValueOfControl(context, control)) : line.tray;
    return PageDrawTrayLine(context, page, control, message, tray, line.mode);
  }
  return 0;
}

INT_PTR ChapterControlHook(DriverContext* context, int page_id, int control, UINT message, WPARAM wparam, LPARAM lparam,
                           void*) {
  UiPage* page = page_id ? PageFind(context, page_id) : nullptr;
  if (!page) return 0;
  if (message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED) {
    for (const Opener& opener : kOpeners) {
      if (opener.page != page_id || opener.button != control || LOWORD(wparam) != control) continue;
      PageOpenSubDialog(context, 4, opener.opens, page->window);
      // The page behind is refreshed once the opened page returns, since settings it shows may
      // have changed there.
      PageRefresh(context, page, 1);
      return 1;
    }
  }
  if (INT_PTR handled = TrayComboHook(context, page, control, message)) return handled;
  if (INT_PTR handled = TrayLineHook(context, page, control, message)) return handled;
  if (page_id == kChapterPage || page_id == kCoverMarkPage) return ListPageHook(context, page, control, message, wparam, lparam);
  return 0;
}

int ChapterEventHook(DriverContext* context, int event, void* argument, void* data) {
  switch (event) {
    case kEventModulesStarted:
      // Stores null without freeing, because what the block holds at this point is not yet a
      // pointer of this hook.
      SetHeldCopy(data, nullptr);
      return 0;
    case kEventModulesEnding:
      MemFree(HeldCopy(data));
      // Cleared after the free, so a later event finds no copy and cannot free the same block
      // twice.
      SetHeldCopy(data, nullptr);
      return 0;
    case kEventSubDialogDisabled: {
      auto* query = static_cast<ControlDisabledQuery*>(argument);
      if (!query || !query->control || query->control->control_id != kChapterDelete || !query->page) return 0;
      const int line = query->page->window ? Selection(query->page) : LB_ERR;
      const std::uint8_t* record = line >= 0 ? ChapterGetEntry(context, line) : nullptr;
      // The button follows the selection both ways: disabled on a line without an entry, and
      // enabled again once the selection names one.
      const bool none = !record || ChapterEntryRead(record).page == 0;
      // Clears bits 0x4 and 0x8 and sets 0x4 again when there is no entry; other bits stay. A
      // state of 0x9 becomes 0x5 without an entry and 0x1 with one.
      query->control->state = static_cast<std::uint16_t>((query->control->state & ~0xC) | (none ? 0x4 : 0));
      query->answer = 1;
      return 1;
    }
    case kEventUndoPushed: {
      std::uint8_t* array = context && context->work ? static_cast<std::uint8_t*>(context->work->chapter_list) : nullptr;
      if (!array) return 0;
      const int slots = ChapterSlots(context);
      // The array has one element more than its slots, so 10 slots mean 11 entries are copied. The
      // restore below counts in the same way.
      const std::size_t bytes = static_cast<std::size_t>(slots + 1) * kChapterEntryBytes;
      std::uint8_t* copy = HeldCopy(data);
      // The copy is made for the array's size of the moment; a grown array gets a new one.
      MemFree(copy);
      // The block starts with a 32-bit count of the entries held, followed by their bytes. The
      // count is needed at restore, when the array may have another size.
      copy = static_cast<std::uint8_t*>(MemAllocZero(bytes + sizeof(std::uint32_t)));
      // Stored before the null test, so that after a failed allocation the block does not keep the
      // pointer just freed.
      SetHeldCopy(data, copy);
      if (!copy) return 0;
      const auto held = static_cast<std::uint32_t>(slots + 1);
      std::memcpy(copy, &held, sizeof held);
      std::memcpy(copy + sizeof held, array, bytes);
      return 0;
    }
    case kEventUndoPopped: {
      std::uint8_t* copy = HeldCopy(data);
      std::uint8_t* array = ChapterArray(context);
      if (!copy || !array) return 0;
      std::uint32_t held = 0;
      std::memcpy(&held, copy, sizeof held);
      const std::uint32_t room = static_cast<std::uint32_t>(ChapterSlots(context) + 1);
      // Copies the smaller of the two counts. With 11 entries held and room for 21, the first 11
      // are restored and the rest stay untouched; with 21 held and room for 11, the copy stops at
      // 11 instead of writing past the array.
      std::memcpy(array, copy + sizeof held, static_cast<std::size_t>(held < room ? held : room) * kChapterEntryBytes);
      return 0;
    }
    default:
      return ChapterEventHookNoUi(context, event, argument, data);
  }
}

}  // namespace zema::ui
