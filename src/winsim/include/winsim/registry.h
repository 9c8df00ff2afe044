// The registry: the predefined root keys, key access rights, value types and the Reg* calls.
// Every call answers a Windows error code (LSTATUS) and leaves the thread's last error alone.
#pragma once

#include "winsim/access.h"
#include "winsim/types.h"

using REGSAM = DWORD;
using LSTATUS = LONG;

// Windows defines the predefined keys from a 32-bit LONG, so on x64 they are sign-extended.
#define WINSIM_PREDEFINED_HKEY(value) (reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<LONG>(value))))
// The middle cast to LONG makes the value negative, so widening fills the upper half with ones:
// 0x80000000 becomes 0xFFFFFFFF80000000. Compare a handle with these macros, not with the bare
// 32-bit number. The reinterpret_cast also keeps them out of case labels and constexpr values.
#define HKEY_CLASSES_ROOT WINSIM_PREDEFINED_HKEY(0x80000000UL)
#define HKEY_CURRENT_USER WINSIM_PREDEFINED_HKEY(0x80000001UL)
#define HKEY_LOCAL_MACHINE WINSIM_PREDEFINED_HKEY(0x80000002UL)
#define HKEY_USERS WINSIM_PREDEFINED_HKEY(0x80000003UL)

#define KEY_QUERY_VALUE 0x0001UL
#define KEY_SET_VALUE 0x0002UL
#define KEY_CREATE_SUB_KEY 0x0004UL
#define KEY_ENUMERATE_SUB_KEYS 0x0008UL
#define KEY_NOTIFY 0x0010UL
#define KEY_CREATE_LINK 0x0020UL
// These two bits choose the 64-bit or the 32-bit view of the registry and grant nothing
// themselves; they are combined with the rights in samDesired. KEY_WOW64_RES is both bits together
// (0x0100 | 0x0200), a mask for picking them out.
#define KEY_WOW64_64KEY 0x0100UL
#define KEY_WOW64_32KEY 0x0200UL
#define KEY_WOW64_RES 0x0300UL
// The query, enumerate and notify bits add up to 0x19; with the standard read right 0x20000 this
// gives 0x20019. Removing SYNCHRONIZE matters because registry keys are not objects a thread waits
// on.
#define KEY_READ ((STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY) & ~SYNCHRONIZE)
#define KEY_WRITE ((STANDARD_RIGHTS_WRITE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY) & ~SYNCHRONIZE)
// Equals KEY_READ, which has already lost SYNCHRONIZE, so the two cannot be told apart in an
// access mask.
#define KEY_EXECUTE (KEY_READ & ~SYNCHRONIZE)
// STANDARD_RIGHTS_ALL includes SYNCHRONIZE, so here the mask does change the result: 0x1F003F
// becomes 0xF003F. The WOW64 view bits are left out and must be added separately.
#define KEY_ALL_ACCESS                                                                                        \
  ((STANDARD_RIGHTS_ALL | KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_ENUMERATE_SUB_KEYS | \
    KEY_NOTIFY | KEY_CREATE_LINK) &                                                                           \
   ~SYNCHRONIZE)

#define REG_OPTION_RESERVED 0x00000000UL
// Zero, so it cannot be tested with a bitwise and: a key is non-volatile when REG_OPTION_VOLATILE
// is absent.
#define REG_OPTION_NON_VOLATILE 0x00000000UL
#define REG_OPTION_VOLATILE 0x00000001UL
#define REG_OPTION_CREATE_LINK 0x00000002UL
#define REG_OPTION_BACKUP_RESTORE 0x00000004UL
#define REG_OPTION_OPEN_LINK 0x00000008UL

// Answers stored through lpdwDisposition by the RegCreateKeyEx calls; they are two separate
// values, not flags.
#define REG_CREATED_NEW_KEY 0x00000001UL
#define REG_OPENED_EXISTING_KEY 0x00000002UL

