// The user's presets: applying one (from the context's value cache when it was applied before,
// else from its settings file, preset 0 standing in for a file that cannot be read), saving one
// with its name and comment, naming a new preset file, and rewriting them all.
#include <cstring>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "context/context_open.h"
#include "library/core_variant.h"
#include "context/driver_context.h"
#include "context/devmode_sizes.h"
#include "devmode/field_apply.h"
#include "system/memory.h"
#include "texts/messages.h"
#include "system/services.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "modules/undo.h"
#include "storage/folders.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/preset_files.h"
#include "storage/settings_checks.h"
#include "storage/settings_file.h"
#include "modules/module_registry.h"
#include "storage/user_list_presets.h"
#include "storage/user_lists.h"

namespace zema {
namespace {

constexpr int kPresetEntryChars = 32;
constexpr int kPresetTextChars = 1024;
constexpr int kFileNames = 10000;
constexpr unsigned kMessageUnreadablePreset = 10023, kMessageDamagedPreset = 10055;
constexpr char16_t kPartSuffixes[3][8] = {u"", u"Name", u"Comment"};

bool ReadKey(DriverContext* context, const char16_t* key, char16_t* out, int size) {
  out[0] = u'\0';
  if (!key) return false;
  IniReadString(ContextGetPrinterSection(context), key, u"", out, static_cast<DWORD>(size), PathGetSettingsIni(context));
  return out[0] != u'\0';
}

// Name and comment keys of a preset key.
void PartKey(const char16_t* key, int part, char16_t* out) { wsprintfW(out, u"%s%s", key, kPartSuffixes[part]); }

// The cache holds what applying a preset sets: every item its file is read for, and the
// watermark entry the re-selection loads.
bool IsCached(DriverContext* context, int position) {
  const ModelItem& item = context->items->rows[position];
  return (item.state & (kItemStateWatermark * 3)) || SettingsFilePresetReads(context, position);
}

// The index whose "PresetList%d" text is the key; -1 for none.
int CacheIndex(const char16_t* key) {
  if (!key) return -1;
  for (int i = 0; i < kPresetEntries; ++i) {
    char16_t entry[kPresetEntryChars] = {};
    PresetFormatKey(entry, i, 0);
    if (lstrcmpW(entry, key) == 0) return i;
  }
  return -1;
}

// Bytes of a cached item: its own bytes, a single-bit item's value as one byte.
std::uint32_t CachedSize(const ModelItem& item) { return ItemIsBitKind(ItemKind(item)) ? 1 : ItemSize(item); }

std::uint32_t BlockSize(DriverContext* context) {
  std::uint32_t size = 0;
  for (int i = 0; i < context->items->count; ++i)
    if (IsCached(context, i)) size += CachedSize(context->items->rows[i]);
  return size;
}

void StorePresets(DriverContext* context, std::uint8_t* block) {
  std::uint32_t at = 0;
  for (int i = 0; i < context->items->count; ++i) {
    const ModelItem& item = context->items->rows[i];
    if (!IsCached(context, i)) continue;
    const std::uint32_t size = CachedSize(item);
    if (ItemIsBitKind(ItemKind(item))) {
      block[at] = ItemDescGetValue(context, &item) ? 1 : 0;
    } else if (const std::uint8_t* bytes = ItemDescGetValuePtr(context, &item)) {
      std::memcpy(block + at, bytes, size);
    }
    at += size;
  }
}

void Restore(DriverContext* context, const std::uint8_t* block) {
  std::uint32_t at = 0;
  for (int i = 0; i < context->items->count; ++i) {
    ModelItem& item = context->items->rows[i];
    if (!IsCached(context, i)) continue;
    const std::uint32_t size = CachedSize(item);
    // A single-bit item sets or clears its own bit only: its neighbours in the word stay.
    if (ItemIsBitKind(ItemKind(item))) {
      ItemDescSetValue(context, &item, block[at]);
    } else if (std::uint8_t* bytes = ItemDescGetValuePtr(context, &item)) {
      std::memcpy(bytes, block + at, size);
    }
    at += size;
  }
}

void SetText(DriverContext* context, int id, const char16_t* text) {
  if (ModelItem* item = ItemFind(context, id)) ItemDescSetString(context, item, text);
}

// What follows the load of a preset's values, wherever they came from: the preset's name and
// comment, the watermark its settings select, the cache of the key, and the rules of every
// module run again over the new values. A non-empty `unreadable` is the preset's own file that
// could not be used, which the person is told of by name.
void FinishApply(DriverContext* context, const char16_t* key, const char16_t* unreadable) {
  char16_t part[kPresetEntryChars + 8] = {}, text[kPresetTextChars] = {};
  PartKey(key, 1, part);
  ReadKey(context, part, text, kPresetTextChars);
  SetText(context, item::wdmPresetName, text);
  PartKey(key, 2, part);
  ReadKey(context, part, text, kPresetTextChars);
  SetText(context, item::wdmPresetComment, text);
  PresetReselectWatermark(context);
  if (unreadable && unreadable[0] && GetCoreVariant() == CoreVariant::Ui)
    ResMessageBoxWithText(context, GetActiveWindow(), kMessageUnreadablePreset, unreadable);
  ModuleRevalidateAll(context);
  // The cache holds what the pick gave, after the rules: the settings are the preset's while they
  // equal it.
  PresetCacheValues(context, key, kPresetCacheStore);
}

}  // namespace

void PresetReselectWatermark(DriverContext* context) {
  const std::int32_t entry = ItemGetUiValue(context, item::zdmWmID, nullptr);
  if (ItemGetUiValue(context, item::zdmFuncSelectWaterMark, nullptr) != 0 && entry >= 0 && entry < UserListGetStampCount(context)) {
    const std::int32_t kind = ItemGetUiValue(context, item::zdmWmKind, nullptr);
    if (kind >= 1 && kind <= 3) {
      UserListLoadStamp(context, entry);
      ItemSetUiValue(context, item::zdmWmID, entry);
    }
    return;
  }
  ItemSetUiValue(context, item::zdmFuncSelectWaterMark, 0);
  ItemSetUiValue(context, item::zdmWmID, 0);
}

void PresetFormatKey(char16_t* buffer, int index, int part) {
  if (!buffer) return;
  if (part < 0 || part > 2) part = 0;
  wsprintfW(buffer, u"PresetList%d%s", index, kPartSuffixes[part]);
}

int PresetWriteKeyTexts(DriverContext* context, const char16_t* key, const char16_t* name, const char16_t* comment) {
  if (!context || !key || lstrlenW(key) >= kPresetEntryChars) return 0;
  const char16_t* ini = PathGetSettingsIni(context);
  const char16_t* values[] = {name, comment};
  int written = 1;
  for (int i = 0; i < 2; ++i) {
    char16_t part[kPresetEntryChars + 8] = {};
    PartKey(key, i + 1, part);
    written &= IniWriteString(ContextGetPrinterSection(context), part, values[i] ? values[i] : u"", ini) ? 1 : 0;
  }
  return written;
}

int PresetGetCount(DriverContext* context) {
  return UserListReadCount(PathGetSettingsIni(context), ContextGetPrinterSection(context), u"Count", kPresetEntries);
}

bool PresetMakeFileName(DriverContext* context, char16_t* out) {
  if (!out) return false;
  out[0] = u'\0';
  if (!context || !context->work) return false;
  char16_t folder[MAX_PATH] = {};
  const bool per_user = SysIsTerminalServerCached(context->printer) && !(context->work->caller_class & kClassInstalling);
  if (!(per_user ? PathGetUserDir(folder, MAX_PATH, context) : PathGetSettingsDir(folder, MAX_PATH, context))) return false;
  if (lstrlenW(folder) + 14 >= MAX_PATH) return false;
  for (int i = 0; i < kFileNames; ++i) {
    char16_t path[MAX_PATH] = {};
    wsprintfW(path, u"%s\\user%04d.zst", folder, i);
    // The name is reserved by creating its file, which succeeds for one caller only, in this
    // process or another; a name whose file exists belongs to someone already.
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return false;
    }
    CloseHandle(file);
    lstrcpynW(out, path, MAX_PATH);
    return true;
  }
  // Every name is taken: no name rather than the last one, whose preset would be overwritten.
  return false;
}

