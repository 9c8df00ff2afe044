/*
 * Gives the devmode's byte sizes for the two platform families and finds the parts of a context's
 * working devmode, answering null when there is none.
 */
#include "context/devmode_sizes.h"

#include "context/driver_context.h"
#include "devmode/byte_fields.h"

namespace zema {

std::uint32_t DevmodeGetPublicSize() { return SysIsWin9x() ? 148 : 220; }
std::uint32_t DevmodeGetSize() { return SysIsWin9x() ? 1172 : 1236; }
std::uint32_t DevmodeGetPrivateSize() { return SysIsWin9x() ? 1024 : 1016; }
std::uint32_t DevmodeGetArea2Size() { return 5264; }
// Area 3 takes what is left: 10644 - 1236 - 5264 = 4144 bytes, and 10580 - 1172 - 5264 gives the
// same.
std::uint32_t DevmodeGetWorkSize() { return SysIsWin9x() ? 10580 : 10644; }

std::uint8_t* ContextGetDevmode(const DriverContext* context) {
  return context ? context->working_devmode : nullptr;
}

std::uint8_t* ContextGetPrivatePart(const DriverContext* context) {
  std::uint8_t* devmode = ContextGetDevmode(context);
  if (!devmode) return nullptr;
  return devmode + ReadU16(devmode, kDmSizeOffset);
}

std::uint8_t* ContextGetDevmodePrivate(const DriverContext* context) { return ContextGetPrivatePart(context); }

std::uint8_t* ContextGetDevmodeArea2(const DriverContext* context) {
  std::uint8_t* devmode = ContextGetDevmode(context);
  if (!devmode) return nullptr;
  return devmode + ReadU16(devmode, kDevmodeAreaBaseOffset[2]);
}

// Fits only a devmode whose dmSize is 220; with 148 the result would lie 72 bytes too far.
std::uint8_t* DevmodeGetPrivateFixed(std::uint8_t* devmode) { return devmode ? devmode + 220 : nullptr; }

}  // namespace zema
