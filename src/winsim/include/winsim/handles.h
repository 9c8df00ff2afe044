// Closing any kernel handle.
#pragma once

#include "winsim/types.h"

WINSIM_BEGIN_C
WINSIM_API BOOL WINAPI CloseHandle(HANDLE hObject);
WINSIM_END_C
