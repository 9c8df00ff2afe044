// Printer names and the paths of the printer's files: the one place that turns a context (or a
// bare printer handle) into the printer name used as INI section, the server-side name of a
// connection, the driver name and the full paths of the settings INI, driver INI, install INI,
// help file, resource libraries and any driver file, and that expands the path macros of
// install and package files. Paths are UTF-16 and fit MAX_PATH; a path whose second character
// is ":" is absolute and used unchanged. Every join is bounded by its buffer and refuses (an
// empty result) what does not fit; a file name that comes from data must be a bare name.
#pragma once

#include <string>

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// A file name with no folder part, no "." or ".." of its own, no trailing dot or space and no
// device name (CON, NUL, COM1, LPT1.txt, ...), as the plain-local-file check takes a component.
bool PathIsBareName(const char16_t* name);

// Names. The returned texts are the work record's buffers.
const char16_t* ContextGetQueueName(DriverContext* context);
const char16_t* ContextGetServerPrinterName(DriverContext* context);
// "\\CSR|server\..." connections named through the client-side cache become "\\server\name"
// from the published printer name. Null when there is no printer record or name.
char16_t* PathRebuildClientSideName(HANDLE printer, char16_t* buffer, int size, const PRINTER_INFO_2W* info);
void PathGetInfoServerPrinterName(HANDLE printer, char16_t* buffer, int size, const PRINTER_INFO_2W* info);
void PathGetHandlePrinterName(HANDLE printer, char16_t* buffer, int size);
void PathCopyInfoPrinterName(HANDLE printer, char16_t* buffer, int size, const PRINTER_INFO_2W* info);
// The printer's driver name, or the compiled-in model's, into 261 characters.
void PathGetHandleDriverName(HANDLE printer, char16_t* buffer);
const char16_t* IniGetBatchInstallSection();
// The display-language code, copied into the work record's language-code buffer.
const char16_t* ContextGetLanguageCode(DriverContext* context);

// Files of the printer.
const char16_t* PathGetSettingsIni(DriverContext* context);
// Names the context's settings INI for the rest of its use by one caller: taken only when `path`
// is a plain full local file path (PathIsPlainLocalFile) whose folder exists and which is not
// itself a folder; otherwise false and the context keeps what it had. While named, the settings
// INI is this file and the settings folder and per-user folder are its folder.
bool PathNameSettingsIni(DriverContext* context, const char16_t* path);
// Forgets a named settings INI, so the context works its own out again.
void PathForgetNamedSettingsIni(DriverContext* context);
// Everything besides the stores that decides which settings INI and settings folder the context
// has: its printer, the user, the caller's class, the driver file of the caller's record, a settings
// INI it named, the model's settings INI name and the process's answers about the system
// (per-user folders, terminal server), as one text. Two contexts with the same key find the same
// files while no store is written. False when the user cannot be told.
bool PathSettingsFilesKey(DriverContext* context, std::u16string* key);
// The folder of the named settings INI into `buffer`; its length, or 0 when none is named.
int PathGetNamedSettingsFolder(DriverContext* context, char16_t* buffer, int size);
int PathGetSettingsIniOf(char16_t* buffer, int size, int folder_kind, HANDLE printer);
int PathGetSettingsIniOfInfo(char16_t* buffer, int size, int folder_kind, HANDLE printer, const PRINTER_INFO_2W* info);
const char16_t* PathGetDriverIni(DriverContext* context);
bool PathGetDriverIniOf(HANDLE printer, char16_t* buffer /* MAX_PATH */);
const char16_t* PathGetInstallIni(DriverContext* context);
// The driver folder, ending in a backslash (the work record's shared driver-folder buffer).
const char16_t* PathGetDriverDir(DriverContext* context);
// Driver folder + bare name, in the same buffer; empty for a name that is not bare or too long.
const char16_t* PathDriverFile(DriverContext* context, const char16_t* name);
bool PathDriverFileOf(HANDLE printer, char16_t* buffer /* MAX_PATH */, const char16_t* name);
const char16_t* PathGetHelpFile(DriverContext* context);
const char16_t* PathGetLanguageResourceFile(DriverContext* context);
const char16_t* PathGetCommonResourceFile(DriverContext* context);
bool PathIsJapaneseResourceFile(DriverContext* context);

// Folders and joins (buffer, size in characters).
int PathGetWindowsDir(char16_t* buffer, int size);
int PathGetSystemDir(char16_t* buffer, int size, DriverContext* context);
char16_t* PathJoinSettingsDir(char16_t* buffer, int size, const char16_t* name, DriverContext* context);
char16_t* PathJoinWindowsDir(char16_t* buffer, int size, const char16_t* name);
char16_t* PathJoinSystemDir(char16_t* buffer, int size, const char16_t* name);
char16_t* PathJoinUserDirOf(char16_t* buffer, int size, const char16_t* name, HANDLE printer,
                            const PRINTER_INFO_2W* info);
// Driver folder (of `driver_file` when given, else of the printer's driver) directly followed by
// the name; false, with the buffer left as passed, when no folder is known or it does not fit.
bool PathJoinDriverDir(char16_t* buffer, int size, const char16_t* name, HANDLE printer);
bool PathJoinFolderOf(char16_t* buffer, int size, const char16_t* name, HANDLE printer, const char16_t* driver_file);
// A folder that ends in its separator directly followed by the name; false, with the buffer left
// as passed, when it does not fit.
bool PathJoinToFolder(char16_t* buffer, int size, const char16_t* folder, const char16_t* name);
// The context's driver folder + name into `buffer`.
bool PathJoinContextDriverDir(char16_t* buffer, int size, const char16_t* name, DriverContext* context);
char16_t* PathJoinUpFromSystemDir(char16_t* buffer, int size, const char16_t* text);
char16_t* PathResolveInDriverDir(char16_t* buffer, int size, DriverContext* context);
int PathExpandFileReference(char16_t* buffer, int size, int mode, DriverContext* context);
int PathExpandMacros(char16_t* buffer, int size, DriverContext* context);
int PathExpandUserFile(char16_t* buffer, int size, DriverContext* context);
int PathExpandSystemMacros(char16_t* buffer, int size, DriverContext* context);

// The driver folder of a printer into the caller's buffer (always with a trailing backslash):
// the given driver file's folder, else the printer's driver record, else the system's own
// folder of version-3 drivers.
bool PathGetDriverFolder(HANDLE printer, const char16_t* driver_file, char16_t* buffer, int size);

}  // namespace zema
