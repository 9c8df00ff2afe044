// The lock categories: each lock bit with the settings it keeps in the preset files.
#include "features/admin_lock/lock_categories.h"

#include "items/item_access.h"
#include "items/item_ids.h"
#include "modules/build_features.h"

namespace zema {
namespace {

using namespace zema::item;

// With this build feature the colour mode is the driver's own item rather than dmColor.
constexpr int kOwnColorFeature = 19;

constexpr LockTarget kTray[] = {{dmDefaultSource, false, false}};
constexpr LockTarget kMedia[] = {{zdmMediaType, false, false}};
constexpr LockTarget kNup[] = {{zdmFuncSelectNup, false, false}, {zdmNUPPOSTKind, false, false}, {zdmNUPType, false, false}};
constexpr LockTarget kDuplex[] = {{zdmFuncSelectDuplex, false, false}, {zdmDuplexType, false, false}};
constexpr LockTarget kPrintType[] = {{zdmPrnMethod, false, false}};
constexpr LockTarget kDmColor[] = {{dmColor, false, false}};
constexpr LockTarget kOwnColor[] = {{zdmColor, false, false}};
constexpr LockTarget kHeaderFooter[] = {
    {zdmFuncSelectMargin, false, false}, {zdmHFFuncSelectDate, false, false}, {zdmHFDatePosi, false, false},
    {zdmHFDateForm, false, false},       {zdmHFFuncSelectPage, false, false}, {zdmHFPageForm, false, false},
    {zdmHFFuncSelectString, false, false}, {zdmHFStrPosi, false, false},     {zdmHFStrForm, false, false},
    {zdmHFString, true, true},           {wdmHFFont, false, false},           {zdmHFFontName, true, false},
    {zdmHFFontPoint, false, false},
};

const LockCategory kCategories[] = {
    {zdmLock000InfoBitTray, kTray},         {zdmLock000InfoBitMedia, kMedia},
    {zdmLock000InfoBitNupKind, kNup},       {zdmLock000InfoBitDuplex, kDuplex},
    {zdmLock000InfoBitPrintType, kPrintType}, {zdmLock001InfoBitColor, kDmColor},
    {zdmLock001InfoBitHeaderFooter, kHeaderFooter},
};
const LockCategory kCategoriesOwnColor[] = {
    {zdmLock000InfoBitTray, kTray},         {zdmLock000InfoBitMedia, kMedia},
    {zdmLock000InfoBitNupKind, kNup},       {zdmLock000InfoBitDuplex, kDuplex},
    {zdmLock000InfoBitPrintType, kPrintType}, {zdmLock001InfoBitColor, kOwnColor},
    {zdmLock001InfoBitHeaderFooter, kHeaderFooter},
};

}  // namespace

std::span<const LockCategory> LockPresetCategories() {
  if (SysIsBuildFeatureOn(kOwnColorFeature)) return kCategoriesOwnColor;
  return kCategories;
}

int LockColorItem() { return SysIsBuildFeatureOn(kOwnColorFeature) ? zdmColor : dmColor; }

bool LockIsOn(DriverContext* context, const LockCategory& category) {
  return ItemGetValue(context, category.lock_bit, nullptr) != 0;
}

}  // namespace zema
