// The system clock and time conversions. Local time is UTC minus the machine's bias.
#pragma once

#include "winsim/types.h"

WINSIM_BEGIN_C
WINSIM_API DWORD WINAPI GetTickCount(void);
// The 32-bit GetTickCount wraps after 4294967296 ms, about 49.7 days, so elapsed time from it has
// to be an unsigned subtraction; the 64-bit count avoids that.
WINSIM_API ULONGLONG WINAPI GetTickCount64(void);
WINSIM_API void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime);
WINSIM_API void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime);
WINSIM_API void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);
WINSIM_API BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
WINSIM_API BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
// With a bias of -60 minutes, 12:00 UTC becomes 13:00 local, and LocalFileTimeToFileTime takes the
// hour off again.
WINSIM_API BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
WINSIM_API BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime);
WINSIM_API LONG WINAPI CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2);
WINSIM_API void WINAPI Sleep(DWORD dwMilliseconds);
WINSIM_END_C