bool PresetIsWritable(DriverContext* context, const char16_t* path) {
  if (!path || !path[0]) return true;
  return IniReadInt(ContextGetPrinterSection(context), u"Readonly", 0, path) != 1;
}

bool PresetIsWritableAt(DriverContext* context, int index) {
  if (index < 0 || index >= kPresetEntries) return false;
  char16_t key[kPresetEntryChars] = {}, path[MAX_PATH] = {};
  PresetFormatKey(key, index, 0);
  ReadKey(context, key, path, MAX_PATH);
  return PresetIsWritable(context, path);
}

int PresetCacheValues(DriverContext* context, const char16_t* key, int operation) {
  if (!context || !context->work) return 0;
  std::uint8_t** blocks = context->work->preset_cache;
  if (operation == kPresetCacheForget || operation == kPresetCacheFree) {
    for (int i = 0; i < kPresetEntries; ++i) {
      if (operation == kPresetCacheFree) MemFree(blocks[i]);
      blocks[i] = nullptr;
    }
    return 0;
  }
  const int index = CacheIndex(key);
  if (index < 0 || !context->items || !context->items->rows) return 0;
  if (operation == kPresetCacheStore) {
    if (!blocks[index]) blocks[index] = static_cast<std::uint8_t*>(MemAllocZero(BlockSize(context)));
    if (blocks[index]) StorePresets(context, blocks[index]);
    return 0;
  }
  if (operation != kPresetCacheRestore || !blocks[index]) return 0;
  Restore(context, blocks[index]);
  return 1;
}

