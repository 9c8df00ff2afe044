// The three font tables a printer keeps in printer data (device fonts, option fonts, TrueType to
// device font substitution, the latter also as a default copy), held in the working devmode as a
// count item and a pointer item each; the context owns the tables.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema {

struct DriverContext;
struct FontSubstEntry;

// Writer flags.
inline constexpr std::uint32_t kFontsFromModel = 0x1;
inline constexpr std::uint32_t kFontsIfChanged = 0x2;
inline constexpr std::uint32_t kFontsDefaultTable = 0x100;

// Loading: the count and pointer items are set first to 0; callers free a table they hold.
bool PrnDataLoadFontTables(HANDLE printer, DriverContext* context);
int PrnDataLoadDeviceFonts(HANDLE printer, DriverContext* context);
int PrnDataLoadOptionFonts(HANDLE printer, DriverContext* context);
int PrnDataLoadFontSubstTable(HANDLE printer, DriverContext* context);
int PrnDataLoadDefaultFontTable(HANDLE printer, DriverContext* context);
// Whether the substitution table the items hold is the printer's default table.
bool PrnDataFontTableIsDefault(HANDLE printer, DriverContext* context);
// Frees the tables held by items 10007, 10009 and 10005 and sets those items to 0.
void PrnDataFreeFontTables(DriverContext* context);

// Writing: 1 written or nothing needed, 0 no table or a failed write.
int PrnDataWriteFontTables(HANDLE printer, DriverContext* context);
int PrnDataWriteModelFontTables(HANDLE printer, DriverContext* context);
int PrnDataWriteDeviceFonts(HANDLE printer, DriverContext* context, std::uint32_t flags);
int PrnDataWriteOptionFonts(HANDLE printer, DriverContext* context, std::uint32_t flags);
int PrnDataWriteFontSubstTable(HANDLE printer, DriverContext* context, std::uint32_t flags);
int PrnDataEnsureDefaultFontTable(HANDLE printer, DriverContext* context);

// The entry values "TTFontTable%d"/"DevFontTable%d" (with kFontsDefaultTable the Def forms).
// The writer answers 1 or 0, the reader 0 or the last failure code (8 without output).
int PrnDataWriteFontSubstEntries(HANDLE printer, const FontSubstEntry* table, int count, std::uint32_t flags);
int PrnDataReadFontSubstEntries(HANDLE printer, FontSubstEntry* out, int count, std::uint32_t flags);
void PrnDataDeleteFontSubstEntries(HANDLE printer);

}  // namespace zema
