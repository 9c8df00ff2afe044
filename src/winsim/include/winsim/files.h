// Files, folders, paths, the process environment and mapped views.
#pragma once

#include "winsim/access.h"
#include "winsim/types.h"

// Access rights of a file handle.
#define FILE_READ_DATA 0x0001UL
#define FILE_WRITE_DATA 0x0002UL
#define FILE_APPEND_DATA 0x0004UL
#define FILE_READ_EA 0x0008UL
#define FILE_WRITE_EA 0x0010UL
#define FILE_EXECUTE 0x0020UL
#define FILE_READ_ATTRIBUTES 0x0080UL
#define FILE_WRITE_ATTRIBUTES 0x0100UL

// Share bits combine with OR; zero shares nothing while the handle is open.
#define FILE_SHARE_READ 0x00000001UL
#define FILE_SHARE_WRITE 0x00000002UL
#define FILE_SHARE_DELETE 0x00000004UL

// The dispositions are plain numbers, not bits: exactly one is passed, and OR-ing two gives a
// different one, as 1 | 2 is OPEN_EXISTING.
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001UL
#define FILE_ATTRIBUTE_HIDDEN 0x00000002UL
#define FILE_ATTRIBUTE_SYSTEM 0x00000004UL
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010UL
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020UL
#define FILE_ATTRIBUTE_NORMAL 0x00000080UL
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100UL
#define FILE_ATTRIBUTE_OFFLINE 0x00001000UL
#define FILE_ATTRIBUTE_NOT_CONTENT_INDEXED 0x00002000UL
// Compare with this before testing single attributes. It has all 32 bits set, so a failed query
// masked with FILE_ATTRIBUTE_DIRECTORY would look like a folder.
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFUL

// These flags travel in the same DWORD as the attributes in CreateFileW. They start at 0x02000000,
// above the highest attribute here, 0x2000, so the two sets never overlap.
#define FILE_FLAG_WRITE_THROUGH 0x80000000UL
#define FILE_FLAG_OVERLAPPED 0x40000000UL
#define FILE_FLAG_NO_BUFFERING 0x20000000UL
#define FILE_FLAG_RANDOM_ACCESS 0x10000000UL
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000UL
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000UL
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000UL

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
// Also a possible low half of a real position: offset 0x1FFFFFFFF has the low DWORD 0xFFFFFFFF.
// Callers that work with large files must check the last error too before treating it as a
// failure. The same holds for INVALID_FILE_SIZE.
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFUL
#define INVALID_FILE_SIZE 0xFFFFFFFFUL

#define MOVEFILE_REPLACE_EXISTING 0x00000001UL
#define MOVEFILE_COPY_ALLOWED 0x00000002UL
#define MOVEFILE_DELAY_UNTIL_REBOOT 0x00000004UL
#define MOVEFILE_WRITE_THROUGH 0x00000008UL

#define PAGE_READONLY 0x02UL
#define PAGE_READWRITE 0x04UL
#define PAGE_WRITECOPY 0x08UL
#define SEC_COMMIT 0x08000000UL
#define FILE_MAP_COPY 0x0001UL
#define FILE_MAP_WRITE 0x0002UL
#define FILE_MAP_READ 0x0004UL
// Contains the copy, write and read bits, since 0x1F covers 1, 2 and 4. A test for FILE_MAP_COPY
// alone therefore also matches full access.
#define FILE_MAP_ALL_ACCESS 0x000F001FUL

// The 16-bit style opens.
using HFILE = int;
#define HFILE_ERROR (-1)
// Zero, like OF_SHARE_COMPAT, so it cannot be found with a bit test. Access is the value of the
// low two bits and sharing the value under mask 0x70: OF_SHARE_DENY_READ (0x30) contains the bit
// of OF_SHARE_EXCLUSIVE (0x10) but is a separate mode.
#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040

// The file position is split in two: 5 GiB, or 0x140000000, is OffsetHigh 1 and Offset 0x40000000.
// In an asynchronous call the record and its buffer must stay alive until the operation completes.
struct OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  DWORD Offset;
  DWORD OffsetHigh;
  HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED*;

