// Sizes of the devmode and of the working devmode, which differ between the Windows NT family
// and Windows 9x, and the sub-area accessors of a context's working devmode.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

// The platform is Windows 9x (the machine profile's platform id), asked once per process.
bool SysIsWin9x();

std::uint32_t DevmodeGetPublicSize();   // dmSize
std::uint32_t DevmodeGetSize();         // public + private part
std::uint32_t DevmodeGetPrivateSize();  // dmDriverExtra
std::uint32_t DevmodeGetArea2Size();
std::uint32_t DevmodeGetWorkSize();     // devmode + areas 2 and 3

// Where the private header keeps the unsigned 16-bit base of each item area.
inline constexpr std::uint32_t kDevmodeAreaBaseOffset[4] = {0, 361, 363, 365};

std::uint8_t* ContextGetDevmode(const DriverContext* context);
// The working devmode plus its own dmSize.
std::uint8_t* ContextGetPrivatePart(const DriverContext* context);
std::uint8_t* ContextGetDevmodePrivate(const DriverContext* context);
// The working devmode plus the area-2 base kept in its private header.
std::uint8_t* ContextGetDevmodeArea2(const DriverContext* context);
// A devmode plus 220: the private part where the Windows NT family puts it.
std::uint8_t* DevmodeGetPrivateFixed(std::uint8_t* devmode);

}  // namespace zema
