// The transfers between a settings file and the items: the item section (read from one
// in-memory copy of the file with a forward-moving key cursor, written as one section write),
// and the printer items and printer-option ranges, which go key by key. A write of any of them
// puts its file in place once (IniWriteBatch), whatever number of keys it wrote.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "clients/install_services.h"
#include "clients/outside_clients.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "items/item_helpers.h"
#include "modules/module_registry.h"
#include "storage/ini_access.h"
#include "storage/ini_batch.h"
#include "storage/ini_memory.h"
#include "storage/ini_view.h"
#include "storage/item_persistence.h"
#include "storage/path_text.h"
#include "storage/paths.h"
#include "storage/settings_checks.h"
#include "storage/settings_file.h"
#include "storage/version_convert.h"

namespace zema {
namespace {

constexpr char16_t kPrinterSection[] = u"ZEMAPrnSection";
constexpr char16_t kTemplateSection[] = u"ZEMARsdSection";
constexpr char16_t kTemplateFile[] = u"orvtmpl.txt";

struct FileBlock {
  void operator()(std::uint8_t* block) const { IniMemFree(block); }
};

bool IsLockItem(int id) {
  return id == item::zdmLockInfoLockInfo || (id >= 10418 && id <= 10433) || id == item::zdmLockDstResolutionBoth;
}

void ChooseSection(DriverContext* context, std::uint32_t flags, char16_t* section) {
  const bool reading = !(flags & kZstWrite);
  const char16_t* name = ContextGetPrinterName(context);
  if (flags & kZstCopy) {
    if (reading) name = ContextGetLanguageCode(context);
  } else if ((flags & kZstPackage) && reading) {
    name = ContextGetLanguageCode(context);
  } else if (flags & kZstTemplate) {
    name = kTemplateSection;
  }
  lstrcpynW(section, name, kIniSectionChars);
  IniSanitizeSection(section);
}

// The lock summary stands in for zdmLockInfoLockInfo while it is written.
class LockSummary {
 public:
  LockSummary(DriverContext* context, ModelItem* item) : context_(context), item_(item) {
    kept_ = ItemDescGetValue(context, item);
    ItemDescSetValue(context, item, ItemIsAnyLockSet(context) ? 1 : 0);
  }
  ~LockSummary() { ItemDescSetValue(context_, item_, kept_); }
  LockSummary(const LockSummary&) = delete;
  LockSummary& operator=(const LockSummary&) = delete;

