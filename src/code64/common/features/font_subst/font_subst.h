// TrueType font substitution: the table of pairs {TrueType face, device font} that the property
// sheets edit and the rendering library follows, the device and option fonts a face may map to,
// the list-line form the pages show a pair in, and the module's event hook.
#pragma once

#include <string>

namespace zema {

struct DriverContext;
struct FontSubstEntry;

inline constexpr int kFontNameChars = 32;
// A list line: the face padded to 31 characters, " > ", then the substitute from character 34.
inline constexpr int kFontSubstFaceColumn = 31;
inline constexpr int kFontSubstDeviceColumn = 34;

// The device fonts and then the option fonts; index 0, the first device font, stands in for
// every face without a pair. An index past the end gives an empty name.
int ItemCountDeviceFonts(DriverContext* context);
std::u16string ItemGetDeviceFontName(DriverContext* context, int index);
// The device font of a face: its pair's, else the first device font.
std::u16string ItemFindSubstituteFont(DriverContext* context, const std::u16string& face);

// Installs a new table (the items own `pairs`, which may be null with `count` 0); the table in
// force before the first replacement is kept for a Cancel that puts it back (see undo.h). A null
// table reloads the printer's default table.
void ItemReplaceFontTable(DriverContext* context, int count, FontSubstEntry* pairs);

std::u16string FontSubstListEntry(const std::u16string& face, const std::u16string& substitute);
// The face of a list line: cut at character 32, trailing blanks removed.
std::u16string FontSubstLineFace(const std::u16string& line);
std::u16string FontSubstLineDevice(const std::u16string& line);
// The table rebuilt from list lines: a face whose substitute is the first device font is no pair.
void FontSubstStoreLines(DriverContext* context, const std::u16string* lines, int count);

// Event 3 for the device-font list (2384): disabled unless the sheet edits the printer's
// defaults on the table page.
int FontSubstEventHook(DriverContext* context, int event, void* argument, void* data);

}  // namespace zema
