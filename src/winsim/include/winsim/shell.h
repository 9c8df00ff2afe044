// The shell services a driver's user interface uses: folders by CSIDL or known-folder id,
// ShellExecuteW and the help calls (recorded, nothing is started), task memory, and visual
// themes, which answer as a desktop without a theme does.
#pragma once

#include "winsim/window.h"

// Supplies what a driver's user interface needs to ask for folders, launch files or help, and draw
// themed controls. Folder requests take two routes: SHGetFolderPathW takes a CSIDL number, with
// any flags mixed into it, while SHGetKnownFolderPath takes a GUID by reference and a separate
// flags argument. The ids are compared by value, field by field, so a caller's own copy of an id
// equals the constant here.
struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
using KNOWNFOLDERID = GUID;
using REFKNOWNFOLDERID = const KNOWNFOLDERID&;
// 4 + 2 + 2 + 8 bytes leave no padding. If DWORD were 8 bytes wide, the fields would take 20
// bytes, padded to 24, and the build would stop here.
static_assert(sizeof(GUID) == 16);

// The integers are compared first, so the eight bytes are looked at only when those agree. Data4
// is an array member, so its sizeof is 8 and not the size of a pointer.
inline bool operator==(const GUID& a, const GUID& b) {
  return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
         __builtin_memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

inline constexpr KNOWNFOLDERID FOLDERID_RoamingAppData = {0x3EB685DB, 0x65F9, 0x4CF6, {0xA0, 0x3A, 0xE3, 0xEF, 0x65, 0x72, 0x9F, 0x3D}};
inline constexpr KNOWNFOLDERID FOLDERID_LocalAppData = {0xF1B32785, 0x6FBA, 0x4FCF, {0x9D, 0x55, 0x7B, 0x8E, 0x7F, 0x15, 0x70, 0x91}};
inline constexpr KNOWNFOLDERID FOLDERID_ProgramData = {0x62AB5D82, 0xFDC1, 0x4DC3, {0xA9, 0xDD, 0x07, 0x0D, 0x1D, 0x49, 0x5D, 0x97}};
inline constexpr KNOWNFOLDERID FOLDERID_ProgramFiles = {0x905E63B6, 0xC1BF, 0x494E, {0xB2, 0x9C, 0x65, 0xB7, 0x32, 0xD3, 0xD2, 0x1A}};
inline constexpr KNOWNFOLDERID FOLDERID_Windows = {0xF38BF404, 0x1D43, 0x42F2, {0x93, 0x05, 0x67, 0xDE, 0x0B, 0x28, 0xFC, 0x23}};
inline constexpr KNOWNFOLDERID FOLDERID_System = {0x1AC14E77, 0x02E7, 0x4E5D, {0xB7, 0x44, 0x2E, 0xB1, 0xAE, 0x51, 0x98, 0xB7}};
inline constexpr KNOWNFOLDERID FOLDERID_Profile = {0x5E6C858F, 0x0E22, 0x4760, {0x9A, 0xFE, 0xEA, 0x33, 0x17, 0xB6, 0x71, 0x73}};
inline constexpr KNOWNFOLDERID FOLDERID_Documents = {0xFDD39AD0, 0x238F, 0x46AF, {0xAD, 0xB4, 0x6C, 0x85, 0x48, 0x03, 0x69, 0xC7}};
inline constexpr KNOWNFOLDERID FOLDERID_Desktop = {0xB4BFCC3A, 0xDB2C, 0x424C, {0xB0, 0x29, 0x7F, 0xE9, 0x9A, 0x87, 0xC6, 0x41}};
inline constexpr KNOWNFOLDERID FOLDERID_Fonts = {0xFD228CB7, 0xAE11, 0x4AE3, {0x86, 0x4C, 0x16, 0xF3, 0x91, 0x0A, 0xB8, 0xFE}};

#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_PERSONAL 0x0005
#define CSIDL_FONTS 0x0014
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_WINDOWS 0x0024
#define CSIDL_SYSTEM 0x0025
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_PROFILE 0x0028
#define CSIDL_FLAG_CREATE 0x8000
// The folder number sits in the low byte and the flags above it: CSIDL_APPDATA | CSIDL_FLAG_CREATE
// is 0x801a, and clearing the mask's bits gives 0x001a back.
#define CSIDL_FLAG_MASK 0xFF00
#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1
// The same bit as CSIDL_FLAG_CREATE, but it goes in dwFlags, since a GUID has no spare bits to
// carry it.
#define KF_FLAG_CREATE 0x00008000

// ShellExecute answers above 32 mean success.
#define SE_ERR_FNF 2
// Such codes come back in the HINSTANCE result, so a caller converts that to an integer before
// comparing it with 32.
#define SE_ERR_NOASSOC 31

// WinHelp and HtmlHelp commands.
#define HELP_CONTEXT 0x0001L
#define HELP_QUIT 0x0002L
#define HELP_INDEX 0x0003L
// Equal to HELP_INDEX, so a receiver cannot tell the two apart, and a switch with a case for both
// does not compile.
#define HELP_CONTENTS 0x0003L
#define HELP_HELPONHELP 0x0004L
#define HELP_CONTEXTPOPUP 0x0008L
#define HELP_FINDER 0x000bL
#define HELP_WM_HELP 0x000cL
#define HELP_CONTEXTMENU 0x000aL
// The HH_ numbers belong to HtmlHelpW alone and overlap those of WinHelpW: 2 is HH_DISPLAY_INDEX
// here but HELP_QUIT there.
#define HH_DISPLAY_TOPIC 0x0000
#define HH_DISPLAY_TOC 0x0001
#define HH_DISPLAY_INDEX 0x0002
#define HH_HELP_CONTEXT 0x000F
#define HH_TP_HELP_CONTEXTMENU 0x0010
#define HH_TP_HELP_WM_HELP 0x0011
#define HH_CLOSE_ALL 0x0012

// Themes.
using HTHEME = HANDLE;
#define ETDT_DISABLE 0x00000001
#define ETDT_ENABLE 0x00000002
#define ETDT_USETABTEXTURE 0x00000004
#define ETDT_ENABLETAB (ETDT_ENABLE | ETDT_USETABTEXTURE)

WINSIM_BEGIN_C
WINSIM_API HRESULT WINAPI SHGetFolderPathW(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath);
// By the Windows contract the caller releases the returned string with CoTaskMemFree;
// SHGetFolderPathW instead fills a buffer the caller supplies, with room for MAX_PATH characters.
WINSIM_API HRESULT WINAPI SHGetKnownFolderPath(REFKNOWNFOLDERID rfid, DWORD dwFlags, HANDLE hToken, PWSTR* ppszPath);
WINSIM_API LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb);
WINSIM_API void WINAPI CoTaskMemFree(LPVOID pv);

