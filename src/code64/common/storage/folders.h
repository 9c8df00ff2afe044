// The folders in which the per-machine and per-user settings files live, their creation and
// access control, and the small file utilities of the settings core (existence, delete, copy,
// time comparison, folder creation and clearing, file-name parts, the driver-file copy rules).
#pragma once

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// Settings folder: the shared client folder in per-user mode, else the system folder.
int PathGetSettingsDir(char16_t* buffer, int size, DriverContext* context);
int PathGetSettingsDirOfHandle(char16_t* buffer, int size, HANDLE printer);
int PathGetSettingsDirOf(char16_t* buffer, int size, HANDLE printer, const PRINTER_INFO_2W* info);
// Shared client folder: a connection's "_ZEMADirectoryClient", else the machine's
// "_ZEMADirectory", else the system drive root with "_zema".
int PathGetSharedDir(char16_t* buffer, int size, DriverContext* context);
int PathGetSharedDirOf(char16_t* buffer, int size, HANDLE printer);
int PathGetSharedDirOfInfo(char16_t* buffer, int size, HANDLE printer, const PRINTER_INFO_2W* info);
int PathGetDefaultSharedDir(char16_t* buffer, int size);
// Per-user folder.
int PathGetUserDir(char16_t* buffer, int size, DriverContext* context);
int PathGetUserDirOfHandle(char16_t* buffer, int size, HANDLE printer);
int PathGetUserDirOf(char16_t* buffer, int size, HANDLE printer, const PRINTER_INFO_2W* info);
// The user profile folder (thread token first, so an impersonating spooler thread gets the
// printing user's); the first two fall back to the shared client folder.
int PathGetProfileDirOf(char16_t* buffer, int size, HANDLE printer);
int PathGetProfileDirOfInfo(char16_t* buffer, int size, HANDLE printer, const PRINTER_INFO_2W* info);
int PathGetProfileDirOnly(char16_t* buffer, int size, HANDLE printer, const PRINTER_INFO_2W* info);
int PathGetLocalAppDataLow(char16_t* buffer, int size);

// The shared client folder: made hidden, owned by Administrators, with the shared-folder DACL.
int PathCreateSharedDir(DriverContext* context);
int PathCreateSharedDirOf(HANDLE printer);
int PathSecureSharedSettings(DriverContext* context);
int PathSecureSharedDirOf(HANDLE printer);
int PathRemoveSharedDir(HANDLE printer);

// Descriptors. Flags: 1 the path only; otherwise also the files directly in it, 2 also its
// sub-folders, 4 descending into them with the same flags. 1 when the descriptor was built.
int PathSetEveryoneAccess(const char16_t* path, int flags);
int PathSetAdminOwner(const char16_t* path, int flags);
PSECURITY_DESCRIPTOR SysMakeEveryoneAccessSd();
void SysFreeEveryoneAccessSd(PSECURITY_DESCRIPTOR descriptor);
PSECURITY_DESCRIPTOR SysMakeAdminOwnerSd();
void SysFreeAdminOwnerSd(PSECURITY_DESCRIPTOR descriptor);

// File utilities.
bool PathFileExists(const char16_t* path);
int PathDeleteFile(const char16_t* path);
int PathDeleteMatching(const char16_t* pattern);
bool PathCopyFile(const char16_t* source, const char16_t* target, BOOL fail_if_exists);
int PathClearReadOnly(const char16_t* path);
int PathCompareFileTimes(const char16_t* first, const char16_t* second, int mode);
bool PathCreateDir(const char16_t* path);
// The number of bytes really read, or -1 on failure.
int PathReadFileBytes(HANDLE file, void* buffer, DWORD count);
bool PathClearDirectory(const char16_t* folder);

// Copy rules of the driver files (type 1: copy when missing; other types: by file time).
int PathCopyDriverFileToSystemDir(const char16_t* name, const char16_t* source_name, int type, DriverContext* context);
int PathPlaceDriverFile(const char16_t* target, const char16_t* source_name, int type, DriverContext* context);
int PathPlaceDriverFileEx(const char16_t* target, const char16_t* source_name, int type, DriverContext* context,
                          int time_mode);
int PathCopyIfChanged(const char16_t* target, const char16_t* source, int type);
// The same copy rules, with the file of the target's name in `folder` (which ends in its
// separator) as the source in place of the driver folder's.
int PathPlaceFileFromFolder(const char16_t* target, const char16_t* folder, int type);

// File-name parts; each answers a pointer into the argument.
const char16_t* PathGetFileName(const char16_t* path);
const char16_t* PathGetExtension(const char16_t* path, int* length);
const char16_t* PathGetBaseName(const char16_t* path, int* length);
bool PathHasShortExtension(const char16_t* path);

}  // namespace zema
