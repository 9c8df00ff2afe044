// Menus: popup menus built by calls or loaded from MENU resources, their item states, and
// TrackPopupMenu, which takes the command from the test script.
#pragma once

#include "winsim/window.h"

#define MF_INSERT 0x00000000L
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
#define MF_BYCOMMAND 0x00000000L
// Item numbers count from zero. MF_BYCOMMAND is zero, so it is what a call gets when neither flag
// is given, and only this bit can be tested.
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_STRING 0x00000000L
#define MF_BITMAP 0x00000004L
// Shares its value with MF_APPEND, as MF_CHANGE does with MF_HILITE and MF_END, and MF_REMOVE with
// MF_DEFAULT. Which one is meant depends on the call or template that carries it.
#define MF_OWNERDRAW 0x00000100L
// With this flag the item's identifier argument is the submenu's handle, which is why that
// argument is pointer-sized.
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_HILITE 0x00000080L
#define MF_END 0x00000080L
#define MF_DEFAULT 0x00001000L

#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_NONOTIFY 0x0080L
// Turns the BOOL result of TrackPopupMenu into the chosen command's identifier, with zero for no
// choice, so an item numbered zero cannot be told from a cancelled menu.
#define TPM_RETURNCMD 0x0100L

WINSIM_BEGIN_C
WINSIM_API HMENU WINAPI CreateMenu(void);
WINSIM_API HMENU WINAPI CreatePopupMenu(void);
WINSIM_API BOOL WINAPI DestroyMenu(HMENU hMenu);
WINSIM_API BOOL WINAPI IsMenu(HMENU hMenu);
WINSIM_API BOOL WINAPI AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
WINSIM_API BOOL WINAPI InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
WINSIM_API BOOL WINAPI DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
// Detaches a submenu but leaves it alive for the caller to reuse or destroy, whereas DeleteMenu
// destroys it with the item.
WINSIM_API BOOL WINAPI RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
WINSIM_API HMENU WINAPI GetSubMenu(HMENU hMenu, int nPos);
WINSIM_API int WINAPI GetMenuItemCount(HMENU hMenu);
WINSIM_API UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos);
WINSIM_API UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
WINSIM_API int WINAPI GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags);
WINSIM_API BOOL WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
WINSIM_API DWORD WINAPI CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
WINSIM_API HMENU WINAPI LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName);
WINSIM_API HMENU WINAPI LoadMenuIndirectW(const void* lpMenuTemplate);
WINSIM_API BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd,
                                      const RECT* prcRect);
WINSIM_END_C
