// Printer data (the spooler's per-printer values) and the driver's machine-wide registry values:
// the thin wrappers every reader and writer goes through, the few values managed here, the
// printer's stored default devmode, and the commit of a confirmed property sheet.
#pragma once

#include <cstdint>
#include <functional>

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// Each answers true only on ERROR_SUCCESS and false at once for a null buffer, zero size or null
// name. A read zero-fills the rest of the buffer after the value, so a value shorter than the
// buffer's former content never leaves stale bytes behind; `read` gets the value's size.
bool PrnDataReadValue(HANDLE printer, void* buffer, DWORD size, const char16_t* name, DWORD* read = nullptr);
bool PrnDataWriteBinary(HANDLE printer, const void* data, DWORD size, const char16_t* name);
bool PrnDataWriteString(HANDLE printer, const char16_t* text, DWORD size, const char16_t* name);
// A REG_SZ text with its terminating zero.
bool PrnDataWriteText(HANDLE printer, const char16_t* name, const char16_t* text);
bool PrnDataWriteValue(HANDLE printer, const void* data, DWORD size, DWORD type, const char16_t* name);
// Deletes the printer value `name`; the spooler's code (ERROR_FILE_NOT_FOUND when there was none).
DWORD PrnDataDeleteValue(HANDLE printer, const char16_t* name);
// Runs `write` with a handle of the printer `name` opened with the right to administer it, the
// way Windows asks for the right to change printer data when the handle an application gave may
// only use the printer. False when the right is refused or `write` fails.
bool PrnDataWriteAsAdministrator(const char16_t* name, const std::function<bool(HANDLE)>& write);

// HKEY_LOCAL_MACHINE values of the driver family.
bool PrnDataWriteMachineValue(const char16_t* subkey, const char16_t* name, const void* data, DWORD size, DWORD type);
bool PrnDataReadMachineValue(const char16_t* subkey, const char16_t* name, void* buffer, DWORD size, DWORD* type);
bool PrnDataWriteDriverKey(const char16_t* name, const char16_t* text, DWORD size);
// Reads into `buffer` of `size` bytes; a text is always terminated within the buffer.
bool PrnDataReadDriverKey(const char16_t* name, char16_t* buffer, DWORD size);
// Closes the driver key the reads keep open (the library's detach).
void PrnDataCloseDriverKey();

int PrnDataEnsurePrintLogDefaults(DriverContext* context);
int PrnDataWriteLogFileName(int flag, DriverContext* context);
bool PrnDataIsSaveDeviceSetup(DriverContext* context);
bool PrnDataCopyEdFileName(DriverContext* context);
// The client settings folder value of a connection: 1 usable (copied when it fits `size`),
// 0 not usable, -1 when it names the per-user folder and that cannot be determined.
int PrnDataReadClientDir(HANDLE printer, const char16_t* name, char16_t* buffer, int size);
int PrnDataReadClientDirOf(HANDLE printer, const char16_t* name, char16_t* buffer, int size,
                           const PRINTER_INFO_2W* info);

// Values that describe the installed driver, written at printer initialisation and upgrade.
// Record strings go without their terminating zero, names and file-name parts with it.
bool PrnDataWriteDriverFiles(HANDLE printer, DriverContext* context);
int PrnDataWriteGrFileName(DriverContext* context);
int PrnDataWriteHelpFileName(DriverContext* context);
bool PrnDataWritePermission(HANDLE printer, const void* data, DWORD size);
bool PrnDataWritePrinterName(HANDLE printer, const PRINTER_INFO_2W* info);
bool PrnDataWriteDriverName(HANDLE printer, const PRINTER_INFO_2W* info);
// "ZEMAPrinterName" into `buffer` (522 bytes), or with none into the context's printer name.
bool PrnDataReadPrinterName(HANDLE printer, char16_t* buffer, DriverContext* context);
bool PrnDataReadPrinterNameOf(HANDLE printer, char16_t* buffer);
// A user who may not administer the printer can write no printer data, so the name a rename was
// handled for is then kept in the settings-folder INI, which every user who opens the printer
// writes: under the section of the name "ZEMAPrinterName" still holds. The read puts that name
// into `buffer` (kIniSectionChars) and answers true when there is one for `stored`; the write
// records `info`'s name for `stored`. Writing "ZEMAPrinterName" removes the record of the name
// written, so a record never outlives the printer-data name it stands in for.
bool PrnDataReadRenameRecord(HANDLE printer, const PRINTER_INFO_2W* info, const char16_t* stored, char16_t* buffer);
bool PrnDataWriteRenameRecord(HANDLE printer, const PRINTER_INFO_2W* info, const char16_t* stored);
// "HelpFileName" into `buffer` of `size` bytes; false when it is missing or does not fit.
bool PrnDataReadHelpFileName(char16_t* buffer, DWORD size, HANDLE printer);
bool ContextReadHelpFileName(char16_t* buffer, DWORD size, DriverContext* context);
// The companion applications a printer's sheets and the settings API ask after.
inline constexpr int kCompanionJobBinding = 2;
inline constexpr int kCompanionPreview = 8;
// 1 when the companion application of `kind` is installed.
int SysIsCompanionAppInstalled(int kind, DriverContext* context);
// The same answer read once per context (a context taken again from the cache included): the
// merge asks on every call, and an application installed meanwhile is seen by the next context.
int ContextIsCompanionAppInstalled(int kind, DriverContext* context);

// The printer's stored default devmode.
// The printer record the stored default comes from: the caller's copy, the one the context's open
// fetched, or a fresh one put in `fetched` (the caller's to free).
const PRINTER_INFO_2W* DevmodeGetPrinterRecord(DriverContext* context, PRINTER_INFO_2W** fetched);
bool DevmodeCopyPrinterDefault(DriverContext* context);
bool DevmodeLoadPrinterDefault(DriverContext* context);
bool DevmodeHasPrinterDefault(HANDLE printer);

// Job-code fields of the commit (see the job-code client).
inline constexpr std::uint32_t kJobCodeCommitFields = 0x789F;
inline constexpr std::uint32_t kJobCodeDocumentFields = 0x589E;
inline constexpr std::uint32_t kJobCodeNetworkKeyField = 0x2000;

// OK or Apply of a property sheet.
int PrnDataCommitDeviceSettings(DriverContext* context);
int PrnDataApplyDeviceSettings(DriverContext* context);
int PrnDataSaveDeviceSettings(DriverContext* context);
int PrnDataSaveDeviceSection(DriverContext* context, int refresh_mode);
int DevmodeSaveDocumentSettings(DriverContext* context);
int DevmodeRefreshAndSave(DriverContext* context, int refresh_mode);
int DevmodeWriteResultAndSave(DriverContext* context);
int DevmodeWriteResult(DriverContext* context);

}  // namespace zema