 private:
  DriverContext* context_;
  ModelItem* item_;
  ItemValue kept_ = 0;
};

bool KeyPresent(const char16_t* path, const char16_t* section, const char16_t* key, const std::uint8_t* body) {
  constexpr char16_t kMissing[] = u"\x1";
  char16_t value[2] = {};
  if (body) {
    std::uint32_t position = 0;
    IniMemReadString(key, kMissing, value, 2, body, &position);
  } else {
    IniReadString(section, key, kMissing, value, 2, path);
  }
  return value[0] != kMissing[0];
}

// A preset file written with its preset group alone (by an older driver, or a copy of a package's
// preset made before presets held every setting) does not hold the other document settings: a
// preset applies what it holds and leaves those as they are. A missing key of the group itself
// is still a file that did not load.
bool PresetLacksOnlyDocumentSetting(std::uint32_t flags, const ModelItem* item) {
  return (flags & kZstPreset) && !(flags & kZstPresetOnly) && item && !(item->state & (kItemStatePreset * 3));
}

int WriteKey(DriverContext* context, ModelItem* item, const char16_t* path) {
  if (item->id != item::zdmLockInfoLockInfo) return IniWriteItem(nullptr, context, item, path, nullptr) ? 1 : 0;
  LockSummary summary(context, item);
  return IniWriteItem(nullptr, context, item, path, nullptr) ? 1 : 0;
}

}  // namespace

PrinterNameSlot::PrinterNameSlot(DriverContext* context) : context_(context) {
  lstrcpynW(kept_, ContextGetPrinterName(context), 261);
}
PrinterNameSlot::~PrinterNameSlot() { Restore(); }
void PrinterNameSlot::Set(const char16_t* name) {
  if (context_ && context_->work && name) lstrcpynW(context_->work->printer_name, name, kPrinterNameChars);
}
void PrinterNameSlot::Restore() { Set(kept_); }

int SettingsFileTransferItems(HANDLE printer, const char16_t* path, std::uint32_t flags, DriverContext* context) {
  if (!context || !context->work || !context->items || !context->items->rows) return 0;
  SettingsFileSetLastStatus(context, kZstStatusRan);
  if (!PathIsAbsolute(path)) return 0;
  char16_t section[kIniSectionChars] = {};
  ChooseSection(context, flags, section);
  const bool writing = (flags & kZstWrite) != 0;

  std::unique_ptr<std::uint8_t, FileBlock> file;
  const std::uint8_t* body = nullptr;
  SectionText text;
  if (!writing) {
    file.reset(IniMemLoad(path));
    if (!file) {
      SettingsFileSetLastStatus(context, kZstStatusUnreadable);
      return 0;
    }
    body = IniMemFindSection(section, file.get());
  }
  const HeaderSource source{path, section, body};
  const HeaderResult header = SettingsFileCheckHeader(source, flags, context, writing ? &text : nullptr);
  if (!header.accepted) {
    SettingsFileSetLastStatus(context, kZstStatusHeaderRefused);
    return 1;
  }
  if (flags == kZstRead && ItemIsAnyLockSet(context) && !SettingsFileCheckLocks(context, path, section, flags)) {
    SettingsFileSetLastStatus(context, kZstStatusLocked);
    return 0;
  }

  int result = header.written ? 1 : 0;
  std::uint32_t position = 0;
  const int count = context->items->count;
  const int end = (flags & kZstPrinterOptions) ? count : std::min(count, kZstItemsOfPlainFiles);
  for (int at = 0; at < end; ++at) {
    const int entry_id = context->items->rows[at].id;
    if (entry_id >= 720 && entry_id <= 937) continue;
    int id = entry_id, key_id = entry_id;
    if (flags & (kZstFreeSize | kZstSourceFreeSize)) {
      if (at >= 5) break;
      key_id = 938 + at;
      id = (flags & kZstFreeSize) ? key_id : 943 + at;
    }
    if (SettingsFileSkipsItem(context, flags, at, entry_id, id)) continue;
    ModelItem* item = ItemFind(context, id);
    if (!item) continue;
    char16_t number[12] = {};
    const char16_t* key = ItemGetName(context, key_id);
    if (!key || !*key) {
      if (at >= kUnnamedKeyedEntries) continue;
      char narrow[12] = {};
      std::snprintf(narrow, sizeof(narrow), "%d", key_id);
      for (int i = 0; narrow[i]; ++i) number[i] = static_cast<char16_t>(narrow[i]);
      key = number;
    }
    const ItemStoredAs file_key(item, section, key);
    if (writing) {
      if (!IniWriteItem(printer, context, item, path, &text)) result = 0;
      continue;
    }
    if (IniReadItem(context, item, path, body, body ? &position : nullptr)) {
      ItemMarkChanged(context, item);
      context->work->changed = 1;
    } else if (!KeyPresent(path, section, key, body) && !PresetLacksOnlyDocumentSetting(flags, item)) {
      // A key the file lacks is a failed read; an empty value is a read that leaves the item.
      result = 0;
    }
    if (flags == kZstRead && id == item::zdmPresetNo) ItemDescSetValue(context, item, 255);
  }
  // An older file of this generation is brought up to the model's version once its values are in.
  if (!writing && header.convert_from) ModelRunConvertScript(header.convert_from, header.convert_to, context);
  if (flags == kZstWrite) SettingsFileWritePrnSection(path, kZstPackage, context);
  if (writing) {
    text.text.push_back(u'\0');
    if (!IniWriteSection(section, text.text.c_str(), path)) result = 0;
  }
  ModuleTransferEvent event{flags, path};
  ModuleBroadcastEvent(context, kEventFileTransferred, &event);
  return result;
}

int SettingsFileTransferPrinterItems(const char16_t* path, std::uint32_t flags, DriverContext* context, int first_id,
                                     int last_id) {
  if (!context || !context->work || !PathIsAbsolute(path)) return 0;
  const bool exact_load = flags == kZstRead, exact_save = flags == kZstWrite;
  if (!exact_load && !exact_save) return 1;
  char16_t section[kIniSectionChars] = {};
  ChooseSection(context, flags, section);
  const bool printer_writable = exact_load && BidiCanWriteFlag(context);
  int result = 1;
  for (int id = first_id; id <= last_id; ++id) {
    const bool auth_mode = id == item::zdmPrnFuncAuthenticationMode || id == item::zdmPrnFuncAuthenticationSecureMode;
    if (!auth_mode && !(exact_save && IsLockItem(id))) continue;
    ModelItem* item = ItemFind(context, id);
    const char16_t* name = ItemGetName(context, id);
    if (!item || !name || !*name || ItemIsSecret(id)) continue;
    if (exact_save) {
      const ItemStoredAs key(item, section, name);
      result &= WriteKey(context, item, path);
      continue;
    }
    if (!printer_writable) continue;
    int read = 0;
    {
      const ItemStoredAs key(item, section, name);
      read = IniReadItem(context, item, path, nullptr, nullptr);
    }
    if (read && result) PrnDataWriteItem(context->printer, context, item);
    result &= read;
  }
  return result;
}

int SettingsFileTransferRange(const char16_t* path, std::uint32_t flags, DriverContext* context,
                              const char16_t* section, int first_id, int last_id) {
  if (!context || !PathIsAbsolute(path)) return 0;
  const bool writing = (flags & kZstWrite) != 0;
  IniWriteBatch batch;
  if (writing) batch.Hold(path);
  // The font tables are the printer's own, the installed options' fonts among them: a file holds
  // 0 for them, and what a file says of them is not taken (their pointers are in-process
  // addresses, which a file must neither give nor be given).
  ItemValue fonts[item::zdmInstOptionFont - item::zdmFontTableNum + 1] = {};
  for (int id = item::zdmFontTableNum; id <= item::zdmInstOptionFont; ++id) {
    fonts[id - item::zdmFontTableNum] = ItemGetValue(context, id, nullptr);
    if (writing) ItemSetValue(context, id, 0);
  }
  int result = 1;
  for (int id = first_id; id <= last_id; ++id) {
    if ((flags & kZstPackage) && id >= 10001 && id <= 10003) continue;
    ModelItem* item = ItemFind(context, id);
    const char16_t* name = ItemGetName(context, id);
    if (!item || !name || !*name || ItemIsSecret(id)) continue;
    const ItemStoredAs key(item, section, name);
    if (writing)
      result &= WriteKey(context, item, path);
    else
      IniReadItem(context, item, path, nullptr, nullptr);
  }
  for (int id = item::zdmFontTableNum; id <= item::zdmInstOptionFont; ++id)
    ItemSetValue(context, id, fonts[id - item::zdmFontTableNum]);
  if (writing && !batch.Commit()) result = 0;
  return result;
}

int SettingsFileTransferPrnSection(const char16_t* path, std::uint32_t flags, DriverContext* context) {
  if (!context) return 0;
  const bool writing = (flags & kZstWrite) != 0;
  char16_t section[kIniSectionChars] = {};
  lstrcpynW(section, !writing && (flags & kZstPackage) ? ContextGetLanguageCode(context) : kPrinterSection,
            kIniSectionChars);
  IniSanitizeSection(section);
  char16_t target[MAX_PATH] = {};
  if (writing && (flags & kZstPackage)) {
    if (!PathJoinSettingsDir(target, MAX_PATH, kTemplateFile, context) || !target[0]) return 0;
    path = target;
  }
  IniWriteBatch batch;
  if (writing) batch.Hold(path);
  const int options =
      SettingsFileTransferRange(path, flags, context, section, item::zdmServerLogCode, item::zdmLockDstResolutionBoth);
  const int names = SettingsFileTransferRange(path, flags, context, section, item::wdmPrintPostTray1Name,
                                              item::wdmMedia16NameCharSet);
  const bool committed = !writing || batch.Commit();
  return options && names && committed ? 1 : 0;
}

int SettingsFileReadPrnSection(const char16_t* path, std::uint32_t flags, DriverContext* context) {
  return SettingsFileTransferPrnSection(path, (flags | kZstRead) & ~kZstWrite, context);
}

int SettingsFileWritePrnSection(const char16_t* path, std::uint32_t flags, DriverContext* context) {
  return SettingsFileTransferPrnSection(path, flags | kZstWrite, context);
}

int SettingsFileTransferTemplate(HANDLE printer, const char16_t*, std::uint32_t flags, DriverContext* context) {
  char16_t target[MAX_PATH] = {};
  if (!PathJoinSettingsDir(target, MAX_PATH, kTemplateFile, context) || !target[0]) return 0;
  return SettingsFileTransferItems(printer, target, flags | kZstWrite | kZstTemplate, context);
}

int SettingsFileWriteTemplate(HANDLE printer, const char16_t* path, std::uint32_t flags, DriverContext* context) {
  if (!context || !context->work) return 0;
  PrinterNameSlot slot(context);
  if (flags == 0 || flags == 2 || flags == 0x8000 || flags == 0x8002) {
    ContextGetDriverName(context);
    slot.Set(context->work->driver_name);
  }
  return SettingsFileTransferTemplate(printer, path, flags, context);
}

int SettingsFileSaveDeviceSetup(DriverContext* context) {
  if (!context) return 0;
  char16_t package[MAX_PATH] = {};
  if (!InstallGetDriverIniDefaultPackage(package, context)) return 0;
  if (!PathResolveInDriverDir(package, MAX_PATH, context) || !PathIsAbsolute(package)) return 0;
  char16_t section[kIniSectionChars] = {};
  lstrcpynW(section, ContextGetLanguageCode(context), kIniSectionChars);
  IniWriteBatch batch;
  batch.Hold(package);
  const HeaderSource target{package, section, nullptr};
  const bool header = SettingsFileWriteHeader(target, nullptr, context, false);
  const std::uint32_t flags = kZstPackage | kZstWrite;
  const int options = SettingsFileTransferRange(package, flags, context, section, item::zdmServerLogCode,
                                                item::zdmLockDstResolutionBoth);
  const int names = SettingsFileTransferRange(package, flags, context, section, item::wdmPrintPostTray1Name,
                                              item::wdmMedia16NameCharSet);
  const bool committed = batch.Commit();
  return header && options && names && committed ? 1 : 0;
}

}  // namespace zema
