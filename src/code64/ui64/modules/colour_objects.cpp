// The colour module's actions in the property sheets: the user-quality dialogs' controls bound on
// request to the general colour items or to those of text, line art or images (and the preview
// told which balance items to read), the quality-mode combo left without a choice once a detailed
// setting changes, the intent control bound by the matching type, and the actions of the user
// quality sets of the print-quality page.
#include "controls/control_numbers.h"
#include "modules/colour_ui.h"

#include "context/driver_context.h"
#include "controls/control_types.h"
#include "controls/value_change.h"
#include "features/colour/colour_module.h"
#include "items/control_lookup.h"
#include "items/field_checks.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "pages/page_helpers.h"
#include "pages/page_refresh.h"
#include "storage/user_lists.h"

namespace zema::ui {
namespace {

using namespace zema::item;

// One control of the per-object table and its four items: general, text, line art, image.
struct ObjectRow {
  int page;
  int control;
  int items[4];
};
constexpr ObjectRow kObjectRows[] = {
    {1021, 2258, {zdmDitherType, wdmDitherTypeText, wdmDitherTypeLine, wdmDitherTypeImage}},
    {1021, 2256, {zdmColorMatchingMode, wdmColorMatchingText, wdmColorMatchingLine, wdmColorMatchingImage}},
    {1021, 2260, {zdmColorMode, wdmColorModeText, wdmColorModeLine, wdmColorModeImage}},
    {1021, 2574, {zdmICMIntent, wdmICMIntentText, wdmICMIntentLine, wdmICMIntentImage}},
    {1021, 2820,
     {zdmQualityFuncColorRevision, wdmQualityFuncTextColorRevision, wdmQualityFuncLineColorRevision,
      wdmQualityFuncImageColorRevision}},
    {1038, 2264, {zdmBrightness, wdmBrightnessText, wdmBrightnessLine, wdmBrightnessImage}},
    {1038, 2263, {zdmBrightness, wdmBrightnessText, wdmBrightnessLine, wdmBrightnessImage}},
    {1038, 2267, {zdmContrast, wdmContrastText, wdmContrastLine, wdmContrastImage}},
    {1038, 2266, {zdmContrast, wdmContrastText, wdmContrastLine, wdmContrastImage}},
    {1038, 2270, {zdmSaturation, wdmSaturationText, wdmSaturationLine, wdmSaturationImage}},
    {1038, 2269, {zdmSaturation, wdmSaturationText, wdmSaturationLine, wdmSaturationImage}},
    {1038, 2273, {zdmColorBalanceR, wdmColorBalanceRText, wdmColorBalanceRLine, wdmColorBalanceRImage}},
    {1038, 2272, {zdmColorBalanceR, wdmColorBalanceRText, wdmColorBalanceRLine, wdmColorBalanceRImage}},
    {1038, 2275, {zdmColorBalanceG, wdmColorBalanceGText, wdmColorBalanceGLine, wdmColorBalanceGImage}},
    {1038, 2274, {zdmColorBalanceG, wdmColorBalanceGText, wdmColorBalanceGLine, wdmColorBalanceGImage}},
    {1038, 2277, {zdmColorBalanceB, wdmColorBalanceBText, wdmColorBalanceBLine, wdmColorBalanceBImage}},
    {1038, 2276, {zdmColorBalanceB, wdmColorBalanceBText, wdmColorBalanceBLine, wdmColorBalanceBImage}},
    {1038, 2249, {0, 0, 0, 0}},  // the balance preview
    {4010, 2256, {zdmColorMatchingMode, wdmColorMatchingText, wdmColorMatchingLine, wdmColorMatchingImage}},
    {4010, 2574, {zdmICMIntent, wdmICMIntentText, wdmICMIntentLine, wdmICMIntentImage}},
};

// The preview's parameter block per object kind (general, text, line, image): kind 1, then at
// byte offsets 6-16 the brightness, contrast, saturation and red, green and blue balance items
// it reads. Every context points its preview at the same constant block of its kind.
constexpr std::uint16_t kPreviewBlocks[4][9] = {
    {1, 0, 0, zdmBrightness, zdmContrast, zdmSaturation, zdmColorBalanceR, zdmColorBalanceG, zdmColorBalanceB},
    {1, 0, 0, wdmBrightnessText, wdmContrastText, wdmSaturationText, wdmColorBalanceRText, wdmColorBalanceGText,
     wdmColorBalanceBText},
    {1, 0, 0, wdmBrightnessLine, wdmContrastLine, wdmSaturationLine, wdmColorBalanceRLine, wdmColorBalanceGLine,
     wdmColorBalanceBLine},
    {1, 0, 0, wdmBrightnessImage, wdmContrastImage, wdmSaturationImage, wdmColorBalanceRImage, wdmColorBalanceGImage,
     wdmColorBalanceBImage},
};

constexpr int kModeCombo = 2632, kIntentControl = 2574, kDensityCombo = 3029;
constexpr std::int32_t kFirstUserSetValue = 32, kLastUserSetValue = 39;

// Binds the control to the item, marked changed so the next refresh shows it; the mark goes
// through the change record so that a revert's clear reaches the row.
void Bind(DriverContext* context, UiControl* control, int item) {
  control->item = ItemFind(context, item);
  ItemMarkChanged(context, control->item);
}

// Actions 101-103 (object 1-3) and 107 (general, object 0).
void BindObject(DriverContext* context, int object) {
  for (const ObjectRow& row : kObjectRows) {
    UiControl* control = ControlFind(context, PageFind(context, row.page), row.control);
    if (!control) continue;
    if (row.items[0]) {
      Bind(context, control, row.items[object]);
    } else {
      control->params = kPreviewBlocks[object];
      if (control->window) InvalidateRect(control->window, nullptr, TRUE);
    }
  }
}

// Every control of `id` on any page takes no choice.
void ClearChoice(DriverContext* context, int id) {
  PageTable* pages = ContextPages(context);
  for (int p = 0; pages && p < pages->count; ++p) {
    UiControl* control = ControlFindOnPage(&pages->rows[p], id);
    if (!control) continue;
    if (control->item) ItemSetUiValueOfControl(context, control, -1);
    if (control->window) SendMessageW(control->window, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    return;
  }
}

void BindIntent(DriverContext* context) {
  if (ItemNumber(context, zdmAdjustMode) == 0) return;
  int item = zdmICMIntent;
  if (const std::int32_t type = ItemNumber(context, zdmICMType); type == 1 || type == 2) {
    const std::int32_t object = ItemNumber(context, zdmAdjustObject);
    if (object < 0 || object > 2) return;
    constexpr int kObjectIntents[] = {wdmICMIntentText, wdmICMIntentLine, wdmICMIntentImage};
    item = kObjectIntents[object];
  }
  PageTable* pages = ContextPages(context);
  for (int p = 0; pages && p < pages->count; ++p)
    if (UiControl* control = ControlFindOnPage(&pages->rows[p], kIntentControl)) Bind(context, control, item);
}

bool IsUserSetValue(std::int32_t value) { return value >= kFirstUserSetValue && value <= kLastUserSetValue; }

// Action 310: the user-set list follows the selected set, which applies while sets are in use.
void FollowUserSet(DriverContext* context) {
  UiPage* page = PageFind(context, kQualityPage);
  UiControl* list = ControlFind(context, page, kUserSetList);
  if (!list) return;
  const std::int32_t value = ItemNumber(context, zdmUserPrintMacro);
  if (!IsUserSetValue(value)) return;
  const int row = value - kFirstUserSetValue;
  if (list->window && SendMessageW(list->window, LB_GETCURSEL, 0, 0) != row)
    SendMessageW(list->window, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  if (ItemNumber(context, zdmUseUserMacro) == 1) UserListApplyQuality(context, row);
  if (page->window) PageRefresh(context, page, 1);
}

}  // namespace

int ColorRunObjectAction(DriverContext* context, int code) {
  switch (code) {
    case 101: case 102: case 103:
      BindObject(context, code - 100);
      return 1;
    case 107:
      BindObject(context, 0);
      return 1;
    case 104: case 105: case 106:
      ControlRunAction(context, code - 3);
      ControlRunAction(context, 100);
      ControlRunAction(context, 110);
      return 1;
    case 108:
      ControlRunAction(context, 107);
      ControlRunAction(context, 100);
      ControlRunAction(context, 110);
      return 1;
    case 109: {
      const std::int32_t object = ItemNumber(context, zdmAdjustObject);
      if (object >= 0 && object <= 2) ControlRunAction(context, 104 + object);
      ControlRunAction(context, 110);
      return 1;
    }
    case 100:
      ClearChoice(context, kModeCombo);
      return 1;
    case 110:
      ControlRunAction(context, 100);
      BindIntent(context);
      return 1;
    case 308:
      ClearChoice(context, kDensityCombo);
      return 1;
    case 310:
      FollowUserSet(context);
      return 1;
    case 311: {
      const std::int32_t set = ItemGetActiveUserMacro(context);
      if (set < 0) return 1;
      char16_t key[32] = {};
      UserListFormatQualityKey(key, set);
      UserListLoadQualityEntryName(context, key);
      return 1;
    }
    case 325: {
      const std::int32_t value = ItemNumber(context, zdmUserPrintMacro);
      if (ItemNumber(context, zdmUseUserMacro) == 1 && IsUserSetValue(value))
        ColorSaveUserSet(context, value - kFirstUserSetValue);
      return 1;
    }
    default:
      return 0;
  }
}

// The adjustment the quality dialog opens with: action 108 for the general settings, 104-106 for
// the object being adjusted.
void ColorRunOpeningAction(DriverContext* context) {
  const std::int32_t mode = ItemNumber(context, zdmAdjustMode);
  if (mode == 0) {
    ControlRunAction(context, 108);
  } else if (mode == 1) {
    const std::int32_t object = ItemNumber(context, zdmAdjustObject);
    if (object >= 0 && object <= 2) ControlRunAction(context, 104 + object);
  }
}

}  // namespace zema::ui
