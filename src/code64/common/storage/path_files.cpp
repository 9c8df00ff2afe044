// Full paths of the printer's files: settings INI, driver folder and the files in it.
#include <cstdint>
#include <iterator>
#include <new>
#include <string>
#include <string_view>

#include "context/context_open.h"
#include "context/driver_context.h"
#include "system/memory.h"
#include "context/model_record.h"
#include "context/open_memo.h"
#include "texts/languages.h"
#include "system/services.h"
#include "model/model_lookup.h"
#include "storage/folders.h"
#include "storage/path_text.h"
#include "storage/paths.h"
#include "storage/printer_data.h"
#include "storage/settings_stamp.h"

namespace zema {
namespace {

// Works out where the printer's files lie: the driver folder, the settings, driver and install
// INIs, and the resource and help files. The context functions write into path buffers of the
// context's work area and return pointers to them. The driver folder, resource and help lookups
// share one such buffer, so a later call overwrites an earlier answer. ContextDriverFolder decides
// which source names the driver folder; for the settings INI, a file named through
// PathNameSettingsIni goes before the record's.
const char16_t* DriverFileOfWork(const DriverContext* context) {
  const UiWork* work = context ? context->work : nullptr;
  return work && work->driver_info3 ? work->driver_info3->pDriverPath : nullptr;
}

// Falls back to the model template's record, so a null context is a direct way to ask for that
// one. The result can still be null, and callers test for it.
const ModelRecord* RecordOf(const DriverContext* context) {
  if (context && context->record) return context->record;
  const DriverContext* model = ModelGetTemplate();
  return model ? model->record : nullptr;
}

// Folder + bare name into the context's shared driver-folder buffer (emptied when refused).
const char16_t* DriverFolderFile(DriverContext* context, const char16_t* name) {
  // This answer is a literal, not the shared buffer. Functions that patch the returned path must
  // check its length before they write.
  if (!context || !context->work) return u"";
  char16_t* out = context->work->driver_dir_path;
  // Emptied first, so a refused name or a failed join does not leave the previous path to be taken
  // for this one. A name that itself points into this buffer would be lost here.
  out[0] = u'\0';
  if (PathIsBareName(name)) PathJoinContextDriverDir(out, MAX_PATH, name, context);
  return out;
}

// The resource library of the model in the driver folder, in the shared buffer.
char16_t* ResourceLibraryPath(DriverContext* context) {
  const std::u16string name = ModelGetUiResDllName(context);
  return const_cast<char16_t*>(DriverFolderFile(context, name.c_str()));
}

// With no context at hand, the file name comes from the model template. Folder kind 1 means the
// user's folder and any other value the settings folder.
int SettingsIniIn(char16_t* buffer, int size, int folder_kind, HANDLE printer, const PRINTER_INFO_2W* info) {
  if (!buffer || size <= 0) return 0;
  char16_t folder[MAX_PATH] = {};
  const int found = folder_kind == 1 ? PathGetUserDirOf(folder, MAX_PATH, printer, info)
                                     : PathGetSettingsDirOf(folder, MAX_PATH, printer, info);
  const ModelRecord* record = RecordOf(nullptr);
  // Emptied before the results are tested, so a failure gives both 0 and an empty text.
  buffer[0] = u'\0';
  if (!found || !record) return 0;
  return PathAppendAll(buffer, size, {folder, u"\\", record->settings_ini}) ? 1 : 0;
}

// The folder of the driver's file in its record; without one, the system's own folder of
// version-3 drivers.
bool DriverFolderOfRecord(const DRIVER_INFO_3W* driver, char16_t* buffer, int size) {
  // A record without a path copies as an empty text, in which no separator is found, so it falls
  // through to the spooler's folder. The cut keeps the separator: "C:\d\x.dll" becomes "C:\d\".
  // The other two sources end in a backslash as well, and the joins rely on that.
  if (driver && PathCopyFits(buffer, size, driver->pDriverPath) && PathCutAfterLastSeparator(buffer)) return true;
  char16_t root[MAX_PATH] = {};
  DWORD needed = 0;
  // The size is in bytes and leaves out one character, so the zeroed array stays terminated.
  if (GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(root), sizeof(root) - sizeof(char16_t),
                                 &needed) &&
      root[0] && PathCopyFits(buffer, size, root) && PathAppendAll(buffer, size, {u"\\3\\"}))
    return true;
  // Reached when the spooler gives no folder or its folder does not fit. "C:\Windows\system32"
  // then gives "C:\Windows\system32\spool\drivers\x64\3\".
  char16_t system[MAX_PATH] = {};
  return PathGetSystemDir(system, MAX_PATH, nullptr) > 0 && PathCopyFits(buffer, size, system) &&
         PathAppendAll(buffer, size, {u"\\spool\\drivers\\x64\\3\\"});
}

// The driver folder of the context: its caller's driver record's, else the printer's driver's,
// which one open asks the spooler for only once.
bool ContextDriverFolder(DriverContext* context, char16_t* buffer, int size) {
  HANDLE printer = context ? context->printer : nullptr;
  // A driver file held by the work area is used before the memo is looked at, so the answer
  // follows the record the work area holds now.
  if (const char16_t* driver_file = DriverFileOfWork(context))
    return PathGetDriverFolder(printer, driver_file, buffer, size);
  // The lambda does not free the record it gets from the memo, unlike PathGetDriverFolder, which
  // fetches its own copy and frees it.
  if (ContextOpenMemo* memo = ContextOpenMemo::Of(context))
    return memo->driver_folder.Get(buffer, size, [&](char16_t* folder, int room) {
      return DriverFolderOfRecord(memo->DriverRecord(printer), folder, room);
    });
  return PathGetDriverFolder(printer, nullptr, buffer, size);
}

}  // namespace

