// Lengths are stored as whole numbers of 1/1200 inch; the user sees and types them in tenths of
// a millimetre or hundredths of an inch (item 171). The conversions keep every user value
// through a store-and-show round trip and keep stored values even.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;
struct UiControl;

inline constexpr int kUnitsMetric = 1;  // 0.1 mm
inline constexpr int kUnitsInch = 2;    // 0.01 inch
inline constexpr std::uint32_t kStoredResolution = 1200;

// The size of a signed value, as an unsigned number that holds it even for the most negative.
inline std::uint32_t ItemMagnitude(std::int32_t v) {
  return v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
}

// Rescales `a` from resolution `b` to resolution `c`; 0 when either resolution is 0.
std::uint32_t ItemRescale(std::uint32_t a, std::uint32_t b, std::uint32_t c);

// The largest even stored count that does not show as more than `user`, at `resolution`.
std::uint32_t ItemUserUnitsToDots(int mode, std::uint32_t user, std::uint32_t resolution);
// The smallest user value that covers `value` given at `resolution`.
std::uint32_t ItemDotsToUserUnits(int mode, std::uint32_t value, std::uint32_t resolution);

bool ItemIsMetric(DriverContext* context);
int ItemGetUnitsMode(DriverContext* context);

// With an id the value converted is the item's UI value; the sign is kept.
std::int32_t ItemGetUserUnits(DriverContext* context, int id, std::int32_t value);
// With an id the stored value is also written to the item; answers the stored value.
std::int32_t ItemSetUserUnits(DriverContext* context, int id, std::int32_t user);
// The item's stored value in 0.1 mm whatever the display unit.
std::int32_t ItemGetValueMm(DriverContext* context, int id);

// User-unit limits of the custom width (939) and length (940), both inside the stored limits.
bool ItemGetCustomSizeLimits(DriverContext* context, int id, std::int32_t* minimum, std::int32_t* maximum);
// The same limits in the units of `mode` (kUnitsMetric, kUnitsInch), whatever the display unit.
bool ItemGetCustomSizeLimitsIn(DriverContext* context, int id, int mode, std::int32_t* minimum, std::int32_t* maximum);

// The signed adjustment field being edited: numbers show a minus sign only while it is set.
void ItemNoteSignedEdit(DriverContext* context, const UiControl* control);
void ItemClearSignedEdit(DriverContext* context);
int ItemGetSignedEdit(DriverContext* context);

}  // namespace zema
