// Preset selection (56) and the chapter list (67). A set of 56 loads the settings file of one
// of the user's presets into the handle's settings; its get describes a preset by name and
// comment. 67 switches chapters on and off and adds, deletes, clears and reads the entries of
// the chapter list, which the chapter module owns and reads afresh from the stored settings.
#include <cstdlib>
#include <cstring>
#include <string>

#include "api/api_errors.h"
#include "api/api_levels.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_checks.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "modules/module_registry.h"
#include "status/status_dispatch.h"
#include "status/status_items.h"
#include "status/status_modules.h"
#include "status/status_table.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/settings_file.h"
#include "storage/user_list_presets.h"
#include "system/services.h"

namespace zema {
// Named for this file: the sources of a library are compiled together.
namespace status_preset {

constexpr std::uint32_t kCapsPresetCount = 85;
constexpr std::int32_t kPresetSize = 824;
// The number counts from 1. In a get, 0 asks for the selected preset.
constexpr std::uint32_t kPresetNumberOffset = 816;
// Below this level a get has to name its preset, and 0 is refused.
constexpr std::int32_t kSelectedPresetLevel = 14;
// The stored selection that stands for no preset at all.
constexpr std::int32_t kNoPreset = 255;
constexpr std::uint32_t kPresetLoadFlags = kZstPreset | kZstQuiet;
constexpr int kKeyChars = 32;
constexpr DWORD kPathChars = 1025;

// Both bounds are valid page numbers.
constexpr std::int32_t kFirstPage = 1, kLastPage = 30000;
constexpr std::int32_t kRangeKindLevel = 15;
// Kind 1 is accepted as well, but uses neither tray nor side.
constexpr std::int32_t kKindTray = 0, kKindRange = 3;

std::uint32_t Unsigned(const void* record, std::uint32_t offset) { return StatusRecordU32(record, offset); }
void Put(void* record, std::uint32_t offset, std::uint32_t value) { StatusRecordSetU32(record, offset, value); }

// ---- Presets ---------------------------------------------------------------------------------

// Applies the preset of the key: its settings file (preset 0's when the key names none) is loaded,
// the selected watermark taken again from the stored list, the values cached under the key and
// the modules revalidated. Unlike the property sheets' form it reads no cache and shows nothing.
void DrvPresetApplyByKey(DriverContext* context, const char16_t* key) {
  // The buffer keeps its full length of 1025 after the reads, so the path ends at its first null
  // character and not at size().
  std::u16string path(kPathChars, u'\0');
  const char16_t* ini = PathGetSettingsIni(context);
  const char16_t* section = ContextGetPrinterSection(context);
  // The empty default leaves the first character null when the key is missing, which is what the
  // test below looks for.
  IniReadString(section, key, u"", path.data(), MAX_PATH, ini);
  SettingsFileSetLastStatus(context, kZstStatusRan);
  if (path[0] == u'\0') {
    // The fallback builds preset 0's own key and reads its path into the same buffer.
    char16_t first[kKeyChars] = {};
    PresetFormatKey(first, 0, 0);
    IniReadString(section, first, u"", path.data(), MAX_PATH, ini);
  }
  // Passing c_str() rather than the whole string lets the path end at its first null character.
  SettingsFileLoad(context->printer, path.c_str(), kPresetLoadFlags, context);
  PresetReselectWatermark(context);
  // Stored under the key that was asked for, even when the settings came from preset 0's file.
  PresetCacheValues(context, key, kPresetCacheStore);
  // Comes last, so the modules see the loaded settings and the watermark taken from the list.
  ModuleRevalidateAll(context);
}

void DrvPresetApply(DriverContext* context, std::int32_t index) {
  // The index counts from 0, and one outside the table is silently ignored.
  if (index < 0 || index >= kPresetEntries) return;
  char16_t key[kKeyChars] = {};
  PresetFormatKey(key, index, 0);
  DrvPresetApplyByKey(context, key);
}

std::int32_t SetPreset(DriverContext* context, std::uint32_t number, const void* record) {
  const std::uint32_t version = StatusSetVersion(number, record);
  // Setting needs version 2 or later, whatever else the table allows.
  if (version < 2 || !StatusVersionAllowed(number, version)) return -1;
  const std::uint32_t preset = Unsigned(record, kPresetNumberOffset);
  // The number is unsigned, so a negative one from the caller becomes very large and fails the
  // upper test.
  if (preset < 1 || preset > static_cast<std::uint32_t>(PresetGetCount(context))) return -1;
  // The record counts from 1 and the setting from 0: preset 3 is stored as 2. StatusPresetVerify
  // takes off the same 1.
  ItemSetValue(context, item::zdmPresetNo, static_cast<std::int32_t>(preset - 1));
  DrvPresetApply(context, static_cast<std::int32_t>(preset - 1));
  DrvSaveArea3Settings(context);
  return 1;
}

std::int32_t GetPreset(DriverContext* context, void* record, std::uint32_t version) {
  // The capability is asked before anything else, so a model without presets does not even give
  // the record's size.
  if (!StatusCapsAnswers(context, kCapsPresetCount)) return -1;
  if (!record) return kPresetSize;
  // Checked after the size request, so asking for the size works with any version.
  if (!StatusVersionAllowed(56, version)) return StatusSetError(context, kApiErrorRecordLevel), -1;
  const std::int32_t asked = StatusRecordI32(record, kPresetNumberOffset);
  if (asked == 0 && DrvApiGetLevel() < kSelectedPresetLevel) return StatusSetError(context, kApiErrorRefused), -1;
  if (asked != 0 && (asked < 1 || asked > PresetGetCount(context))) return StatusSetError(context, kApiErrorRefused), -1;
  const std::int32_t selected = StatusValue(context, item::zdmPresetNo);
  // A number asked for is used as it is. Otherwise the selection is turned back to counting from
  // 1: a stored 4 gives 5, and a stored 255 gives 0, which means that none is selected.
  const std::int32_t preset = asked != 0 ? asked : (selected == kNoPreset ? 0 : selected + 1);
  if (preset == 0) {
    // With no preset there is nothing to read, so the texts are cleared, terminator included,
    // instead of leaving the caller's old bytes in them.
    std::memset(static_cast<char*>(record) + kNameOffset, 0, kNameChars + 1);
    std::memset(static_cast<char*>(record) + kCommentOffset, 0, kCommentChars + 1);
    return kPresetSize;
  }
  char16_t name[kKeyChars] = {}, comment[kKeyChars] = {};
  // The last argument picks the key: 0 for the settings file's path, 1 for the name and 2 for the
  // comment.
  PresetFormatKey(name, preset - 1, 1);
  PresetFormatKey(comment, preset - 1, 2);
  StatusReadPresetTexts(ContextGetPrinterSection(context), name, comment, PathGetSettingsIni(context), record);
  return kPresetSize;
}

// ---- Chapters --------------------------------------------------------------------------------

// The chapter module reads its entries afresh from the stored settings.
std::uint32_t ReloadChapters(DriverContext* context) {
  // The flag has to be cleared before the load is requested, or the module would still count as
  // loaded. The count returned is read after that request.
  if (context->work) context->work->chapter_loaded = 0;
  ModuleRequestDeferredLoad(context);
  return static_cast<std::uint32_t>(StatusValue(context, item::wdmChapterNum));
}

struct ChapterFields {
  // The operation is 0 to switch, 1 to add, 2 to delete and 3 to clear. The entry counts from 1.
  std::uint32_t version, on, operation, entry;
  // The last page counts from version 2 on and is 0 for an older record.
  std::int32_t page, kind, tray, side, last;
};
ChapterFields ChapterOf(const void* record, std::uint32_t version) {
  return {version,
          Unsigned(record, 4),
          Unsigned(record, 8),
          Unsigned(record, 16),
          StatusRecordI32(record, 20),
          StatusRecordI32(record, 24),
          StatusRecordI32(record, 28),
          StatusRecordI32(record, 32),
          version >= 2 ? StatusRecordI32(record, 36) : 0};
}
bool IsPage(std::int32_t page) { return page >= kFirstPage && page <= kLastPage; }

// Checks the fields by kind, stores them as the current chapter settings and then has the module
// add the entry. The module can still refuse it, which is reported as a conflict.
std::int32_t AddChapter(DriverContext* context, const ChapterFields& c) {
  if (!IsPage(c.page) || (c.kind != kKindTray && c.kind != 1 && c.kind != kKindRange)) return -1;
  if (c.kind == kKindRange && DrvApiGetLevel() < kRangeKindLevel) return -1;
  if (c.kind == kKindTray) {
    if (StatusValueRefused(context, item::wdmChapterTray, c.tray)) return -1;
    if (c.side < 0 || c.side > 2) return -1;
    // Side 2 needs duplex to be switched on; without it the request is a conflict, not a bad
    // value.
    if (c.side == 2 && StatusValue(context, item::zdmFuncSelectDuplex) == 0)
      return StatusSetError(context, kApiErrorConflict), -1;
    // The tray is stored ahead of the other settings so that the check of the side on the next
    // line is made with this tray in place.
    ItemSetValue(context, item::wdmChapterTray, c.tray);
    if (DrvIsValueAllowed(context, item::wdmChapterPrint, c.side) == kCheckHidden)
      return StatusSetError(context, kApiErrorConflict), -1;
  } else if (c.kind == kKindRange) {
    if (StatusValueRefused(context, item::wdmChapterTray, c.tray)) return -1;
    // A range may be a single page: 5 to 5 passes, 5 to 4 does not. A version-1 record has no last
    // page, so there is nothing to compare.
    if (c.version >= 2 && (!IsPage(c.last) || c.last < c.page)) return -1;
  }
  ItemSetValue(context, item::zdmFuncSelectChapter, static_cast<std::int32_t>(c.on));
  ItemSetValue(context, item::wdmChapterKind, c.kind);
  // The page is kept as text, which is why VerifyChapters parses it back into a number.
  StatusSetSettingText(context, item::wdmChapterPage, std::to_string(c.page));
  if (c.kind == kKindTray || c.kind == kKindRange) ItemSetValue(context, item::wdmChapterTray, c.tray);
  if (c.kind == kKindTray) ItemSetValue(context, item::wdmChapterPrint, c.side);
  DrvModuleRecord op{};
  // The operation record carries just the two page numbers. Kind, tray and side were put into the
  // settings above, so those writes must stay before the call.
  op.a[0] = static_cast<std::uint32_t>(c.page);
  op.a[2] = static_cast<std::uint32_t>(c.last);
  DrvModuleOperation(context, kModuleChapterAdd, &op);
  // Each operation reports failure in its own slot: add in a[3], delete in a[1] and clear in a[0].
  if (op.a[3] != 0) return StatusSetError(context, kApiErrorConflict), -1;
  return 1;
}

std::int32_t SetChapters(DriverContext* context, std::uint32_t number, const void* record) {
  const std::uint32_t version = StatusSetVersion(number, record);
  if (!StatusVersionAllowed(number, version)) return -1;
  const ChapterFields c = ChapterOf(record, version);
  if (c.on > 1) return -1;
  // Reloaded first, so that the entry number and the tests for an empty list work with the stored
  // list and not with an older count.
  const std::uint32_t count = ReloadChapters(context);
  if (c.operation == 0) {
    // Chapters cannot be switched on while the list is empty; the call still succeeds and leaves
    // them off.
    ItemSetValue(context, item::zdmFuncSelectChapter, c.on == 1 && count == 0 ? 0 : static_cast<std::int32_t>(c.on));
    return 1;
  }
  ItemSetValue(context, item::zdmFuncSelectChapter, 1);
  if (c.operation < 1 || c.operation > 3) return -1;
  // Valid entries run from 1 to the count, so with an empty list each delete is refused.
  if (c.operation == 2 && (c.entry < 1 || c.entry > count)) return -1;
  if (c.operation == 1) return AddChapter(context, c);
  DrvModuleRecord op{};
  if (c.operation == 2) {
    // The module counts entries from 0: the caller's entry 3 goes out as 2.
    op.a[0] = c.entry - 1;
    DrvModuleOperation(context, kModuleChapterDelete, &op);
    if (op.a[1] != 0) return StatusSetError(context, kApiErrorFailed), -1;
    // The count was taken before the delete, so 1 means that the last entry has just gone and
    // chapters go off. Otherwise the record's own switch decides.
    ItemSetValue(context, item::zdmFuncSelectChapter, count == 1 ? 0 : static_cast<std::int32_t>(c.on));
    return 1;
  }
  DrvModuleOperation(context, kModuleChapterClear, &op);
  if (op.a[0] != 0) return StatusSetError(context, kApiErrorFailed), -1;
  // An empty list leaves nothing to apply, so the switch goes off with it.
  ItemSetValue(context, item::zdmFuncSelectChapter, 0);
  return 1;
}

// Works on the settings as they stand, without reloading the list as the set and the get do.
std::int32_t VerifyChapters(DriverContext* context, std::uint32_t number, const void* record) {
  const ChapterFields c = ChapterOf(record, StatusSetVersion(number, record));
  const std::int32_t count = StatusValue(context, item::wdmChapterNum);
  const std::int32_t on = StatusValue(context, item::zdmFuncSelectChapter);
  switch (c.operation) {
    // Follows the rule in SetChapters: with an empty list the switch must be off, whatever the
    // record asked for.
    case 0: return on == (count != 0 ? static_cast<std::int32_t>(c.on) : 0) ? 1 : -1;
    case 1:
      if (count == 0 || on != static_cast<std::int32_t>(c.on) || StatusValue(context, item::wdmChapterKind) != c.kind)
        return -1;
      if (std::strtol(StatusSettingText(context, item::wdmChapterPage).c_str(), nullptr, 10) != c.page) return -1;
      // Compares just the fields that AddChapter stores for this kind: the tray for kinds 0 and 3,
      // the side for kind 0.
      if ((c.kind == kKindTray || c.kind == kKindRange) && StatusValue(context, item::wdmChapterTray) != c.tray)
        return -1;
      if (c.kind == kKindTray && StatusValue(context, item::wdmChapterPrint) != c.side) return -1;
      return 1;
    // After a delete an empty list must go with a switch that is off; with entries left either
    // state is accepted.
    case 2: return count != 0 || on == 0 ? 1 : -1;
    case 3: return count == 0 && on == 0 ? 1 : -1;
    default: return 1;
  }
}

std::int32_t GetChapters(DriverContext* context, void* record, std::uint32_t version) {
  // The version is checked even for a size request, because the size depends on it.
  if (!StatusVersionAllowed(67, version)) return StatusSetError(context, kApiErrorRecordLevel), -1;
  const auto size = static_cast<std::int32_t>(DrvStatusVersion(67, version).size);
  if (!record) return size;
  const std::uint32_t count = ReloadChapters(context);
  const std::uint32_t entry = Unsigned(record, 16);
  // Entry 0 is valid and asks for the switch and the count alone.
  if (entry > count) return StatusSetError(context, kApiErrorRefused), -1;
  ModuleRevalidateAll(context);
  DrvSaveArea3Settings(context);
  Put(record, 4, static_cast<std::uint32_t>(StatusValue(context, item::zdmFuncSelectChapter)));
  // Read again instead of using the count from above, because the modules have been revalidated
  // since.
  Put(record, 12, static_cast<std::uint32_t>(StatusValue(context, item::wdmChapterNum)));
  if (entry != 0) {
    DrvModuleRecord op{};
    op.a[0] = entry - 1;
    DrvModuleOperation(context, kModuleChapterEntry, &op);
    // Slots 1 to 4 go to offsets 20, 24, 28 and 32, the places from which ChapterOf reads page,
    // kind, tray and side.
    for (std::uint32_t i = 1; i <= 4; ++i) Put(record, 16 + 4 * i, op.a[i]);
    // The last page comes from slot 5 and has a place in the record from version 2 on.
    if (version >= 2) Put(record, 36, op.a[5]);
  }
  return size;
}

}  // namespace status_preset

std::int32_t StatusPresetSet(DriverContext* context, std::uint32_t number, void* record, void*, std::int32_t) {
  using namespace status_preset;
  // A number other than 56 is handled as the chapter list, here and in the verify and the get.
  return number == 56 ? SetPreset(context, number, record) : SetChapters(context, number, record);
}

std::int32_t StatusPresetVerify(DriverContext* context, std::uint32_t number, void* record, void*, std::int32_t) {
  using namespace status_preset;
  // The subtraction is unsigned: a record number of 0 wraps to 0xFFFFFFFF and so does not match a
  // selected preset 0.
  if (number == 56)
    return Unsigned(record, kPresetNumberOffset) - 1 ==
                   static_cast<std::uint32_t>(StatusValue(context, item::zdmPresetNo))
               ? 1
               : -1;
  return VerifyChapters(context, number, record);
}

std::int32_t StatusPresetGet(DriverContext* context, std::uint32_t number, void* record, std::uint32_t version) {
  using namespace status_preset;
  return number == 56 ? GetPreset(context, record, version) : GetChapters(context, record, version);
}

}  // namespace zema
