// Joins of a name to the machine's folders, and the expansion of the path macros that install
// and package files use.
#include "context/driver_context.h"
#include "system/services.h"
#include "storage/folders.h"
#include "storage/path_text.h"
#include "storage/paths.h"

namespace zema {
namespace {

// Joins names to the Windows, system, settings, user and driver folders, and turns the references
// of install files into full paths in place. PathExpandFileReference copies the reference aside,
// chooses a folder by its prefix and lets a join write the result over the original.
// PathExpandMacros and PathExpandUserFile run it in mode 0 and mode 1. A reference whose rest
// would climb out of its folder is refused by emptying the buffer.
constexpr int kUpLevelLength = 3;  // "..\"

// folder + "\" + name, or an empty buffer when the folder is unknown or the result would not
// fit. A null buffer or name or a zero size leaves everything untouched.
template <class GetFolder>
char16_t* JoinFolder(char16_t* buffer, int size, const char16_t* name, GetFolder get_folder) {
  if (!buffer || !name || size <= 0) return buffer;
  // The name must not lie in the buffer, because this clears it before the name is read.
  buffer[0] = u'\0';
  const int folder = get_folder(buffer, size);
  // The Windows calls answer a short buffer with the size they need, so a length at or above the
  // size is a failure. Comparing with the real text length catches an answer that does not match
  // what was written.
  if (folder <= 0 || folder >= size || lstrlenW(buffer) != folder) {
    buffer[0] = u'\0';
    return buffer;
  }
  PathAppendAll(buffer, size, {u"\\", name});
  return buffer;
}

// The rest of a reference after its macro; the expansion refuses one that climbs out of the
// folder it is placed in.
bool RestUsable(const char16_t* rest) {
  while (*rest == u'\\') ++rest;
  // A macro with nothing after it is accepted and stands for the folder itself.
  return !*rest || PathStaysInside(rest);
}

}  // namespace

// The return value is 1 on every path; a failed lookup shows only in the emptied buffer.
int PathGetWindowsDir(char16_t* buffer, int size) {
  if (!buffer || size <= 0) return 1;
  const UINT length = GetSystemWindowsDirectoryW(buffer, static_cast<UINT>(size));
  if (length == 0 || length >= static_cast<UINT>(size)) buffer[0] = u'\0';
  return 1;
}

int PathGetSystemDir(char16_t* buffer, int size, DriverContext*) {
  if (!buffer || size <= 0) return 0;
  const UINT length = GetSystemDirectoryW(buffer, static_cast<UINT>(size));
  // When the buffer is too small the call returns the room it needs, not a length, and the content
  // cannot be used.
  if (length == 0 || length >= static_cast<UINT>(size)) {
    buffer[0] = u'\0';
    return 0;
  }
  return static_cast<int>(length);
}

char16_t* PathJoinSettingsDir(char16_t* buffer, int size, const char16_t* name, DriverContext* context) {
  return JoinFolder(buffer, size, name, [&](char16_t* b, int s) { return PathGetSettingsDir(b, s, context); });
}

char16_t* PathJoinWindowsDir(char16_t* buffer, int size, const char16_t* name) {
  // On a terminal server this call can name a user's private Windows folder, while the one in
  // PathGetWindowsDir names the shared folder.
  return JoinFolder(buffer, size, name, [](char16_t* b, int s) { return GetWindowsDirectoryW(b, s); });
}

char16_t* PathJoinSystemDir(char16_t* buffer, int size, const char16_t* name) {
  return JoinFolder(buffer, size, name, [](char16_t* b, int s) { return PathGetSystemDir(b, s, nullptr); });
}

char16_t* PathJoinUserDirOf(char16_t* buffer, int size, const char16_t* name, HANDLE printer,
                            const PRINTER_INFO_2W* info) {
  return JoinFolder(buffer, size, name, [&](char16_t* b, int s) { return PathGetUserDirOf(b, s, printer, info); });
}

bool PathJoinFolderOf(char16_t* buffer, int size, const char16_t* name, HANDLE printer, const char16_t* driver_file) {
  if (!buffer || !name || size <= 0) return false;
  char16_t folder[MAX_PATH] = {};
  return PathGetDriverFolder(printer, driver_file, folder, MAX_PATH) && PathJoinToFolder(buffer, size, folder, name);
}

bool PathJoinToFolder(char16_t* buffer, int size, const char16_t* folder, const char16_t* name) {
  if (!buffer || !folder || !name || size <= 0) return false;
  // Tested before anything is written, so a join that does not fit leaves the buffer as it was.
  // "C:\d\" and "a.ini" need 5 + 5 + 1 = 11 characters. No separator is added, so the folder must
  // end in one.
  if (lstrlenW(folder) + lstrlenW(name) + 1 > size) return false;
  PathCopyFits(buffer, size, folder);
  return PathAppendAll(buffer, size, {name});
}

bool PathJoinDriverDir(char16_t* buffer, int size, const char16_t* name, HANDLE printer) {
  return PathJoinFolderOf(buffer, size, name, printer, nullptr);
}

// Each leading "..\" takes one folder off the end of the system folder. From
// "C:\Windows\system32", "..\a.ini" gives "C:\Windows\a.ini" and "..\..\a.ini" gives "C:\a.ini".
// The text must not lie in the buffer, which is cleared before the rest is copied.
char16_t* PathJoinUpFromSystemDir(char16_t* buffer, int size, const char16_t* text) {
  if (!buffer || !text || size <= 0) return buffer;
  int levels = 0;
  while (PathStartsWith(text + levels * kUpLevelLength, u"..\\")) ++levels;
  const char16_t* rest = text + levels * kUpLevelLength;
  char16_t system[MAX_PATH] = {};
  buffer[0] = u'\0';
  if (levels == 0 || !RestUsable(rest) || PathGetSystemDir(system, MAX_PATH, nullptr) <= 0) return buffer;
  int at = lstrlenW(system);
  for (int found = 0; found < levels;) {
    // More levels than the system folder has separators run off its start, and the answer stays
    // empty.
    if (--at < 0) return buffer;
    if (system[at] == u'\\') ++found;
  }
  if (at + 1 + lstrlenW(rest) + 1 > size) return buffer;
  system[at + 1] = u'\0';
  PathAppendAll(buffer, size, {system, rest});
  return buffer;
}

// Changes a bare name only; absolute paths and names with folders stay as written. If the driver
// folder is unknown, the name stays too.
char16_t* PathResolveInDriverDir(char16_t* buffer, int size, DriverContext* context) {
  if (!buffer || PathIsAbsolute(buffer) || !PathIsBareName(buffer)) return buffer;
  char16_t joined[MAX_PATH] = {};
  if (PathJoinContextDriverDir(joined, MAX_PATH, buffer, context)) PathCopyFits(buffer, size, joined);
  return buffer;
}

int PathExpandFileReference(char16_t* buffer, int size, int mode, DriverContext* context) {
  if (!buffer || size <= 0) return 0;
  if (PathIsAbsolute(buffer)) return 1;
  // A longer reference would be cut by the copy below and could then name another file.
  if (lstrlenW(buffer) >= MAX_PATH) return 0;
  const bool per_user = mode == 1 && SysIsPerUserMode();
  char16_t text[MAX_PATH] = {};
  // The joins clear the buffer before they read the name, so the reference has to be read from a
  // copy.
  lstrcpynW(text, buffer, MAX_PATH);

  // The driver folder of the context followed directly by `rest`; with no driver information
  // the reference stays as written.
  auto in_driver_dir = [&](const char16_t* rest) {
    if (!RestUsable(rest)) {
      buffer[0] = u'\0';
      return;
    }
    char16_t joined[MAX_PATH] = {};
    if (PathJoinContextDriverDir(joined, MAX_PATH, rest, context)) {
      // A path that was found but does not fit is a failure, so the reference is not left behind
      // as if it were the answer.
      if (!PathCopyFits(buffer, size, joined)) buffer[0] = u'\0';
    }
  };
  auto join = [&](char16_t* (*joiner)(char16_t*, int, const char16_t*), const char16_t* rest) {
    if (!RestUsable(rest))
      buffer[0] = u'\0';
    else
      joiner(buffer, size, rest);
  };

  if (PathStartsWith(text, u"%windir%")) {
    const char16_t* rest = text + 8;
    per_user ? in_driver_dir(rest) : join(PathJoinWindowsDir, rest);
  } else if (PathStartsWith(text, u"%sysdir%")) {
    const char16_t* rest = text + 8;
    // In per-user mode this macro leads to the settings folder, while the other forms that depend
    // on the mode lead to the driver folder.
    if (!per_user)
      join(PathJoinSystemDir, rest);
    else if (!RestUsable(rest))
      buffer[0] = u'\0';
    else
      PathJoinSettingsDir(buffer, size, rest, context);
  } else if (PathStartsWith(text, u"..\\")) {
    // Climbs from the system folder in both modes.
    PathJoinUpFromSystemDir(buffer, size, text);
  } else if (PathStartsWith(text, u".\\")) {
    per_user ? in_driver_dir(text + 2) : join(PathJoinSystemDir, text + 2);
  } else {
    per_user ? in_driver_dir(text) : join(PathJoinSystemDir, text);
  }
  return buffer[0] ? 1 : 0;
}

int PathExpandMacros(char16_t* buffer, int size, DriverContext* context) {
  return PathExpandFileReference(buffer, size, 0, context);
}

int PathExpandUserFile(char16_t* buffer, int size, DriverContext* context) {
  // The expanded path stays in the buffer even when its extension makes the answer 0.
  return PathExpandFileReference(buffer, size, 1, context) && PathHasShortExtension(buffer) ? 1 : 0;
}

int PathExpandSystemMacros(char16_t* buffer, int size, DriverContext*) {
  if (!buffer || size <= 0) return 0;
  if (PathIsAbsolute(buffer)) return 1;
  if (lstrlenW(buffer) >= MAX_PATH) return 0;
  char16_t text[MAX_PATH] = {};
  lstrcpynW(text, buffer, MAX_PATH);
  if (PathStartsWith(text, u"%SYSTEMDRIVE%")) {
    const char16_t* rest = text + 13;
    char16_t system[MAX_PATH] = {};
    buffer[0] = u'\0';
    // The first three characters of the system folder, such as "C:\", are the drive's root. With
    // the terminating zero that makes 4 on top of the rest.
    if (!RestUsable(rest) || PathGetSystemDir(system, MAX_PATH, nullptr) < 3 || lstrlenW(rest) + 4 > size) return 0;
    system[3] = u'\0';
    PathAppendAll(buffer, size, {system, rest});
  } else if (PathStartsWith(text, u"%SYSTEMROOT%")) {
    const char16_t* rest = text + 12;
    if (!RestUsable(rest)) {
      buffer[0] = u'\0';
      return 0;
    }
    PathJoinWindowsDir(buffer, size, rest);
  } else {
    // Text without one of the two macros is not expanded and stays in the buffer unchanged.
    return 0;
  }
  return buffer[0] ? 1 : 0;
}

}  // namespace zema
