// Change notifications: of a folder (FindFirstChangeNotificationW), a registry key
// (RegNotifyChangeKeyValue) and a printer or the print server (FindFirstPrinterChangeNotification).
// Each tells a waiter that something it watches may have changed, never what: a caller that kept
// readings of a store waits on the notifications with no time-out and reads the store again once
// one is signalled, then arms it again.
#pragma once

#include "winsim/registry.h"
#include "winsim/types.h"

#define FILE_NOTIFY_CHANGE_FILE_NAME 0x00000001UL
#define FILE_NOTIFY_CHANGE_DIR_NAME 0x00000002UL
#define FILE_NOTIFY_CHANGE_ATTRIBUTES 0x00000004UL
#define FILE_NOTIFY_CHANGE_SIZE 0x00000008UL
#define FILE_NOTIFY_CHANGE_LAST_WRITE 0x00000010UL
#define FILE_NOTIFY_CHANGE_LAST_ACCESS 0x00000020UL
#define FILE_NOTIFY_CHANGE_CREATION 0x00000040UL
#define FILE_NOTIFY_CHANGE_SECURITY 0x00000100UL

#define REG_NOTIFY_CHANGE_NAME 0x00000001UL
#define REG_NOTIFY_CHANGE_ATTRIBUTES 0x00000002UL
#define REG_NOTIFY_CHANGE_LAST_SET 0x00000004UL
#define REG_NOTIFY_CHANGE_SECURITY 0x00000008UL
#define REG_NOTIFY_THREAD_AGNOSTIC 0x10000000UL

#define PRINTER_CHANGE_ADD_PRINTER 0x00000001UL
#define PRINTER_CHANGE_SET_PRINTER 0x00000002UL
#define PRINTER_CHANGE_DELETE_PRINTER 0x00000004UL
#define PRINTER_CHANGE_FAILED_CONNECTION_PRINTER 0x00000008UL
#define PRINTER_CHANGE_PRINTER 0x000000FFUL
#define PRINTER_CHANGE_ADD_FORM 0x00010000UL
#define PRINTER_CHANGE_SET_FORM 0x00020000UL
#define PRINTER_CHANGE_DELETE_FORM 0x00040000UL
#define PRINTER_CHANGE_FORM 0x00070000UL
#define PRINTER_CHANGE_ADD_PRINTER_DRIVER 0x10000000UL
#define PRINTER_CHANGE_SET_PRINTER_DRIVER 0x20000000UL
#define PRINTER_CHANGE_DELETE_PRINTER_DRIVER 0x40000000UL
#define PRINTER_CHANGE_PRINTER_DRIVER 0x70000000UL

WINSIM_BEGIN_C
// The handle is signalled once something in the folder (or, with bWatchSubtree, beneath it) may
// have changed, and stays so until FindNextChangeNotification.
WINSIM_API HANDLE WINAPI FindFirstChangeNotificationW(LPCWSTR lpPathName, BOOL bWatchSubtree, DWORD dwNotifyFilter);
WINSIM_API BOOL WINAPI FindNextChangeNotification(HANDLE hChangeHandle);
WINSIM_API BOOL WINAPI FindCloseChangeNotification(HANDLE hChangeHandle);

// Sets hEvent (fAsynchronous TRUE) or returns (FALSE) once the key, or with bWatchSubtree a key
// beneath it, may have changed; once for each call.
WINSIM_API LSTATUS WINAPI RegNotifyChangeKeyValue(HKEY hKey, BOOL bWatchSubtree, DWORD dwNotifyFilter, HANDLE hEvent,
                                                  BOOL fAsynchronous);

// The handle is signalled once something the filter names may have changed on the printer (or,
// on a server handle, on any printer), and stays so until FindNextPrinterChangeNotification,
// which reports the filter asked for as the change: what changed is not told apart. Options
// (pPrinterNotifyOptions) are not offered, nor are jobs and ports among the changes told.
WINSIM_API HANDLE WINAPI FindFirstPrinterChangeNotification(HANDLE hPrinter, DWORD fdwFilter, DWORD fdwOptions,
                                                            LPVOID pPrinterNotifyOptions);
WINSIM_API BOOL WINAPI FindNextPrinterChangeNotification(HANDLE hChange, PDWORD pdwChange, LPVOID pvReserved,
                                                         LPVOID* ppPrinterNotifyInfo);
WINSIM_API BOOL WINAPI FindClosePrinterChangeNotification(HANDLE hChange);
WINSIM_END_C
