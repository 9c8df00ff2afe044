/*
 * Parks the working settings of an API handle and brings the quality part of them back, and
 * creates the API's own quality and watermark entries in the settings INI. Saving copies the whole
 * working devmode into the handle's state. Restoring walks the item table, finds each marked
 * setting's value in that copy through its area offset, and sets it through the item layer instead
 * of copying bytes back. Both exported calls hold the settings lock and answer 0 on failure, an
 * exception included.
 */
#include "api/quality_data.h"

#include <cstring>

#include "api/api_exports.h"
#include "api/api_handles.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "items/model_item.h"
#include "modules/undo.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/user_lists.h"
#include "system/services.h"
#include "texts/strings.h"

namespace zema {
// Named for this file: the sources of a library are compiled together.
namespace quality_data {

// Private-header offsets of the three area offsets (uint16 each), from the devmode's start.
constexpr std::uint32_t kAreaOffsetAt[4] = {0, 361, 363, 365};
constexpr unsigned kApiQualityNameString = 922;
constexpr DWORD kPathChars = MAX_PATH;
constexpr int kKeyChars = 40;

// Bits 4 and 5 of the state, so 0 to 3; a restore brings back each item whose mark is not 0.
std::uint32_t QualityMark(const ModelItem& item) { return static_cast<std::uint32_t>((item.state >> 4) & 0x3); }

template <class T>
T ReadAt(const std::uint8_t* at) {
  // Copied bytewise because the value may lie at an odd address, as the area offsets at 361, 363
  // and 365 do.
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// The print-macro settings that carry no quality mark but come back with a restore, in order.
constexpr int kMacroSettings[] = {item::zdmPrintMacro, item::zdmBalanceMacro, item::zdmUseUserMacro};

}  // namespace quality_data

const std::uint8_t* DrvApiLocateSavedValue(const ModelItem* item, const std::uint8_t* copy) {
  using namespace quality_data;
  // Null is the one answer for every failure here, and DrvApiReadSavedValue turns it into 0.
  if (item == nullptr || copy == nullptr) return nullptr;
  const std::uint32_t area = ItemArea(*item);
  if (area == 0) return nullptr;
  // The offset comes from the copy itself, not from the current devmode, so the value is found by
  // the layout that held when it was saved.
  const std::uint32_t area_offset = ReadAt<std::uint16_t>(copy + kAreaOffsetAt[area]);
  // The value must lie inside the copy whatever the offsets say.
  const std::uint64_t at = std::uint64_t{area_offset} + item->offset;
  std::uint32_t width = ItemSize(*item);
  // A bit kind needs the bytes up to the one that holds its bit: bit 3 gives width 1, bit 10 gives
  // width 2.
  if (ItemIsBitKind(ItemKind(*item))) width = (ItemKind(*item) - kKindFirstBit) / 8 + 1;
  // The sum is 64 bits wide and cannot wrap. A value that ends exactly at the work size still
  // passes.
  if (width == 0 || at + width > DevmodeGetWorkSize()) return nullptr;
  return copy + at;
}

std::uint32_t DrvApiReadSavedValue(DriverContext*, const ModelItem* item, const std::uint8_t* copy) {
  using namespace quality_data;
  const std::uint8_t* at = DrvApiLocateSavedValue(item, copy);
  if (at == nullptr) return 0;
  const std::uint32_t kind = ItemKind(*item);
  switch (kind) {
    case kKindInt8:
      // Sign-extended before the cast: a stored 0xFF comes back as 0xFFFFFFFF, which the restore
      // casts to -1.
      return static_cast<std::uint32_t>(static_cast<std::int32_t>(ReadAt<std::int8_t>(at)));
    case kKindInt16:
      return static_cast<std::uint32_t>(static_cast<std::int32_t>(ReadAt<std::int16_t>(at)));
    case kKindInt32:
    case kKindUInt32:
      return ReadAt<std::uint32_t>(at);
    case kKindUInt8:
      return ReadAt<std::uint8_t>(at);
    case kKindUInt16:
      return ReadAt<std::uint16_t>(at);
    default:
      break;
  }
  if (!ItemIsBitKind(kind)) return 0;
  const std::uint32_t bit = kind - kKindFirstBit;
  // Bits count from the lowest of each byte: bit 10 is read from the second byte under a shift of
  // 2.
  return (at[bit / 8] >> (bit % 8)) & 1u;
}

int DrvApiIsApiMacro(DriverContext* context) {
  // Both conditions are needed: the user macro must be switched on and its number must be 160.
  return ItemGetValue(context, item::zdmUseUserMacro, nullptr) != 0 &&
                 ItemGetValue(context, item::zdmUserPrintMacro, nullptr) == kApiPrintMacro
             ? 1
             : 0;
}

int DrvApiHasWatermarkEntry(DriverContext* context) {
  using namespace quality_data;
  const char16_t* key = ItemGetName(context, item::zdmWmKind);
  // Without a key name there is nothing to look up, and the entry counts as missing.
  if (key == nullptr || *key == u'\0') return 0;
  char16_t section[kKeyChars + 64] = {};
  UserListFormatStampSection(section, kApiWatermarkEntry, context);
  char16_t value[16] = {};
  IniReadString(section, key, u"", value, 16, PathGetSettingsIni(context));
  // Any non-empty text counts, so 16 characters are enough even if the stored value is longer.
  return value[0] != u'\0' ? 1 : 0;
}

// Derives the path of set 128 from that of set 0 and writes it with a display name. Both keys are
// written again at each call, so a changed path of set 0 is followed.
int DrvApiEnsureQualityEntry(DriverContext* context) {
  using namespace quality_data;
  if (context == nullptr) return 0;
  const char16_t* ini = PathGetSettingsIni(context);
  const char16_t* section = ContextGetPrinterSection(context);
  char16_t key[kKeyChars] = {};
  UserListFormatQualityKey(key, 0);
  char16_t path[kPathChars] = {};
  IniReadString(section, key, u"", path, kPathChars, ini);
  char16_t* dot = nullptr;
  for (char16_t* at = path; *at != u'\0'; ++at) {
    if (*at == u'.') dot = at;
  }
  // The API's file lies beside the file of set 0 and differs in the character before the last dot.
  if (dot == nullptr || dot == path) return 1;
  // A path ending in "a0.dat" becomes "ay.dat". Only one character changes, so the length and the
  // folder stay the same.
  dot[-1] = u'y';
  UserListFormatQualityKey(key, kApiQualitySet);
  IniWriteString(section, key, path, ini);
  char16_t name[256] = {};
  ResLoadString(context, kApiQualityNameString, name, 256, 0);
  char16_t name_key[kKeyChars + 8] = {};
  // The whole zero-filled key array is copied, terminator included, and the eight extra characters
  // leave room for "Name".
  std::memcpy(name_key, key, sizeof key);
  lstrcatW(name_key, u"Name");
  IniWriteString(section, name_key, name, ini);
  return 1;
}

void DrvApiEnsureWatermarkEntry(DriverContext* context) {
  if (context == nullptr || DrvApiHasWatermarkEntry(context)) return;
  // The entry is made by way of the working settings: entry 0 is loaded into them, its text
  // emptied and the result saved as entry 256. The undo pair must enclose all three steps, or the
  // client's own watermark settings would be lost.
  DevmodePushUndo(context);
  UserListLoadStamp(context, 0);
  ItemDescSetString(context, ItemFind(context, item::wdmWmCharName), u"");
  UserListSaveStamp(context, kApiWatermarkEntry);
  DevmodePopUndo(context, true);
}

}  // namespace zema

using namespace zema;

std::int32_t ZEMADrvSaveQualityData(std::uint32_t handle) try {
  SettingsLock lock(nullptr);
  DriverContext* context = DrvApiFindHandle(handle);
  DrvApiState* state = DrvApiGetState(context);
  const std::uint8_t* devmode = context != nullptr ? ContextGetDevmode(context) : nullptr;
  if (state == nullptr || state->saved_settings == nullptr || devmode == nullptr) return 0;
  // Overwrites what was parked before, so a handle holds one saved state at a time. The buffer
  // must hold the full work size.
  std::memcpy(state->saved_settings, devmode, DevmodeGetWorkSize());
  return 1;
} catch (...) {
  return 0;
}

std::int32_t ZEMADrvRestoreQualityData(std::uint32_t handle) try {
  using namespace quality_data;
  SettingsLock lock(nullptr);
  DriverContext* context = DrvApiFindHandle(handle);
  DrvApiState* state = DrvApiGetState(context);
  if (state == nullptr || state->saved_settings == nullptr || context->items == nullptr) return 0;
  const std::uint8_t* copy = state->saved_settings;
  ItemTable* table = context->items;
  for (std::int16_t row = 0; row < table->count; ++row) {
    ModelItem* item = &table->rows[row];
    // A marked item whose value cannot be located in the copy is set to 0, not left as it is.
    if (QualityMark(*item) != 0) ItemDescSetValue(context, item, static_cast<std::int32_t>(DrvApiReadSavedValue(context, item, copy)));
  }
  for (int setting : kMacroSettings) {
    // These run after the table walk and in the order of the array; a setting the model lacks is
    // skipped.
    if (ModelItem* item = ItemFind(context, setting)) ItemDescSetValue(context, item, static_cast<std::int32_t>(DrvApiReadSavedValue(context, item, copy)));
  }
  return 1;
} catch (...) {
  return 0;
}
