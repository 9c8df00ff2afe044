// The administrator's default section of the settings INI and its synchronisation with
// "LockDefaultData". The section is an exact plain settings-file section under the printer's
// name followed by ".DefaultSection", with the printer options after it key by key.
#include "storage/admin_defaults.h"

#include <cstring>
#include <vector>

#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_checks.h"
#include "items/item_helpers.h"
#include "storage/ini_access.h"
#include "storage/ini_batch.h"
#include "storage/ini_view.h"
#include "storage/path_text.h"
#include "storage/paths.h"
#include "storage/settings_checks.h"
#include "storage/settings_file.h"

namespace zema {
namespace {

constexpr char16_t kSectionSuffix[] = u".DefaultSection";
constexpr char16_t kPresenceKey[] = u"zdmMachineID";  // the name of item 35

// The ranges of the printer options that follow the settings in the section (10001-10003, the
// print-log values, are the printer's own and stay out).
struct IdRange {
  int first, last;
};
constexpr IdRange kOptionRanges[] = {{10001, 10442}, {1540, 1630}};
// The ranges re-checked when the stored image becomes the working devmode.
constexpr IdRange kRecheckRanges[] = {{35, 719}, {10001, 10442}, {1540, 1630}};

// The settings INI path and the section name, both copied: the context's buffers are rebuilt by
// every path and name call.
struct DefaultSectionPlace {
  explicit DefaultSectionPlace(DriverContext* context) {
    lstrcpynW(ini, PathGetSettingsIni(context), MAX_PATH);
    lstrcpynW(section, ContextGetPrinterName(context), kIniSectionChars);
    const int length = lstrlenW(section);
    lstrcpynW(section + length, kSectionSuffix, kIniSectionChars - length);
    IniSanitizeSection(section);
  }
  char16_t ini[MAX_PATH] = {};
  char16_t section[kIniSectionChars] = {};
};

int TransferOptions(const DefaultSectionPlace& place, std::uint32_t flags, DriverContext* context) {
  int result = 1;
  for (const IdRange& range : kOptionRanges)
    result &= SettingsFileTransferRange(place.ini, flags | kZstPackage, context, place.section, range.first, range.last);
  return result;
}

}  // namespace

void ItemRecheckRange(DriverContext* context, int first_id, int last_id) {
  for (int id = first_id; id <= last_id; ++id) {
    const ModelItem* item = ItemFind(context, id);
    if (!item) continue;
    ItemValidateValue(id, static_cast<std::int32_t>(ItemDescGetValue(context, item)), context);
  }
}

DefaultSection SettingsFileReadDefaultSection(DriverContext* context) {
  if (!context || !context->work) return DefaultSection::kAbsent;
  const DefaultSectionPlace place(context);
  char16_t machine[kIniSectionChars] = {};
  if (!PathIsAbsolute(place.ini) || IniReadString(place.section, kPresenceKey, u"", machine, kIniSectionChars, place.ini) == 0)
    return DefaultSection::kAbsent;
  std::uint32_t status = kZstStatusRan;
  {
    PrinterNameSlot slot(context);
    slot.Set(place.section);
    SettingsFileTransferItems(context->printer, place.ini, kZstRead, context);
    status = SettingsFileGetLastStatus(context);
  }
  // A section this model or the administrator's locks refuse is not read at all, its printer
  // options included: they belong to the settings it came with.
  if (status != kZstStatusRan) return DefaultSection::kRefused;
  // The options are read key by key, several hundred of them: from one read of the section.
  IniSectionReads whole(place.ini, place.section);
  TransferOptions(place, kZstRead, context);
  return DefaultSection::kRead;
}

int SettingsFileWriteDefaultSection(DriverContext* context) {
  if (!context || !context->work) return 0;
  const DefaultSectionPlace place(context);
  // The section and its options go into the file in one step, and only whole: written key by key,
  // a writer cut half-way left a section of new and old values that read as the defaults.
  IniWriteBatch batch;
  batch.Hold(place.ini);
  int items = 0;
  {
    PrinterNameSlot slot(context);
    slot.Set(place.section);
    items = SettingsFileTransferItems(context->printer, place.ini, kZstWrite, context);
  }
  const int options = TransferOptions(place, kZstWrite, context);
  return items && options && batch.Commit() ? 1 : 0;
}

int PrnDataSyncDefaultSettings(DriverContext* context) {
  if (!context || !context->work || !context->working_devmode || !context->work->lock_default_devmode) return 0;
  std::uint8_t* working = context->working_devmode;
  std::uint8_t* defaults = context->work->lock_default_devmode;
  const std::uint32_t size = DevmodeGetWorkSize();
  const std::vector<std::uint8_t> kept(working, working + size);

  const DefaultSection section = SettingsFileReadDefaultSection(context);
  const bool stored_image = section != DefaultSection::kRead && PrnDataReadLockDefaultData(context->printer, context);
  // A refused section stays as the administrator left it, and so does "LockDefaultData": the
  // two cannot be brought in step, which the caller is told.
  if (section == DefaultSection::kRefused) return 0;
  if (stored_image) {
    std::memcpy(working, defaults, size);
    for (const IdRange& range : kRecheckRanges) ItemRecheckRange(context, range.first, range.last);
  }
  // Without either store the working settings become the administrator's defaults.
  std::memcpy(defaults, working, size);
  const int image_written = PrnDataWriteLockDefaultData(context->printer, context);
  const int section_written = SettingsFileWriteDefaultSection(context);
  std::memcpy(working, kept.data(), size);
  return image_written && section_written ? 1 : 0;
}

}  // namespace zema
