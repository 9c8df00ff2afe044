// The colour-matching profiles of the user: a list in the settings INI (counts in the display
// language's section, one "ColorMatching%d%s" section per profile with its name and its file),
// the profile dialogs' name and file fields the list is loaded into and saved from, the header
// test of a profile file and the rule conditions about the list. A profile's file is kept in the
// system's colour folder and stored by its bare name: a name read back from the INI that is not
// bare is refused, and a file the user names by a full path is installed into the colour folder
// when its profile is saved.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;
struct UiControl;

// Characters of a profile's name and file, with the terminator.
inline constexpr int kProfileTextChars = 260;
// The colour-matching combo's item value of profile i is kProfileValueBase + i; the combo's
// options kProfileOptionBase + i stand for profile i.
inline constexpr std::int32_t kProfileValueBase = 200;
inline constexpr int kProfileOptionBase = 565;
inline constexpr int kProfileOptionLast = 580;
// Pages and controls of the profile dialogs and the colour-matching combo.
inline constexpr int kProfileModesPage = 4010, kProfileAddPage = 4011, kProfileEditPage = 4012;
inline constexpr int kProfileNameField = 2823, kProfilePathField = 2825, kProfileBrowse = 2826;
inline constexpr int kColorMatchingCombo = 2256;

// "CmmCount" (0), "CmmDefault" (4), "CmmMax" (16) of the language section; the count is kept
// inside 0..CmmMax and CmmMax inside the 16 profile options.
int ColorGetProfileCount(DriverContext* context);
int ColorGetBuiltinCount(DriverContext* context);
int ColorGetProfileMax(DriverContext* context);
int ColorSetProfileCount(DriverContext* context, int count);
// "ColorMatching%d%s" with the display-language code, into `buffer` of 64 characters.
void ColorFormatProfileSection(DriverContext* context, char16_t* buffer, int index);

// The name field (2823) and file field (2825) of page 4011 and the colour-matching combo (2256)
// of page 4010; null when the page table has none.
UiControl* ColorFindModeControl(DriverContext* context);
UiControl* ColorFindPathControl(DriverContext* context);
UiControl* ColorFindProfileList(DriverContext* context);
// The texts of the two fields (kProfileTextChars each); null without a work area.
char16_t* ColorFieldName(DriverContext* context);
char16_t* ColorFieldPath(DriverContext* context);

// The name profile `index` was registered under, into `name` of `chars` characters; 0 (empty)
// for an index outside the list.
int ColorGetProfileName(DriverContext* context, int index, char16_t* name, int chars);
// Profile `index` into the fields: past the count it reads profile 0, a negative index empties
// them. A stored file that is not a bare name of the colour folder leaves the file field empty.
void ColorLoadProfile(DriverContext* context, int index);
void ColorLoadProfileToBaseItems(DriverContext* context, int index);
// The fields into profile `index` (inside the list). A file named by a full path is installed
// into the colour folder first and stored by its bare name. 1 when written; 0, with the profile
// as it was, for an index outside the list or a file that could not be installed.
int ColorSaveProfile(DriverContext* context, int index);
// The same for the entry just past the list, which the add command then counts in.
int ColorSaveProfileAt(DriverContext* context, int index);
// Moves every later profile down one place and counts one fewer; nothing for an index past it.
void ColorDeleteProfile(DriverContext* context, int index);

// value - 200 when that is a profile of the list, else -1; of an item's stored value.
int ColorProfileIndexOf(DriverContext* context, std::int32_t value);
int ColorProfileIndexOfItem(DriverContext* context, int item);
// The profile the colour-matching combo's item selects, -1 for none or without the combo.
int ColorGetSelectedProfile(DriverContext* context);
// The combo's item takes profile `index`, or the combo's first option for an index outside the
// list. Nothing without the combo, and nothing in the libraries without dialogs.
void ColorSelectProfile(DriverContext* context, int index);

// 1 when `path` (a full path, or a bare name of the colour folder) opens and its header says it
// is an RGB output-device profile of this printer family for our colour module; the reads stop
// at the first byte that differs and never go past the header's 52 bytes. The libraries without
// dialogs accept every path.
int ColorCheckIccProfile(const char16_t* path);
// A bare file name: no folder, drive or stream separator, not "." or "..", not empty.
bool ColorIsBareProfileName(const char16_t* name);
// The full path of a bare name in the colour folder into `out` (kProfileTextChars); false when
// the name is not bare or the path does not fit.
bool ColorResolveProfileFile(const char16_t* name, char16_t* out);

// Conditions 1379-1394 of the model's rules.
int ColorEvalCondition(DriverContext* context, int condition);

}  // namespace zema
