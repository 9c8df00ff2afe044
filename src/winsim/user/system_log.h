// The parts of the desktop state tests read and set: sounds made and the pointer position.
#pragma once

#include <vector>

#include "winsim/types.h"

namespace winsim::user {

std::vector<UINT> Beeps();
void ResetSystemLog();
void SetCursorPosition(POINT point);

}  // namespace winsim::user