// The high half of the size comes before the low half. Widen it to 64 bits before shifting it by
// 32, or the upper part is lost. cFileName holds the bare name, so a caller must join it to the
// searched folder to open the file.
struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;

// Here the volume serial number stands between the times and the size, so the size halves are at
// 32 and 36, not at 28 and 32 as in WIN32_FIND_DATAW. The volume serial and the two index halves
// together identify a file, which lets two handles be compared.
struct BY_HANDLE_FILE_INFORMATION {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD dwVolumeSerialNumber;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD nNumberOfLinks;
  DWORD nFileIndexHigh;
  DWORD nFileIndexLow;
};
using LPBY_HANDLE_FILE_INFORMATION = BY_HANDLE_FILE_INFORMATION*;

// Has the same members in the same order as the first 36 bytes of WIN32_FIND_DATAW.
struct WIN32_FILE_ATTRIBUTE_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
};

// GetFileExMaxInfoLevel is the upper bound of the levels, not a level to ask for.
enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard = 0, GetFileExMaxInfoLevel = 1 };

// The information classes of GetFileInformationByHandleEx; only the basic one is answered.
enum FILE_INFO_BY_HANDLE_CLASS { FileBasicInfo = 0, FileStandardInfo = 1 };

// Four 8-byte times and one DWORD make 36 bytes, but 8-byte alignment rounds the size up to 40.
// Pass sizeof as the buffer size, not the sum of the members.
struct FILE_BASIC_INFO {
  LARGE_INTEGER CreationTime;
  LARGE_INTEGER LastAccessTime;
  LARGE_INTEGER LastWriteTime;
  LARGE_INTEGER ChangeTime;  // any change of the file, its data or its metadata
  DWORD FileAttributes;
};

// The information classes of GetFileInformationByName; only the extended stat is answered.
enum FILE_INFO_BY_NAME_CLASS {
  FileStatByNameInfo = 0,
  FileStatLxByNameInfo = 1,
  FileCaseSensitiveByNameInfo = 2,
  // The class whose result is a FILE_STAT_BASIC_INFORMATION.
  FileStatBasicByNameInfo = 3,
};

#define FILE_DEVICE_DISK 0x00000007

struct FILE_ID_128 {
  BYTE Identifier[16];
};

// What a file is now, taken by its name without opening it: the fields GetFileInformationByHandle
// and the basic class of GetFileInformationByHandleEx report for a handle of the same file carry
// the same values here.
struct FILE_STAT_BASIC_INFORMATION {
  LARGE_INTEGER FileId;
  LARGE_INTEGER CreationTime;
  LARGE_INTEGER LastAccessTime;
  LARGE_INTEGER LastWriteTime;
  LARGE_INTEGER ChangeTime;
  // Space reserved for the file, which can differ from its length in bytes; the length is
  // EndOfFile.
  LARGE_INTEGER AllocationSize;
  LARGE_INTEGER EndOfFile;
  DWORD FileAttributes;
  DWORD ReparseTag;
  DWORD NumberOfLinks;
  DWORD DeviceType;
  DWORD DeviceCharacteristics;
  // Fills the four bytes before VolumeSerialNumber: seven 8-byte values end at 56, six DWORDs at
  // 80.
  DWORD Reserved;
  // Eight bytes wide here, but a DWORD in BY_HANDLE_FILE_INFORMATION.
  LARGE_INTEGER VolumeSerialNumber;
  FILE_ID_128 FileId128;
};

static_assert(sizeof(OVERLAPPED) == 32 && offsetof(OVERLAPPED, Offset) == 16 && offsetof(OVERLAPPED, hEvent) == 24);
// FILETIME is two DWORDs with 4-byte alignment, so the times can start at offset 4. A 64-bit
// integer in its place would move them to 8 and break these offsets. The name takes 564 - 44 = 520
// bytes, which is 260 units.
static_assert(sizeof(WIN32_FIND_DATAW) == 592 && offsetof(WIN32_FIND_DATAW, ftLastWriteTime) == 20 &&
              offsetof(WIN32_FIND_DATAW, nFileSizeLow) == 32 && offsetof(WIN32_FIND_DATAW, cFileName) == 44 &&
              offsetof(WIN32_FIND_DATAW, cAlternateFileName) == 564);
