// The preset list's own operations over the printer's section of the settings INI. The swap
// reads every value first and writes only when all of them fit, so an entry with a value longer
// than a list value (outside input) stays exactly as stored.
#include "features/presets/preset_list.h"

#include <atomic>
#include <cstring>
#include <memory>

#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "devmode/devmode_merge.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "features/settings_folders.h"
#include "storage/folders.h"
#include "storage/preset_entries.h"
#include "storage/ini_access.h"
#include "storage/ini_batch.h"
#include "storage/paths.h"
#include "storage/user_list_presets.h"
#include "storage/user_lists.h"
#include "system/memory.h"
#include "system/services.h"
#include "texts/strings.h"

namespace zema {
namespace {

// Process-wide: the offset of the first file name in the last file-dialog result.
std::atomic<int> g_file_name_offset{0};

constexpr int kPresetKeyChars = 48;

bool HasList(DriverContext* context) {
  return context && context->work && PathGetSettingsIni(context)[0] && ContextGetPrinterSection(context)[0];
}

// Reads a value; false when it is longer than `size` - 1 characters (it would be cut).
bool ReadWhole(const char16_t* section, const char16_t* key, char16_t* out, DWORD size, const char16_t* ini) {
  out[0] = u'\0';
  const DWORD read = IniReadString(section, key, u"", out, size, ini);
  return read + 1 < size;
}

void ReadPresetName(DriverContext* context, int index, char16_t* out) {
  char16_t key[kPresetKeyChars] = {};
  PresetFormatKey(key, index, kPresetPartName);
  IniReadString(ContextGetPrinterSection(context), key, u"", out, kPresetNameChars, PathGetSettingsIni(context));
}

void DropCache(DriverContext* context) { PresetCacheValues(context, nullptr, kPresetCacheFree); }

bool InList(DriverContext* context, int row) { return row >= 0 && row < PresetGetCount(context); }

}  // namespace

int PresetFindByName(DriverContext* context, const char16_t* name, int preferred) {
  if (!HasList(context) || !name) return -1;
  const int count = PresetGetCount(context);
  int first = -1;
  for (int i = 0; i < count; ++i) {
    char16_t entry[kPresetNameChars] = {};
    ReadPresetName(context, i, entry);
    if (lstrcmpW(entry, name) != 0) continue;
    if (i == preferred) return i;
    if (first < 0) first = i;
  }
  return first;
}

int PresetFindDuplicateName(DriverContext* context, HWND dialog, int index) {
  if (!HasList(context)) return -1;
  const int count = PresetGetCount(context);
  for (int i = 0; i < count; ++i) {
    if (index != -1 && index != i) continue;
    char16_t name[kPresetNameChars] = {};
    if (index == -1)
      ReadPresetName(context, i, name);
    else if (dialog)
      GetDlgItemTextW(dialog, kPresetManagerNameField, name, kPresetNameChars);
    for (int j = index == -1 ? i + 1 : 0; j < count; ++j) {
      if (j == i) continue;
      char16_t other[kPresetNameChars] = {};
      ReadPresetName(context, j, other);
      if (lstrcmpW(name, other) != 0) continue;
      return index >= 1 ? index : j;
    }
  }
  return -1;
}

int PresetCheckDuplicateName(DriverContext* context, HWND dialog, int index) {
  const int found = PresetFindDuplicateName(context, dialog, index);
  if (found >= 0 && dialog) PostMessageW(dialog, kMsgPresetDuplicate, static_cast<WPARAM>(found), 0);
  return found;
}

int PresetClearList(DriverContext* context) {
  if (!HasList(context)) return 0;
  const BOOL written = IniWriteString(ContextGetPrinterSection(context), u"Count", u"0", PathGetSettingsIni(context));
  DropCache(context);
  return written ? 1 : 0;
}

int PresetReadListEntry(DriverContext* context, int row, int part, char16_t* out) {
  if (!out) return 0;
  out[0] = u'\0';
  if (!HasList(context) || row < 0 || row >= kPresetEntries || part < 0 || part > 2) return 0;
  char16_t key[kPresetKeyChars] = {};
  PresetFormatKey(key, row, part);
  IniReadString(ContextGetPrinterSection(context), key, u"", out, kPresetValueChars, PathGetSettingsIni(context));
  return out[0] ? 1 : 0;
}

int PresetSwapIniValues(DriverContext* context, const char16_t* section, const char16_t* key_a,
                        const char16_t* key_b) {
  if (!HasList(context) || !section || !key_a || !key_b) return 0;
  const char16_t* ini = PathGetSettingsIni(context);
  static thread_local char16_t a[kPresetValueChars], b[kPresetValueChars];
  if (!ReadWhole(section, key_a, a, kPresetValueChars, ini) || !ReadWhole(section, key_b, b, kPresetValueChars, ini))
    return 0;
  return IniWriteString(section, key_a, b, ini) && IniWriteString(section, key_b, a, ini) ? 1 : 0;
}

int PresetSwapEntries(DriverContext* context, int row_a, int row_b) {
  if (!HasList(context) || !InList(context, row_a) || !InList(context, row_b)) return 0;
  if (row_a == row_b) return 1;
  const char16_t* ini = PathGetSettingsIni(context);
  // Every value is checked before the first write: a swap never stops half-way on a long value.
  for (int part = kPresetPartPath; part <= kPresetPartComment; ++part) {
    for (int row : {row_a, row_b}) {
      char16_t key[kPresetKeyChars] = {};
      static thread_local char16_t value[kPresetValueChars];
      PresetFormatKey(key, row, part);
      if (!ReadWhole(ContextGetPrinterSection(context), key, value, kPresetValueChars, ini)) return 0;
    }
  }
  int swapped = 1;
  for (int part = kPresetPartPath; part <= kPresetPartComment; ++part) {
    char16_t key_a[kPresetKeyChars] = {}, key_b[kPresetKeyChars] = {};
    PresetFormatKey(key_a, row_a, part);
    PresetFormatKey(key_b, row_b, part);
    swapped &= PresetSwapIniValues(context, ContextGetPrinterSection(context), key_a, key_b);
  }
  DropCache(context);
  return swapped;
}

int PresetWriteEntryTexts(DriverContext* context, int row, const char16_t* name, const char16_t* comment) {
  if (!HasList(context) || !InList(context, row)) return 0;
  static thread_local char16_t texts[2][kPresetValueChars];
  lstrcpynW(texts[0], name ? name : u"", kPresetValueChars);
  lstrcpynW(texts[1], comment ? comment : u"", kPresetValueChars);
  char16_t key[kPresetKeyChars] = {};
  PresetFormatKey(key, row, 0);
  const int written = PresetWriteKeyTexts(context, key, texts[0], texts[1]);
  DropCache(context);
  return written;
}

int PresetIsFileInUse(DriverContext* context, const char16_t* file, int except) {
  if (!HasList(context) || !file || !file[0]) return 0;
  const char16_t* ini = PathGetSettingsIni(context);
  char16_t listed[MAX_PATH] = {};
  const int presets = PresetGetCount(context);
  for (int i = 0; i < presets; ++i) {
    if (i == except) continue;
    char16_t key[kPresetKeyChars] = {};
    PresetFormatKey(key, i, kPresetPartPath);
    IniReadString(ContextGetPrinterSection(context), key, u"", listed, MAX_PATH, ini);
    if (listed[0] && lstrcmpiW(listed, file) == 0) return 1;
  }
  const int qualities = UserListGetQualityCount(context);
  for (int i = 0; i < qualities; ++i) {
    char16_t key[kPresetKeyChars] = {};
    UserListFormatQualityKey(key, i);
    IniReadString(ContextGetPrinterSection(context), key, u"", listed, MAX_PATH, ini);
    if (listed[0] && lstrcmpiW(listed, file) == 0) return 1;
  }
  return 0;
}

int PresetRemoveLastEntry(DriverContext* context, int row, int* in_use) {
  if (in_use) *in_use = -1;
  if (!HasList(context)) return 0;
  SettingsLock lock(nullptr);
  const int count = PresetGetCount(context);
  // Entry 0 is the fixed first preset; only the last entry goes, so the list keeps no gap.
  if (row < 1 || row != count - 1) return 0;
  const char16_t* ini = PathGetSettingsIni(context);
  char16_t key[kPresetKeyChars] = {}, path[kPresetValueChars] = {};
  PresetFormatKey(key, row, kPresetPartPath);
  IniReadString(ContextGetPrinterSection(context), key, u"", path, kPresetValueChars, ini);
  const int length = lstrlenW(path);
  if (in_use && length >= 3 && lstrcmpiW(path + length - 3, u"zst") == 0 && PresetIsWritable(context, path))
    *in_use = PresetIsFileInUse(context, path, row);
  // The entry's rows and the count go out in one replacement of the file: a writer killed on the
  // way never leaves a counted entry with its rows emptied.
  IniWriteBatch batch;
  batch.Hold(ini);
  for (int part = kPresetPartPath; part <= kPresetPartComment; ++part) {
    PresetFormatKey(key, row, part);
    IniWriteString(ContextGetPrinterSection(context), key, u"", ini);
  }
  char16_t text[16] = {};
  wsprintfW(text, u"%d", count - 1);
  const bool written = IniWriteString(ContextGetPrinterSection(context), u"Count", text, ini) && batch.Commit();
  DropCache(context);
  return written ? 1 : 0;
}

char16_t* PresetGetFileDialogResult(DriverContext* context) {
  return context && context->work ? context->work->preset_file_result : nullptr;
}

void PresetSetFileNameOffset(int offset) { g_file_name_offset.store(offset); }

int PresetGetFileNameOffset() { return g_file_name_offset.load(); }

int PresetForEachPickedFile(const char16_t* result, int chars, int picked, void (*visit)(const char16_t*, void*),
                            void* data) {
  if (!result || chars <= 0 || !visit) return 0;
  int end = 0;
  while (end < chars && result[end]) ++end;
  if (end == 0 || end == chars) return 0;
  if (picked < 2) {
    visit(result, data);
    return 1;
  }
  int visited = 0;
  for (int at = end + 1; at < chars && result[at];) {
    int name_end = at;
    while (name_end < chars && result[name_end]) ++name_end;
    if (name_end == chars) break;  // a name cut by the buffer's end is no file
    const int name_length = name_end - at;
    const bool slash = result[end - 1] == u'\\';
    if (end + (slash ? 0 : 1) + name_length < MAX_PATH) {
      char16_t path[MAX_PATH] = {};
      lstrcpynW(path, result, end + 1);
      if (!slash) lstrcatW(path, u"\\");
      const int used = lstrlenW(path);
      lstrcpynW(path + used, result + at, name_length + 1);
      visit(path, data);
      ++visited;
    }
    at = name_end + 1;
  }
  return visited;
}

void PresetNameFromFile(const char16_t* path, char16_t* out, int capacity) {
  if (!out || capacity <= 0) return;
  out[0] = u'\0';
  if (!path) return;
  const char16_t* name = path;
  for (const char16_t* c = path; *c; ++c)
    if (*c == u'\\' || *c == u'/' || *c == u':') name = c + 1;
  int length = lstrlenW(name);
  for (int i = length - 1; i >= 0; --i)
    if (name[i] == u'.') {
      length = i;
      break;
    }
  if (length >= capacity) length = capacity - 1;
  lstrcpynW(out, name, length + 1);
}

int PresetImportFile(DriverContext* context, const char16_t* path) {
  if (!context || !path) return 0;
  static thread_local char16_t name[kPresetValueChars], comment[kPresetValueChars];
  const char16_t* section = ContextGetPrinterSection(context);
  IniReadString(section, u"wdmPresetName", u"", name, kPresetValueChars, path);
  IniReadString(section, u"wdmPresetComment", u"", comment, kPresetValueChars, path);
  if (!name[0]) PresetNameFromFile(path, name, kPresetValueChars);
  return PresetAppendEntry(context, path, name, comment);
}

}  // namespace zema

