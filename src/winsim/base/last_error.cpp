/*
 * Keeps a separate last error code per thread; reading never resets it.
 */
#include "winsim/errors.h"

namespace {
thread_local DWORD g_last_error = ERROR_SUCCESS;
}

WINSIM_API DWORD WINAPI GetLastError(void) { return g_last_error; }
WINSIM_API void WINAPI SetLastError(DWORD dwErrCode) { g_last_error = dwErrCode; }
