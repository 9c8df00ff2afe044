// The custom-size module's hooks in the property sheets: the ten named sizes edited slot by slot
// in dialog 1017 (every change goes into the current slot at once), the input or output custom
// size of dialog 1041 bound on request and kept exact in inches, the unit dialog's switch, the
// length that is never shorter than the width, the tray of a custom slot, and the slots written
// into their own items when dialog 1017 closes with OK.
#include "controls/control_numbers.h"
#include "modules/free_size_ui.h"

#include "context/driver_context.h"
#include "controls/control_types.h"
#include "controls/value_change.h"
#include "devmode/paper_items.h"
#include "features/custom_sizes/free_size_limits.h"
#include "items/control_lookup.h"
#include "model/control_state.h"
#include "items/field_checks.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "items/item_units.h"
#include "model/model_image.h"
#include "pages/page_helpers.h"
#include "pages/page_refresh.h"
#include "storage/user_lists.h"
#include "texts/strings.h"

namespace zema::ui {
namespace {

using namespace zema::item;

// Also the test for a filled slot list: FillSlotList and KeepInSlot compare the combo's row count
// with it.
constexpr int kSlotRows = 10;
constexpr int kSlotString = 109;  // the decorated name of slot i is string 109 + i
constexpr int kSlotTray = 2217, kSlotList = 2364, kSlotDefaults = 2227;
// Edits are followed by their focus and change notifications, spins by WM_VSCROLL, so the two
// kinds are kept in separate tables here and for dialog 1041.
constexpr int kSlotEdits[] = {2220, 2224, 2365, 2392, 2394, 2398, 2400, 2590, 2592};
constexpr int kSlotSpins[] = {2221, 2225, 2393, 2395, 2399, 2401, 2591, 2593};
constexpr int kInputEdits[] = {2682, 2683, 2684, 2594, 2689, 2690, 2691, 2596};
constexpr int kInputSpins[] = {2685, 2686, 2687, 2595, 2692, 2693, 2694, 2597};
constexpr int kInputInchControls[] = {2697, 2701, 2702, 2704};
constexpr int kPaperSizeList = 2017;
// Dialog 1017's fields that show the same length and width as the shown pair (2220, 2224).
constexpr int kSameSizeFields[] = {2392, 2393, 2394, 2395, 2398, 2399, 2400, 2401, 2590, 2591, 2592, 2593};
// The orientation of the first roll, and that of the second roll, which no setting stands behind,
// each radio button with the picture of its orientation.
constexpr int kRollOneOrientation[] = {3069, 3070, 3689, 3690};
constexpr int kRollTwoOrientation[] = {3071, 3072, 3691, 3692};
// The tray value at which FreeSizeSlotsHides lets the first roll's orientation controls show.
constexpr std::int32_t kRollOneTray = 287;
// The unit and limits beside the length and width fields, and the unit alone where the tray sets
// no limits.
struct RangeLabel {
  int control;
  unsigned metric_text, inch_text;
  int length;
};
// The last member goes to FreeSizeGetLimits as its final argument, 1 for the length label and 0
// for the width label.
constexpr RangeLabel kRangeLabels[] = {{3698, 13273, 13274, 1}, {3699, 13275, 13276, 0}};
constexpr unsigned kUnitString = 153;
constexpr int kOutputSizeLists[] = {2023, 2053};

// Dialog 1041's controls and the item each takes for the input (action 200) or output (201) size.
struct Binding {
  int control;
  int input;
  int output;
};
// Several controls share one item, so each edit and spin of a length or width needs its own row;
// one left out would keep its former item when Bind switches sizes.
constexpr Binding kBindings[] = {
    {2682, zdmPaperFreeSizeLength, zdmPrintFreeSizeLength}, {2683, zdmPaperFreeSizeLength, zdmPrintFreeSizeLength},
    {2684, zdmPaperFreeSizeLength, zdmPrintFreeSizeLength}, {2685, zdmPaperFreeSizeLength, zdmPrintFreeSizeLength},
    {2686, zdmPaperFreeSizeLength, zdmPrintFreeSizeLength}, {2687, zdmPaperFreeSizeLength, zdmPrintFreeSizeLength},
    {2689, zdmPaperFreeSizeWidth, zdmPrintFreeSizeWidth},   {2690, zdmPaperFreeSizeWidth, zdmPrintFreeSizeWidth},
    {2691, zdmPaperFreeSizeWidth, zdmPrintFreeSizeWidth},   {2692, zdmPaperFreeSizeWidth, zdmPrintFreeSizeWidth},
    {2693, zdmPaperFreeSizeWidth, zdmPrintFreeSizeWidth},   {2694, zdmPaperFreeSizeWidth, zdmPrintFreeSizeWidth},
    {2697, zdmPaperFreeSizeTray, zdmPrintFreeSizeTray},     {2701, zdmPaperFreeSizeOrient, zdmPrintFreeSizeOrient},
    {2702, zdmPaperFreeSizeOrient, zdmPrintFreeSizeOrient}, {3073, wdmPaperFreeSizeOrient2, wdmPrintFreeSizeOrient2},
    {3074, wdmPaperFreeSizeOrient2, wdmPrintFreeSizeOrient2},
};

// A stored slot outside 0-9 counts as slot 0, so callers can pass the result on as an index: 7
// stays 7, while 10 or -1 gives 0.
int CurrentSlot(DriverContext* context) {
  const std::int32_t slot = context->work->free_size_slot;
  return slot >= 0 && slot < kSlotRows ? slot : 0;
}

void RepaintList(UiPage* page) {
  if (HWND list = ControlFindWindow(page, kSlotList)) InvalidateRect(list, nullptr, TRUE);
}

// The slot list shows the current slot's row and the slot holds what the fields hold. Until the
// list is filled no slot is in the fields yet: the fields' first texts, set as the dialog opens,
// would store empty items over the first slot.
void KeepInSlot(DriverContext* context, UiPage* page) {
  HWND list = ControlFindWindow(page, kSlotList);
  // Only an existing list with the wrong row count stops the store; a page without the list still
  // stores into the current slot.
  if (list && SendMessageW(list, CB_GETCOUNT, 0, 0) != kSlotRows) return;
  if (list) SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(CurrentSlot(context)), 0);
  UserListStoreFreeSize(context, CurrentSlot(context));
  RepaintList(page);
}

// CB_SETCURSEL raises no CBN_SELCHANGE, so after a selection made in code the list's ordinary
// command handling is started with a made-up notification. Its lparam is 0, not the list's window.
void RunListHandler(DriverContext* context, UiPage* page) {
  UiControl* list = ControlFindOnPage(page, kSlotList);
  if (list) ControlCommand(context, page, list, MAKEWPARAM(kSlotList, CBN_SELCHANGE), 0);
}

// The slot number changes before the slot's values are loaded. KeepInSlot stores into whatever
// slot is current, so a field change during the load must already find the new number, or the new
// values would land in the old slot.
void MakeCurrent(DriverContext* context, UiPage* page, int slot) {
  context->work->free_size_slot = slot;
  UserListSelectFreeSize(context, slot);
  RunListHandler(context, page);
  RepaintList(page);
  PageRefresh(context, page, 0);
}

// A list that already has its ten rows is left alone, so a repeated WM_INITDIALOG does not throw
// the user back to the first slot. A missing list still reports the message as handled.
INT_PTR FillSlotList(DriverContext* context, UiPage* page) {
  HWND list = ControlFindWindow(page, kSlotList);
  if (!list) return 1;
  if (SendMessageW(list, CB_GETCOUNT, 0, 0) != kSlotRows) {
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < kSlotRows; ++i) {
      char16_t text[128] = {};
      ResLoadString(context, static_cast<unsigned>(kSlotString + i), text, 128);
      // An empty resource string falls back to the slot's display name; slot 3, for example, tries
      // string 112 first.
      if (!text[0]) UserListGetFreeSizeDisplayName(context, i, text, 128);
      const LRESULT row = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
      // The data goes to the row CB_ADDSTRING returned, which is negative when adding failed. It
      // holds the string number, 109 to 118, not the slot index.
      if (row >= 0) SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(row), kSlotString + i);
    }
    context->work->free_size_slot = 0;
    SendMessageW(list, CB_SETCURSEL, 0, 0);
    UserListSelectFreeSize(context, 0);
    RunListHandler(context, page);
  }
  return 1;
}

