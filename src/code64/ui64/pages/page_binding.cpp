// The binding of a context's pages: every control record of every page is tied to its setting
// item and option node once per context, the work area gets what the pages draw with (cursors,
// brushes, the chapter entries), and the state the pages start from is read (the selected
// preset's name and comment, the watermark, the user quality set) before the first undo level
// is pushed. Also the deferred fit that scales a page's children into the size the sheet gave it.
#include <algorithm>

#include "context/driver_context.h"
#include "controls/control_numbers.h"
#include "controls/control_types.h"
#include "features/chapters/chapter_entries.h"
#include "features/presets/preset_list.h"
#include "items/item_access.h"
#include "items/control_lookup.h"
#include "items/item_ids.h"
#include "model/control_state.h"
#include "model/model_lookup.h"
#include "modules/module_registry.h"
#include "modules/undo.h"
#include "pages/page_dialog.h"
#include "pages/page_hooks.h"
#include "pages/page_refresh.h"
#include "storage/user_list_presets.h"
#include "storage/user_lists.h"
#include "texts/strings.h"

namespace zema::ui {
namespace {

constexpr int kHandCursor = 8000, kPressedHandCursor = 8001;
constexpr std::uint16_t kSpinBar = 23;
constexpr int kUserQualityBase = 32;

void LoadCursors(DriverContext* context) {
  UiWork* work = context->work;
  const auto library = reinterpret_cast<HINSTANCE>(ResGetLanguageModule(context));
  if (!library) return;
  if (!work->hand_cursor) work->hand_cursor = LoadCursorW(library, MAKEINTRESOURCEW(kHandCursor));
  if (!work->pressed_cursor) work->pressed_cursor = LoadCursorW(library, MAKEINTRESOURCEW(kPressedHandCursor));
}

void MakeBrushes(UiWork* work) {
  work->saved_cursor = nullptr;
  work->picture_background = GetSysColor(COLOR_BTNFACE);
  if (!work->brushes[0]) work->brushes[0] = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  if (!work->brushes[1]) work->brushes[1] = CreateSolidBrush(RGB(255, 255, 255));
}

// The selected preset's name and comment go into their setting items, which the name fields show.
void ReadPresetTexts(DriverContext* context) {
  const std::int32_t selected = ItemGetUiValue(context, item::zdmPresetNo, nullptr);
  if (selected < kFirstPreset || selected > kLastPreset) return;
  char16_t text[kPresetValueChars] = {};
  if (ModelItem* name = ItemFind(context, item::wdmPresetName)) {
    PresetReadListEntry(context, selected - kFirstPreset, kPresetPartName, text);
    ItemDescSetString(context, name, text);
  }
  if (ModelItem* comment = ItemFind(context, item::wdmPresetComment)) {
    text[0] = u'\0';
    PresetReadListEntry(context, selected - kFirstPreset, kPresetPartComment, text);
    ItemDescSetString(context, comment, text);
  }
}

// A watermark that is on must name a stored stamp of a known kind; otherwise it is switched off.
void ReadWatermark(DriverContext* context) {
  const auto on = ItemGetValue(context, item::zdmFuncSelectWaterMark, nullptr);
  const auto id = static_cast<std::int32_t>(ItemGetValue(context, item::zdmWmID, nullptr));
  if (on && id >= 0 && id < UserListGetStampCount(context)) {
    const auto kind = ItemGetValue(context, item::zdmWmKind, nullptr);
    if (kind >= 1 && kind <= 3) {
      UserListLoadStamp(context, id);
      ItemSetValue(context, item::zdmWmID, id);
    }
    return;
  }
  ItemSetValue(context, item::zdmFuncSelectWaterMark, 0);
  ItemSetValue(context, item::zdmWmID, 0);
}

// a * b / c rounded to the nearest, as the dialog units are scaled.
int Scale(int a, int b, int c) {
  const long long product = static_cast<long long>(a) * b;
  return static_cast<int>((product >= 0 ? product + c / 2 : product - c / 2) / c);
}

bool AnyBound(const UiPage* page) {
  for (int i = 0; page && i < page->control_count; ++i)
    if (page->controls[i].node) return true;
  return false;
}

}  // namespace

void PageBindControl(DriverContext* context, UiPage* page, UiControl* control) {
  if (control->alternate_id == 0) control->alternate_id = control->control_id;
  control->window = page->window ? GetDlgItem(page->window, control->control_id) : nullptr;
  std::int16_t symbol = control->symbol;
  // A spin bar follows the rules of the edit it steps.
  if (control->type == kSpinBar && control->linked_control) {
    const UiControl* linked = ControlFindOnPage(page, control->linked_control);
    if (linked && linked->symbol) symbol = linked->symbol;
  }
  if (symbol == 0) return;
  if (!control->item && control->symbol) control->item = ItemFindBySymbol(context, control->symbol);
  if (!control->node && context->image) control->node = ModelNodeAddress(ModelFindNodeBySymbol(symbol, context));
  // A page's own symbol for a setting may have no node of its own in the model: the control then
  // follows the rules of its item's node, as every other control of that setting does.
  if (!control->node && control->item) control->node = ModelNodeAddress(ModelGetItemNode(control->item->id, context));
}

int PageBindControls(DriverContext* context, UiPage* page) {
  PageTable* pages = context ? ContextPages(context) : nullptr;
  if (!pages || !context->work) return 0;
  UiWork* work = context->work;
  if (ItemGetValue(context, item::wdmUIStart, nullptr) == 0) {
    ItemSetValue(context, item::wdmUIStart, 1);
    if (ModelItem* start = ItemFind(context, item::wdmUIStart)) start->state &= ~std::uint64_t{3};
  }
  if (!work->chapter_list) {
    ChapterArray(context);
    ModuleRequestDeferredLoad(context);
  }
  // Once per context; a page none of whose controls has a node in this model does not count as
  // unbound, so opening it again never resets the state the other pages started from.
  UiPage* probe = page ? page : (pages->count > 0 ? &pages->rows[0] : nullptr);
  if (work->pages_bound || AnyBound(probe)) return 0;
  work->pages_bound = 1;

  PageFixupModel(context);
  int bound = 0;
  for (int p = 0; p < pages->count; ++p) {
    UiPage* each = &pages->rows[p];
    for (int i = 0; i < each->control_count; ++i, ++bound) {
      UiControl* control = &each->controls[i];
      // Only the page being opened has windows yet; the others get theirs when they open.
      HWND keep = control->window;
      PageBindControl(context, each, control);
      if (each != page) control->window = keep;
    }
  }
  ItemClearChangeFlags(context, ItemGetChangeFlags(context));
  UserListLoadFreeSizes(context);
  LoadCursors(context);
  MakeBrushes(work);
  ReadPresetTexts(context);
  ReadWatermark(context);
  if (ItemGetValue(context, item::zdmUseUserMacro, nullptr) == 1)
    UserListApplyQuality(context, static_cast<int>(ItemGetValue(context, item::zdmUserPrintMacro, nullptr)) -
                                      kUserQualityBase);
  work->changed = 0;
  ItemClearChangedMarks(context);
  DevmodePushUndo(context);
  return bound;
}

void PageFitToDialog(DriverContext* context, HWND window) {
  if (!context || !context->work || !window) return;
  UiPage* page = PageFindByWindow(context, window);
  RECT client{};
  GetClientRect(window, &client);
  const int target_x = std::max<int>(1, client.right - 3), target_y = std::max<int>(1, client.bottom - 3);
  int extent_x = target_x, extent_y = target_y;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    extent_x = std::max<int>(extent_x, r.right);
    extent_y = std::max<int>(extent_y, r.bottom);
  }
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (extent_x != target_x || extent_y != target_y) {
      RECT r{};
      GetWindowRect(child, &r);
      MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
      const int left = Scale(r.left, target_x, extent_x), right = Scale(r.right, target_x, extent_x);
      const int top = Scale(r.top, target_y, extent_y), bottom = Scale(r.bottom, target_y, extent_y);
      MoveWindow(child, left, top, right - left, bottom - top, TRUE);
    }
    // Labels and frames show now; the controls wait for the layout pass and their rules.
    bool is_control = false;
    for (int i = 0; page && i < page->control_count && !is_control; ++i)
      is_control = GetDlgCtrlID(child) == page->controls[i].control_id;
    if (!is_control) ShowWindow(child, SW_SHOWNA);
  }
  EnableWindow(window, TRUE);
  context->work->page_initialising = 0;
  ItemClearChangedMarks(context);
  if (page) PageRefresh(context, page, 1);
}

}  // namespace zema::ui