// Value types are plain numbers, not bits: compare them whole. The LITTLE_ENDIAN names repeat the
// numbers of REG_DWORD and REG_QWORD, so a switch that lists both names of a pair does not
// compile.
#define REG_NONE 0UL
#define REG_SZ 1UL
#define REG_EXPAND_SZ 2UL
#define REG_BINARY 3UL
#define REG_DWORD 4UL
#define REG_DWORD_LITTLE_ENDIAN 4UL
#define REG_DWORD_BIG_ENDIAN 5UL
#define REG_LINK 6UL
#define REG_MULTI_SZ 7UL
#define REG_RESOURCE_LIST 8UL
#define REG_FULL_RESOURCE_DESCRIPTOR 9UL
#define REG_RESOURCE_REQUIREMENTS_LIST 10UL
#define REG_QWORD 11UL
#define REG_QWORD_LITTLE_ENDIAN 11UL

WINSIM_BEGIN_C
WINSIM_API LSTATUS WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                                        PHKEY phkResult);
WINSIM_API LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                                        PHKEY phkResult);
WINSIM_API LSTATUS WINAPI RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult);
WINSIM_API LSTATUS WINAPI RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
// Opens the key when it exists and creates it otherwise; both count as success, and only
// lpdwDisposition tells them apart.
WINSIM_API LSTATUS WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass,
                                          DWORD dwOptions, REGSAM samDesired,
                                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                                          LPDWORD lpdwDisposition);
WINSIM_API LSTATUS WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass,
                                          DWORD dwOptions, REGSAM samDesired,
                                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                                          LPDWORD lpdwDisposition);
WINSIM_API LSTATUS WINAPI RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult);
WINSIM_API LSTATUS WINAPI RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
// Each key handle obtained from an open or create call is given back here once.
WINSIM_API LSTATUS WINAPI RegCloseKey(HKEY hKey);
WINSIM_API LSTATUS WINAPI RegFlushKey(HKEY hKey);
WINSIM_API LSTATUS WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);
WINSIM_API LSTATUS WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey);

// cbData is in bytes and, for string types, includes the terminating null: "AB" as REG_SZ takes 6
// bytes here, and 3 in the ANSI form.
WINSIM_API LSTATUS WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType,
                                         const BYTE* lpData, DWORD cbData);
WINSIM_API LSTATUS WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType,
                                         const BYTE* lpData, DWORD cbData);
// lpcbData is read and written: it brings the buffer's size in bytes and takes away the data's
// size. A null lpData asks for the size alone; a buffer that is too small answers ERROR_MORE_DATA
// with the size needed. Stored strings may lack a terminating null, so readers should not count on
// one.
WINSIM_API LSTATUS WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                           LPBYTE lpData, LPDWORD lpcbData);
WINSIM_API LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                           LPBYTE lpData, LPDWORD lpcbData);
WINSIM_API LSTATUS WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);
WINSIM_API LSTATUS WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName);

// Count dwIndex up from 0 until ERROR_NO_MORE_ITEMS. lpcchName holds the buffer's capacity in
// characters on entry and the name's length without the null on return, so it must be set again
// before each call. Deleting subkeys during a rising walk shifts the indexes and skips entries.
WINSIM_API LSTATUS WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName,
                                        LPDWORD lpReserved, LPWSTR lpClass, LPDWORD lpcchClass,
                                        FILETIME* lpftLastWriteTime);
WINSIM_API LSTATUS WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName,
                                        LPDWORD lpReserved, LPSTR lpClass, LPDWORD lpcchClass,
                                        FILETIME* lpftLastWriteTime);
// Two units meet in one call: lpcchValueName counts characters, lpcbData counts bytes. Both are
// overwritten and need resetting for each index.
WINSIM_API LSTATUS WINAPI RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                                        LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
WINSIM_API LSTATUS WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                                        LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
// Despite their "cb" names, the longest subkey, class and value-name lengths are in characters
// without the null, so a buffer for RegEnumKeyExW or RegEnumValueW needs one more. lpcbMaxValueLen
// really is in bytes.
WINSIM_API LSTATUS WINAPI RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                                           LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                           LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen,
                                           LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                                           FILETIME* lpftLastWriteTime);
WINSIM_API LSTATUS WINAPI RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                                           LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                           LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen,
                                           LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                                           FILETIME* lpftLastWriteTime);
WINSIM_END_C
