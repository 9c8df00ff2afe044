// Printer drivers: installed records of the driver files in the driver folder.
#include "internal/faults.h"
#include "internal/paths.h"
#include "internal/unicode.h"
#include "spooler/handle.h"
#include "spooler/pack.h"
#include "winsim/errors.h"
#include "winsim/machine.h"

namespace winsim::spooler {
namespace {

constexpr std::u16string_view kEnvironment = u"Windows x64";
constexpr std::u16string_view kDriverRoot = u"C:\\Windows\\System32\\spool\\drivers\\x64";
// Version-3 (user-mode) drivers live in this folder of the driver root.
constexpr std::u16string_view kDriverFolder = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";

// A driver file as the record keeps it: the full path of a file in the driver folder. The caller
// names the file by its bare name or by that full path; '.', '..', characters no file name holds
// and a path to anywhere else are refused (ERROR_INVALID_PARAMETER), so a driver record can only
// ever point into the driver folder. No name (an optional file) stays empty.
DWORD DriverFile(LPCWSTR file, std::u16string& out) {
  out.clear();
  std::u16string name = Text(file);
  if (name.empty()) return ERROR_SUCCESS;
  const bool bare = name.find_first_of(u"\\/") == std::u16string::npos;
  std::u16string full;
  if (internal::FullWindowsPath(bare ? std::u16string(kDriverFolder) + name : name, full) ||
      full.size() <= kDriverFolder.size() || !internal::EqualNoCase(full.substr(0, kDriverFolder.size()), kDriverFolder))
    return ERROR_INVALID_PARAMETER;
  std::u16string_view leaf = std::u16string_view(full).substr(kDriverFolder.size());
  for (char16_t c : leaf)
    if (c < 0x20 || std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos) return ERROR_INVALID_PARAMETER;
  out = full;
  return ERROR_SUCCESS;
}

// A driver file must already be in the driver folder, as the spooler installs from there, and be
// a file: a folder of that name is no driver file.
bool FileInstalled(const std::u16string& path) {
  if (path.empty()) return true;
  auto resolved = internal::ResolvePath(path);
  std::error_code ec;
  return resolved.exists && std::filesystem::is_regular_file(resolved.host, ec);
}

void PackDriver(Packer& pack, DWORD level, const DriverRecord& d) {
  if (level == 1) {
    auto* r = pack.Record<DRIVER_INFO_1W>(0);
    LPWSTR name = pack.String(d.name);
    if (r) r->pName = name;
    return;
  }
  auto* r2 = pack.Record<DRIVER_INFO_2W>(0);
  DRIVER_INFO_3W info{};
  info.cVersion = d.version;
  info.pName = pack.String(d.name);
  info.pEnvironment = pack.String(d.environment);
  info.pDriverPath = pack.String(d.driver_path);
  info.pDataFile = pack.String(d.data_file);
  info.pConfigFile = pack.String(d.config_file);
  if (level == 2) {
    if (r2) *r2 = {info.cVersion, info.pName, info.pEnvironment, info.pDriverPath, info.pDataFile, info.pConfigFile};
    return;
  }
  info.pHelpFile = pack.String(d.help_file, true);
  // The dependent files: a list of NUL-terminated names closed by an empty one.
  std::u16string list;
  for (const auto& file : d.dependent_files) list += file + u'\0';
  info.pDependentFiles = d.dependent_files.empty() ? nullptr : pack.String(list);
  info.pMonitorName = pack.String(d.monitor, true);
  info.pDefaultDataType = pack.String(d.default_datatype, true);
  if (auto* r3 = pack.Record<DRIVER_INFO_3W>(0)) *r3 = info;
}

size_t DriverRecordSize(DWORD level) {
  switch (level) {
    case 1: return sizeof(DRIVER_INFO_1W);
    case 2: return sizeof(DRIVER_INFO_2W);
    case 3: return sizeof(DRIVER_INFO_3W);
    default: return 0;
  }
}

bool EnvironmentSupported(LPCWSTR environment) {
  return !environment || !*environment || internal::EqualNoCase(environment, kEnvironment);
}

}  // namespace
}  // namespace winsim::spooler

