// The lock categories: each lock bit with the settings it keeps in the preset files.
#include "features/admin_lock/lock_categories.h"

#include "items/item_access.h"
#include "items/item_ids.h"
#include "modules/build_features.h"

namespace zema {
namespace {

// With this build feature the colour mode is the driver's own item rather than dmColor.
constexpr int kOwnColorFeature = 19;
// The longest locked text: the header/footer string.
constexpr int kLockedTextChars = 261;

// Each row reads item, text, keep_on_unlock. With both flags false the setting is handled as a
// number, and lifting the lock gives the user's own value back.
constexpr LockTarget kTrayTargets[] = {{item::dmDefaultSource, false, false}};
constexpr LockTarget kMediaTargets[] = {{item::zdmMediaType, false, false}};
// All three go into the preset files under the one N-up bit, but LockTakeLockedValues drops the
// last two while zdmLock000InfoBitNupKindAll is set.
constexpr LockTarget kNupTargets[] = {{item::zdmFuncSelectNup, false, false}, {item::zdmNUPPOSTKind, false, false}, {item::zdmNUPType, false, false}};
constexpr LockTarget kDuplexTargets[] = {{item::zdmFuncSelectDuplex, false, false}, {item::zdmDuplexType, false, false}};
constexpr LockTarget kPrintTypeTargets[] = {{item::zdmPrnMethod, false, false}};
constexpr LockTarget kDmColorTargets[] = {{item::dmColor, false, false}};
constexpr LockTarget kOwnColorTargets[] = {{item::zdmColor, false, false}};
// The two text rows differ on unlock: zdmHFFontName gets the user's value back, while zdmHFString
// keeps the locked text and only loses its Lock key.
constexpr LockTarget kHeaderFooterTargets[] = {
    {item::zdmFuncSelectMargin, false, false}, {item::zdmHFFuncSelectDate, false, false}, {item::zdmHFDatePosi, false, false},
    {item::zdmHFDateForm, false, false},       {item::zdmHFFuncSelectPage, false, false}, {item::zdmHFPageForm, false, false},
    {item::zdmHFFuncSelectString, false, false}, {item::zdmHFStrPosi, false, false},     {item::zdmHFStrForm, false, false},
    {item::zdmHFString, true, true},           {item::wdmHFFont, false, false},           {item::zdmHFFontName, true, false},
    {item::zdmHFFontPoint, false, false},
};

// This table and the next differ only in the colour row, so a category added to one belongs in the
// other too. The resolution lock has no row because it is kept in the quality sets, not the
// presets.
const LockCategory kCategories[] = {
    {item::zdmLock000InfoBitTray, kTrayTargets},         {item::zdmLock000InfoBitMedia, kMediaTargets},
    {item::zdmLock000InfoBitNupKind, kNupTargets},       {item::zdmLock000InfoBitDuplex, kDuplexTargets},
    {item::zdmLock000InfoBitPrintType, kPrintTypeTargets}, {item::zdmLock001InfoBitColor, kDmColorTargets},
    {item::zdmLock001InfoBitHeaderFooter, kHeaderFooterTargets},
};
const LockCategory kCategoriesOwnColor[] = {
    {item::zdmLock000InfoBitTray, kTrayTargets},         {item::zdmLock000InfoBitMedia, kMediaTargets},
    {item::zdmLock000InfoBitNupKind, kNupTargets},       {item::zdmLock000InfoBitDuplex, kDuplexTargets},
    {item::zdmLock000InfoBitPrintType, kPrintTypeTargets}, {item::zdmLock001InfoBitColor, kOwnColorTargets},
    {item::zdmLock001InfoBitHeaderFooter, kHeaderFooterTargets},
};

}  // namespace

// The span views a static table, so callers may hold it without copying.
std::span<const LockCategory> LockPresetCategories() {
  if (SysIsBuildFeatureOn(kOwnColorFeature)) return kCategoriesOwnColor;
  return kCategories;
}

// Tests the same feature as LockPresetCategories, so this item and the colour row of the chosen
// table stay the same setting.
int LockColorItem() { return SysIsBuildFeatureOn(kOwnColorFeature) ? item::zdmColor : item::dmColor; }

bool LockIsOn(DriverContext* context, const LockCategory& category) {
  return ItemGetValue(context, category.lock_bit, nullptr) != 0;
}

// The order and length of the result follow the lock bits, so two results compare equal only when
// the same settings are held with the same values.
std::vector<LockedValue> LockTakeLockedValues(DriverContext* context) {
  std::vector<LockedValue> values;
  // Fills either the text or the number; the other keeps its empty or zero start value and so
  // never makes two entries differ.
  auto take = [&](int item, bool text) {
    LockedValue value{item, 0, {}};
    if (text) {
      char16_t buffer[kLockedTextChars] = {};
      ItemDescGetString(context, ItemFind(context, item), buffer, kLockedTextChars);
      value.text = buffer;
    } else {
      value.number = static_cast<std::int64_t>(ItemGetValue(context, item, nullptr));
    }
    values.push_back(std::move(value));
  };
  // With this bit set, the N-up category adds only zdmFuncSelectNup, so a change of kind or order
  // does not show up as a moved locked setting.
  const bool every_kind = ItemGetValue(context, item::zdmLock000InfoBitNupKindAll, nullptr) != 0;
  for (const LockCategory& category : LockPresetCategories()) {
    if (!LockIsOn(context, category)) continue;
    for (const LockTarget& target : category.targets) {
      if (every_kind && (target.item == item::zdmNUPPOSTKind || target.item == item::zdmNUPType)) continue;
      take(target.item, target.text);
    }
  }
  // The resolution is in neither category table, so its three items are added here, after the
  // preset settings, as numbers.
  if (ItemGetValue(context, item::zdmLock000InfoBitResolution, nullptr) != 0)
    for (int item : {item::zdmDstResolutionBoth, item::zdmDstResolutionW, item::zdmDstResolutionH}) take(item, false);
  return values;
}

}  // namespace zema
