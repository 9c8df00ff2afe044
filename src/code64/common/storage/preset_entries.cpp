#include "storage/preset_entries.h"

#include <initializer_list>

#include "clients/install_services.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "storage/ini_access.h"
#include "storage/ini_batch.h"
#include "storage/path_text.h"
#include "storage/paths.h"
#include "storage/preset_conditions.h"
#include "storage/settings_file.h"
#include "storage/user_list_presets.h"
#include "storage/user_lists.h"
#include "system/services.h"

namespace zema {
namespace {

constexpr INT kCountAbsent = 0;

struct Field {
  const char16_t* suffix;
  const char16_t* value;
};

// The one append of both lists: the entry's keys at n = the count and the count that publishes
// them reach the settings INI in one replacement of the file, so a writer killed at any instant
// leaves the list without the entry or with all of it, never an entry's rows half-written. The
// settings mutex is held from the read of the count to its write, whatever the context's own
// locking: two appends in any processes never take the same n. The answer is n, or -1 when
// nothing was appended.
int AppendEntry(DriverContext* context, const char16_t* count_key, const char16_t* entry_prefix,
                std::initializer_list<Field> fields) {
  const char16_t* ini = PathGetSettingsIni(context);
  const char16_t* section = ContextGetPrinterName(context);
  if (!ini[0] || !section[0]) return -1;
  SettingsLock lock(nullptr);
  IniWriteBatch batch;
  batch.Hold(ini);
  const INT count = static_cast<INT>(IniReadInt(section, count_key, kCountAbsent, ini));
  if (count < 0 || count >= kListEntries) return -1;
  for (const Field& field : fields) {
    char16_t key[48] = {};
    wsprintfW(key, u"%s%d%s", entry_prefix, count, field.suffix);
    if (!IniWriteString(section, key, field.value ? field.value : u"", ini)) return -1;
  }
  char16_t text[16] = {};
  wsprintfW(text, u"%d", count + 1);
  return IniWriteString(section, count_key, text, ini) && batch.Commit() ? count : -1;
}

bool Empty(const char16_t* text) { return !text || !text[0]; }

// The file a list key of the printer section names, or 0.
int ReadEntryFile(DriverContext* context, const char16_t* key, char16_t* out) {
  out[0] = u'\0';
  const char16_t* ini = PathGetSettingsIni(context);
  if (!ini[0]) return 0;
  return IniReadString(ContextGetPrinterName(context), key, u"", out, MAX_PATH, ini) > 0 ? 1 : 0;
}

}  // namespace

int PresetAppendEntry(DriverContext* context, const char16_t* path, const char16_t* name, const char16_t* comment,
                      int* index) {
  const int added =
      AppendEntry(context, u"Count", u"PresetList", {{u"", path}, {u"Name", name}, {u"Comment", comment}});
  PresetCacheValues(context, nullptr, 3);
  if (index) *index = added;
  return added >= 0 ? 1 : 0;
}

int UserListAppendQuality(DriverContext* context, const char16_t* path, const char16_t* name) {
  return AppendEntry(context, u"QualityCount", u"QualityList", {{u"", path}, {u"Name", name}}) >= 0 ? 1 : 0;
}

int PresetAddImported(const char16_t*, const char16_t* path, const char16_t* name, const char16_t* comment,
                      std::uint32_t flags, DriverContext* context) {
  if ((flags & kImportChecked) && (!PresetIsEnabledForDriver(path, context) || !PresetCheckConditions(path, context) ||
                                   !PresetCheckWatermarkRule(path, context)))
    return 1;
  PresetAppendEntry(context, path, Empty(name) ? u"NoName" : name, comment ? comment : u"");
  return 1;
}

bool UserListQualityAllowed(const char16_t*, DriverContext*) { return true; }

int UserListAddImportedQuality(const char16_t*, const char16_t* path, const char16_t* name, DriverContext* context) {
  UserListAppendQuality(context, path, Empty(name) ? u"NoName" : name);
  return 1;
}

bool UserListReadQualityName(const char16_t* path, const char16_t* section, char16_t* out) {
  return PresetReadFileKey(path, section, u"qualityname", out);
}

void UserListFormatQualityEntryKey(char16_t* buffer, int index, int part) {
  if (buffer) wsprintfW(buffer, part == 1 ? u"QualityList%dName" : u"QualityList%d", index);
}

void UserListClearQualities(DriverContext* context) {
  const char16_t* ini = PathGetSettingsIni(context);
  if (ini[0]) IniWriteString(ContextGetPrinterName(context), u"QualityCount", u"0", ini);
}

int PresetEnsureFileName(DriverContext* context, int index, char16_t* out) {
  if (!out) return 0;
  out[0] = u'\0';
  if (!context || !context->work) return 0;
  char16_t key[32] = {};
  wsprintfW(key, u"PresetList%d", index);
  ReadEntryFile(context, key, out);
  const int length = lstrlenW(out);
  const bool copy = length >= 3 && (out[length - 1] == u'R' || out[length - 1] == u'r');
  if (length && !copy) return 1;
  char16_t fresh[MAX_PATH] = {};
  // Without a fresh name the entry keeps what it had.
  if (!PresetMakeFileName(context, fresh) || !fresh[0]) return out[0] ? 1 : 0;
  lstrcpynW(out, fresh, MAX_PATH);
  IniWriteString(ContextGetPrinterName(context), key, out, PathGetSettingsIni(context));
  return 1;
}

int PresetWriteFileByKey(DriverContext* context, const char16_t* key) {
  char16_t file[MAX_PATH] = {};
  if (!context || !ReadEntryFile(context, key, file)) return 0;
  const int written = SettingsFileSave(context->printer, file, kZstPreset, context);
  PresetCacheValues(context, nullptr, 3);
  return written;
}

int PresetWriteFile(DriverContext* context, int index) {
  char16_t key[32] = {};
  wsprintfW(key, u"PresetList%d", index);
  return PresetWriteFileByKey(context, key);
}

int UserListWriteQualityFileByKey(DriverContext* context, const char16_t* key) {
  char16_t file[MAX_PATH] = {};
  if (!context || !ReadEntryFile(context, key, file)) return 0;
  return SettingsFileSave(context->printer, file, kZstQuality, context);
}

int UserListWriteQualityFile(DriverContext* context, int index) {
  char16_t key[32] = {};
  UserListFormatQualityEntryKey(key, index, 0);
  return UserListWriteQualityFileByKey(context, key);
}

}  // namespace zema