bool PathGetDriverFolder(HANDLE printer, const char16_t* driver_file, char16_t* buffer, int size) {
  if (!buffer || size <= 0) return false;
  // A bare file name has no separator to cut after, so it counts as no answer and the spooler is
  // asked.
  if (driver_file && PathCopyFits(buffer, size, driver_file) && PathCutAfterLastSeparator(buffer)) return true;
  auto* driver = static_cast<DRIVER_INFO_3W*>(SysGetPrinterDriver(printer, 3));
  const bool found = DriverFolderOfRecord(driver, buffer, size);
  // Freed only after the folder is copied out, because the path text read above belongs to this
  // record.
  MemFree(driver);
  return found;
}

// The folder ends in a backslash, or the text is empty when no folder was found. It lies in the
// buffer that PathDriverFile also fills, so copy it before asking for a file.
const char16_t* PathGetDriverDir(DriverContext* context) {
  if (!context || !context->work) return u"";
  char16_t* out = context->work->driver_dir_path;
  if (!ContextDriverFolder(context, out, MAX_PATH)) out[0] = u'\0';
  return out;
}

// The name is not checked here; callers make sure beforehand that it stays inside the folder. On
// failure the buffer keeps its old content, which is why callers that report failure as an empty
// text clear it first.
bool PathJoinContextDriverDir(char16_t* buffer, int size, const char16_t* name, DriverContext* context) {
  if (!buffer || !name || size <= 0) return false;
  char16_t folder[MAX_PATH] = {};
  return ContextDriverFolder(context, folder, MAX_PATH) && PathJoinToFolder(buffer, size, folder, name);
}

