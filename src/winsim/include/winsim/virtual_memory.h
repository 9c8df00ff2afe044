// Virtual memory: whole pages of their own, at an address the caller may choose.
#pragma once

#include "winsim/files.h"
#include "winsim/types.h"

#define MEM_COMMIT 0x00001000
#define MEM_RESERVE 0x00002000
#define MEM_DECOMMIT 0x00004000
#define MEM_RELEASE 0x00008000

WINSIM_BEGIN_C
// Pages at `lpAddress` rounded down to the 64 KB allocation granularity (anywhere when null);
// fails with ERROR_INVALID_ADDRESS when that range is taken. Only committed read-write pages
// (MEM_COMMIT, PAGE_READWRITE) are offered; they start zeroed.
WINSIM_API LPVOID WINAPI VirtualAlloc(LPVOID lpAddress, SIZE_T dwSize, DWORD flAllocationType, DWORD flProtect);
// MEM_RELEASE with size 0 of an address VirtualAlloc answered; anything else fails.
WINSIM_API BOOL WINAPI VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType);
WINSIM_END_C
