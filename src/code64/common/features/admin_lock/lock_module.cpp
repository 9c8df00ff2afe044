// The administrator lock module's actions and events (see lock_module.h).
#include "features/admin_lock/lock_module.h"

#include <algorithm>

#include "clients/bidi_client.h"
#include "clients/module_services.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "devmode/devmode_merge.h"
#include "devmode/private_devmode.h"
#include "features/admin_lock/lock_files.h"
#include "features/admin_lock/lock_package.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "modules/module_registry.h"
#include "modules/undo.h"
#include "storage/ini_access.h"
#include "storage/item_persistence.h"
#include "storage/paths.h"
#include "storage/printer_data.h"
#include "storage/settings_checks.h"
#include "storage/settings_file.h"
#include "storage/user_lists.h"
#include "system/services.h"
#include "tables/fixed_tables.h"

namespace zema {
namespace {

// The 32 bytes of the font name and its terminator.
constexpr int kHeaderFooterFontBytes = 33;
constexpr std::uint32_t kLockMergeFlags = 0x0408000C;
constexpr int kStoredSettingsAreas = 1;  // areas 3 and 1

// The codes both builds answer.
int CommonAction(DriverContext* context, int code, bool* handled) {
  *handled = true;
  // `handled` tells a refusal from a code that is not answered here: code 328 with its lock off
  // gives 0 with `handled` true, and LockAction then looks no further.
  if (code == kActionLockCapture) return LockCaptureValues(context);
  if (code == kActionLockHeaderFooterFont) {
    // The answer is 1 whenever the lock is on, even if the printer data holds no font name and
    // nothing was set.
    if (!ItemIsOn(context, item::zdmLock001InfoBitHeaderFooter)) return 0;
    LockLoadHeaderFooterFont(context);
    return 1;
  }
  // A code in this range counts as handled even when the default lock is off or the table has no
  // row for it; both answer 0.
  if (code >= kActionRestoreFirst && code <= kActionRestoreLast)
    return ItemIsOn(context, item::zdmLock000InfoBitDefault) ? LockRestoreItem(context, code) : 0;
  *handled = false;
  return 0;
}

}  // namespace

int LockRestoreItem(DriverContext* context, int code) {
  // A row with action 0 ends the table, and the first row with the code decides the answer.
  for (const LockActionRow* row = ModelGetItemActionTable(); row && row->action; ++row) {
    if (row->action != code) continue;
    // Without the administrator's default copy there is no value to go back to.
    if (!context || !context->work || !context->work->lock_default_devmode) return 0;
    // Stays null unless the lookup finds the item; the value is used only together with an item.
    ModelItem* item = nullptr;
    const ItemValue value = ItemGetLockDefaultValue(context, row->item, &item);
    if (!item) return 0;
    ItemDescSetValue(context, item, value);
    return 1;
  }
  return 0;
}

int LockKeepPrnMethod(DriverContext* context) {
  const ItemValue method = ItemGetValue(context, item::zdmPrnMethod, nullptr);
  // For methods 2, 5 and 7 nothing is written, so zdmLockPrnMethod still holds the last other
  // method: going from 1 to 5 leaves 1 there.
  if (method != 2 && method != 5 && method != 7) ItemSetValue(context, item::zdmLockPrnMethod, method);
  return 1;
}

int LockLoadHeaderFooterFont(DriverContext* context) {
  if (!context || !ItemIsOn(context, item::zdmLock001InfoBitHeaderFooter)) return 0;
  // The lock writes the item whole (130 characters, zero-padded): a value of that size is read,
  // with one character more kept for the end.
  char16_t wide[131] = {};
  // The size passed is 260 bytes, the 130 characters of the item; wide[130] stays zero and ends
  // the string even when all of them are filled.
  if (!PrnDataReadValue(context->printer, wide, sizeof(wide) - sizeof(char16_t), u"LockHFChoiceFontDataName")) return 0;
  ModelItem* item = ItemFind(context, item::zdmHFFontName);
  // The name in the code page, cut between characters to the font name's 32 bytes and to one byte
  // less than the item: a name that filled a narrow item would show, and be written again, one
  // character shorter than it was read.
  int room = kHeaderFooterFontBytes - 1;
  // An item of 20 bytes gives min(32, 19) = 19 bytes of name; one of 64 bytes leaves the limit at
  // 32.
  if (item) room = std::min(room, static_cast<int>(ItemSize(*item)) - 1);
  char ansi[kHeaderFooterFontBytes + 1] = {};
  // With no room the conversion is skipped, and the item is set to an empty name.
  if (room > 0) SysWideToAnsi(ansi, wide, room);
  char16_t text[kHeaderFooterFontBytes + 1] = {};
  SysAnsiToWide(text, ansi, kHeaderFooterFontBytes);
  if (item) ItemDescSetString(context, item, text);
  return 1;
}

// `out` must have space for the stamp section name, four more characters and the terminator, since
// lstrcatW checks no size.
void LockFormatStampCopySection(DriverContext* context, int entry, char16_t* out) {
  UserListFormatStampSection(out, entry, context);
  lstrcatW(out, u"Lock");
}

int LockLoadStampCopy(DriverContext* context, int entry) {
  if (!context || !context->work) return 0;
  char16_t section[kIniSectionChars] = {};
  LockFormatStampCopySection(context, entry, section);
  {
    // The load runs with the copy's section in the printer name slot; the inner block ends the
    // slot before the item below is set.
    PrinterNameSlot slot(context);
    slot.Set(section);
    SettingsFileLoad(context->printer, PathGetSettingsIni(context), kZstStamp, context);
  }
  // Set after the load, so the watermark number ends as `entry` whatever the load left in it.
  ItemSetUiValue(context, item::zdmWmID, entry);
  return 1;
}

int LockSaveStampCopies(DriverContext* context) {
  if (!context || !context->work) return 1;
  // The loop loads one watermark after another into the working settings, so they are pushed here
  // and popped after it. A return added in between would leave the push without its pop.
  DevmodePushUndo(context);
  const int count = UserListGetStampCount(context);
  for (int n = 0; n < count; ++n) {
    // The order matters: the watermark is loaded before the slot exists, under the context's own
    // name, and only the save runs under the copy's section. The slot lasts for one pass, so the
    // next load is again outside it.
    UserListLoadStamp(context, n);
    ItemSetValue(context, item::zdmWmID, n);
    char16_t section[kIniSectionChars] = {};
    LockFormatStampCopySection(context, n, section);
    PrinterNameSlot slot(context);
    slot.Set(section);
    SettingsFileSave(context->printer, PathGetSettingsIni(context), kZstStamp, context);
  }
  DevmodePopUndo(context, true);
  return 1;
}

int LockDeleteStampCopies(DriverContext* context) {
  if (!context) return 1;
  const int count = UserListGetStampCount(context);
  for (int n = 0; n < count; ++n) {
    char16_t section[kIniSectionChars] = {};
    LockFormatStampCopySection(context, n, section);
    // A null key removes the whole section, where a null value alone would remove one key.
    IniWriteString(section, nullptr, nullptr, PathGetSettingsIni(context));
  }
  return 1;
}

int LockUpdateDevmode(DriverContext* context) {
  if (!context || !context->work) return 1;
  // Both bidi states are read before the printer default is loaded and written back after it, so
  // the reload cannot change them.
  const std::uint8_t queried = ContextGetEnvFlag(context, EnvFlag::BidiQueried);
  const std::uint8_t bidi = ContextGetBidiFunc(context);
  DevmodeLoadPrinterDefault(context);
  ContextSetEnvFlag(context, EnvFlag::BidiQueried, queried);
  ContextSetBidiFunc(context, bidi);
  // The stored settings go on top of the default just loaded, and the device sheet mark is set
  // before the merge validates the result. Swapping the two loads would let the default overwrite
  // the stored settings.
  PrnDataLoadSettings(context->printer, kStoredSettingsAreas, context);
  ContextSetDeviceSheetOn(context);
  DevmodeValidateAndMerge(context, nullptr, kLockMergeFlags);
  return 1;
}

// `handled` is dropped here, so a refused code and an unknown one both answer 0.
int LockActionNoUi(DriverContext* context, int code, void*) {
  bool handled = false;
  return CommonAction(context, code, &handled);
}

int LockAction(DriverContext* context, int code, void*) {
  bool handled = false;
  const int answer = CommonAction(context, code, &handled);
  if (handled) return answer;
  // The entry is the distance from the first code: 320 loads the copy of watermark 2. Without the
  // default lock the working watermark stays as it is.
  if (code >= kActionLockStampFirst && code <= kActionLockStampLast)
    return ItemIsOn(context, item::zdmLock000InfoBitDefault) ? LockLoadStampCopy(context, code - kActionLockStampFirst) : 0;
  if (code == kActionLockUpdateDevmode) return LockUpdateDevmode(context);
  if (code == kActionLockKeepPrnMethod) return LockKeepPrnMethod(context);
  return 0;
}

int LockEventHookNoUi(DriverContext* context, int event, void* argument, void*) {
  if (event == kEventLockPresets) return LockApplyToPresets(context);
  if (event == kEventLockQualitySets) return LockApplyToQualitySets(context);
  if (event == kEventLockPackagePresets || event == kEventLockPackageQualitySets) {
    // For the package events `argument` points to a pointer to the main file's path. A null
    // argument becomes a null path, which both strip functions answer with 0.
    const char16_t* main = argument ? *static_cast<const char16_t* const*>(argument) : nullptr;
    return event == kEventLockPackagePresets ? LockStripPackagePresets(context, main)
                                             : LockStripPackageQualitySets(context, main);
  }
  return 0;
}

int LockEventHook(DriverContext* context, int event, void* argument, void* data) {
  // The two watermark events are answered first; every other event goes on to the shared hook,
  // which gives 0 for those it does not know.
  if (event == kEventLockSaveStampCopies) return LockSaveStampCopies(context);
  if (event == kEventLockDeleteStampCopies) return LockDeleteStampCopies(context);
  return LockEventHookNoUi(context, event, argument, data);
}

}  // namespace zema