int PresetApplyByKey(DriverContext* context, const char16_t* key) {
  if (!context || !context->work || !key || lstrlenW(key) >= kPresetEntryChars) return 0;
  if (PresetCacheValues(context, key, kPresetCacheRestore)) return 1;
  char16_t path[MAX_PATH] = {};
  if (!ReadKey(context, key, path, MAX_PATH)) {
    char16_t first[kPresetEntryChars] = {};
    PresetFormatKey(first, 0, 0);
    ReadKey(context, first, path, MAX_PATH);
  }
  SettingsFileSetLastStatus(context, kZstStatusRan);
  const int loaded = SettingsFileLoad(context->printer, path, kZstPreset | kZstQuiet, context);
  if (path[0] && loaded != 1 && SettingsFileGetLastStatus(context) == kZstStatusRan) {
    // The file is there and made for this printer, but its values did not all come in (cut
    // short, a value missing): the load took none of them. The pick is refused in words, and
    // the settings before it are not printed under the preset's name.
    if (GetCoreVariant() == CoreVariant::Ui)
      ResMessageBoxWithText(context, GetActiveWindow(), kMessageDamagedPreset, path);
    return kPresetRefused;
  }
  const bool own = SettingsFileGetLastStatus(context) == kZstStatusRan && path[0];
  if (!own) {
    // The entry keeps its file: one that cannot be read now (moved, locked, another model's)
    // may be read again later. Preset 0 stands in, quietly: the person is told once, of the
    // preset's own file (often preset 0's as well).
    SettingsFileSetLastStatus(context, kZstStatusRan);
    char16_t first[kPresetEntryChars] = {}, fallback[MAX_PATH] = {};
    PresetFormatKey(first, 0, 0);
    if (ReadKey(context, first, fallback, MAX_PATH))
      SettingsFileLoad(context->printer, fallback, kZstPreset | kZstQuiet, context);
  }
  FinishApply(context, key, own ? nullptr : path);
  return own ? 1 : 0;
}

PresetSettingsAside::PresetSettingsAside(DriverContext* context)
    : context_(context), marks_(ItemSnapshotTable(context)), flags_(ItemGetChangeFlags(context)),
      changed_(context->work->changed) {
  DevmodePushUndo(context);
}

PresetSettingsAside::~PresetSettingsAside() {
  DevmodePopUndo(context_, true);
  ItemRestoreTable(context_, marks_);
  ItemClearChangeFlags(context_, ItemGetChangeFlags(context_));
  ItemRaiseChangeFlags(context_, flags_);
  context_->work->changed = changed_;
}

