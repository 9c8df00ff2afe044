// The watermark entries: section "Stamp%d%s" (entry, display-language code) of the settings INI
// holds one entry as the watermark-class items, and "StampCount" of the language-code section
// says how many there are. Entry 256 is the settings API's own scratch entry: it is stored like
// the others and never counted. The driver INI holds the defaults in the same layout.
#include <algorithm>
#include <string>
#include <vector>

#include "context/driver_context.h"
#include "tables/fixed_tables.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "modules/undo.h"
#include "storage/folders.h"
#include "storage/ini_access.h"
#include "storage/ini_view.h"
#include "storage/path_text.h"
#include "storage/paths.h"
#include "storage/settings_file.h"
#include "storage/user_list_presets.h"
#include "storage/user_lists.h"
#include "system/services.h"

namespace zema {
namespace {

// The settings INI's copy in which a delete moves the entries, beside the INI.
constexpr char16_t kDeleteSuffix[] = u".~zd";

struct StampSection {
  StampSection(DriverContext* context, int entry) { UserListFormatStampSection(text, entry, context); }
  char16_t text[kUserListSectionChars] = {};
};

bool IsStampEntry(int entry) { return entry >= 0 && entry <= kStampScratchEntry; }

}  // namespace

void UserListFormatStampSection(char16_t* buffer, int entry, DriverContext* context) {
  if (!buffer) return;
  char16_t language[4] = {};
  if (const char16_t* code = ContextGetLanguageCode(context)) lstrcpynW(language, code, 4);
  wsprintfW(buffer, u"Stamp%d%s", entry, language);
}

int UserListGetStampCountIn(const char16_t* file, const char16_t* section) {
  return UserListReadCount(file, section, u"StampCount", kStampEntries);
}
int UserListGetStampCount(DriverContext* context) {
  return UserListGetStampCountIn(PathGetSettingsIni(context), ContextGetLanguageCode(context));
}
int UserListGetDefaultStampCount(DriverContext* context) {
  return UserListGetStampCountIn(PathGetDriverIni(context), ContextGetLanguageCode(context));
}

void UserListSetStampCount(DriverContext* context, int count) {
  if (count < 0 || count > kStampEntries) return;
  char16_t text[8] = {};
  wsprintfW(text, u"%d", count);
  IniWriteString(ContextGetLanguageCode(context), u"StampCount", text, PathGetSettingsIni(context));
}

int UserListLoadStampSectionFrom(const char16_t* file, const char16_t* section, DriverContext* context) {
  return UserListLoadEntry(context, file, section, kZstStamp);
}
int UserListLoadStampFrom(const char16_t* file, int entry, DriverContext* context) {
  if (!IsStampEntry(entry)) return 0;
  return UserListLoadStampSectionFrom(file, StampSection(context, entry).text, context);
}
int UserListLoadStampSection(DriverContext* context, const char16_t* section) {
  return UserListLoadStampSectionFrom(PathGetSettingsIni(context), section, context);
}
int UserListLoadDefaultStampSection(DriverContext* context, const char16_t* section) {
  return UserListLoadStampSectionFrom(PathGetDriverIni(context), section, context);
}
int UserListLoadDefaultStamp(DriverContext* context, int entry) {
  if (!IsStampEntry(entry)) return 0;
  return UserListLoadDefaultStampSection(context, StampSection(context, entry).text);
}

int UserListLoadStamp(DriverContext* context, int entry) {
  if (!context || !IsStampEntry(entry)) return 0;
  const int loaded = UserListLoadStampSection(context, StampSection(context, entry).text);
  ItemSetUiValue(context, item::zdmWmID, entry);
  return loaded;
}

int UserListSaveStampSection(DriverContext* context, const char16_t* section) {
  return UserListSaveEntry(context, PathGetSettingsIni(context), section, kZstStamp);
}

int UserListSaveStamp(DriverContext* context, int entry) {
  if (!context || !IsStampEntry(entry)) return 0;
  ItemSetUiValue(context, item::zdmWmID, entry);
  const int saved = UserListSaveStampSection(context, StampSection(context, entry).text);
  // The count follows an entry only once it is stored, so it never names a missing section.
  if (saved && entry != kStampScratchEntry && entry >= UserListGetStampCount(context))
    UserListSetStampCount(context, entry + 1);
  PresetCacheValues(context, nullptr, kPresetCacheFree);
  return saved;
}

int UserListDeleteStamp(DriverContext* context, int entry) {
  if (!context || !context->work) return 0;
  const int count = UserListGetStampCount(context);
  if (entry < 0 || entry >= count) return 0;
  // The entries move inside a copy of the settings INI that then takes the INI's place whole: a
  // process killed between two moves must leave the list as it was, never a shorter count or an
  // entry twice. The settings lock keeps this process's other writers out meanwhile.
  char16_t ini[MAX_PATH] = {}, next[MAX_PATH] = {};
  if (!PathCopyFits(ini, MAX_PATH, PathGetSettingsIni(context)) || !PathCopyFits(next, MAX_PATH, ini) ||
      !PathAppendAll(next, MAX_PATH, {kDeleteSuffix}))
    return 0;
  SettingsLock lock(context);
  DevmodePushUndo(context);
  // Every entry that moves up must be readable first: one that is not would be written over by
  // its neighbour's values and the list would lose it.
  for (int c = entry + 1; c < count; ++c) {
    if (UserListLoadStamp(context, c)) continue;
    DevmodePopUndo(context, true);
    return 0;
  }
  // A copy a killed delete left goes first, so nothing of it is taken into this one.
  PathDeleteFile(next);
  bool moved = CopyFileW(ini, next, FALSE) != FALSE;
  for (int c = entry + 1; moved && c < count; ++c) {
    UserListLoadStamp(context, c);
    ItemSetUiValue(context, item::zdmWmID, c - 1);
    moved = UserListSaveEntry(context, next, StampSection(context, c - 1).text, kZstStamp) != 0;
  }
  // The old last section stays in the file, beyond the count.
  char16_t text[8] = {};
  wsprintfW(text, u"%d", count - 1);
  moved = moved && IniWriteString(ContextGetLanguageCode(context), u"StampCount", text, next);
  DevmodePopUndo(context, true);
  moved = moved && MoveFileExW(next, ini, MOVEFILE_REPLACE_EXISTING);
  if (!moved) PathDeleteFile(next);
  IniViewsChanged();
  if (!moved) return 0;
  PresetCacheValues(context, nullptr, kPresetCacheFree);
  return 1;
}

void UserListRefreshStamps(DriverContext* context) {
  if (!context || !context->work) return;
  const int count = UserListGetStampCount(context);
  DevmodePushUndo(context);
  // An entry that cannot be read now is left as stored.
  for (int entry = 0; entry < count; ++entry)
    if (UserListLoadStamp(context, entry)) UserListSaveStamp(context, entry);
  DevmodePopUndo(context, true);
}

void UserListReloadSelectedStamp(DriverContext* context) {
  if (ItemGetUiValue(context, item::zdmFuncSelectWaterMark, nullptr) == 0) return;
  if (!ItemIsBuiltinValue(item::zdmWmKind, ItemGetUiValue(context, item::zdmWmKind, nullptr))) return;
  UserListLoadStamp(context, ItemGetUiValue(context, item::zdmWmID, nullptr));
}

bool UserListGetDefaultStampFont(DriverContext* context, char16_t* name, int capacity) {
  if (!name || capacity <= 0) return false;
  const std::u16string wanted =
      PathIsJapaneseResourceFile(context) ? u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF" : u"Arial";
  // A face the machine lacks is no default: the font lists show their first face in its place,
  // and a setting that starts from the default is sent as they show it. The faces are asked for
  // each time, as the lists ask for them: an answer kept from an earlier machine or font set
  // would name a face these lists do not show, and a dialog confirmed unchanged would then change
  // the font.
  const std::vector<std::u16string> faces = SysInstalledFaces();
  std::u16string face = wanted;
  if (!faces.empty() && std::find(faces.begin(), faces.end(), wanted) == faces.end()) face = faces.front();
  lstrcpynW(name, face.c_str(), capacity);
  return true;
}

}  // namespace zema
