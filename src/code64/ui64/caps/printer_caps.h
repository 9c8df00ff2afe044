// The capability answers that need no context: they read the printer's data, its default devmode
// or the driver INI through the printer handle, or only the compiled-in model.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema::ui {

// The element sizes the DC_ protocols give each list entry.
inline constexpr int kBinNameChars = 24;
inline constexpr int kPaperNameChars = 64;
inline constexpr int kPersonalityChars = 32;
inline constexpr std::uint32_t kPrinterDevmodeBytes = 1236;

// 1 when the printer carries a default devmode and its bytes (at most 1,236, never beyond its own
// dmSize + dmDriverExtra) were copied into `buffer`, which the caller zeroed; else 0.
int CapsReadPrinterDevmode(HANDLE printer, std::uint8_t* buffer);
// DC_DUPLEX: 1 or 0 from the printer data "Duplex" (or the administrator's forced duplex); -1
// when the value cannot be read.
std::int32_t CapsDuplex(HANDLE printer);
// DC_COLORDEVICE from the printer's default devmode and the colour lock; -1 without a devmode.
std::int32_t CapsColorDevice(HANDLE printer);
// DC_NUP: the pages per sheet a document may ask for, 32-bit each, into `out` when given.
std::int32_t CapsNup(HANDLE printer, std::uint8_t lock_byte, std::int32_t* out);
// DC_PRINTRATE and DC_PRINTRATEPPM: the driver INI's "PPM" of the printer's driver; 0 when unknown.
std::int32_t CapsPrintRatePpm(HANDLE printer);
// DC_PERSONALITY: one name of 32 characters, "ZEMA", into `out` when given.
std::int32_t CapsPersonality(char16_t* out);

}  // namespace zema::ui
