// Process-wide state of the user-interface library: its own module handle, kept from process
// attach to process detach (the property sheets name it as their instance).
#pragma once

#include "winsim/win32.h"

namespace zema::ui {

HMODULE UiModuleHandle();
void UiSetModuleHandle(HMODULE module);

}  // namespace zema::ui
