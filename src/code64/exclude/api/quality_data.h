// The quality settings a client of the numeric API can park and bring back, and the two list
// entries the API keeps of its own in the printer's settings INI: quality set 128 (the current
// settings while the user print macro is 160) and watermark entry 256 (a neutral watermark).
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;
struct ModelItem;

// The API's own quality set and watermark entry, and the user print macro that selects the set.
inline constexpr int kApiQualitySet = 128;
inline constexpr int kApiWatermarkEntry = 256;
inline constexpr int kApiPrintMacro = 160;

// Where a setting's value lies in a saved copy of the whole working devmode (laid out as the
// working devmode, its area offsets included), or null for an area without offset or a value
// that would lie outside the copy.
const std::uint8_t* DrvApiLocateSavedValue(const ModelItem* item, const std::uint8_t* copy);
// The setting's value as the copy holds it, by its value kind (8- and 16-bit kinds sign- or
// zero-extended, bit kinds 0 or 1); 0 when it cannot be located or is of another kind.
std::uint32_t DrvApiReadSavedValue(DriverContext* context, const ModelItem* item, const std::uint8_t* copy);

// 1 while the user print macro selects the API's own quality set.
int DrvApiIsApiMacro(DriverContext* context);
// 1 when the settings INI holds watermark entry 256.
int DrvApiHasWatermarkEntry(DriverContext* context);
// QualityList128 (and its name) next to the file of quality set 0: 1, 0 when memory runs out.
int DrvApiEnsureQualityEntry(DriverContext* context);
// Watermark entry 256 as entry 0 without its text, when the INI has none; the context's settings
// stay as they were.
void DrvApiEnsureWatermarkEntry(DriverContext* context);

}  // namespace zema
