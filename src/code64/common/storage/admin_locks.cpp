// The administrator's locked values in printer data: one table of the lock groups in the order
// they are applied, each with the values it keeps and the items they go to. Reading forces the
// items to the stored values; writing stores them from the items.
#include "storage/admin_locks.h"

#include <span>

#include "tables/fixed_tables.h"
#include "devmode/byte_fields.h"
#include "devmode/public_fields.h"
#include "items/item_access.h"
#include "items/item_checks.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "model/model_lookup.h"
#include "model/model_tree.h"
#include "modules/build_features.h"
#include "modules/module_registry.h"
#include "storage/printer_data.h"

namespace zema {
namespace {

// Build switches that change what a lock covers.
constexpr int kSwitchPrivateColor = 19;  // the colour lock holds zdmColor instead of dmColor
constexpr int kSwitchNupKindAll = 32;    // the N-up lock may leave the layout to the user

constexpr std::uint8_t kBitNupKindAll = 0x10;
constexpr int kColorItem = -1;  // the colour item of this build, chosen at run time

// A text value is UTF-16 in printer data, always this many bytes with the text zero-padded.
constexpr int kLockTextBytes = 260;
constexpr int kLockTextChars = kLockTextBytes / 2;

struct LockedSetting {
  const char16_t* name;
  int item;               // read into and written from
  int also_read_into = 0; // a second item the read forces too
  bool text = false;
  // The value goes through the model's own check, as every merge puts it: a value the model does
  // not offer is locked as the value the model repairs it to, so the lock, the sheet and the job
  // all hold the same one.
  bool model_checked = false;
};

constexpr LockedSetting kTray[] = {{u"LockTrayData", item::dmDefaultSource}};
constexpr LockedSetting kMedia[] = {{u"LockMediaData", item::zdmMediaType, 0, false, true}};
// The administrator's print type is kept in zdmLockPrnMethod; reading forces zdmPrnMethod too.
constexpr LockedSetting kPrintType[] = {{u"LockPrnMethodData", item::zdmLockPrnMethod, item::zdmPrnMethod}};
constexpr LockedSetting kColor[] = {{u"LockColorData", kColorItem}};
constexpr LockedSetting kNupLayout[] = {{u"LockNUPPOSTKindData", item::zdmNUPPOSTKind}};
constexpr LockedSetting kHeaderFooter[] = {
    {u"LockHFChoiceDateData", item::zdmHFFuncSelectDate},
    {u"LockHFChoiceDatePosData", item::zdmHFDatePosi},
    {u"LockHFChoiceDateFormData", item::zdmHFDateForm},
    {u"LockHFChoicePageData", item::zdmHFFuncSelectPage},
    {u"LockHFChoicePageFormData", item::zdmHFPageForm},
    {u"LockHFChoiceStrData", item::zdmHFFuncSelectString},
    {u"LockHFChoiceStrPosData", item::zdmHFStrPosi},
    {u"LockHFChoiceStrFormData", item::zdmHFStrForm},
    {u"LockHFChoiceStrStringData", item::zdmHFString, 0, true},
    {u"LockHFChoiceFontData", item::wdmHFFont},
    {u"LockHFChoiceFontDataName", item::zdmHFFontName, 0, true},
    {u"LockHFChoiceSizeData", item::zdmHFFontPoint},
};

enum class Special { kNone, kNup, kResolution };

struct LockGroup {
  bool (*locked)(DriverContext*);
  int switch_item;  // set to 1 before the values are read (the group's on/off item), 0 for none
  std::span<const LockedSetting> values;
  Special special;
};

// The order in which the groups are applied. With the N-up kind-all switch on (as built), the
// N-up lock keeps only the layout and the duplex lock keeps no value of its own.
const LockGroup kLockedGroups[] = {
    {ItemIsTrayLocked, 0, kTray, Special::kNone},
    {ItemIsMediaLocked, 0, kMedia, Special::kNone},
    {ItemIsPrintTypeLocked, 0, kPrintType, Special::kNone},
    {ItemIsColorLocked, 0, kColor, Special::kNone},
    {ItemIsNupKindLocked, item::zdmFuncSelectNup, kNupLayout, Special::kNup},
    {ItemIsResolutionLocked, 0, {}, Special::kResolution},
    {ItemIsHeaderFooterLocked, item::zdmFuncSelectMargin, kHeaderFooter, Special::kNone},
};

int ItemOf(const LockedSetting& value) {
  if (value.item != kColorItem) return value.item;
  return SysIsBuildFeatureOn(kSwitchPrivateColor) ? item::zdmColor : item::dmColor;
}

// A number is exactly four bytes; a text at most kLockTextBytes. Anything else is not applied.
bool ReadLocked(HANDLE printer, DriverContext* context, const LockedSetting& value) {
  ModelItem* item = ItemFind(context, ItemOf(value));
  if (!item) return false;
  if (value.text) {
    char16_t text[kLockTextChars + 1] = {};
    DWORD read = 0;
    if (!PrnDataReadValue(printer, text, kLockTextBytes, value.name, &read)) return false;
    ItemDescSetString(context, item, text);
    return true;
  }
  std::uint8_t bytes[4] = {};
  DWORD read = 0;
  if (!PrnDataReadValue(printer, bytes, sizeof(bytes), value.name, &read) || read != sizeof(bytes)) return false;
  const std::int32_t number = ReadField<std::int32_t>(bytes, 0);
  ItemDescSetValue(context, item, number);
  if (value.model_checked) ItemValidateRow(item, ItemOf(value), context);
  if (value.also_read_into) ItemSetValue(context, value.also_read_into, number);
  return true;
}

bool WriteLocked(HANDLE printer, DriverContext* context, const LockedSetting& value) {
  ModelItem* item = ItemFind(context, ItemOf(value));
  if (!item) return false;
  if (value.text) {
    char16_t text[kLockTextChars] = {};
    ItemDescGetString(context, item, text, kLockTextChars);
    return PrnDataWriteValue(printer, text, kLockTextBytes, REG_SZ, value.name);
  }
  if (value.model_checked) ItemValidateRow(item, ItemOf(value), context);
  std::uint8_t bytes[4] = {};
  WriteField(bytes, 0, static_cast<std::uint32_t>(ItemDescGetValue(context, item)));
  return PrnDataWriteBinary(printer, bytes, sizeof(bytes), value.name);
}

bool ReadValues(HANDLE printer, DriverContext* context, std::span<const LockedSetting> values) {
  for (const LockedSetting& value : values)
    if (!ReadLocked(printer, context, value)) return false;
  return true;
}

// With kind-all set the N-up lock forces only the N-up switch and leaves the layout to the user.
bool ReadNupLock(HANDLE printer, DriverContext* context, const LockGroup& group) {
  if (!SysIsBuildFeatureOn(kSwitchNupKindAll)) return ReadValues(printer, context, group.values);
  std::uint8_t bits[4] = {};
  if (!PrnDataReadValue(printer, bits, sizeof(bits), u"zdmLock000InfoBit")) return false;
  return (bits[0] & kBitNupKindAll) || ReadValues(printer, context, group.values);
}

// The locked resolution is an item of the device settings; it is checked against the model's form
// of the resolution item and the built-in resolution table before the dpi items take it.
bool ReadResolutionLock(DriverContext* context) {
  const ItemValue locked = ItemGetValue(context, item::zdmLockDstResolutionBoth, nullptr);
  const int form = ModelGetResolutionForm(context);
  if (form < 0) return false;
  if (form == 1) ItemSetValue(context, item::zdmDstResolutionBoth, locked);
  const ResolutionRow* row = DevmodeFindResolution(static_cast<std::int16_t>(locked & 0xFFFF));
  if (!row) return false;
  ItemSetValue(context, item::zdmDstResolutionW, row->x_dpi);
  ItemSetValue(context, item::zdmDstResolutionH, row->y_dpi);
  return true;
}

}  // namespace

int ModelGetResolutionForm(DriverContext* context) {
  const std::uint16_t type = ModelMaskedType(static_cast<std::uint16_t>(ModelGetItemType(item::zdmDstResolutionW, context)));
  if (type == kUiPickOne) return ModelGetOptionCount(item::zdmDstResolutionW, context) > 0 ? 0 : -1;
  if (type == kUiNumeric) return ItemGetValue(context, item::zdmDstResolutionW, nullptr) != 0 ? 1 : -1;
  return -1;
}

int PrnDataReadLocks(HANDLE printer, DriverContext* context) {
  if (!context) return 0;
  for (const LockGroup& group : kLockedGroups) {
    if (!group.locked(context)) continue;
    if (group.switch_item) ItemSetValue(context, group.switch_item, 1);
    bool applied = false;
    switch (group.special) {
      case Special::kNone: applied = ReadValues(printer, context, group.values); break;
      case Special::kNup: applied = ReadNupLock(printer, context, group); break;
      case Special::kResolution: applied = ReadResolutionLock(context); break;
    }
    if (!applied) return 0;
  }
  ModuleBroadcastAction(context, kActionLockCapture);
  return 1;
}

int PrnDataReadTrayLock(HANDLE printer, DriverContext* context) {
  if (!context || !ItemIsTrayLocked(context)) return 0;
  return ReadValues(printer, context, kTray) ? 1 : 0;
}

int PrnDataWriteLocks(HANDLE printer, DriverContext* context) {
  if (!context) return 0;
  for (const LockGroup& group : kLockedGroups) {
    if (!group.locked(context)) continue;
    for (const LockedSetting& value : group.values)
      if (!WriteLocked(printer, context, value)) return 0;
  }
  return 1;
}

int PrnDataReadLockInfoBit(HANDLE printer, std::uint8_t* out, int item_id) {
  if (!out) return 0;
  const char16_t* name = item_id == item::zdmLock000InfoBitDefault ? u"zdmLock000InfoBit"
                         : item_id == item::zdmLock001InfoBitColor ? u"zdmLock001InfoBit"
                                                                   : nullptr;
  return name && PrnDataReadValue(printer, out, 1, name) ? 1 : 0;
}

int PrnDataReadAuthenticationMode(HANDLE printer, std::uint32_t* value) {
  return value && PrnDataReadValue(printer, value, sizeof(*value), u"AuthenticationMode") ? 1 : 0;
}

int PrnDataReadUserCustomizePopup(HANDLE printer, std::uint32_t* value) {
  return value && PrnDataReadValue(printer, value, sizeof(*value), u"UserCustomizePopup") ? 1 : 0;
}

}  // namespace zema
