// The supported-number bit sets of the numeric settings API: 64 bytes cover the numbers 1 to
// 512, the bit of number n lies in byte (n-1)/8 under the mask 0x80 >> ((n-1) mod 8). The
// process keeps one set for capabilities and one for status numbers, rebuilt at every Enable
// for the printer being enabled.
#pragma once

#include <array>
#include <cstdint>

namespace zema {

inline constexpr int kNumberSetBytes = 64;
inline constexpr std::uint32_t kNumberSetTop = kNumberSetBytes * 8;
using NumberSet = std::array<std::uint8_t, kNumberSetBytes>;

enum ApiNumberKind : int { kApiCapability = 0, kApiStatus = 1 };

// Numbers 0 and above 512 are in no set.
bool NumberSetHas(const std::uint8_t* set, std::uint32_t number);
void NumberSetAdd(std::uint8_t* set, std::uint32_t number);

// The numbers the model family of this driver offers, whatever the API level.
const NumberSet& DrvModelSupportedSet(ApiNumberKind kind);

// Clears both process-wide sets and sets the bit of every capability 1-282 and status 1-269
// that has a record at the current level, whose record is supported and that the model offers.
void DrvApiBuildSupportedSets();
// The number's bit in the process-wide set; the special capability numbers are always supported.
bool DrvApiIsSupported(ApiNumberKind kind, std::uint32_t number);
// A copy of the process-wide set.
NumberSet DrvApiSupportedSet(ApiNumberKind kind);

}  // namespace zema
