// The printer's default devmode as the device sheet leaves it: the devmode settings the device
// sheet's pages show are the printer's defaults, which every later sheet, job and settings-API
// call starts from.
#pragma once

namespace zema {
struct DriverContext;
}

namespace zema::ui {

// Writes the values of the devmode settings on the device sheet's pages into the printer's stored
// default devmode, every other byte of it kept. Answers false, with the stored default unchanged
// and the spooler's error left, when the printer refuses it (no administrator rights).
bool SheetStoreDeviceDefaults(DriverContext* context);

}  // namespace zema::ui
