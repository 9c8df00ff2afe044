// Where settings files live: the shared client folder, the settings folder, the per-user folder
// and the user's profile folder, for a context, a printer handle or a handle with its record.
#include "context/driver_context.h"
#include "context/open_memo.h"
#include "system/services.h"
#include "storage/folders.h"
#include "storage/path_text.h"
#include "storage/paths.h"
#include "storage/printer_data.h"

namespace zema {
namespace {

constexpr char16_t kClientDirValue[] = u"_ZEMADirectoryClient";
constexpr char16_t kSharedDirValue[] = u"_ZEMADirectory";
constexpr char16_t kFolderName[] = u"_zema";

// The printer a folder is asked for: a context, or a handle with or without its record.
struct PrinterRef {
  DriverContext* context = nullptr;
  HANDLE printer = nullptr;
  const PRINTER_INFO_2W* info = nullptr;
};

// A null context gives an all-null reference. The record is borrowed from the context's work area,
// so nothing here frees it.
PrinterRef Of(DriverContext* context) {
  PrinterRef ref;
  ref.context = context;
  ref.printer = context ? context->printer : nullptr;
  ref.info = context && context->work ? context->work->printer_info2 : nullptr;
  return ref;
}

// Asks the most specific source there is: the record when given, then the context, and the bare
// handle last.
bool IsConnection(const PrinterRef& ref) {
  if (ref.info) return SysIsConnectionInfo(ref.info) != 0;
  if (ref.context) return SysIsConnection(ref.context) != 0;
  return SysIsConnectionPrinter(ref.printer) != 0;
}

int LengthOf(const char16_t* buffer) { return buffer ? lstrlenW(buffer) : 0; }

// Tries three sources in turn: the client folder value for a connection, the shared folder value
// of the driver key, then the default on the system drive. The buffer is emptied between them so
// that text left by a failed read cannot pass for an answer. Returns the length, 0 when nothing
// was found.
int SharedDir(char16_t* buffer, int size, const PrinterRef& ref) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = u'\0';
  if (IsConnection(ref) && PrnDataReadClientDirOf(ref.printer, kClientDirValue, buffer, size, ref.info) == 1 &&
      buffer[0])
    return LengthOf(buffer);
  buffer[0] = u'\0';
  // Written by installation complete with its "\_zema" ending; bounded by the buffer.
  if (PrnDataReadDriverKey(kSharedDirValue, buffer, static_cast<DWORD>((size - 1) * sizeof(char16_t))) && buffer[0])
    return LengthOf(buffer);
  buffer[0] = u'\0';
  return PathGetDefaultSharedDir(buffer, size);
}

int ProfileDir(char16_t* buffer, int size, const PrinterRef& ref, bool fallback);

int UserDir(char16_t* buffer, int size, const PrinterRef& ref) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = u'\0';
  if (SysIsPerUserMode()) {
    // The buffer is tested as well as the result, because with the fallback on ProfileDir answers
    // 1 even when the shared folder came back empty.
    if (!ProfileDir(buffer, size, ref, true) || !buffer[0]) return 0;
    return PathAppendAll(buffer, size, {u"\\", kFolderName}) ? LengthOf(buffer) : 0;
  }
  char16_t profile[MAX_PATH] = {};
  ProfileDir(profile, MAX_PATH, ref, true);
  const char16_t* last = profile;
  for (const char16_t* c = profile; *c; ++c)
    if (*c == u'\\') last = c + 1;
  // An empty last part, from an empty profile or one ending in a backslash, has to fail: the path
  // would otherwise name the parent folder common to all users.
  if (!*last || PathGetSystemDir(buffer, size, ref.context) <= 0) {
    buffer[0] = u'\0';
    return 0;
  }
  return PathAppendAll(buffer, size, {u"\\orven\\", kFolderName, u"\\", last}) ? LengthOf(buffer) : 0;
}

using GetProfileFn = BOOL(WINAPI*)(HANDLE, LPWSTR, LPDWORD);

