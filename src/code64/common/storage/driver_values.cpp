// The printer-data values that describe the installed driver (its files, the printer's and
// driver's names, the permission word) and the test for the two companion applications.
#include <cstring>

#include "context/driver_context.h"
#include "system/memory.h"
#include "context/model_record.h"
#include "system/services.h"
#include "storage/folders.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/printer_data.h"

namespace zema {
namespace {

constexpr DWORD kPrinterNameBytes = 522;

// A record string without its terminating zero; a record without the string counts as written.
bool WriteBare(HANDLE printer, const char16_t* name, const char16_t* text) {
  if (!text || !*text) return true;
  return PrnDataWriteString(printer, text, static_cast<DWORD>(lstrlenW(text) * sizeof(char16_t)), name);
}

// The file-name part (after the last backslash) of a path; null for a path without one.
const char16_t* AfterLastBackslash(const char16_t* path) {
  if (!path) return nullptr;
  const char16_t* part = nullptr;
  for (const char16_t* c = path; *c; ++c)
    if (*c == u'\\') part = c + 1;
  return part && *part ? part : nullptr;
}

// Writes the file-name part of a path of the printer's DRIVER_INFO_3 under `name`.
int WriteDriverFilePart(DriverContext* context, const char16_t* name, LPWSTR DRIVER_INFO_3W::*field) {
  if (!context || !context->work) return 0;
  DRIVER_INFO_3W* fetched = nullptr;
  const DRIVER_INFO_3W* info = context->work->driver_info3;
  if (!info) info = fetched = static_cast<DRIVER_INFO_3W*>(SysGetPrinterDriver(context->printer, 3));
  const char16_t* part = info ? AfterLastBackslash(info->*field) : nullptr;
  const int written = part && PrnDataWriteText(context->printer, name, part) ? 1 : 0;
  MemFree(fetched);
  return written;
}

bool WriteInfoName(HANDLE printer, const PRINTER_INFO_2W* info, const char16_t* name, LPWSTR PRINTER_INFO_2W::*field) {
  PRINTER_INFO_2W* fetched = nullptr;
  if (!info) info = fetched = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(printer, 2));
  const bool written = info && info->*field && PrnDataWriteText(printer, name, info->*field);
  MemFree(fetched);
  return written;
}

// The key of the settings-folder INI that keeps the name a rename was handled for.
constexpr char16_t kRenameRecordKey[] = u"ZEMARenamedTo";

// The settings-folder INI and the section of `name` in it; false when either is unknown.
bool RenameRecordPlace(HANDLE printer, const PRINTER_INFO_2W* info, const char16_t* name, char16_t* ini,
                       char16_t* section) {
  if (!name || !name[0] || !PathGetSettingsIniOfInfo(ini, MAX_PATH, 0, printer, info) || !ini[0]) return false;
  lstrcpynW(section, name, kIniSectionChars);
  IniSanitizeSection(section);
  return section[0] != u'\0';
}

// Removes the record kept for `name`, which printer data holds again.
void DropRenameRecord(HANDLE printer, const PRINTER_INFO_2W* info, const char16_t* name) {
  char16_t ini[MAX_PATH] = {}, section[kIniSectionChars] = {}, probe[4] = {};
  if (!RenameRecordPlace(printer, info, name, ini, section) || !PathFileExists(ini)) return;
  if (IniReadString(section, kRenameRecordKey, u"", probe, 4, ini) == 0) return;
  IniWriteString(section, kRenameRecordKey, nullptr, ini);
}

}  // namespace

bool PrnDataWriteDriverFiles(HANDLE printer, DriverContext* context) {
  if (!context) return false;
  const ModelRecord& record = ModelGetContextRecord(context);
  const bool spooler = WriteBare(printer, u"SPLUserModePrinterDriver", record.spooler_library);
  const bool ini = WriteBare(printer, u"DriverIniFileName", record.settings_ini);
  PrnDataWriteGrFileName(context);
  PrnDataCopyEdFileName(context);
  return spooler && ini;
}

int PrnDataWriteGrFileName(DriverContext* context) {
  return WriteDriverFilePart(context, u"DriverGRFileName", &DRIVER_INFO_3W::pDriverPath);
}

int PrnDataWriteHelpFileName(DriverContext* context) {
  return WriteDriverFilePart(context, u"HelpFileName", &DRIVER_INFO_3W::pHelpFile);
}

bool PrnDataWritePermission(HANDLE printer, const void* data, DWORD size) {
  return PrnDataWriteValue(printer, data, size, REG_DWORD, u"Permission");
}