INT_PTR SlotsPageHook(DriverContext* context, UiPage* page, UiControl* control, UINT message, WPARAM wparam,
                      LPARAM lparam) {
  const int id = control->control_id;
  const bool command = message == WM_COMMAND && LOWORD(wparam) == id;
  // The tray is stored into the row the list shows, not into the remembered slot; with nothing
  // selected CB_GETCURSEL gives -1 and nothing is stored. The result 0 reports the command as not
  // handled here.
  if (id == kSlotTray && command) {
    if (HWND list = ControlFindWindow(page, kSlotList)) {
      const LRESULT row = SendMessageW(list, CB_GETCURSEL, 0, 0);
      if (row >= 0 && row < kSlotRows) UserListStoreFreeSize(context, static_cast<int>(row));
    }
    return 0;
  }
  if (IdIn(kSlotEdits, id) && command && (HIWORD(wparam) == kEnKillFocus || HIWORD(wparam) == kEnChange)) {
    // The control's own command runs first so that the typed value is taken up before KeepInSlot
    // copies the fields into the slot; the other way round the slot would lag one change behind.
    ControlCommand(context, page, control, wparam, lparam);
    KeepInSlot(context, page);
    return 1;
  }
  // WM_VSCROLL carries the scrolling control's window in lparam, and comparing it keeps another
  // control's scrolling from being taken for this spin.
  if (IdIn(kSlotSpins, id) && message == WM_VSCROLL && reinterpret_cast<HWND>(lparam) == ControlFindWindow(page, id)) {
    ControlMessage(context, page, control, message, wparam, lparam);
    KeepInSlot(context, page);
    return 1;
  }
  // Each slot in turn is loaded, put through the button's own command and stored back. The loop
  // ends with slot 9 current, so MakeCurrent then returns the fields and the list to slot 0.
  if (id == kSlotDefaults && command) {
    UserListLoadDefaultFreeSizes(context);
    for (int slot = 0; slot < kSlotRows; ++slot) {
      UserListSelectFreeSize(context, slot);
      ControlCommand(context, page, control, wparam, lparam);
      context->work->free_size_slot = slot;
      UserListStoreFreeSize(context, slot);
    }
    if (HWND list = ControlFindWindow(page, kSlotList)) SendMessageW(list, CB_SETCURSEL, 0, 0);
    MakeCurrent(context, page, 0);
    return 1;
  }
  if (id != kSlotList) return 0;
  if (message == WM_INITDIALOG) return FillSlotList(context, page);
  if (!command) return 0;
  switch (HIWORD(wparam)) {
    // The combo already shows the new row while free_size_slot still names the old slot, so the
    // fields are stored there before MakeCurrent loads the new one. Going from slot 2 to row 5
    // stores into 2, then loads 5; switching first would write slot 2's fields over slot 5.
    case CBN_SELCHANGE: {
      RunListHandler(context, page);
      UserListStoreFreeSize(context, CurrentSlot(context));
      const LRESULT row = SendMessageW(ControlFindWindow(page, kSlotList), CB_GETCURSEL, 0, 0);
      if (row >= 0 && row < kSlotRows) MakeCurrent(context, page, static_cast<int>(row));
      return 1;
    }
    // Brings the shown row back in line with the remembered slot before the user picks from the
    // list.
    case CBN_SETFOCUS:
      SendMessageW(ControlFindWindow(page, kSlotList), CB_SETCURSEL, static_cast<WPARAM>(CurrentSlot(context)), 0);
      return 1;
    case CBN_KILLFOCUS:
      return 1;
    default:
      return 0;
  }
}

