// Process-wide state of the rendering library: its own module handle, kept from process attach
// to process detach (device instances refuse to start without it), and the page-number texts
// the user-interface library hands over at the start of every document (commands/page_form_texts.h).
#pragma once

#include <cstdint>

#include "commands/page_form_texts.h"
#include "winsim/win32.h"

namespace zema::gr {

HMODULE GrModuleHandle();
void GrSetModuleHandle(HMODULE module);

}  // namespace zema::gr