bool PrnDataWritePrinterName(HANDLE printer, const PRINTER_INFO_2W* info) {
  PRINTER_INFO_2W* fetched = nullptr;
  if (!info) info = fetched = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(printer, 2));
  const bool written = WriteInfoName(printer, info, u"ZEMAPrinterName", &PRINTER_INFO_2W::pPrinterName);
  if (written && info) DropRenameRecord(printer, info, info->pPrinterName);
  MemFree(fetched);
  return written;
}

bool PrnDataReadRenameRecord(HANDLE printer, const PRINTER_INFO_2W* info, const char16_t* stored, char16_t* buffer) {
  if (!buffer) return false;
  buffer[0] = u'\0';
  char16_t ini[MAX_PATH] = {}, section[kIniSectionChars] = {};
  if (!RenameRecordPlace(printer, info, stored, ini, section) || !PathFileExists(ini)) return false;
  IniReadString(section, kRenameRecordKey, u"", buffer, kIniSectionChars, ini);
  return buffer[0] != u'\0';
}

bool PrnDataWriteRenameRecord(HANDLE printer, const PRINTER_INFO_2W* info, const char16_t* stored) {
  char16_t ini[MAX_PATH] = {}, section[kIniSectionChars] = {};
  if (!info || !info->pPrinterName || !info->pPrinterName[0]) return false;
  if (!RenameRecordPlace(printer, info, stored, ini, section)) return false;
  return IniWriteString(section, kRenameRecordKey, info->pPrinterName, ini) != FALSE;
}

bool PrnDataWriteDriverName(HANDLE printer, const PRINTER_INFO_2W* info) {
  return WriteInfoName(printer, info, u"DriverName", &PRINTER_INFO_2W::pDriverName);
}

bool PrnDataReadPrinterNameOf(HANDLE printer, char16_t* buffer) {
  if (!buffer) return false;
  // One character short of the buffer, so the name always ends inside it.
  const bool read = PrnDataReadValue(printer, buffer, kPrinterNameBytes - sizeof(char16_t), u"ZEMAPrinterName");
  buffer[kPrinterNameBytes / sizeof(char16_t) - 1] = u'\0';
  return read;
}

bool PrnDataReadPrinterName(HANDLE printer, char16_t* buffer, DriverContext* context) {
  if (buffer) return PrnDataReadPrinterNameOf(printer, buffer);
  if (!context || !context->work) return false;
  return PrnDataReadPrinterNameOf(printer, context->work->printer_name);
}

bool PrnDataReadHelpFileName(char16_t* buffer, DWORD size, HANDLE printer) {
  if (!buffer || size < sizeof(char16_t)) return false;
  DWORD read = 0;
  if (!PrnDataReadValue(printer, buffer, size, u"HelpFileName", &read)) return false;
  // A value that fills the buffer without its terminator does not fit.
  const DWORD chars = size / sizeof(char16_t);
  for (DWORD i = 0; i < chars; ++i)
    if (buffer[i] == u'\0') return true;
  buffer[0] = u'\0';
  return false;
}

bool ContextReadHelpFileName(char16_t* buffer, DWORD size, DriverContext* context) {
  return context && PrnDataReadHelpFileName(buffer, size, context->printer);
}

int SysIsCompanionAppInstalled(int kind, DriverContext*) {
  if (kind != 2 && kind != 8) return 0;
  const char16_t* key = kind == 2 ? u"Software\\ORVEN\\Brevanta\\Quillet" : u"Software\\ORVEN\\Brevanta\\Preview";
  const char16_t* value = kind == 2 ? u"INSTALL_COUNT" : u"VERSION";
  std::uint8_t bytes[4] = {};
  if (!PrnDataReadMachineValue(key, value, bytes, sizeof(bytes), nullptr)) return 0;
  std::uint32_t number = 0;
  std::memcpy(&number, bytes, sizeof(number));
  return number != 0 ? 1 : 0;
}

int ContextIsCompanionAppInstalled(int kind, DriverContext* context) {
  if (kind != 2 && kind != 8) return 0;
  if (context == nullptr || context->work == nullptr) return SysIsCompanionAppInstalled(kind, context);
  UiWork* work = context->work;
  const auto bit = static_cast<std::uint8_t>(kind);
  if (!(work->companion_asked & bit)) {
    if (SysIsCompanionAppInstalled(kind, context)) work->companion_installed |= bit;
    work->companion_asked |= bit;
  }
  return (work->companion_installed & bit) ? 1 : 0;
}

}  // namespace zema