namespace {

// The face a stored face name prints as: itself when the machine has it (or names no faces),
// else the first face the font lists show.
std::u16string ShownFace(const std::vector<std::u16string>& faces, const std::uint8_t* bytes, std::uint32_t size) {
  // The face items hold ANSI text, which need not end within the item.
  const std::string narrow(reinterpret_cast<const char*>(bytes), ::strnlen(reinterpret_cast<const char*>(bytes), size));
  char16_t wide[64] = {};
  SysAnsiToWide(wide, narrow.c_str(), 64);
  const std::u16string face = wide;
  if (faces.empty() || std::find(faces.begin(), faces.end(), face) != faces.end()) return face;
  return faces.front();
}

// The trays a fitted device's default trays set (the covers' and the inserted sheets'): they
// follow the printer the sheet serves, not the preset, which holds the model's trays.
bool FollowsTheDevice(int id) {
  return id == item::zdmCoverInputTray || id == item::zdmBackCoverInputTray || id == item::zdmMPInputTray ||
         id == item::zdmReverseCoverInputTray;
}

}  // namespace

bool PresetSettingsAre(DriverContext* context, int index) {
  if (!context || !context->work || !context->items || !context->items->rows || index < 0 || index >= kPresetEntries)
    return false;
  char16_t key[kPresetEntryChars] = {}, path[MAX_PATH] = {};
  PresetFormatKey(key, index, 0);
  std::uint8_t* cached = context->work->preset_cache[index];
  if (!cached) {
    // A preset whose file is not there cannot be told apart from the settings: its name stays.
    if (!ReadKey(context, key, path, MAX_PATH) || !PathFileExists(path)) return true;
    {
      const PresetSettingsAside aside(context);
      if (PresetApplyByKey(context, key) != 1) return true;
    }
    cached = context->work->preset_cache[index];
    if (!cached) return true;
  }
  const std::uint32_t size = BlockSize(context);
  std::unique_ptr<std::uint8_t, MemFreer> now(static_cast<std::uint8_t*>(MemAllocZero(size)));
  if (!now) return true;
  {
    // The settings as a load leaves them, as the preset's were taken after its pick: the public
    // fields that stand for an item (the devmode's two-sided for the page's) are derived, and the
    // rules run.
    const PresetSettingsAside aside(context);
    DevmodeFieldsFromItems(ContextGetDevmode(context), context);
    ModuleRevalidateAll(context);
    StorePresets(context, now.get());
  }
  // Only what reaches the job counts (the devmode's own items): the work area's watermark
  // buffers, chapter limits and dialog states are the sheet's, not the preset's.
  std::vector<std::u16string> faces;
  std::uint32_t at = 0;
  for (int i = 0; i < context->items->count; ++i) {
    if (!IsCached(context, i)) continue;
    const ModelItem& item = context->items->rows[i];
    const std::uint32_t bytes = CachedSize(item);
    const std::uint8_t *mine = now.get() + at, *its = cached + at;
    at += bytes;
    if (ItemArea(item) != 1 || std::memcmp(mine, its, bytes) == 0 || FollowsTheDevice(item.id)) continue;
    if (item.id == item::zdmHFFontName || item.id == item::zdmCopyProtectFontName) {
      // A face the machine lacks prints as the face the lists show in its place (the defaults
      // make the same choice): the preset's "Arial" is the default face there.
      if (faces.empty()) faces = SysInstalledFaces();
      if (ShownFace(faces, mine, bytes) == ShownFace(faces, its, bytes)) continue;
    }
    return false;
  }
  return true;
}

int PresetApply(DriverContext* context, int index) {
  if (index < 0 || index >= kPresetEntries) {
    SetText(context, item::wdmPresetName, u"");
    SetText(context, item::wdmPresetComment, u"");
    return 0;
  }
  char16_t key[kPresetEntryChars] = {};
  PresetFormatKey(key, index, 0);
  return PresetApplyByKey(context, key);
}

