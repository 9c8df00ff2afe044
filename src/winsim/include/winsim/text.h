// Strings, characters, formatting and code-page conversion: the Windows string calls the driver uses.
#pragma once

#include <cstdarg>

#include "winsim/types.h"

#ifndef CP_ACP
// The guard tests CP_ACP alone, so a header that defines it earlier has to supply CP_OEMCP and
// CP_UTF8 with it; the three code pages after the guard are defined in either case.
#define CP_ACP 0
#define CP_OEMCP 1
#define CP_UTF8 65001
#endif
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_SYMBOL 42

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008

#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_COMPOSITECHECK 0x00000200
#define WC_NO_BEST_FIT_CHARS 0x00000400

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define HANGUL_CHARSET 129
#define JOHAB_CHARSET 130
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define GREEK_CHARSET 161
#define TURKISH_CHARSET 162
#define VIETNAMESE_CHARSET 163
#define HEBREW_CHARSET 177
#define ARABIC_CHARSET 178
#define BALTIC_CHARSET 186
#define RUSSIAN_CHARSET 204
#define THAI_CHARSET 222
#define EASTEUROPE_CHARSET 238
#define OEM_CHARSET 255

// Tells TranslateCharsetInfo how to read lpSrc. For a charset or a code page the number itself is
// cast to the pointer, so 204 travels as the address 204 and must not be dereferenced; for a font
// signature lpSrc points at the two fsCsb words.
#define TCI_SRCCHARSET 1
#define TCI_SRCCODEPAGE 2
#define TCI_SRCFONTSIG 3
#define TCI_SRCLOCALE 0x1000

struct FONTSIGNATURE {
  DWORD fsUsb[4];
  DWORD fsCsb[2];
};
struct CHARSETINFO {
  UINT ciCharset;
  UINT ciACP;
  FONTSIGNATURE fs;
};
using LPCHARSETINFO = CHARSETINFO*;
// Six DWORDs make FONTSIGNATURE 24 bytes, with fsCsb behind the four fsUsb words at 4 * 4 = 16;
// two UINTs in front bring CHARSETINFO to 8 + 24 = 32. A field added or reordered stops the build
// here.
static_assert(sizeof(FONTSIGNATURE) == 24 && sizeof(CHARSETINFO) == 32);
static_assert(offsetof(CHARSETINFO, ciACP) == 4 && offsetof(CHARSETINFO, fs) == 8 &&
              offsetof(FONTSIGNATURE, fsCsb) == 16);

WINSIM_BEGIN_C

// Plain string calls. lstrcpynW copies at most iMaxLength - 1 characters and always terminates.
WINSIM_API int WINAPI lstrlenW(LPCWSTR lpString);
WINSIM_API int WINAPI lstrlenA(LPCSTR lpString);
WINSIM_API LPWSTR WINAPI lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength);
WINSIM_API LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength);
// No size is passed, so the destination needs room for the source and its terminator: 5 characters
// take 6 WCHARs, or 12 bytes. lstrcatW needs room for both texts plus one terminator.
WINSIM_API LPWSTR WINAPI lstrcpyW(LPWSTR lpString1, LPCWSTR lpString2);
WINSIM_API LPWSTR WINAPI lstrcatW(LPWSTR lpString1, LPCWSTR lpString2);
WINSIM_API int WINAPI lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2);
WINSIM_API int WINAPI lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2);

// Characters. CharUpperW/CharLowerW take a string, or one character in the low word of the
// pointer when its high bits are zero.
WINSIM_API LPWSTR WINAPI CharUpperW(LPWSTR lpsz);
WINSIM_API LPWSTR WINAPI CharLowerW(LPWSTR lpsz);
WINSIM_API DWORD WINAPI CharUpperBuffW(LPWSTR lpsz, DWORD cchLength);
WINSIM_API DWORD WINAPI CharLowerBuffW(LPWSTR lpsz, DWORD cchLength);
WINSIM_API LPWSTR WINAPI CharNextW(LPCWSTR lpsz);
WINSIM_API BOOL WINAPI IsCharAlphaNumericW(WCHAR ch);
WINSIM_API BOOL WINAPI IsCharAlphaW(WCHAR ch);

// Formatting: the integer, character and string conversions only; at most 1024 characters
// including the terminator are written.
WINSIM_API int wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...);
// The variadic forms carry no WINAPI, because a callee-cleanup convention cannot serve a variable
// argument list; the va_list forms take a fixed list and carry it.
WINSIM_API int wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...);
WINSIM_API int WINAPI wvsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, va_list arglist);
WINSIM_API int WINAPI wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list arglist);

// Code pages.
WINSIM_API int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                                          LPWSTR lpWideCharStr, int cchWideChar);
// The cch arguments count WCHARs and the cb arguments count bytes: a WCHAR buffer of 10 is passed
// as 10, not as its 20 bytes.
WINSIM_API int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                                          LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                                          LPBOOL lpUsedDefaultChar);
WINSIM_API UINT WINAPI GetACP(void);
WINSIM_API UINT WINAPI GetOEMCP(void);
WINSIM_API BOOL WINAPI IsDBCSLeadByte(BYTE TestChar);
WINSIM_API BOOL WINAPI IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar);
WINSIM_API BOOL WINAPI TranslateCharsetInfo(DWORD* lpSrc, LPCHARSETINFO lpCs, DWORD dwFlags);

WINSIM_END_C
