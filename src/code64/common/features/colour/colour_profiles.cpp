// The colour-matching profile list, its fields, the profile file test and the list's rule
// conditions. The list's values are outside input: counts are kept inside their table, names
// and files are read to their length, and a file is only ever opened by a bare name resolved in
// the colour folder or by the full path the user typed.
#include "features/colour/colour_profiles.h"

#include "context/driver_context.h"
#include "items/control_lookup.h"
#include "items/item_access.h"
#include "library/core_variant.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "winsim/icm.h"
#include "winsim/win32.h"

namespace zema {
namespace {

// The option ids from kProfileOptionBase to kProfileOptionLast bound the list: a profile past them
// would have no option to stand for it, so every count read here is clamped to kProfileOptions.
constexpr int kDefaultBuiltin = 4, kDefaultMax = 16, kProfileOptions = kProfileOptionLast - kProfileOptionBase + 1;
// Ample for a section name: 13 letters, at most 11 characters of number, 3 of language and the
// terminator make 28.
constexpr int kSectionChars = 64;
constexpr char16_t kNameKey[] = u"zdmColorMatchingMode", kPathKey[] = u"wdmColorProfilePath";

// The header bytes a usable profile has: preferred module, class, colour space, signature and
// maker, each at its offset.
struct HeaderMark {
  int offset;
  char text[5];
};
constexpr HeaderMark kHeaderMarks[] = {{4, "ZCMS"}, {12, "prtr"}, {20, "RGB "}, {36, "acsp"}, {48, "ORVE"}};
// Exactly up to the end of the last mark: offset 48 plus 4 bytes.
constexpr int kHeaderBytes = 52;

// Gives an empty string instead of null, which the callers test to tell that no language section
// exists.
const char16_t* Language(DriverContext* context) {
  const char16_t* code = ContextGetLanguageCode(context);
  return code ? code : u"";
}

int ReadLanguageInt(DriverContext* context, const char16_t* key, int fallback) {
  const char16_t* section = Language(context);
  if (!section[0]) return fallback;
  return static_cast<int>(IniReadInt(section, key, fallback, PathGetSettingsIni(context)));
}

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// Does not check the index; the callers do. Both buffers must hold kProfileTextChars, and a
// missing key reads as an empty text.
bool Load(DriverContext* context, int index, char16_t* name, char16_t* path) {
  char16_t section[kSectionChars] = {};
  ColorFormatProfileSection(context, section, index);
  const char16_t* ini = PathGetSettingsIni(context);
  IniReadString(section, kNameKey, u"", name, kProfileTextChars, ini);
  IniReadString(section, kPathKey, u"", path, kProfileTextChars, ini);
  if (path[0] && !ColorIsBareProfileName(path)) path[0] = u'\0';  // only the colour folder's files
  return true;
}

// The last path component of a full path, or null when it has none.
const char16_t* ProfileFileName(const char16_t* path) {
  const char16_t* name = nullptr;
  for (const char16_t* p = path; *p; ++p)
    if (*p == u'\\' || *p == u'/') name = p + 1;
  // A path that ends in a separator, such as "C:\dir\", leaves nothing after it and counts as
  // having no file name.
  return name && *name ? name : nullptr;
}

// Writes the texts of the two fields, not arguments, into the section of `index`, so whoever calls
// it must have filled the fields first. The index is not checked and the profile count does not
// change.
int Save(DriverContext* context, int index) {
  char16_t* name = ColorFieldName(context);
  char16_t* path = ColorFieldPath(context);
  if (!name || !path) return 0;
  // The name to store is built apart from the field, so the field keeps the user's full path when
  // a step below fails.
  char16_t stored[kProfileTextChars] = {};
  if (path[0] && !ColorIsBareProfileName(path)) {
    // A file the user named by its full path becomes a profile of the colour folder; a file
    // that cannot be installed there leaves the profile as it was.
    const char16_t* bare = ProfileFileName(path);
    // The order matters: the file is installed only after its name and its header have passed.
    // ColorCheckIccProfile looks at the header only in the user-interface library and answers 1
    // elsewhere.
    if (!bare || !ColorIsBareProfileName(bare) || !ColorCheckIccProfile(path) || !InstallColorProfileW(nullptr, path))
      return 0;
    lstrcpynW(stored, bare, kProfileTextChars);
  } else {
    lstrcpynW(stored, path, kProfileTextChars);
  }
  char16_t section[kSectionChars] = {};
  ColorFormatProfileSection(context, section, index);
  const char16_t* ini = PathGetSettingsIni(context);
  if (!IniWriteString(section, kNameKey, name, ini) || !IniWriteString(section, kPathKey, stored, ini)) return 0;
  // The field now holds the bare name, so saving again takes the other branch and does not install
  // the file a second time.
  lstrcpynW(path, stored, kProfileTextChars);
  return 1;
}

}  // namespace

int ColorGetProfileCount(DriverContext* context) {
  // A stored count above the maximum is cut to it: 20 with a maximum of 16 reads as 16.
  return Clamp(ReadLanguageInt(context, u"CmmCount", 0), 0, ColorGetProfileMax(context));
}
int ColorGetBuiltinCount(DriverContext* context) {
  return Clamp(ReadLanguageInt(context, u"CmmDefault", kDefaultBuiltin), 0, kProfileOptions);
}
int ColorGetProfileMax(DriverContext* context) {
  return Clamp(ReadLanguageInt(context, u"CmmMax", kDefaultMax), 0, kProfileOptions);
}

int ColorSetProfileCount(DriverContext* context, int count) {
  const char16_t* section = Language(context);
  // An out-of-range count is refused rather than clamped, and nothing is written without a
  // language section.
  if (!section[0] || count < 0 || count > kProfileOptions) return 0;
  char16_t text[16] = {};
  wsprintfW(text, u"%d", count);
  return IniWriteString(section, u"CmmCount", text, PathGetSettingsIni(context)) ? 1 : 0;
}

void ColorFormatProfileSection(DriverContext* context, char16_t* buffer, int index) {
  if (!buffer) return;
  char16_t language[4] = {};
  // Copies at most three characters and the terminator, which keeps the section name short
  // whatever the code's length. Index 2 with the code "ENU" gives "ColorMatching2ENU", so each
  // language has its own list.
  lstrcpynW(language, Language(context), 4);
  wsprintfW(buffer, u"ColorMatching%d%s", index, language);
}

UiControl* ColorFindModeControl(DriverContext* context) {
  return ControlFind(context, PageFind(context, kProfileAddPage), kProfileNameField);
}
UiControl* ColorFindPathControl(DriverContext* context) {
  return ControlFind(context, PageFind(context, kProfileAddPage), kProfilePathField);
}
UiControl* ColorFindProfileList(DriverContext* context) {
  return ControlFind(context, PageFind(context, kProfileModesPage), kColorMatchingCombo);
}

// The control only decides whether the field exists; the text itself lives in the work area. Null
// tells Save and ColorDeleteProfile that there is nothing to work with.
char16_t* ColorFieldName(DriverContext* context) {
  return context && context->work && ColorFindModeControl(context) ? context->work->profile_name : nullptr;
}
char16_t* ColorFieldPath(DriverContext* context) {
  return context && context->work && ColorFindPathControl(context) ? context->work->profile_path : nullptr;
}

void ColorLoadProfile(DriverContext* context, int index) {
  char16_t name[kProfileTextChars] = {}, path[kProfileTextChars] = {};
  // An index past the list falls back to profile 0, while a negative one loads nothing and blanks
  // both fields. Either way, text typed in the fields is overwritten.
  if (index >= ColorGetProfileCount(context)) index = 0;
  if (index >= 0) Load(context, index, name, path);
  if (char16_t* field = ColorFieldName(context)) lstrcpynW(field, name, kProfileTextChars);
  if (char16_t* field = ColorFieldPath(context)) lstrcpynW(field, path, kProfileTextChars);
}

// Reads a name without touching the fields, unlike ColorLoadProfile, and does not fall back to
// profile 0: an index outside the list gives an empty name and 0. A longer name is cut to chars -
// 1.
int ColorGetProfileName(DriverContext* context, int index, char16_t* name, int chars) {
  if (!name || chars <= 0) return 0;
  name[0] = u'\0';
  if (index < 0 || index >= ColorGetProfileCount(context)) return 0;
  char16_t stored[kProfileTextChars] = {}, path[kProfileTextChars] = {};
  Load(context, index, stored, path);
  lstrcpynW(name, stored, chars);
  return 1;
}

// The fields' model symbols name no item of their own here: the fields' texts are the items.
void ColorLoadProfileToBaseItems(DriverContext* context, int index) { ColorLoadProfile(context, index); }

int ColorSaveProfile(DriverContext* context, int index) {
  if (index < 0 || index >= ColorGetProfileCount(context)) return 0;
  return Save(context, index);
}

// Bounded by the maximum instead of the count, so the slot just after the list can be written
// before it is counted. With 4 profiles and a maximum of 16, index 4 is accepted here but refused
// by ColorSaveProfile.
int ColorSaveProfileAt(DriverContext* context, int index) {
  if (index < 0 || index >= ColorGetProfileMax(context)) return 0;
  return Save(context, index);
}

void ColorDeleteProfile(DriverContext* context, int index) {
  const int count = ColorGetProfileCount(context);
  if (index < 0 || index >= count) return;
  char16_t* name = ColorFieldName(context);
  char16_t* path = ColorFieldPath(context);
  // Without both fields Save would move nothing, and lowering the count would then drop the last
  // profile instead of the chosen one.
  if (!name || !path) return;
  // Each later profile moves down one place by way of the fields: deleting 3 of 6 copies 4 to 3
  // and 5 to 4. The fields end up with the last profile's texts.
  for (int i = index; i < count - 1; ++i) {
    ColorLoadProfile(context, i + 1);
    Save(context, i);
  }
  // Lowered only after the moves, because ColorLoadProfile checks against the count and would load
  // profile 0 in place of the last one. The old last section stays in the file, beyond the count.
  ColorSetProfileCount(context, count - 1);
}

// -1 covers both a value below the profile range and one that names a profile past the end of the
// list.
int ColorProfileIndexOf(DriverContext* context, std::int32_t value) {
  const std::int32_t index = value - kProfileValueBase;
  return index >= 0 && index < ColorGetProfileCount(context) ? static_cast<int>(index) : -1;
}

int ColorProfileIndexOfItem(DriverContext* context, int item) {
  return ColorProfileIndexOf(context, static_cast<std::int32_t>(ItemGetValue(context, item, nullptr)));
}

// The selection is the value of the item behind the combo, not the combo's own state; -1 when
// there is no such item or its value names no listed profile.
int ColorGetSelectedProfile(DriverContext* context) {
  const UiControl* combo = ColorFindProfileList(context);
  if (!combo || !combo->item) return -1;
  return ColorProfileIndexOf(context, static_cast<std::int32_t>(ItemDescGetValue(context, combo->item)));
}

// An index outside the list, such as the -1 passed after the last profile is deleted, selects the
// first entry of the combo instead.
void ColorSelectProfile(DriverContext* context, int index) {
  if (GetCoreVariant() != CoreVariant::Ui) return;
  UiControl* combo = ColorFindProfileList(context);
  if (!combo || !combo->item) return;
  if (index >= 0 && index < ColorGetProfileCount(context)) {
    ItemDescSetValue(context, combo->item, kProfileValueBase + index);
    return;
  }
  // Covers an empty combo and CB_ERR, which is negative; asking for the data of a missing entry
  // would return an error code that would then be set as a value.
  if (!combo->window || SendMessageW(combo->window, CB_GETCOUNT, 0, 0) <= 0) return;
  ItemDescSetUiValue(context, combo->item, static_cast<std::int32_t>(SendMessageW(combo->window, CB_GETITEMDATA, 0, 0)));
}

bool ColorIsBareProfileName(const char16_t* name) {
  if (!name || !name[0]) return false;
  // "." and ".." contain no separator but name folders.
  if ((name[0] == u'.' && !name[1]) || (name[0] == u'.' && name[1] == u'.' && !name[2])) return false;
  int length = 0;
  for (const char16_t* p = name; *p; ++p, ++length)
    if (*p == u'\\' || *p == u'/' || *p == u':' || *p < 0x20) return false;
  // Strictly less, so that the terminator still fits in a profile text buffer.
  return length < kProfileTextChars;
}

bool ColorResolveProfileFile(const char16_t* name, char16_t* out) {
  if (!out || !ColorIsBareProfileName(name)) return false;
  // GetColorDirectoryW takes the size in bytes, not characters. `out` must therefore hold
  // kProfileTextChars characters.
  DWORD size = static_cast<DWORD>(kProfileTextChars * sizeof(char16_t));
  if (!GetColorDirectoryW(nullptr, out, &size)) return false;
  const int folder = lstrlenW(out);
  // Counts the backslash, and the strict bound leaves room for the terminator. When this fails,
  // `out` already holds the folder, so it is meaningful only on true.
  if (folder + 1 + lstrlenW(name) >= kProfileTextChars) return false;
  wsprintfW(out + folder, u"\\%s", name);
  return true;
}

int ColorCheckIccProfile(const char16_t* path) {
  // The libraries without dialogs answer 1 without opening anything, even for an empty path.
  if (GetCoreVariant() != CoreVariant::Ui) return 1;
  if (!path || !path[0]) return 0;
  char16_t resolved[kProfileTextChars] = {};
  // A bare name is looked up in the colour folder; anything else is opened as given.
  if (ColorIsBareProfileName(path)) {
    if (!ColorResolveProfileFile(path, resolved)) return 0;
    path = resolved;
  }
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  BYTE header[kHeaderBytes] = {};
  DWORD read = 0;
  const bool got = ReadFile(file, header, kHeaderBytes, &read, nullptr) != FALSE;
  CloseHandle(file);
  if (!got) return 0;
  for (const HeaderMark& mark : kHeaderMarks)
    for (int i = 0; i < 4; ++i)
      if (static_cast<DWORD>(mark.offset + i) >= read || header[mark.offset + i] != static_cast<BYTE>(mark.text[i]))
        return 0;
  return 1;
}

int ColorEvalCondition(DriverContext* context, int condition) {
  switch (condition) {
    case 1379:
      // Also 1 when no profile is selected, since -1 is below any count. With 4 built-in profiles,
      // index 3 gives 1 and index 4 gives 0.
      return ColorGetSelectedProfile(context) < ColorGetBuiltinCount(context) ? 1 : 0;
    case 1380:
      return ColorGetProfileCount(context) >= ColorGetProfileMax(context) ? 1 : 0;
    case 1381: {
      const char16_t* path = ColorFieldPath(context);
      return path && ColorCheckIccProfile(path) ? 1 : 0;
    }
    default:
      return 0;
  }
}

}  // namespace zema
