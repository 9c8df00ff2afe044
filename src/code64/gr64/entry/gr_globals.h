// Process-wide state of the rendering library: its own module handle, kept from process attach
// to process detach. Device instances refuse to start without it.
#pragma once

#include "winsim/win32.h"

namespace zema::gr {

HMODULE GrModuleHandle();
void GrSetModuleHandle(HMODULE module);

}  // namespace zema::gr