WINSIM_API HINSTANCE WINAPI ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters,
                                          LPCWSTR lpDirectory, INT nShowCmd);
WINSIM_API BOOL WINAPI WinHelpW(HWND hWndMain, LPCWSTR lpszHelp, UINT uCommand, ULONG_PTR dwData);
WINSIM_API HWND WINAPI HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData);

// Without a theme Windows gives a null handle here, so a caller tests it and draws the classic
// look itself instead of going on to DrawThemeBackground.
WINSIM_API HTHEME WINAPI OpenThemeData(HWND hwnd, LPCWSTR pszClassList);
WINSIM_API HRESULT WINAPI CloseThemeData(HTHEME hTheme);
WINSIM_API BOOL WINAPI IsThemeActive(void);
WINSIM_API BOOL WINAPI IsAppThemed(void);
WINSIM_API HTHEME WINAPI GetWindowTheme(HWND hwnd);
WINSIM_API HRESULT WINAPI SetWindowTheme(HWND hwnd, LPCWSTR pszSubAppName, LPCWSTR pszSubIdList);
WINSIM_API HRESULT WINAPI EnableThemeDialogTexture(HWND hwnd, DWORD dwFlags);
WINSIM_API HRESULT WINAPI DrawThemeBackground(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, const RECT* pRect,
                                              const RECT* pClipRect);
WINSIM_API HRESULT WINAPI GetThemeColor(HTHEME hTheme, int iPartId, int iStateId, int iPropId, COLORREF* pColor);
WINSIM_END_C
