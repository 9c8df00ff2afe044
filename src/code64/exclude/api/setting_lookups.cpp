#include "api/setting_lookups.h"

#include "api/devmode_steps.h"
#include "caps/caps_builders.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "items/control_lookup.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "model/model_lookup.h"
#include "model/model_tree.h"
#include "model/rule_eval.h"
#include "modules/module_registry.h"
#include "resolve/resolve_rules.h"
#include "tables/model_tables.h"

namespace zema {
namespace {

struct VariantRow {
  int setting;
  int variants[3];  // text, line art, image
};
constexpr VariantRow kVariants[] = {
    {item::zdmDitherType, {item::wdmDitherTypeText, item::wdmDitherTypeLine, item::wdmDitherTypeImage}},
    {item::zdmColorMatchingMode, {item::wdmColorMatchingText, item::wdmColorMatchingLine, item::wdmColorMatchingImage}},
    {item::zdmColorMode, {item::wdmColorModeText, item::wdmColorModeLine, item::wdmColorModeImage}},
    {item::zdmICMIntent, {item::wdmICMIntentText, item::wdmICMIntentLine, item::wdmICMIntentImage}},
    {item::zdmQualityFuncColorRevision,
     {item::wdmQualityFuncTextColorRevision, item::wdmQualityFuncLineColorRevision,
      item::wdmQualityFuncImageColorRevision}},
    {item::zdmBrightness, {item::wdmBrightnessText, item::wdmBrightnessLine, item::wdmBrightnessImage}},
    {item::zdmContrast, {item::wdmContrastText, item::wdmContrastLine, item::wdmContrastImage}},
    {item::zdmSaturation, {item::wdmSaturationText, item::wdmSaturationLine, item::wdmSaturationImage}},
    {item::zdmColorBalanceR, {item::wdmColorBalanceRText, item::wdmColorBalanceRLine, item::wdmColorBalanceRImage}},
    {item::zdmColorBalanceG, {item::wdmColorBalanceGText, item::wdmColorBalanceGLine, item::wdmColorBalanceGImage}},
    {item::zdmColorBalanceB, {item::wdmColorBalanceBText, item::wdmColorBalanceBLine, item::wdmColorBalanceBImage}},
};

constexpr std::uint32_t kMarginStatuses[] = {14, 15};

}  // namespace

int DrvGetResolutionListKind(DriverContext* context) {
  ImageRecord node = ModelGetItemNode(item::zdmDstResolutionW, context);
  if (!node) return -1;
  const std::uint16_t type = ModelMaskedType(node.U16(image_node::kUiType));
  if (type == kUiPickOne && ModelGetOptionCount(item::zdmDstResolutionW, context) > 0) return 0;
  if (type == kUiNumeric && (ItemGetValue(context, item::zdmDstResolutionW, nullptr) & 0xFFFF) != 0) return 1;
  return -1;
}

int DrvApiIsControlUsable(DriverContext* context, int page_id, int control_id, int flags) {
  UiPage* page = PageFind(context, page_id);
  UiControl* control = page ? ControlFind(context, page, control_id) : nullptr;
  if (!control || control->symbol == 0) return 0;
  // A symbol no rule names answers -1 to either test, which does not count as offered.
  if ((flags & 1) && RuleIsSymbolHidden(control->symbol, 0, context) != 0) return 0;
  if ((flags & 2) && RuleIsSymbolDisabled(control->symbol, 0, context) != 0) return 0;
  return 1;
}

int DrvApiIsItemShown(DriverContext* context, int setting) { return DrvApiIsShownOnPage(context, setting, 0); }

int DrvApiIsItemShownOnPage(DriverContext* context, int setting, int page_id) {
  return page_id == 0 ? 0 : DrvApiIsShownOnPage(context, setting, page_id);
}

int DrvApiVariantOf(DriverContext*, int setting, int object) {
  for (const VariantRow& row : kVariants) {
    if (row.setting != setting) continue;
    return object >= 0 && object < 3 ? row.variants[object] : setting;
  }
  return setting;
}

int DrvApiObjectVariant(DriverContext* context, int setting) {
  if (ItemGetValue(context, item::zdmAdjustMode, nullptr) != 1) return setting;
  return DrvApiVariantOf(context, setting, static_cast<int>(ItemGetValue(context, item::zdmAdjustObject, nullptr)));
}

int DrvApiAlertShows(DriverContext* context, int setting, int message_id, std::int32_t trial, int mode) {
  ItemValue kept = 0;
  if (mode == 1) {
    kept = ItemGetValue(context, setting, nullptr);
    ItemSetValue(context, setting, trial);
  }
  int answer = 0;
  if (ImageRecord node = ModelGetItemNode(setting, context)) {
    const std::uint16_t alert = RuleGetItemAlert(node, context);
    const ModelMessage* message = alert > 0 ? ModelFindMessage(context, alert) : nullptr;
    answer = message != nullptr && message->string_id == message_id ? 1 : 0;
  }
  if (mode == 1) ItemSetValue(context, setting, kept);
  return answer;
}

int DrvApiIsMarginStatus(DriverContext* context, std::uint32_t status, const void*) {
  for (std::uint32_t margin : kMarginStatuses) {
    if (status == margin) return ItemGetValue(context, item::zdmFuncSelectMargin, nullptr) != 0 ? 1 : 0;
  }
  return 0;
}

void DrvApiClearMarginsWhenOff(DriverContext* context) {
  if (ItemGetValue(context, item::zdmFuncSelectMargin, nullptr) == 0) DrvApiClearMarginSettings(context);
}

int DrvApiIsDuplexBound(std::int32_t value) { return value >= 1 && value <= 3 ? 1 : 0; }

void DrvApiAfterChange(DriverContext* context, int kind) {
  if (context == nullptr) return;
  if (kind == 1) {
    ItemFixupAfterChange(context, 1);
  } else {
    ModuleBroadcastAction(context, kind);
  }
}

int DrvApiIsTerminalServer(DriverContext* context) { return ContextGetTerminalServer(context); }

int DrvApiIsTerminalServerUser(DriverContext* context) {
  return ContextGetTerminalServer(context) != 0 && ContextGetAdministrator(context) == 0 ? 1 : 0;
}

}  // namespace zema
