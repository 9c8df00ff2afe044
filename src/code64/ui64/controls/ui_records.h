// The records of the property-sheet framework that its headers name without needing their
// layout: the context, a page and a control of the page table.
#pragma once

#include "winsim/win32.h"

namespace zema {
struct DriverContext;
struct UiControl;
struct UiPage;
}  // namespace zema
