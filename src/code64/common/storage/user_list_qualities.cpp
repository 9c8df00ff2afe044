// The quality sets: "QualityList%d" in the printer's section of the settings INI names the
// settings file of set %d, the same key followed by "Name" its name, and "QualityCount" says how
// many sets there are. Set 128 is the settings API's own set beside the user's sets 0-15.
#include "context/context_open.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "library/core_variant.h"
#include "modules/undo.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/settings_file.h"
#include "storage/user_lists.h"

namespace zema {
namespace {

constexpr int kApiQualitySet = 128;
constexpr int kQualityKeyChars = 32;
constexpr int kQualityNameChars = 1024;

bool IsQualitySet(int index) { return (index >= 0 && index < kQualitySets) || index == kApiQualitySet; }

// The file a key names; false for an entry without one.
bool ReadPath(DriverContext* context, const char16_t* key, char16_t* path) {
  path[0] = u'\0';
  if (!context || !key) return false;
  IniReadString(ContextGetPrinterSection(context), key, u"", path, MAX_PATH, PathGetSettingsIni(context));
  return path[0] != u'\0';
}

struct QualityKey {
  explicit QualityKey(int index) { UserListFormatQualityKey(text, index); }
  char16_t text[kQualityKeyChars] = {};
};

void NameKey(const char16_t* key, char16_t* out) { wsprintfW(out, u"%sName", key); }

}  // namespace

void UserListFormatQualityKey(char16_t* buffer, int index) {
  if (buffer) wsprintfW(buffer, u"QualityList%d", index);
}

int UserListGetQualityCount(DriverContext* context) {
  return UserListReadCount(PathGetSettingsIni(context), ContextGetPrinterSection(context), u"QualityCount",
                           kQualitySets);
}

void UserListLoadQualityEntryName(DriverContext* context, const char16_t* key) {
  if (!context || !key || lstrlenW(key) >= kQualityKeyChars) return;
  char16_t name_key[kQualityKeyChars + 8] = {};
  NameKey(key, name_key);
  char16_t name[kQualityNameChars] = {};
  IniReadString(ContextGetPrinterSection(context), name_key, u"", name, kQualityNameChars, PathGetSettingsIni(context));
  ItemDescSetString(context, ItemFind(context, item::wdmUserSetName), name);
}

int UserListApplyQualityByKey(DriverContext* context, const char16_t* key) {
  char16_t path[MAX_PATH] = {};
  if (!ReadPath(context, key, path)) {
    if (context) SettingsFileSetLastStatus(context, kZstStatusUnreadable);
    return 0;
  }
  const int loaded = SettingsFileLoad(context->printer, path, kZstQuality, context);
  UserListLoadQualityEntryName(context, key);
  return loaded;
}

int UserListSaveQualityByKey(DriverContext* context, const char16_t* key) {
  char16_t path[MAX_PATH] = {};
  if (!ReadPath(context, key, path) || lstrlenW(key) >= kQualityKeyChars) return 0;
  const int saved = SettingsFileSave(context->printer, path, kZstQuality, context);
  // Stored through the settings API, a set keeps the name it had: the API stores settings, and
  // the set name it holds may be another set's.
  if (GetCoreVariant() == CoreVariant::Exc) return saved;
  char16_t name_key[kQualityKeyChars + 8] = {};
  NameKey(key, name_key);
  char16_t name[kQualityNameChars] = {};
  if (const ModelItem* item = ItemFind(context, item::wdmUserSetName)) ItemDescGetString(context, item, name, kQualityNameChars);
  IniWriteString(ContextGetPrinterSection(context), name_key, name, PathGetSettingsIni(context));
  return saved;
}

int UserListApplyQuality(DriverContext* context, int index) {
  return IsQualitySet(index) ? UserListApplyQualityByKey(context, QualityKey(index).text) : 0;
}
int UserListSaveQuality(DriverContext* context, int index) {
  return IsQualitySet(index) ? UserListSaveQualityByKey(context, QualityKey(index).text) : 0;
}

void UserListRefreshQualities(DriverContext* context) {
  if (!context || !context->work) return;
  const int count = UserListGetQualityCount(context);
  DevmodePushUndo(context);
  // A set whose file cannot be read now, or belongs to another model, keeps its file as it is.
  for (int index = 0; index < count; ++index) {
    UserListApplyQuality(context, index);
    if (SettingsFileGetLastStatus(context) == kZstStatusRan) UserListSaveQuality(context, index);
  }
  DevmodePopUndo(context, true);
}

}  // namespace zema
