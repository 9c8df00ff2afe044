// The handlers of the capability numbers, gathered per group of answers (paper and trays,
// finishing and layout, colour, quality, job and API), and the small shapes they share.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "caps/caps_table.h"

namespace zema {

struct CapsHandlerRow {
  std::uint32_t number;
  CapsHandler handler;
};

// A handler's buffer as the list of numbers or the name entries it answers into.
inline std::int32_t* CapsList(void* buffer) { return static_cast<std::int32_t*>(buffer); }
inline char* CapsNames(void* buffer) { return static_cast<char*>(buffer); }

// The feature level under which an administrator lock fixes a choice.
inline constexpr int kCapsLockFeatureLevel = 2;
// The sub-model that has no emulation list.
inline constexpr std::int32_t kCapsNoEmulationSubModel = 1;

std::span<const CapsHandlerRow> DrvCapsPaperHandlers();
std::span<const CapsHandlerRow> DrvCapsFinishingHandlers();
std::span<const CapsHandlerRow> DrvCapsColorHandlers();
std::span<const CapsHandlerRow> DrvCapsJobHandlers();

// offered(s), enabled(s), offered and enabled(s), defined(s) as 1 or 0.
int CapsOffered(DriverContext* context, int setting);
int CapsEnabled(DriverContext* context, int setting);
int CapsOfferedEnabled(DriverContext* context, int setting);
int CapsDefined(DriverContext* context, int setting);

// The visible option values of a list setting into `values`: the count, or -1.
int CapsVisibleValues(DriverContext* context, int setting, std::vector<std::int32_t>& values);
// Entries into the caller's list buffer (null: only counted), from `at` on; answers at + count.
int CapsPutEntries(std::int32_t* buffer, int at, const std::vector<std::int32_t>& values);
// The visible option values straight into the buffer; 0 for a setting the model does not
// describe, `fallback` when they cannot be listed.
int CapsVisibleList(DriverContext* context, std::int32_t* buffer, int setting, int fallback);

// A 16-bit pair into the buffer (when given), packed as second << 16 | first.
std::int32_t CapsPair16(void* buffer, std::uint16_t first, std::uint16_t second);
// The sign flag of v into the buffer (when given); the answer is |v|.
std::int32_t CapsSignedMagnitude(void* buffer, std::int32_t value);

// A wide text into a zero-filled entry of `width` bytes in the ANSI code page, whole characters
// only and always terminated, its control characters left out (CapsPrintableText); false when it
// cannot be converted. Every name the settings API answers is written through here.
bool CapsAnsiEntry(char* entry, int width, const char16_t* text, int chars);
// The text without its control characters (C0, DEL and C1). Names and comments come from files,
// printer data and modules the caller does not control; an answer must not carry a terminal's
// escape sequences or break the caller's line.
std::u16string CapsPrintableText(std::u16string_view text);

// The API level is above `level`.
int CapsLevelAbove(std::int32_t level);

}  // namespace zema
