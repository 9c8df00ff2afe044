/*
 * Answers the recurring questions of the API handlers about a setting: its options, its
 * visibility, its variant per object, its alerts and its margin state. The option routines share
 * one walk over the model's option nodes, started by ListOptions, and differ in what they take
 * from each option. Answers come from the model nodes, the rules and the working settings at the
 * time of the call, so they can change after any setting does. DrvApiAlertShows changes a setting
 * for a moment, while DrvApiClearMarginsWhenOff and DrvApiAfterChange act on the context for good.
 */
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
#include "texts/strings.h"

namespace zema {
namespace {

// The position in variants is the object number: zdmBrightness with object 2 gives
// wdmBrightnessImage. The order must match the values of zdmAdjustObject.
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

// The option list of a list setting and how many options it may hold; a null node for any other
// setting, or one without options.
struct OptionWalk {
  // A null node is the sign of failure that callers test; a walk with a node has a first option
  // and a count above 0.
  ImageRecord node;
  ImageRecord first;
  int count = 0;
};
OptionWalk ListOptions(DriverContext* context, int setting, ImageRecord node) {
  if (!node || (ModelMaskedType(node.U16(image_node::kUiType)) & kUiPickOne) == 0) return {};
  const int count = ModelGetOptionCount(setting, context);
  ImageRecord first = ModelGetItemOptions(setting, context, nullptr);
  if (count <= 0 || !first) return {};
  return {node, first, count};
}

// With kOptionsUsable, an option that is hidden or disabled now is passed over.
bool Skipped(DriverContext* context, ImageRecord node, int option, int flags) {
  // With the flag clear no rule is evaluated and every option is kept.
  return (flags & kOptionsUsable) != 0 &&
         (RuleIsOptionHidden(node, option, context) || RuleIsOptionDisabled(node, option, context));
}

}  // namespace

// Turns a value index into an option id, the reverse of what DrvApiOptionCodes lists. 0 stands for
// not found.
std::uint16_t DrvApiOptionFromIndex(DriverContext* context, int setting, int index) {
  ImageRecord effective = DrvApiGetOptionNode(setting, context);
  if (!effective) return 0;
  const OptionWalk walk = ListOptions(context, setting, effective);
  ImageRecord option = walk.first;
  // Bounded twice, by the model's count and by the end of the node chain, whichever comes first.
  for (int i = 0; i < walk.count && option; ++i, option = ModelNodeNextOption(walk.node, option)) {
    const int id = ModelNodeGetOptionId(walk.node, option, nullptr);
    const ModelOption* named = ModelFindOption(setting, id);
    // An option without a record ends the search, even if a later one would match; one whose flag
    // is 0 is merely passed over.
    if (!named) return 0;
    if (named->flag != 0 && named->second == index) return static_cast<std::uint16_t>(id);
  }
  return 0;
}

// Call it with null codes to get the count, then with an array of that size and the same flags.
// The settings must not change in between, as the rules decide which options are listed.
int DrvApiOptionCodes(DriverContext* context, std::uint16_t* codes, int setting, int flags) {
  const OptionWalk walk = ListOptions(context, setting, ModelGetItemNode(setting, context));
  if (!walk.node) return -1;
  int listed = 0;
  ImageRecord option = walk.first;
  for (int i = 0; i < walk.count && option; ++i, option = ModelNodeNextOption(walk.node, option)) {
    const int id = ModelNodeGetOptionId(walk.node, option, nullptr);
    // An option without a name of its own has no code the API could answer: the list as a whole
    // cannot be told.
    const ModelOption* named = ModelFindOption(setting, id);
    // Tested before the skip, so even a hidden option without a name makes the whole answer -1.
    if (!named || named->flag == 0) return -1;
    if (Skipped(context, walk.node, id, flags)) continue;
    // The code is the option's value index, the number the list answers give (a media type's
    // or output tray's code), not its option id: compared with those answers it names them.
    if (codes) codes[listed] = static_cast<std::uint16_t>(named->second);
    // Counts only options kept, so the output has no gaps: with the second of three skipped, the
    // third goes to codes[1].
    ++listed;
  }
  return listed == 0 ? -1 : listed;
}

// Entries follow the order of DrvApiOptionCodes under the same flags. No name record is asked for
// here, so texts can exist for a list whose codes answer -1.
int DrvApiOptionTexts(DriverContext* context, char16_t* entries, int width, int setting, int flags) {
  if (width < 1) return -1;
  const OptionWalk walk = ListOptions(context, setting, ModelGetItemNode(setting, context));
  if (!walk.node) return -1;
  int listed = 0;
  ImageRecord option = walk.first;
  for (int i = 0; i < walk.count && option; ++i, option = ModelNodeNextOption(walk.node, option)) {
    const int id = ModelNodeGetOptionId(walk.node, option, nullptr);
    if (Skipped(context, walk.node, id, flags)) continue;
    // The option id serves as the string id. With width 64 the third listed text starts at
    // character 128; the buffer must hold count times width characters.
    if (entries) ResLoadString(context, static_cast<unsigned>(id), entries + static_cast<std::size_t>(listed) * width, width);
    ++listed;
  }
  return listed == 0 ? -1 : listed;
}

int DrvGetResolutionListKind(DriverContext* context) {
  ImageRecord node = ModelGetItemNode(item::zdmDstResolutionW, context);
  if (!node) return -1;
  const std::uint16_t type = ModelMaskedType(node.U16(image_node::kUiType));
  // A list without options falls through to -1, since the numeric test below needs another type.
  if (type == kUiPickOne && ModelGetOptionCount(item::zdmDstResolutionW, context) > 0) return 0;
  // Only the low 16 bits count: 600 answers 1, while 0x10000 is taken as zero.
  if (type == kUiNumeric && (ItemGetValue(context, item::zdmDstResolutionW, nullptr) & 0xFFFF) != 0) return 1;
  return -1;
}

int DrvApiIsControlUsable(DriverContext* context, int page_id, int control_id, int flags) {
  UiPage* page = PageFind(context, page_id);
  UiControl* control = page ? ControlFind(context, page, control_id) : nullptr;
  // Applies whatever the flags: with flags 0 the answer is 1 for any control found that has a
  // symbol.
  if (!control || control->symbol == 0) return 0;
  // A symbol no rule names answers -1 to either test, which does not count as offered.
  if ((flags & 1) && RuleIsSymbolHidden(control->symbol, 0, context) != 0) return 0;
  // Compared with 0 and not with 1, so the -1 for a symbol without a rule also refuses the
  // control.
  if ((flags & 2) && RuleIsSymbolDisabled(control->symbol, 0, context) != 0) return 0;
  return 1;
}

int DrvApiIsItemShown(DriverContext* context, int setting) { return DrvApiIsShownOnPage(context, setting, 0); }

int DrvApiIsItemShownOnPage(DriverContext* context, int setting, int page_id) {
  // Page 0 would mean any page to DrvApiIsShownOnPage, so it is turned away here;
  // DrvApiIsItemShown asks that question on purpose.
  return page_id == 0 ? 0 : DrvApiIsShownOnPage(context, setting, page_id);
}

int DrvApiVariantOf(DriverContext*, int setting, int object) {
  for (const VariantRow& row : kVariants) {
    if (row.setting != setting) continue;
    // The range test guards the array index: object 3 or -1 gives back the setting itself.
    return object >= 0 && object < 3 ? row.variants[object] : setting;
  }
  return setting;
}

int DrvApiObjectVariant(DriverContext* context, int setting) {
  // In any other adjust mode the object selection is ignored and the common setting applies.
  if (ItemGetValue(context, item::zdmAdjustMode, nullptr) != 1) return setting;
  return DrvApiVariantOf(context, setting, static_cast<int>(ItemGetValue(context, item::zdmAdjustObject, nullptr)));
}

// Asks the setting's alert rule and compares the string id of its message. In mode 1 the order
// matters: keep the value, store the trial, evaluate, put the value back. In other modes trial is
// unused and the current value is judged.
int DrvApiAlertShows(DriverContext* context, int setting, int message_id, std::int32_t trial, int mode) {
  ItemValue kept = 0;
  if (mode == 1) {
    kept = ItemGetValue(context, setting, nullptr);
    ItemSetValue(context, setting, trial);
  }
  int answer = 0;
  if (ImageRecord node = ModelGetItemNode(setting, context)) {
    const std::uint16_t alert = RuleGetItemAlert(node, context);
    // An alert of 0 means no message, so nothing is looked up and the answer stays 0.
    const ModelMessage* message = alert > 0 ? ModelFindMessage(context, alert) : nullptr;
    answer = message != nullptr && message->string_id == message_id ? 1 : 0;
  }
  // Reached also when the setting has no node, so the trial value does not stay behind.
  if (mode == 1) ItemSetValue(context, setting, kept);
  return answer;
}

int DrvApiIsMarginStatus(DriverContext* context, std::uint32_t status, const void*) {
  for (std::uint32_t margin : kMarginStatuses) {
    // The margin switch is read only for the two margin statuses; any other status answers 0
    // without looking at the context.
    if (status == margin) return ItemGetValue(context, item::zdmFuncSelectMargin, nullptr) != 0 ? 1 : 0;
  }
  return 0;
}

// Does nothing while the margin function is on, so it belongs after a change of that switch.
void DrvApiClearMarginsWhenOff(DriverContext* context) {
  if (ItemGetValue(context, item::zdmFuncSelectMargin, nullptr) == 0) DrvApiClearMarginSettings(context);
}

// 0 and 4 both answer 0.
int DrvApiIsDuplexBound(std::int32_t value) { return value >= 1 && value <= 3 ? 1 : 0; }

void DrvApiAfterChange(DriverContext* context, int kind) {
  if (context == nullptr) return;
  // Kind 1 does not reach the modules through this routine, and other kinds do not run the fix-up.
  if (kind == 1) {
    ItemFixupAfterChange(context, 1);
  } else {
    ModuleBroadcastAction(context, kind);
  }
}

int DrvApiIsTerminalServer(DriverContext* context) { return ContextGetTerminalServer(context); }

int DrvApiIsTerminalServerUser(DriverContext* context) {
  // Both must hold: a terminal server session and no administrator rights. The result is made
  // exactly 1 or 0.
  return ContextGetTerminalServer(context) != 0 && ContextGetAdministrator(context) == 0 ? 1 : 0;
}

}  // namespace zema
