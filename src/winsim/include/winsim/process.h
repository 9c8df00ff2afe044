// Processes and threads: the pseudo handles of the caller, CreateProcessW with the x64
// STARTUPINFOW and PROCESS_INFORMATION layouts, exit codes, and the text a process hands to the
// debugger.
#pragma once

#include "winsim/types.h"

#define STILL_ACTIVE 259L

#define CREATE_SUSPENDED 0x00000004UL
#define DETACHED_PROCESS 0x00000008UL
#define CREATE_NEW_CONSOLE 0x00000010UL
#define CREATE_UNICODE_ENVIRONMENT 0x00000400UL
#define CREATE_NO_WINDOW 0x08000000UL

#define STARTF_USESHOWWINDOW 0x00000001UL
#define STARTF_USESTDHANDLES 0x00000100UL

struct STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
using LPSTARTUPINFOW = STARTUPINFOW*;

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

static_assert(sizeof(STARTUPINFOW) == 104 && offsetof(STARTUPINFOW, dwFlags) == 60 &&
              offsetof(STARTUPINFOW, wShowWindow) == 64 && offsetof(STARTUPINFOW, lpReserved2) == 72 &&
              offsetof(STARTUPINFOW, hStdError) == 96);
static_assert(sizeof(PROCESS_INFORMATION) == 24 && offsetof(PROCESS_INFORMATION, dwProcessId) == 16);

WINSIM_BEGIN_C
// Pseudo handles that always mean the caller; closing them is not needed.
WINSIM_API HANDLE WINAPI GetCurrentProcess(void);
WINSIM_API HANDLE WINAPI GetCurrentThread(void);
WINSIM_API DWORD WINAPI GetCurrentProcessId(void);
WINSIM_API DWORD WINAPI GetCurrentThreadId(void);

WINSIM_API BOOL WINAPI CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                                      LPSECURITY_ATTRIBUTES lpProcessAttributes, LPSECURITY_ATTRIBUTES lpThreadAttributes,
                                      BOOL bInheritHandles, DWORD dwCreationFlags, LPVOID lpEnvironment,
                                      LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                                      LPPROCESS_INFORMATION lpProcessInformation);
WINSIM_API BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
// Hands a text to the debugger; here the process keeps it for tests (winsim/testing_kernel.h).
WINSIM_API void WINAPI OutputDebugStringW(LPCWSTR lpOutputString);
WINSIM_END_C