static_assert(sizeof(BY_HANDLE_FILE_INFORMATION) == 52 && offsetof(BY_HANDLE_FILE_INFORMATION, dwVolumeSerialNumber) == 28 &&
              offsetof(BY_HANDLE_FILE_INFORMATION, nFileIndexLow) == 48);
static_assert(sizeof(FILE_BASIC_INFO) == 40 && offsetof(FILE_BASIC_INFO, ChangeTime) == 24 &&
              offsetof(FILE_BASIC_INFO, FileAttributes) == 32);
static_assert(sizeof(FILE_STAT_BASIC_INFORMATION) == 104 && offsetof(FILE_STAT_BASIC_INFORMATION, EndOfFile) == 48 &&
              offsetof(FILE_STAT_BASIC_INFORMATION, FileAttributes) == 56 &&
              offsetof(FILE_STAT_BASIC_INFORMATION, VolumeSerialNumber) == 80 &&
              offsetof(FILE_STAT_BASIC_INFORMATION, FileId128) == 88);
static_assert(sizeof(WIN32_FILE_ATTRIBUTE_DATA) == 36 && offsetof(WIN32_FILE_ATTRIBUTE_DATA, nFileSizeLow) == 32);

// C linkage exports the plain names and rules out overloads, so the wide and narrow forms need
// their own W and A names.
WINSIM_BEGIN_C

// Paths and well-known folders.
WINSIM_API DWORD WINAPI GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer, LPWSTR* lpFilePart);
// Lengths count characters, not bytes. By the Windows contract, success returns the length without
// the terminator, and a short buffer returns the needed size with it: a 10-character path returns
// 10 into a buffer of 11, but 11 for a buffer of 10. A result not below the buffer size means the
// text was not delivered.
WINSIM_API DWORD WINAPI GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer);
// The current directory belongs to the whole process, so a change also affects how other threads
// resolve relative paths.
WINSIM_API BOOL WINAPI SetCurrentDirectoryW(LPCWSTR lpPathName);
// Buffer first, then size: the reverse of GetCurrentDirectoryW and GetTempPathW.
WINSIM_API UINT WINAPI GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize);
WINSIM_API UINT WINAPI GetSystemWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize);
WINSIM_API UINT WINAPI GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize);
WINSIM_API DWORD WINAPI GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer);
WINSIM_API DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);
WINSIM_API BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName);
WINSIM_API UINT WINAPI GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize);
WINSIM_API UINT WINAPI GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize);
WINSIM_API DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);

// The process environment.
WINSIM_API DWORD WINAPI GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize);
// A null value removes the variable; an empty string is a value.
WINSIM_API BOOL WINAPI SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue);
// Unlike GetEnvironmentVariableW, the count returned on success includes the terminator.
WINSIM_API DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize);
WINSIM_API DWORD WINAPI GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize);
WINSIM_API BOOL WINAPI SetEnvironmentVariableA(LPCSTR lpName, LPCSTR lpValue);

// Files.
WINSIM_API HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                     LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                                     DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
// Failure is INVALID_HANDLE_VALUE, not null, so a null check does not catch it. CreateFileMappingW
// and OpenFileMappingW do report failure as null.
WINSIM_API HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                     LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                                     DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
// At the end of a file a synchronous read succeeds with a count of zero, so a read loop must test
// the count as well as the result.
WINSIM_API BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                                LPOVERLAPPED lpOverlapped);
WINSIM_API BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                                 LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);
// The high part is read as input and overwritten with the new high half. Without it, the distance
// is a signed 32-bit value.
WINSIM_API DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod);
WINSIM_API BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, LARGE_INTEGER* lpNewFilePointer,
                                        DWORD dwMoveMethod);
