// DrvDeviceCapabilities: what an application learns of the printer through DeviceCapabilities,
// one DC_ code at a time, with the two-call protocol for every list (a null output asks for the
// count; the second call writes exactly that many entries).
#pragma once

#include "winsim/printer_ui.h"
#include "winsim/win32.h"

namespace zema::ui {

// The 32-bit answer of `code`; GDI_ERROR (-1) for a code not answered or a failure.
DWORD UiDeviceCapabilities(HANDLE printer, WORD code, void* output, const DEVMODEW* devmode);

}  // namespace zema::ui