// Answers 1 or 0, not a length as SharedDir and UserDir do. `ref` matters only for the fallback,
// which puts the shared folder in the buffer when no profile is found.
int ProfileDir(char16_t* buffer, int size, const PrinterRef& ref, bool fallback) {
  if (!buffer || size <= 0) return 0;
  bool found = false;
  if (HMODULE library = LoadLibraryW(u"UserEnv.dll")) {
    HANDLE token = nullptr;
    // The thread's token comes first so that a thread impersonating a user gets that user's
    // profile. TRUE makes the access check run against the process's own identity instead of the
    // impersonated one.
    bool opened = OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token) != FALSE;
    // Only a thread without a token falls back to the process. Any other failure leaves the
    // profile unfound, rather than giving the process account's folder for an impersonated user.
    // The error code must be read before another call can change it.
    if (!opened && GetLastError() == ERROR_NO_TOKEN)
      opened = OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) != FALSE;
    if (opened) {
      auto get = reinterpret_cast<GetProfileFn>(reinterpret_cast<void*>(GetProcAddress(library, "GetUserProfileDirectoryW")));
      DWORD chars = static_cast<DWORD>(size);
      found = get && get(token, buffer, &chars) && buffer[0];
      CloseHandle(token);
    }
    FreeLibrary(library);
  }
  if (found) return 1;
  buffer[0] = u'\0';
  if (!fallback) return 0;
  SharedDir(buffer, size, ref);
  return 1;
}

}  // namespace

// Cuts the system folder to its first three characters, the drive root, and appends the folder
// name: "C:\" becomes C:\_zema. The length test guarantees that those three characters exist.
int PathGetDefaultSharedDir(char16_t* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  char16_t system[MAX_PATH] = {};
  buffer[0] = u'\0';
  if (PathGetSystemDir(system, MAX_PATH, nullptr) < 3) return 0;
  system[3] = u'\0';
  return PathAppendAll(buffer, size, {system, kFolderName}) ? LengthOf(buffer) : 0;
}

int PathGetSharedDir(char16_t* buffer, int size, DriverContext* context) { return SharedDir(buffer, size, Of(context)); }
int PathGetSharedDirOf(char16_t* buffer, int size, HANDLE printer) {
  return SharedDir(buffer, size, PrinterRef{nullptr, printer, nullptr});
}
int PathGetSharedDirOfInfo(char16_t* buffer, int size, HANDLE printer, const PRINTER_INFO_2W* info) {
  return SharedDir(buffer, size, PrinterRef{nullptr, printer, info});
}

// A named settings folder takes precedence over both modes. Without a memo the folder is worked
// out again on each call.
int PathGetSettingsDir(char16_t* buffer, int size, DriverContext* context) {
  if (const int named = PathGetNamedSettingsFolder(context, buffer, size)) return named;
  auto find = [&](char16_t* into, int room) {
    return SysIsPerUserMode() ? PathGetSharedDir(into, room, context) : PathGetSystemDir(into, room, context);
  };
  // An open works it out once: its settings INI and the bidirectional INI both lie in it.
  ContextOpenMemo* memo = ContextOpenMemo::Of(context);
  if (!memo) return find(buffer, size);
  if (!buffer || size <= 0) return 0;
  // The lambda reports success only for a positive length; when Get fails, the caller is left with
  // an empty buffer and 0.
  if (memo->settings_dir.Get(buffer, size, [&](char16_t* kept, int room) { return find(kept, room) > 0; }))
    return LengthOf(buffer);
  buffer[0] = u'\0';
  return 0;
}
int PathGetSettingsDirOfHandle(char16_t* buffer, int size, HANDLE printer) {
  return PathGetSettingsDirOf(buffer, size, printer, nullptr);
}
// There is no context here, so neither a named settings folder nor the open's memo is consulted.
// `info` may be null; the handle then decides whether the printer is a connection.
int PathGetSettingsDirOf(char16_t* buffer, int size, HANDLE printer, const PRINTER_INFO_2W* info) {
  return SysIsPerUserMode() ? SharedDir(buffer, size, PrinterRef{nullptr, printer, info})
                            : PathGetSystemDir(buffer, size, nullptr);
}