// Works like the slot page's hook but without KeepInSlot: dialog 1041 edits the items set by Bind,
// and no named slot is touched.
INT_PTR InputPageHook(DriverContext* context, UiPage* page, UiControl* control, UINT message, WPARAM wparam,
                      LPARAM lparam) {
  const int id = control->control_id;
  const bool command = message == WM_COMMAND && LOWORD(wparam) == id;
  if (IdIn(kInputEdits, id) && command && (HIWORD(wparam) == kEnKillFocus || HIWORD(wparam) == kEnChange)) {
    ControlCommand(context, page, control, wparam, lparam);
    return 1;
  }
  if (IdIn(kInputSpins, id) && message == WM_VSCROLL && reinterpret_cast<HWND>(lparam) == ControlFindWindow(page, id)) {
    ControlMessage(context, page, control, message, wparam, lparam);
    return 1;
  }
  // Outside inch entry these controls fall through to 0. In inch entry the command runs first, so
  // the clamp works on the size as the new tray or orientation leaves it.
  if (IdIn(kInputInchControls, id) && command && FreeSizeIsInchEntry(context)) {
    ControlCommand(context, page, control, wparam, lparam);
    FreeSizeClampInchSize(context);
    return 1;
  }
  return 0;
}

// Goes through all pages of the table, since a control may have a record on more than one. The
// binding lasts until the next action 200 or 201, so one dialog serves both sizes.
void Bind(DriverContext* context, bool input) {
  PageTable* pages = ContextPages(context);
  for (const Binding& binding : kBindings)
    for (int p = 0; pages && p < pages->count; ++p)
      if (UiControl* control = ControlFindOnPage(&pages->rows[p], binding.control))
        control->item = ItemFind(context, input ? binding.input : binding.output);
}

