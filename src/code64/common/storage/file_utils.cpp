// File utilities of the settings core and the copy rules of the driver files.
#include "context/driver_context.h"
#include "storage/folders.h"
#include "storage/ini_view.h"
#include "storage/path_text.h"
#include "storage/paths.h"

namespace zema {
namespace {

// Copies, deletes, compares and names files for the settings code. The placement functions build a
// source and a target path and hand them to CopyByRule, which decides by type and file time
// whether to copy; PathCopyIfChanged applies a similar rule to two absolute paths. Both reach the
// disk through Replace and PathCopyFile. An answer of 0 from a copy rule can mean that no copy was
// needed as well as that one failed.
constexpr int kSharingRetries = 1000;
// With 1000 tries this allows about 100 seconds per file, and twice that when PathCompareFileTimes
// has to wait for both.
constexpr DWORD kSharingWaitMs = 100;
constexpr char16_t kCopySuffix[] = u".~zc";

// Opens for its times, waiting while another process still writes the file.
HANDLE OpenForTimes(const char16_t* path) {
  for (int attempt = 0; attempt < kSharingRetries; ++attempt) {
    HANDLE file = CreateFileW(path, 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    if (GetLastError() != ERROR_SHARING_VIOLATION) break;
    Sleep(kSharingWaitMs);
  }
  return INVALID_HANDLE_VALUE;
}

ULONGLONG LastWrite(const BY_HANDLE_FILE_INFORMATION& info) {
  return (static_cast<ULONGLONG>(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
}

bool SamePath(const char16_t* a, const char16_t* b) { return lstrcmpiW(a, b) == 0; }

// Copies source over target (deleting an older target first, as a plain copy does).
int Replace(const char16_t* source, const char16_t* target) {
  return PathCopyFile(source, target, FALSE) ? 1 : 0;
}

// The source of a driver-file copy: the driver folder directly followed by the source name.
bool DriverSource(char16_t* source, const char16_t* name, DriverContext* context) {
  return PathIsBareName(name) && PathJoinContextDriverDir(source, MAX_PATH, name, context);
}

// Type 1 needs a source too, but keeps an existing target whatever its age and answers 1. Other
// types copy only when the times compare as 0: with mode 1, a source of 11:00 replaces a target of
// 10:00, while a source of 09:00 leaves it and answers 0. A missing target also compares as 0 and
// is copied.
int CopyByRule(const char16_t* source, const char16_t* target, int type, int time_mode) {
  if (!source[0] || !target[0]) return 0;
  if (SamePath(source, target)) return 1;
  if (type == 1) {
    if (!PathFileExists(source)) return 0;
    if (PathFileExists(target)) return 1;
    return Replace(source, target);
  }
  // The source is tested first because a source that cannot be opened compares as 0 too, which
  // would read as a reason to copy.
  if (!PathFileExists(source) || PathCompareFileTimes(source, target, time_mode) != 0) return 0;
  return Replace(source, target);
}

}  // namespace

bool PathFileExists(const char16_t* path) {
  if (!path) return false;
  HANDLE file = CreateFileW(path, 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return true;
  }
  const DWORD error = GetLastError();
  // Other errors count as existing: a denied access shows that something bears the name. Opening a
  // folder this way fails with that error, so folders count too.
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

int PathDeleteFile(const char16_t* path) {
  // DeleteFileW refuses a read-only file, so the attributes go first; the answer 1 rests on this
  // step alone.
  if (!SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL)) return 0;
  DeleteFileW(path);
  IniViewsChanged();
  return 1;
}

int PathDeleteMatching(const char16_t* pattern) {
  if (!pattern) return 0;
  char16_t folder[MAX_PATH] = {};
  if (!PathCopyFits(folder, MAX_PATH, pattern) || !PathCutAfterLastSeparator(folder)) folder[0] = u'\0';
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern, &data);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int any = 0;
  do {
    if (lstrcmpW(data.cFileName, u".") == 0 || lstrcmpW(data.cFileName, u"..") == 0) continue;
    char16_t path[MAX_PATH] = {};
    if (!PathCopyFits(path, MAX_PATH, folder) || !PathAppendAll(path, MAX_PATH, {data.cFileName})) continue;
    if (!SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL)) continue;
    any = 1;
    DeleteFileW(path);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  IniViewsChanged();
  return any;
}

// The copy lands in a temporary file beside the target first; the target is replaced only when
// the whole copy succeeded, so a failed copy never leaves a half-written or missing target. A
// temporary file that a copy killed on the way left (read-only when its source was) goes first.
bool PathCopyFile(const char16_t* source, const char16_t* target, BOOL fail_if_exists) {
  if (!source || !target) return false;
  if (fail_if_exists && PathFileExists(target)) {
    SetLastError(ERROR_FILE_EXISTS);
    return false;
  }
  char16_t temporary[MAX_PATH] = {};
  // The suffix is appended to the full target, so a.ini is copied to a.ini.~zc in the same folder,
  // and the later move is a rename within one volume.
  if (!PathCopyFits(temporary, MAX_PATH, target) || !PathAppendAll(temporary, MAX_PATH, {kCopySuffix})) return false;
  if (SetFileAttributesW(temporary, FILE_ATTRIBUTE_NORMAL)) DeleteFileW(temporary);
  // CopyFileW carries over the source's attributes and last write time. The attributes are reset
  // to archive alone, so a read-only source gives a writable target; the kept time lets a later
  // comparison in mode 0 find both files equal.
  bool ok = CopyFileW(source, temporary, FALSE) && SetFileAttributesW(temporary, FILE_ATTRIBUTE_NORMAL) &&
            SetFileAttributesW(temporary, FILE_ATTRIBUTE_ARCHIVE);
  if (ok) {
    const DWORD old = GetFileAttributesW(target);
    // MoveFileExW does not replace a read-only target, so that bit is cleared and the others are
    // kept.
    if (old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_READONLY))
      SetFileAttributesW(target, old & ~FILE_ATTRIBUTE_READONLY);
    ok = MoveFileExW(temporary, target, MOVEFILE_REPLACE_EXISTING) != FALSE;
    IniViewsChanged();
  }
  if (!ok) {
    // A read-only temporary file could not be deleted, and the copy may have failed before its
    // attributes were reset.
    SetFileAttributesW(temporary, FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(temporary);
  }
  return ok;
}

int PathClearReadOnly(const char16_t* path) {
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesW(path, attributes & ~FILE_ATTRIBUTE_READONLY);
  return 1;
}

// Mode 0 asks whether the times are equal, mode 1 whether the first file is no newer than the
// second. The answer 0 also covers a file that cannot be opened and any other mode.
int PathCompareFileTimes(const char16_t* first, const char16_t* second, int mode) {
  HANDLE a = OpenForTimes(first);
  if (a == INVALID_HANDLE_VALUE) return 0;
  HANDLE b = OpenForTimes(second);
  int result = 0;
  BY_HANDLE_FILE_INFORMATION ia{}, ib{};
  if (b != INVALID_HANDLE_VALUE && GetFileInformationByHandle(a, &ia) && GetFileInformationByHandle(b, &ib)) {
    if (mode == 0) result = LastWrite(ia) == LastWrite(ib) ? 1 : 0;
    if (mode == 1) result = LastWrite(ia) <= LastWrite(ib) ? 1 : 0;
  }
  if (b != INVALID_HANDLE_VALUE) CloseHandle(b);
  CloseHandle(a);
  return result;
}

bool PathCreateDir(const char16_t* path) {
  if (!path) return false;
  return CreateDirectoryW(path, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

int PathReadFileBytes(HANDLE file, void* buffer, DWORD count) {
  DWORD read = 0;
  if (!ReadFile(file, buffer, count, &read, nullptr)) return -1;
  return static_cast<int>(read);
}

int PathCopyDriverFileToSystemDir(const char16_t* name, const char16_t* source_name, int type,
                                  DriverContext* context) {
  if (!PathIsBareName(name)) return 0;
  char16_t source[MAX_PATH] = {}, target[MAX_PATH] = {};
  if (!DriverSource(source, source_name ? source_name : name, context)) return 0;
  PathJoinSystemDir(target, MAX_PATH, name);
  return CopyByRule(source, target, type, 1);
}

int PathPlaceDriverFileEx(const char16_t* target, const char16_t* source_name, int type, DriverContext* context,
                          int time_mode) {
  if (!target || !target[0]) return 0;
  // A target without an absolute path goes to the system folder, where time_mode is ignored and
  // mode 1 keeps a newer file.
  if (!PathIsAbsolute(target)) return PathCopyDriverFileToSystemDir(target, source_name, type, context);
  char16_t source[MAX_PATH] = {};
  if (!DriverSource(source, source_name ? source_name : PathGetFileName(target), context)) return 0;
  return CopyByRule(source, target, type, time_mode);
}

int PathPlaceFileFromFolder(const char16_t* target, const char16_t* folder, int type) {
  char16_t source[MAX_PATH] = {};
  // The name travels from one folder to the other: a device name or a path with a part of its
  // own would read or write something other than the file.
  if (!target || !PathIsPlainLocalFile(target) || !PathIsBareName(PathGetFileName(target)) ||
      !PathJoinToFolder(source, MAX_PATH, folder, PathGetFileName(target)) || !PathIsPlainLocalFile(source))
    return 0;
  return CopyByRule(source, target, type, 0);
}

int PathPlaceDriverFile(const char16_t* target, const char16_t* source_name, int type, DriverContext* context) {
  return PathPlaceDriverFileEx(target, source_name, type, context, 0);
}

int PathCopyIfChanged(const char16_t* target, const char16_t* source, int type) {
  if (!PathIsAbsolute(target) || !PathIsAbsolute(source)) return 0;
  if (SamePath(source, target)) return 1;
  if (type == 1) return CopyByRule(source, target, 1, 0);
  // Equal times answer 0 without a copy; a target older or newer than the source, or a missing
  // one, is replaced.
  if (!PathFileExists(source) || PathCompareFileTimes(source, target, 0) == 1) return 0;
  return Replace(source, target);
}

const char16_t* PathGetFileName(const char16_t* path) {
  if (!path) return nullptr;
  const char16_t* name = path;
  for (const char16_t* c = path; *c; ++c)
    if (*c == u'\\') name = c + 1;
  return *name ? name : path;
}

// The last dot counts: b.tar.gz gives gz and length 2. Without a dot the name itself comes back
// with length 0, which PathHasShortExtension detects by comparing the pointers.
const char16_t* PathGetExtension(const char16_t* path, int* length) {
  const char16_t* name = PathGetFileName(path);
  if (length) *length = 0;
  if (!name) return nullptr;
  const char16_t* dot = nullptr;
  for (const char16_t* c = name; *c; ++c)
    if (*c == u'.') dot = c;
  if (!dot) return name;
  if (length) *length = lstrlenW(dot + 1);
  return dot + 1;
}

const char16_t* PathGetBaseName(const char16_t* path, int* length) {
  const char16_t* name = PathGetFileName(path);
  if (length) *length = 0;
  const int size = path ? lstrlenW(path) : 0;
  if (!name || !*name || path[size - 1] == u'\\') return path;
  // The base name ends at the first dot, unlike the extension: b.tar.gz has the base b, length 1.
  int base = 0;
  while (name[base] && name[base] != u'.') ++base;
  if (length) *length = base;
  return name;
}

bool PathHasShortExtension(const char16_t* path) {
  int base = 0, extension = 0;
  PathGetBaseName(path, &base);
  const char16_t* name = PathGetFileName(path);
  const char16_t* ext = PathGetExtension(path, &extension);
  return base > 0 && ext != name && extension >= 1 && extension <= 3;
}

}  // namespace zema