int PresetApplyPackageSection(DriverContext* context, int index) {
  if (!context || !context->work || index < 0 || index >= kPresetEntries) return 0;
  char16_t key[kPresetEntryChars] = {}, path[MAX_PATH] = {}, name[MAX_PATH] = {}, package[MAX_PATH] = {};
  PresetFormatKey(key, index, 0);
  if (!ReadKey(context, key, path, MAX_PATH)) return 0;
  // The package's preset of the same name lies in the settings folder beside the user's copy.
  if (!PathSetPresetExtension(name, PathGetFileName(path), MAX_PATH) ||
      !PathJoinSettingsDir(package, MAX_PATH, name, context) || !PathFileExists(package))
    return 0;
  if (PresetCacheValues(context, key, kPresetCacheRestore)) return 1;
  SettingsFileSetLastStatus(context, kZstStatusRan);
  int loaded = 0;
  {
    PrinterNameSlot slot(context);
    slot.Set(ContextGetLanguageCode(context));
    loaded = SettingsFileLoad(context->printer, package, kZstPreset | kZstQuiet, context);
  }
  // A package file that was refused (another model's, another language's) brings nothing in:
  // caching the settings as they stand would have them taken for the preset's own.
  const bool read = loaded == 1 && SettingsFileGetLastStatus(context) == kZstStatusRan;
  SettingsFileSetLastStatus(context, kZstStatusRan);
  if (!read) return 0;
  FinishApply(context, key, nullptr);
  return 1;
}

int PresetSaveByKey(DriverContext* context, const char16_t* key) {
  if (!context || !context->work || !key || lstrlenW(key) >= kPresetEntryChars) return 0;
  char16_t path[MAX_PATH] = {};
  if (!ReadKey(context, key, path, MAX_PATH)) return 0;
  const int saved = SettingsFileSave(context->printer, path, kZstPreset, context);
  char16_t texts[2][kPresetTextChars] = {};
  const int items[] = {item::wdmPresetName, item::wdmPresetComment};
  for (int i = 0; i < 2; ++i)
    if (const ModelItem* item = ItemFind(context, items[i])) ItemDescGetString(context, item, texts[i], kPresetTextChars);
  PresetWriteKeyTexts(context, key, texts[0], texts[1]);
  PresetCacheValues(context, nullptr, kPresetCacheFree);
  return saved;
}

int PresetSave(DriverContext* context, int index) {
  if (index < 0 || index >= kPresetEntries) return 0;
  char16_t key[kPresetEntryChars] = {};
  PresetFormatKey(key, index, 0);
  return PresetSaveByKey(context, key);
}

void PresetRefreshAll(DriverContext* context) {
  if (!context || !context->work) return;
  const int count = PresetGetCount(context);
  DevmodePushUndo(context);
  for (int i = 0; i < count; ++i) {
    char16_t key[kPresetEntryChars] = {}, path[MAX_PATH] = {}, readonly[16] = {};
    PresetFormatKey(key, i, 0);
    if (ReadKey(context, key, path, MAX_PATH)) IniReadString(ContextGetPrinterSection(context), u"Readonly", u"", readonly, 16, path);
    // Each preset is read from its own file; the cache would give back the values of before.
    PresetCacheValues(context, nullptr, kPresetCacheFree);
    // The package's values of the preset, when it ships one, come back from the cache at the
    // apply and are saved into the user's file.
    PresetApplyPackageSection(context, i);
    // A preset whose own file could not be read is left as it is: saving would write preset 0's
    // values into its file.
    if (PresetApply(context, i) != 1) continue;
    PresetSave(context, i);
    if (readonly[0]) IniWriteString(ContextGetPrinterSection(context), u"Readonly", readonly, path);
  }
  DevmodePopUndo(context, true);
}

std::uint8_t* PresetGetNameBuffer(DriverContext* context) {
  const ModelItem* item = ItemFind(context, item::wdmPresetName);
  return item ? ItemDescGetValuePtr(context, item) : nullptr;
}
std::uint8_t* PresetGetCommentBuffer(DriverContext* context) {
  const ModelItem* item = ItemFind(context, item::wdmPresetComment);
  return item ? ItemDescGetValuePtr(context, item) : nullptr;
}

}  // namespace zema