// Both numbers are read before either is written. Length 2100 and width 2970 become 2970 and 2100
// and give true; equal values count as in order and give false.
bool SwapIfShorter(DriverContext* context, int length_item, int width_item) {
  const std::int32_t length = ItemNumber(context, length_item), width = ItemNumber(context, width_item);
  if (length >= width) return false;
  ItemSetValue(context, length_item, width);
  ItemSetValue(context, width_item, length);
  return true;
}

}  // namespace

int FreeSizeAction(DriverContext* context, int code, void*) {
  if (!context || !context->work) return 0;
  switch (code) {
    case 200: case 201:
      Bind(context, code == 200);
      return 1;
    // Only the first pair belongs to a named slot, so only its swap is followed by a store, and
    // only when something moved. The inch pair is put in order only while inch entry is active.
    case 202:
      if (SwapIfShorter(context, wdmFreeSizeLength, wdmFreeSizeWidth))
        UserListStoreFreeSize(context, CurrentSlot(context));
      SwapIfShorter(context, zdmPaperFreeSizeLength, zdmPaperFreeSizeWidth);
      SwapIfShorter(context, zdmPrintFreeSizeLength, zdmPrintFreeSizeWidth);
      if (FreeSizeIsInchEntry(context)) SwapIfShorter(context, zdmPaperINCHLength, zdmPaperINCHWidth);
      return 1;
    // 203 looks at the input paper and 204 at the output paper; a paper that is not a custom slot
    // is left as it is, yet the code still counts as handled.
    case 203: case 204: {
      const std::int32_t paper = ItemNumber(context, code == 203 ? dmPaperSize : zdmOutPaperSize);
      if (ItemIsCustomSlotPaper(paper, context)) DevmodeCustomSizeTray(context, paper, 1);
      return 1;
    }
    case 205:
      UserListStoreFreeSize(context, CurrentSlot(context));
      return 1;
    default:
      return 0;
  }
}