// Cuts or extends the file at the current file pointer, so the pointer must be moved first.
WINSIM_API BOOL WINAPI SetEndOfFile(HANDLE hFile);
WINSIM_API DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
WINSIM_API BOOL WINAPI GetFileSizeEx(HANDLE hFile, LARGE_INTEGER* lpFileSize);
WINSIM_API BOOL WINAPI FlushFileBuffers(HANDLE hFile);
WINSIM_API BOOL WINAPI GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                                   LPFILETIME lpLastWriteTime);
// A null pointer leaves that time as it is.
WINSIM_API BOOL WINAPI SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime, const FILETIME* lpLastAccessTime,
                                   const FILETIME* lpLastWriteTime);
WINSIM_API BOOL WINAPI GetFileInformationByHandle(HANDLE hFile, LPBY_HANDLE_FILE_INFORMATION lpFileInformation);
WINSIM_API BOOL WINAPI GetFileInformationByHandleEx(HANDLE hFile, FILE_INFO_BY_HANDLE_CLASS FileInformationClass,
                                                    LPVOID lpFileInformation, DWORD dwBufferSize);

// Attributes, copies, moves and deletes by name.
WINSIM_API DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName);
WINSIM_API DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName);
WINSIM_API BOOL WINAPI SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes);
WINSIM_API BOOL WINAPI SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes);
// The output is untyped and no size is passed, so the caller must supply a full
// WIN32_FILE_ATTRIBUTE_DATA.
WINSIM_API BOOL WINAPI GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation);
WINSIM_API BOOL WINAPI GetFileInformationByName(PCWSTR FileName, FILE_INFO_BY_NAME_CLASS FileInformationClass,
                                                PVOID FileInfoBuffer, ULONG FileInfoBufferSize);
// TRUE protects an existing target and FALSE overwrites it, the opposite sense of
// MOVEFILE_REPLACE_EXISTING.
WINSIM_API BOOL WINAPI CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists);
WINSIM_API BOOL WINAPI CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);
WINSIM_API BOOL WINAPI MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags);
WINSIM_API BOOL WINAPI MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName);
WINSIM_API BOOL WINAPI MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName);
WINSIM_API BOOL WINAPI DeleteFileW(LPCWSTR lpFileName);
WINSIM_API BOOL WINAPI DeleteFileA(LPCSTR lpFileName);
WINSIM_API BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
WINSIM_API BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
WINSIM_API BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName);
WINSIM_API BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName);

// Folder listings.
WINSIM_API HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData);
// FALSE ends the listing as well as reporting an error; the last error tells them apart.
WINSIM_API BOOL WINAPI FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData);
// Search handles are closed here, not with CloseHandle.
WINSIM_API BOOL WINAPI FindClose(HANDLE hFindFile);

// The 16-bit style opens: handles that fit an int, HFILE_ERROR on failure.
WINSIM_API HFILE WINAPI _lopen(LPCSTR lpPathName, int iReadWrite);
WINSIM_API HFILE WINAPI _lcreat(LPCSTR lpPathName, int iAttribute);
WINSIM_API HFILE WINAPI _lclose(HFILE hFile);
// The result is unsigned, so HFILE_ERROR arrives as 0xFFFFFFFF. Test for it before using the
// count, since a check for more than zero would accept it.
WINSIM_API UINT WINAPI _lread(HFILE hFile, LPVOID lpBuffer, UINT uBytes);
WINSIM_API UINT WINAPI _lwrite(HFILE hFile, LPCSTR lpBuffer, UINT uBytes);
WINSIM_API LONG WINAPI _llseek(HFILE hFile, LONG lOffset, int iOrigin);

// Mapped views.
WINSIM_API HANDLE WINAPI CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES lpFileMappingAttributes, DWORD flProtect,
                                            DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCWSTR lpName);
WINSIM_API HANDLE WINAPI OpenFileMappingW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
// The offset is passed high half first and must be a multiple of the allocation granularity. A
// length of zero maps from there to the end of the mapping.
WINSIM_API LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                                       DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap);
WINSIM_API BOOL WINAPI FlushViewOfFile(LPCVOID lpBaseAddress, SIZE_T dwNumberOfBytesToFlush);
// Takes the exact address MapViewOfFile returned. Closing the mapping handle does not end the
// view, so each view needs its own call.
WINSIM_API BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress);

WINSIM_END_C
