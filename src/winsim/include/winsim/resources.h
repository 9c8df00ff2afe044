// Resources of loaded libraries (strings, dialog templates, bitmaps, icons, raw data), the
// system icons and cursors, and message texts (FormatMessage).
#pragma once

#include <cstdarg>

#include "winsim/types.h"

// A resource id travels in the low word of a name pointer whose upper bits are zero.
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
// The cast to WORD drops higher bits without warning: 0x10005 becomes id 5.
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
// True when nothing is set above bit 15, which includes a null pointer. Test this before reading a
// name as text, because an id such as 6 is not a readable address.
#define IS_INTRESOURCE(r) ((reinterpret_cast<ULONG_PTR>(r) >> 16) == 0)

// The resource types are ids in pointer form, so they fit the lpType parameters but must not be
// dereferenced or compared as strings.
#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_MESSAGETABLE MAKEINTRESOURCEW(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)

#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define LANG_JAPANESE 0x11
#define SUBLANG_NEUTRAL 0x00
// A sublanguage means something only beside its primary language. A LANGID holds it from bit 10
// up: SUBLANG_ENGLISH_US with LANG_ENGLISH is (1 << 10) | 0x09 = 0x0409. SUBLANG_DEFAULT has the
// same value, so the two are interchangeable there.
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_SYS_DEFAULT 0x02
#define SUBLANG_ENGLISH_US 0x01

// System icons are loaded with a null instance. The numbers overlap the cursor ids below (32512 is
// also IDC_ARROW), so the call used, LoadIconW or LoadCursorW, decides which is meant.
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDI_HAND MAKEINTRESOURCEW(32513)
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEW(32515)
#define IDI_ASTERISK MAKEINTRESOURCEW(32516)
#define IDI_WINLOGO MAKEINTRESOURCEW(32517)
#define IDI_SHIELD MAKEINTRESOURCEW(32518)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_CROSS MAKEINTRESOURCEW(32515)
#define IDC_UPARROW MAKEINTRESOURCEW(32516)
#define IDC_SIZENWSE MAKEINTRESOURCEW(32642)
#define IDC_SIZENESW MAKEINTRESOURCEW(32643)
#define IDC_SIZEWE MAKEINTRESOURCEW(32644)
#define IDC_SIZENS MAKEINTRESOURCEW(32645)
#define IDC_SIZEALL MAKEINTRESOURCEW(32646)
#define IDC_NO MAKEINTRESOURCEW(32648)
#define IDC_HAND MAKEINTRESOURCEW(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEW(32650)
#define IDC_HELP MAKEINTRESOURCEW(32651)

// With this flag lpBuffer is really the address of a pointer, cast to LPWSTR or LPSTR; the call
// stores a new buffer there, which the caller releases with LocalFree.
#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
// Needed for system texts shown without arguments: otherwise a %1 in the message makes the call
// read Arguments.
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
// Arguments then points to an array of pointer-sized values instead of a va_list.
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000
// The low byte of dwFlags is a line width rather than flags, which is why the flags start at
// 0x100.
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FF

// The dialog template a DIALOG resource holds (the classic form); items follow it, each on a
// four-byte boundary. Both are read through byte accessors as they sit unaligned in tables.
#pragma pack(push, 2)
struct DLGTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  WORD cdit;
  SHORT x;
  SHORT y;
  SHORT cx;
  SHORT cy;
};
// Two DWORDs and five two-byte fields make 18 bytes. Without the packing of 2 the size would round
// up to 20, and whatever follows the fixed part would be looked for two bytes too late.
struct DLGITEMTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  SHORT x;
  SHORT y;
  SHORT cx;
  SHORT cy;
  WORD id;
};
#pragma pack(pop)
static_assert(sizeof(DLGTEMPLATE) == 18 && sizeof(DLGITEMTEMPLATE) == 18);

WINSIM_BEGIN_C
WINSIM_API HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
// Type comes before name here, the reverse of FindResourceW. Both are LPCWSTR, so the compiler
// accepts a swapped pair and the lookup simply finds nothing.
WINSIM_API HRSRC WINAPI FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage);
// The calls form a chain: a find call gives the HRSRC, this turns it into an HGLOBAL, and
// LockResource turns that into the data pointer. SizeofResource takes the HRSRC, not the loaded
// handle.
WINSIM_API HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo);
WINSIM_API LPVOID WINAPI LockResource(HGLOBAL hResData);
WINSIM_API DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo);
WINSIM_API BOOL WINAPI FreeResource(HGLOBAL hResData);

WINSIM_API int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);
WINSIM_API int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);
WINSIM_API HICON WINAPI LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName);
WINSIM_API HCURSOR WINAPI LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName);
WINSIM_API HBITMAP WINAPI LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName);

WINSIM_API DWORD WINAPI FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                                       LPWSTR lpBuffer, DWORD nSize, va_list* Arguments);
WINSIM_API DWORD WINAPI FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                                       LPSTR lpBuffer, DWORD nSize, va_list* Arguments);
WINSIM_END_C