INT_PTR FreeSizeControlHook(DriverContext* context, int page_id, int control_id, UINT message, WPARAM wparam,
                            LPARAM lparam, void*) {
  if (!context || !context->work || !page_id) return 0;
  UiPage* page = PageFind(context, page_id);
  if (!page) return 0;
  // Checked before the control lookup, so OK switches the unit even if the page has no record for
  // the button. Returning 0 reports the message as not handled, closing included.
  if (page_id == kFreeSizeUnitPage) {
    if (message == WM_COMMAND && LOWORD(wparam) == IDOK) FreeSizeSwitchUnit(context);
    return 0;
  }
  UiControl* control = control_id ? ControlFindOnPage(page, control_id) : nullptr;
  if (!control) return 0;
  if (page_id == kFreeSizeSlotsPage) return SlotsPageHook(context, page, control, message, wparam, lparam);
  if (page_id == kFreeSizeInputPage) return InputPageHook(context, page, control, message, wparam, lparam);
  return 0;
}

// The duplicate size fields and the second roll's orientation are hidden whatever the tray; the
// first roll's orientation depends on the slot's current tray.
bool FreeSizeSlotsHides(DriverContext* context, int control) {
  if (IdIn(kSameSizeFields, control) || IdIn(kRollTwoOrientation, control)) return true;
  return IdIn(kRollOneOrientation, control) && ItemNumber(context, wdmFreeSizeTray) != kRollOneTray;
}

void FreeSizeShowRanges(DriverContext* context, UiPage* page) {
  if (!context || !context->work || !page) return;
  for (const RangeLabel& label : kRangeLabels) {
    HWND window = ControlFindWindow(page, label.control);
    if (!window) continue;
    // Only the result of FreeSizeGetLimits matters here, as it picks the text; the two numbers are
    // not used. Control 3698 gets string 13273 in metric, 13274 in inches, and 153 without limits.
    int maximum = 0, minimum = 0;
    const bool limited = FreeSizeGetLimits(context, ItemNumber(context, wdmFreeSizeTray), ItemNumber(context, wdmFreeSizeOrient),
                                           &maximum, &minimum, label.length) != 0;
    char16_t text[64] = {};
    ResLoadString(context, limited ? (ItemIsMetric(context) ? label.metric_text : label.inch_text) : kUnitString,
                  text, 64);
    const char16_t* shown = text;
    while (*shown == u' ') ++shown;
    char16_t now[64] = {};
    GetWindowTextW(window, now, 64);
    // The text is set only when it differs, which spares the label a needless repaint on each
    // refresh.
    if (lstrcmpW(now, shown) != 0) SetWindowTextW(window, shown);
  }
}

// Events other than the node's application go on to FreeSizeEventHook. That one is answered with 1
// even when it concerns another page or the dialog was not closed with OK, and then no slot is
// written.
int FreeSizeUiEventHook(DriverContext* context, int event, void* argument, void* data) {
  if (event != kEventApplyNode) return FreeSizeEventHook(context, event, argument, data);
  const auto* pair = static_cast<const PageNodePair*>(argument);
  if (!pair || !pair->page || pair->page->page_id != kFreeSizeSlotsPage || !context || !context->work) return 1;
  if (!context->work->sub_dialog_ok) return 1;
  for (int slot = 0; slot < kSlotRows; ++slot) UserListApplyFreeSizeSlot(context, slot);
  // ControlNode takes a control, so a temporary one carrying nothing but the node is enough to
  // read the node's record.
  UiControl carrier{};
  carrier.node = pair->node;
  const ImageRecord node = ControlNode(context, &carrier);
  const UiControl* first = ControlFindBySymbol(context, nullptr, node.I16(image_node::kSymbol));
  // The control found by the node's symbol decides which side is adjusted, after all slots are
  // written: list 2017 runs fix-up 3, lists 2023 and 2053 run fix-up 4, and another control runs
  // neither.
  if (first && first->control_id == kPaperSizeList) ItemFixupAfterChange(context, 3);
  if (first && IdIn(kOutputSizeLists, first->control_id)) ItemFixupAfterChange(context, 4);
  return 1;
}

}  // namespace zema::ui