namespace zema {
namespace {

// The name of the fixed first entry an empty list is given.
constexpr unsigned kFirstPresetName = 7010;

// An empty list's fixed first entry, which stands for the printer's defaults (Restore Defaults
// gives it back, and it is never written over), made from those defaults in a fresh preset file;
// the working settings are put aside for the save. False, with the list as before, when it could
// not be made.
bool AddFirstEntry(DriverContext* context) {
  char16_t name[kPresetValueChars] = {}, path[MAX_PATH] = {};
  if (ResLoadString(context, kFirstPresetName, name, kPresetValueChars) <= 0) return false;
  if (!PresetMakeFileName(context, path) || !path[0]) return false;
  FeatureMakeParentFolders(path);
  int index = -1;
  bool written = false;
  if (PresetAppendEntry(context, path, name, u"", &index) && index == 0) {
    const PresetSettingsAside aside(context);
    std::unique_ptr<std::uint8_t, MemFreer> defaults(DevmodeCreateDefault(context, 0));
    if (defaults) {
      // The in-process pointer slots keep what they hold: the defaults have none of their own.
      std::uint8_t* working = context->working_devmode;
      for (int id : kListPointerItems)
        std::memcpy(DevmodeGetItemPointerSlot(defaults.get(), id), DevmodeGetItemPointerSlot(working, id), 8);
      std::memcpy(working, defaults.get(), DevmodeGetWorkSize());
      written = PresetWriteFile(context, 0) == 1;
    }
  }
  if (written) return true;
  if (index == 0) PresetClearList(context);
  PathDeleteFile(path);
  return false;
}

}  // namespace

int PresetSaveAsNew(DriverContext* context) {
  if (!HasList(context)) return -1;
  static thread_local char16_t name[kPresetValueChars], comment[kPresetValueChars];
  name[0] = comment[0] = u'\0';
  if (const ModelItem* item = ItemFind(context, item::wdmPresetName))
    ItemDescGetString(context, item, name, kPresetValueChars);
  if (const ModelItem* item = ItemFind(context, item::wdmPresetComment))
    ItemDescGetString(context, item, comment, kPresetValueChars);
  if (!name[0]) return -1;
  // The entry, its file and a failed save's removal are one step for every process and thread:
  // another save in between would take the same row or write into this entry's file.
  SettingsLock lock(nullptr);
  if (PresetGetCount(context) >= kPresetEntries) return -1;
  // A printer whose user has no preset yet may have no settings folder either.
  FeatureEnsureSettingsFolders(context);
  // The person's preset follows the entry for the defaults, never stands in for it.
  if (PresetGetCount(context) == 0 && !AddFirstEntry(context)) return -1;
  char16_t path[MAX_PATH] = {};
  if (!PresetMakeFileName(context, path) || !path[0]) return -1;
  FeatureMakeParentFolders(path);
  int index = -1;
  if (PresetAppendEntry(context, path, name, comment, &index) && index >= 0 && PresetSave(context, index)) return index;
  // The entry goes again, so the list names no missing file, and so does the file reserved for it.
  if (index == 0)
    PresetClearList(context);
  else if (index > 0)
    PresetRemoveLastEntry(context, index);
  PathDeleteFile(path);
  return -1;
}

}  // namespace zema
