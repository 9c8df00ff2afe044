// What every devmode the driver hands to a caller carries: the printer's name in dmDeviceName,
// cut as Windows cuts it, and none of the secret items. Such a devmode can become the printer's
// stored default or land in any file, so nothing of the job-code store goes with it.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

// dmDeviceName: the first 31 characters of `name` and a terminator, the rest of the field zero.
void DevmodeSetDeviceName(std::uint8_t* devmode, const char16_t* name);

// Makes a devmode of this driver's layout (within its dmSize + dmDriverExtra, and never past
// DevmodeGetSize bytes) ready to leave: `printer_name`, or the context's printer name without
// one, in dmDeviceName, the spooler's form of its paper in dmFormName (with a context) and every
// secret emptied. The context may be null.
void DevmodeHandOut(DriverContext* context, std::uint8_t* devmode, const char16_t* printer_name = nullptr);

}  // namespace zema