// Three sources in order: the named settings folder, the folder of the context's settings INI when
// that path is absolute, and last the folder built by UserDir.
int PathGetUserDir(char16_t* buffer, int size, DriverContext* context) {
  if (!buffer || size <= 0) return 0;
  if (const int named = PathGetNamedSettingsFolder(context, buffer, size)) return named;
  // On a terminal server the settings INI already lies in the per-user folder.
  const char16_t* ini = context && context->work ? context->work->settings_ini_path : nullptr;
  if (PathIsAbsolute(ini)) {
    if (!PathCopyFits(buffer, size, ini)) return 0;
    // Walks back to just after the last backslash, then ends the text on that backslash:
    // "C:\a\b.ini" goes from 10 down to 5 and leaves "C:\a", length 4.
    int cut = LengthOf(buffer);
    while (cut > 0 && buffer[cut - 1] != u'\\') --cut;
    if (cut > 0) buffer[cut - 1] = u'\0';
    return LengthOf(buffer);
  }
  return UserDir(buffer, size, Of(context));
}
int PathGetUserDirOfHandle(char16_t* buffer, int size, HANDLE printer) {
  return UserDir(buffer, size, PrinterRef{nullptr, printer, nullptr});
}
int PathGetUserDirOf(char16_t* buffer, int size, HANDLE printer, const PRINTER_INFO_2W* info) {
  return UserDir(buffer, size, PrinterRef{nullptr, printer, info});
}

int PathGetProfileDirOf(char16_t* buffer, int size, HANDLE printer) {
  return ProfileDir(buffer, size, PrinterRef{nullptr, printer, nullptr}, true);
}
int PathGetProfileDirOfInfo(char16_t* buffer, int size, HANDLE printer, const PRINTER_INFO_2W* info) {
  return ProfileDir(buffer, size, PrinterRef{nullptr, printer, info}, true);
}
// Without the fallback a missing profile gives 0 and an empty buffer, so a caller can tell it from
// the shared folder; `printer` and `info` then have no effect.
int PathGetProfileDirOnly(char16_t* buffer, int size, HANDLE printer, const PRINTER_INFO_2W* info) {
  return ProfileDir(buffer, size, PrinterRef{nullptr, printer, info}, false);
}

// Answers 1 or 0, not a length; a path that does not fit the buffer counts as not found.
int PathGetLocalAppDataLow(char16_t* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  HMODULE shell = LoadLibraryW(u"shell32.dll");
  HMODULE ole = LoadLibraryW(u"ole32.dll");
  int found = 0;
  if (shell && ole) {
    // FOLDERID_LocalAppDataLow {A520A1A4-1780-4FF6-BD18-167343C5AF16}
    struct KnownFolderId {  // the layout of a Windows GUID
      // Passed by reference where the shell expects a GUID, so the field sizes and order must stay
      // as they are: 4, 2, 2 and 8 bytes, 16 in all.
      DWORD data1;
      WORD data2;
      WORD data3;
      BYTE data4[8];
    };
    static const KnownFolderId kLocalAppDataLow = {
        0xA520A1A4, 0x1780, 0x4FF6, {0xBD, 0x18, 0x16, 0x73, 0x43, 0xC5, 0xAF, 0x16}};
    using GetFolderFn = HRESULT(WINAPI*)(const KnownFolderId&, DWORD, HANDLE, LPWSTR*);
    using FreeFn = void(WINAPI*)(LPVOID);
    auto get = reinterpret_cast<GetFolderFn>(reinterpret_cast<void*>(GetProcAddress(shell, "SHGetKnownFolderPath")));
    auto free_text = reinterpret_cast<FreeFn>(reinterpret_cast<void*>(GetProcAddress(ole, "CoTaskMemFree")));
    LPWSTR path = nullptr;
    // Both functions must be present before the call is made, since the path it returns is
    // allocated by the shell and can only be released with CoTaskMemFree.
    if (get && free_text && get(kLocalAppDataLow, 0, nullptr, &path) == 0 && path) {
      found = PathCopyFits(buffer, size, path) ? 1 : 0;
    }
    // Has to run before ole32.dll is released below, because `free_text` points into that library.
    if (path && free_text) free_text(path);
  }
  if (ole) FreeLibrary(ole);
  if (shell) FreeLibrary(shell);
  return found;
}

}  // namespace zema