namespace {

// The settings INI of the context into its path buffer: in the settings folder, or on a terminal
// server (outside installation) in the user's folder, which the buffer's last answer names.
bool SettingsIniOfContext(DriverContext* context, const ModelRecord* record) {
  char16_t* out = context->work->settings_ini_path;
  // An absolute name in the record settles the matter without any folder lookup.
  if (PathIsAbsolute(record->settings_ini)) return PathCopyFits(out, MAX_PATH, record->settings_ini);
  char16_t folder[MAX_PATH] = {};
  int found = 0;
  const char16_t* driver_file = DriverFileOfWork(context);
  const int terminal_server = driver_file ? SysIsTerminalServerCachedFor(context->printer, driver_file)
                                          : SysIsTerminalServerCached(context->printer);
  // An installing caller goes straight to the settings folder, even on a terminal server. The
  // settings folder also serves when the user's folder cannot be found.
  if (terminal_server && !(context->work->caller_class & kClassInstalling))
    found = PathGetUserDir(folder, MAX_PATH, context);
  if (!found) found = PathGetSettingsDir(folder, MAX_PATH, context);
  // Cleared only after the folder lookups, since the user's folder goes by the answer still held
  // here.
  out[0] = u'\0';
  return found && PathAppendAll(out, MAX_PATH, {folder, u"\\", record->settings_ini});
}

}  // namespace

// All checks come before any change, so a refused path leaves the earlier named file and the
// stamps in force. The folder must exist, while the file may still be missing.
bool PathNameSettingsIni(DriverContext* context, const char16_t* path) {
  if (!context || !context->work || !PathIsPlainLocalFile(path)) return false;
  char16_t folder[MAX_PATH] = {};
  if (!PathCopyFits(folder, MAX_PATH, path) || !PathCutAfterLastSeparator(folder)) return false;
  const DWORD folder_kind = GetFileAttributesW(folder);
  if (folder_kind == INVALID_FILE_ATTRIBUTES || !(folder_kind & FILE_ATTRIBUTE_DIRECTORY)) return false;
  // A failed query passes, which lets a file that is yet to be created be named. An existing
  // directory of that name is refused.
  const DWORD file_kind = GetFileAttributesW(path);
  if (file_kind != INVALID_FILE_ATTRIBUTES && (file_kind & FILE_ATTRIBUTE_DIRECTORY)) return false;
  // The stamps the context kept looked at the settings INI it read until now.
  SettingsStampForget(context);
  return PathCopyFits(context->work->named_settings_ini, MAX_PATH, path);
}

// PathGetSettingsIni goes back to the record's file after this. The stamps are dropped because
// they belong to the file named until now.
void PathForgetNamedSettingsIni(DriverContext* context) {
  if (!context || !context->work) return;
  context->work->named_settings_ini[0] = u'\0';
  SettingsStampForget(context);
}