using namespace winsim::spooler;

WINSIM_API BOOL WINAPI AddPrinterDriverW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo) {
  (void)pName;
  if (Level != 2 && Level != 3) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  const auto* info2 = reinterpret_cast<const DRIVER_INFO_2W*>(pDriverInfo);
  if (!info2 || !info2->pName || !*info2->pName || !info2->pDriverPath || !info2->pDataFile || !info2->pConfigFile) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!EnvironmentSupported(info2->pEnvironment)) {
    SetLastError(ERROR_INVALID_ENVIRONMENT);
    return FALSE;
  }
  if (!CallerIsAdministrator() || winsim::internal::FailNow("AddPrinterDriverW")) return FALSE;
  DriverRecord d;
  d.version = 3;
  d.name = info2->pName;
  d.environment = kEnvironment;
  std::vector<std::pair<LPCWSTR, std::u16string*>> files{
      {info2->pDriverPath, &d.driver_path}, {info2->pDataFile, &d.data_file}, {info2->pConfigFile, &d.config_file}};
  if (Level == 3) {
    const auto* info3 = reinterpret_cast<const DRIVER_INFO_3W*>(pDriverInfo);
    files.emplace_back(info3->pHelpFile, &d.help_file);
    std::vector<LPCWSTR> dependents;
    for (LPCWSTR file = info3->pDependentFiles; file && *file; file += winsim::internal::WideLength(file) + 1)
      dependents.push_back(file);
    d.dependent_files.resize(dependents.size());
    for (size_t i = 0; i < dependents.size(); ++i) files.emplace_back(dependents[i], &d.dependent_files[i]);
    d.monitor = Text(info3->pMonitorName);
    d.default_datatype = Text(info3->pDefaultDataType);
  }
  for (const auto& [given, kept] : files) {
    if (DWORD error = DriverFile(given, *kept)) {
      SetLastError(error);
      return FALSE;
    }
  }
  for (const auto* path : {&d.driver_path, &d.data_file, &d.config_file, &d.help_file}) {
    if (!FileInstalled(*path)) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return FALSE;
    }
  }
  DWORD error = UpdateState([&](State& state) -> DWORD {
    if (DriverRecord* existing = state.FindDriver(d.name, d.environment))
      *existing = d;  // a new version of an installed driver replaces it
    else
      state.drivers.push_back(d);
    return ERROR_SUCCESS;
  });
  if (error) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

WINSIM_API BOOL WINAPI GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                                         DWORD cbBuf, LPDWORD pcbNeeded) {
  auto handle = GetPrinterHandle(hPrinter);
  if (!handle) return FALSE;
  if (!DriverRecordSize(Level)) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (!EnvironmentSupported(pEnvironment)) {
    SetLastError(ERROR_INVALID_ENVIRONMENT);
    return FALSE;
  }
  if (winsim::internal::FailNow("GetPrinterDriverW")) return FALSE;
  StateSnapshot state;
  const PrinterRecord* printer = ReadHandlePrinter(*handle, state);
  if (!printer) return FALSE;
  const DriverRecord* driver = state->FindDriver(printer->driver, kEnvironment);
  if (!driver) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return FALSE;
  }
  return PackAnswer(DriverRecordSize(Level), pDriverInfo, cbBuf, pcbNeeded,
                    [&](Packer& pack) { PackDriver(pack, Level, *driver); });
}

WINSIM_API BOOL WINAPI GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level,
                                                  LPBYTE pDriverDirectory, DWORD cbBuf, LPDWORD pcbNeeded) {
  (void)pName;
  if (Level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (!EnvironmentSupported(pEnvironment)) {
    SetLastError(ERROR_INVALID_ENVIRONMENT);
    return FALSE;
  }
  return PackAnswer(0, pDriverDirectory, cbBuf, pcbNeeded, [&](Packer& pack) { pack.String(kDriverRoot); });
}
