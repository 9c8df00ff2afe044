// The parts of the desktop state tests read and set: sounds made, the pointer position, and
// the colour behind a system colour brush.
#pragma once

#include <vector>

#include "winsim/types.h"

namespace winsim::user {

std::vector<UINT> Beeps();
void ResetSystemLog();
void SetCursorPosition(POINT point);
WINSIM_API bool SysColorOfBrush(HBRUSH brush, COLORREF& color);

}  // namespace winsim::user
