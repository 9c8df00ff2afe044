// Data protection: a secret sealed for the current user (or the machine) so that it can rest in
// a file or a registry value without being readable there, and opened again only by that user.
// The sealed form is opaque; a blob sealed for another user, or changed by one byte, does not
// open.
#pragma once

#include "winsim/export.h"
#include "winsim/types.h"

struct DATA_BLOB {
  DWORD cbData;
  BYTE* pbData;
};
using PDATA_BLOB = DATA_BLOB*;

struct CRYPTPROTECT_PROMPTSTRUCT {
  DWORD cbSize;
  DWORD dwPromptFlags;
  HWND hwndApp;
  LPCWSTR szPrompt;
};

#define CRYPTPROTECT_UI_FORBIDDEN 0x1
#define CRYPTPROTECT_LOCAL_MACHINE 0x4

WINSIM_BEGIN_C

// The sealed or opened bytes go to pDataOut->pbData, allocated with LocalAlloc; the caller frees
// them with LocalFree. The description is accepted and not kept.
WINSIM_API BOOL WINAPI CryptProtectData(DATA_BLOB* pDataIn, LPCWSTR szDataDescr, DATA_BLOB* pOptionalEntropy,
                                        PVOID pvReserved, CRYPTPROTECT_PROMPTSTRUCT* pPromptStruct, DWORD dwFlags,
                                        DATA_BLOB* pDataOut);
WINSIM_API BOOL WINAPI CryptUnprotectData(DATA_BLOB* pDataIn, LPWSTR* ppszDataDescr, DATA_BLOB* pOptionalEntropy,
                                          PVOID pvReserved, CRYPTPROTECT_PROMPTSTRUCT* pPromptStruct, DWORD dwFlags,
                                          DATA_BLOB* pDataOut);

WINSIM_END_C