bool PathSettingsFilesKey(DriverContext* context, std::u16string* key) {
  // A false answer from here or from the user name lookup leaves the key as it was; one from
  // running out of memory can leave it partly built, so it must not be used then.
  if (!context || !context->work || !key) return false;
  // A user name has at most 256 characters.
  char16_t user[257] = {};
  DWORD user_chars = std::size(user);
  if (!GetUserNameW(user, &user_chars)) return false;
  // The inputs of SettingsIniOfContext and of the folder lookups it makes: the texts each ended by
  // a NUL (none holds one) and the numbers at a fixed width, so no two sets of inputs make the
  // same key.
  const char16_t* driver_file = DriverFileOfWork(context);
  const int terminal_server = driver_file ? SysIsTerminalServerCachedFor(context->printer, driver_file)
                                          : SysIsTerminalServerCached(context->printer);
  const std::uint32_t caller_class = context->work->caller_class;
  const ModelRecord* record = RecordOf(context);
  // One char16_t holds 16 bits, so the caller class takes two, low half first: 0x00020001 gives
  // 0x0001 and 0x0002. A half can be zero, so this part is passed on with its explicit length
  // rather than as terminated text.
  const char16_t answers[] = {static_cast<char16_t>(caller_class & 0xFFFF), static_cast<char16_t>(caller_class >> 16),
                              static_cast<char16_t>(u'0' + terminal_server),
                              static_cast<char16_t>(u'0' + SysIsPerUserMode())};
  try {
    key->clear();
    for (const std::u16string_view part :
         {std::u16string_view(ContextGetPrinterName(context)), std::u16string_view(user),
          std::u16string_view(answers, std::size(answers)), std::u16string_view(driver_file ? driver_file : u""),
          std::u16string_view(context->work->named_settings_ini),
          std::u16string_view(record && record->settings_ini ? record->settings_ini : u"")}) {
      key->append(part);
      key->push_back(u'\0');
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Returns the folder's length, or 0 when no file is named, which tells the caller to look
// elsewhere.
int PathGetNamedSettingsFolder(DriverContext* context, char16_t* buffer, int size) {
  if (!buffer || size <= 0 || !context || !context->work || !context->work->named_settings_ini[0]) return 0;
  if (!PathCopyFits(buffer, size, context->work->named_settings_ini) || !PathCutAfterLastSeparator(buffer)) {
    buffer[0] = u'\0';
    return 0;
  }
  // Without its trailing backslash, as the other folder lookups answer (a drive's root is then
  // "C:"), since their callers join a backslash and a name to it.
  int length = lstrlenW(buffer);
  // The cut above left at least the separator, so the length is 1 or more here. "D:\cfg\a.ini" was
  // cut to "D:\cfg\" with 7 characters and ends as "D:\cfg" with 6.
  buffer[--length] = u'\0';
  return length;
}

const char16_t* PathGetSettingsIni(DriverContext* context) {
  if (!context || !context->work) return u"";
  const ModelRecord* record = RecordOf(context);
  char16_t* out = context->work->settings_ini_path;
  // A named file is answered ahead of the memo and is not stored in it, so forgetting the name
  // brings the record's path back.
  if (context->work->named_settings_ini[0]) {
    lstrcpynW(out, context->work->named_settings_ini, MAX_PATH);
    return out;
  }
  if (!record || !record->settings_ini) {
    out[0] = u'\0';
    return out;
  }
  // An open works it out once: the load of the stored settings asks for it for each group.
  ContextOpenMemo* memo = ContextOpenMemo::Of(context);
  if (!memo) {
    SettingsIniOfContext(context, record);
    return out;
  }
  // The path is worked out in the context's buffer and then copied into the memo's. If either step
  // fails, the caller gets an empty text instead of a partial one.
  if (!memo->settings_ini.Get(out, MAX_PATH, [&](char16_t* kept, int room) {
        return SettingsIniOfContext(context, record) && PathCopyFits(kept, room, out);
      }))
    out[0] = u'\0';
  return out;
}

int PathGetSettingsIniOf(char16_t* buffer, int size, int folder_kind, HANDLE printer) {
  return SettingsIniIn(buffer, size, folder_kind, printer, nullptr);
}

int PathGetSettingsIniOfInfo(char16_t* buffer, int size, int folder_kind, HANDLE printer,
                             const PRINTER_INFO_2W* info) {
  return SettingsIniIn(buffer, size, folder_kind, printer, info);
}

const char16_t* PathGetDriverIni(DriverContext* context) {
  if (!context || !context->work) return u"";
  const ModelRecord* record = RecordOf(context);
  char16_t* out = context->work->driver_ini_path;
  out[0] = u'\0';
  if (!record || !record->driver_ini) return out;
  // The record may give a full path or a bare name. Anything else, such as "sub\x.ini", leaves the
  // answer empty.
  if (PathIsAbsolute(record->driver_ini)) {
    PathCopyFits(out, MAX_PATH, record->driver_ini);
  } else if (PathIsBareName(record->driver_ini)) {
    PathJoinContextDriverDir(out, MAX_PATH, record->driver_ini, context);
  }
  return out;
}

// There is no size parameter: the buffer must hold MAX_PATH characters.
bool PathGetDriverIniOf(HANDLE printer, char16_t* buffer) {
  const ModelRecord* record = RecordOf(nullptr);
  if (!buffer || !record || !record->driver_ini) return false;
  if (PathIsAbsolute(record->driver_ini)) return PathCopyFits(buffer, MAX_PATH, record->driver_ini);
  return PathDriverFileOf(printer, buffer, record->driver_ini);
}

const char16_t* PathGetInstallIni(DriverContext* context) {
  if (!context || !context->work) return u"";
  const ModelRecord* record = RecordOf(context);
  char16_t* out = context->work->install_ini_path;
  out[0] = u'\0';
  // Only a bare name is taken here, so an absolute path in the record gives an empty answer,
  // unlike with the driver INI.
  if (record && PathIsBareName(record->install_ini))
    PathJoinContextDriverDir(out, MAX_PATH, record->install_ini, context);
  return out;
}

const char16_t* PathDriverFile(DriverContext* context, const char16_t* name) { return DriverFolderFile(context, name); }

bool PathDriverFileOf(HANDLE printer, char16_t* buffer, const char16_t* name) {
  // A refused name returns before the buffer is touched, whereas a failed join leaves it empty.
  if (!buffer || !PathIsBareName(name)) return false;
  buffer[0] = u'\0';
  return PathJoinDriverDir(buffer, MAX_PATH, name, printer);
}

// Puts the two-letter UI language code over the two characters before the extension's dot, in
// place and at the same length. With the code "jp", "abus.dll" becomes "abjp.dll".
const char16_t* PathGetLanguageResourceFile(DriverContext* context) {
  char16_t* path = ResourceLibraryPath(context);
  const int length = lstrlenW(path);
  int dot = length;
  while (dot > 0 && path[dot - 1] != u'.' && path[dot - 1] != u'\\') --dot;
  // The scan stops at a backslash, so a dot in a folder name is not taken for the extension's.
  // Both characters to replace must belong to the file name; otherwise the path is returned
  // unchanged, which also covers an empty one.
  if (dot < 3 || path[dot - 1] != u'.' || path[dot - 2] == u'\\' || path[dot - 3] == u'\\') return path;
  char16_t code[3] = {};
  ResGetUiLanguageCode(context, code);
  if (!code[0] || !code[1]) return path;
  path[dot - 3] = code[0];
  path[dot - 2] = code[1];
  return path;
}

// Counts from the end and so relies on a three-letter extension after a name of at least four
// characters: "abus.dll" becomes "CbXX.dll".
const char16_t* PathGetCommonResourceFile(DriverContext* context) {
  char16_t* path = ResourceLibraryPath(context);
  const int length = lstrlenW(path);
  // Also keeps the writes below off the empty literal that a missing context yields.
  if (length < 8) return path;
  path[length - 8] = u'C';
  path[length - 6] = u'X';
  path[length - 5] = u'X';
  return path;
}

// Looks at the two characters where the language code stands before a three-letter extension.
// Asking this question overwrites the shared driver folder buffer.
bool PathIsJapaneseResourceFile(DriverContext* context) {
  const char16_t* path = PathGetLanguageResourceFile(context);
  const int length = lstrlenW(path);
  if (length < 6) return false;
  const char16_t j = path[length - 6], p = path[length - 5];
  return (j == u'J' || j == u'j') && (p == u'P' || p == u'p');
}

const char16_t* PathGetHelpFile(DriverContext* context) {
  if (!context || !context->work) return u"";
  char16_t help[MAX_PATH] = {};
  // A help file name read for the context goes first, provided it is bare. Otherwise the name is
  // derived from the language's resource library.
  if (ContextReadHelpFileName(help, sizeof(help), context) && help[0] && PathIsBareName(help))
    return DriverFolderFile(context, help);
  char16_t* path = const_cast<char16_t*>(PathGetLanguageResourceFile(context));
  const int length = lstrlenW(path);
  const ModelRecord* record = RecordOf(context);
  // Bit 0 of the record's flags chooses the extension, so "abjp.dll" becomes "abjp.chm" or
  // "abjp.hlp". The new text is as long as the old, so it fits, but it presumes a three-letter
  // extension.
  if (length >= 3) lstrcpyW(path + length - 3, record && (record->flags & 1) ? u"chm" : u"hlp");
  return path;
}

}  // namespace zema
