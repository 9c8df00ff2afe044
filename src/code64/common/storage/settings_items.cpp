// Which items each kind of settings file holds.
#include <cstdint>

#include "context/driver_context.h"
#include "features/chapters/chapter_module.h"
#include "items/item_ids.h"
#include "tables/fixed_tables.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "modules/build_features.h"
#include "modules/module_registry.h"
#include "storage/item_persistence.h"
#include "storage/settings_file.h"

namespace zema {
namespace {

constexpr int kFixedListNotPrinterOptions = 5;
constexpr int kCustomMediaSwitch = 12;

bool IdBetween(int id, int low, int high) { return id >= low && id <= high; }

// Items that describe the devmode itself rather than a setting: its header, the model and
// driver it belongs to, what kind of machine that model is (a colour model, its feed) and the
// versions of its parts. The devmode's own checks and the printer's capabilities rest on them, so
// they are the context's and never come from a file: a file saved on a printer of the other
// sample model (the administrator's default package among them) would else make a colour
// printer answer that it prints no colour.
bool DescribesDevmode(int id) {
  if (IdBetween(id, item::zdmMachineTypeColor, item::zdmMachineType7)) return true;
  switch (id) {
    case item::dmDeviceName: case item::dmSpecVersion: case item::dmDriverVersion: case item::dmSize:
    case item::dmDriverExtra: case item::zdmMachineID: case item::zdmDriverType: case item::zdmDriverID:
    case item::wdmDriverFileName: case item::wdmDriverVersion: case item::zdmSystemVersion:
    case item::zdmEmulationVersion:
      return true;
    default:
      return false;  // the model strings of the private header (720-937) no transfer takes at all
  }
}

bool IsJobSecretOrFile(int id) {
  return id == item::zdmJOBPassword || id == item::zdmStoredPassword || IdBetween(id, 610, 612) ||
         id == item::zdmPrintAndSavePassword || id == item::zdmPrintAndSaveFileName || id == item::wdmJOBPassword ||
         id == item::wdmStoredPassword;
}

// What a file read for the document's settings leaves as it is: the model strings, the printer's
// options and names, the job's passwords and file names, what the printer says it can notify and
// the disk space. They are the printer's or the job's, whatever a file saved with them says.
bool KeptFromDocumentFiles(int id) {
  return IdBetween(id, 0, 5) || IdBetween(id, 720, 937) || IdBetween(id, 1337, 1630) || IdBetween(id, 10001, 10442) ||
         IsJobSecretOrFile(id) || id == item::zdmSupportFunc2SelectJobComplete ||
         id == item::zdmSupportFunc2SelectJobErr || id == item::zdmDiskSpace;
}

// What a preset does not give back although its file holds it: which preset is selected, and
// the chapter switch and list, whose entries the chapter module keeps with the printer's settings
// (a preset's count of them would not match the entries).
bool KeptFromPresets(int id) {
  return id == item::zdmPresetNo || id == item::zdmFuncSelectChapter || ChapterIsChapterItem(id);
}

// Module event 6: a module may keep an item out of every settings file.
struct FileItemEvent {
  std::int32_t item;
  std::int32_t answer;
};

std::uint64_t StateBits(const ModelItem* item, std::uint64_t field) { return item ? item->state & (field * 3) : 0; }

}  // namespace

bool SettingsFileIsPrinterItem(int id) {
  return IdBetween(id, 10001, 10442) && !ModelIsInFixedList(kFixedListNotPrinterOptions, id);
}

bool SettingsFileIsCustomMediaItem(DriverContext* context, int id) {
  return IdBetween(id, 1582, 1630) && IsFeatureLevel(5) && SysIsBuildFeatureOn(kCustomMediaSwitch) &&
         ModelHasOption(context, 1);
}

bool SettingsFileSkipsItem(DriverContext* context, std::uint32_t flags, int position, int entry_id, int id) {
  const ModelItem* entry = ItemFind(context, entry_id);
  const ModelItem* item = ItemFind(context, id);
  const bool reading = (flags & kZstRead) != 0;
  const bool exact_load = flags == kZstRead;
  // A plain save leaves the job's own values out whether or not it is quiet.
  const bool plain_save = (flags & ~kZstQuiet) == kZstWrite;
  // Secrets are kept by the job-code library alone: no kind of file carries them, and a file
  // that still holds one from an older driver gives it to nobody.
  if (ItemIsSecret(id)) return true;
  if (reading && DescribesDevmode(id)) return true;

  // A preset gives back every document setting its file holds (paper, orientation, copies as
  // much as the finishing), and so does the copy made of a package's preset; only the preset
  // import and export that ask for it keep to the preset group. Which preset is selected is the
  // context's, not the file's.
  if ((flags & kZstPreset) && (flags & kZstPresetOnly) && !StateBits(entry, kItemStatePreset)) return true;
  if ((flags & kZstPreset) && reading && (KeptFromDocumentFiles(id) || KeptFromPresets(id))) return true;
  if ((flags & kZstQuality) && !StateBits(entry, kItemStateQuality)) return true;
  if ((flags & kZstStamp) && !StateBits(entry, kItemStateWatermark)) return true;
  // Only watermark entries carry the tile details, so no other file is read for them either.
  if (!(flags & kZstStamp) && IdBetween(entry_id, 1054, 1064)) return true;
  if ((flags & kZstPackage) && IdBetween(entry_id, 0, 5)) return true;

  FileItemEvent query{id, 0};
  ModuleBroadcastEvent(context, kEventFileItem, &query);
  if (query.answer == 1) return true;
  if ((flags & kZstArea3Only) && (!item || ItemArea(*item) != 3)) return true;
  if ((flags & kZstPrinterOptions) && !SettingsFileIsPrinterItem(id) && !SettingsFileIsCustomMediaItem(context, id))
    return true;
  if (exact_load && KeptFromDocumentFiles(id)) return true;
  if ((flags & kZstTemplate) && !StateBits(item, kItemStatePreset)) return true;
  if (id == 0 || IdBetween(id, 1145, 1147) || id == item::wdmChkAuthenticationNetworkKey) return true;
  if ((flags & kZstPackage) &&
      (id == item::zdmFunc2SelectJobComplete || id == item::zdmFunc2SelectJobErr ||
       id == item::zdmSupportFunc2SelectJobComplete || id == item::zdmSupportFunc2SelectJobErr))
    return true;
  if (IdBetween(id, 1235, 1250)) return true;
  if (plain_save && (IsJobSecretOrFile(id) || id == item::zdmDiskSpace)) return true;
  // A package's settings are written as a plain file writes them, without the job's passwords,
  // file names and disk space; its load does not ask for them either.
  if (reading && (flags & kZstPackage) && (IsJobSecretOrFile(id) || id == item::zdmDiskSpace)) return true;
  const char16_t* name = ItemGetName(context, id);
  if ((!name || !*name) && position >= kUnnamedKeyedEntries) return true;
  return false;
}

bool SettingsFilePresetReads(DriverContext* context, int position) {
  if (!context || !context->items || position < 0 || position >= context->items->count) return false;
  if (position >= kZstItemsOfPlainFiles) return false;
  const int id = context->items->rows[position].id;
  return !IdBetween(id, 720, 937) && !SettingsFileSkipsItem(context, kZstPreset | kZstRead, position, id, id);
}

}  // namespace zema
