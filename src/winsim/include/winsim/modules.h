// Libraries: ELF shared objects stored under Windows names, loaded by Windows path with the
// system's search order, with DllMain told of process attach and detach.
#pragma once

#include <string>
#include <string_view>

#include "winsim/types.h"

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

#define DONT_RESOLVE_DLL_REFERENCES 0x00000001UL
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002UL
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008UL
#define LOAD_LIBRARY_SEARCH_APPLICATION_DIR 0x00000200UL
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800UL
#define LOAD_LIBRARY_SEARCH_DEFAULT_DIRS 0x00001000UL

using FARPROC = INT_PTR(WINAPI*)();
using DllMainProc = BOOL(WINAPI*)(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID lpvReserved);

WINSIM_BEGIN_C
WINSIM_API HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName);
WINSIM_API HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName);
WINSIM_API HMODULE WINAPI LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
WINSIM_API FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
WINSIM_API BOOL WINAPI FreeLibrary(HMODULE hLibModule);
WINSIM_API HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName);
WINSIM_API DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
WINSIM_END_C

namespace winsim {

// The Windows path of the host program ("C:\Windows\System32\zemahost.exe" unless set): its
// folder is the first place a bare library name is looked for, and GetModuleFileNameW(NULL)
// answers it.
WINSIM_API void SetApplicationPath(std::u16string_view path);
WINSIM_API std::u16string ApplicationPath();

}  // namespace winsim
