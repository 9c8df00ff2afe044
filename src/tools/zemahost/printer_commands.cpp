// Drivers and printers, installed through the spooler calls as an administrator would.
#include <cstdio>
#include <cctype>
#include <cstring>
#include <vector>

#include "commands.h"
#include "winsim/machine.h"
#include "winsim/win32.h"

namespace zemahost {
namespace {

constexpr char kDefaultDriver[] = "ORVEN pelora TK H3210 ZEMA";
// The model data file of the default driver's model, the monochrome sample.
constexpr char kDefaultDataFile[] = "ZEMH3210.ZCD";
constexpr char kUiLibrary[] = "zemaui.dll";
constexpr char kRenderingLibrary[] = "zemagr.dll";
constexpr char kApiLibrary[] = "zemaexc.dll";
constexpr char16_t kDriverFolder[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3";

// The files of the driver package: the libraries and stand-ins built beside zemahost, the model
// files, the driver INI and the default settings package with its preset files.
bool IsPackageFile(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  for (auto& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext == ".DLL" || ext == ".ZCD" || ext == ".ZCS" || ext == ".INI" || ext == ".ZSB" || ext == ".ZSD";
}

int CallFailed(const char* what, DWORD error) {
  std::fprintf(stderr, "zemahost: %s failed (%s)\n", what, ErrorText(error).c_str());
  return 1;
}

std::string TypeName(DWORD type) {
  switch (type) {
    case REG_SZ: return "REG_SZ";
    case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
    case REG_BINARY: return "REG_BINARY";
    case REG_DWORD: return "REG_DWORD";
    case REG_MULTI_SZ: return "REG_MULTI_SZ";
    case REG_QWORD: return "REG_QWORD";
    default: return "type " + std::to_string(type);
  }
}

std::string ShowValue(DWORD type, const BYTE* data, DWORD size) {
  if ((type == REG_SZ || type == REG_EXPAND_SZ) && size % 2 == 0) {
    std::u16string text(reinterpret_cast<const char16_t*>(data), size / 2);
    while (!text.empty() && text.back() == 0) text.pop_back();
    return "\"" + Narrow(text) + "\"";
  }
  if (type == REG_DWORD && size == 4) {
    DWORD v;
    std::memcpy(&v, data, 4);
    return std::to_string(v);
  }
  std::string hex;
  char byte[4];
  for (DWORD i = 0; i < size; ++i) {
    std::snprintf(byte, sizeof byte, i ? " %02x" : "%02x", data[i]);
    hex += byte;
  }
  return hex;
}

}  // namespace

// Copies the package files into the driver folder and lists them.
bool CopyPackage(std::vector<std::string>* copied = nullptr) {
  auto package = PackageFolder();
  auto data_dir = std::filesystem::path(winsim::MachineRoot()) / "drive/c/Windows/System32/spool/drivers/x64/3";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(package, ec)) {
    if (!entry.is_regular_file() || !IsPackageFile(entry.path())) continue;
    std::filesystem::copy_file(entry.path(), data_dir / entry.path().filename(),
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) return false;
    if (copied) copied->push_back(entry.path().filename().string());
  }
  // The print-notification and print-server configuration libraries of the package belong in
  // the system folder; the service does nothing until its machine flag is set.
  for (const char* name : {"ZMPNInf.dll", "ZMBIDISS.dll"}) {
    const auto library = package / name;
    if (!std::filesystem::exists(library, ec)) continue;
    std::filesystem::copy_file(library, std::filesystem::path(winsim::MachineRoot()) / "drive/c/Windows/System32" / name,
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) return false;
  }
  return true;
}

int DriverCopy() {
  if (!CopyPackage()) return CallFailed("copying the driver package", ERROR_WRITE_FAULT);
  std::printf("driver package copied to %s\n", Narrow(kDriverFolder).c_str());
  return 0;
}

int DriverInstall(const Args& args) {
  auto package = PackageFolder();
  auto data_dir = std::filesystem::path(winsim::MachineRoot()) / "drive/c/Windows/System32/spool/drivers/x64/3";
  // Without a data file the driver is of the default driver's model, whatever its name.
  const std::string data_file = args.size() > 1 ? args[1] : kDefaultDataFile;
  std::vector<std::string> files;
  if (!CopyPackage(&files)) return CallFailed("copying the driver package", ERROR_WRITE_FAULT);
  // The three driver libraries and the model data make the driver; the spooler loads the user
  // interface for every printer event, so none of them may be missing.
  for (const std::string& needed : {std::string(kUiLibrary), std::string(kRenderingLibrary), std::string(kApiLibrary),
                                    data_file}) {
    if (needed.empty() || !std::filesystem::exists(data_dir / needed)) {
      std::fprintf(stderr, "zemahost: the driver package in %s has no %s\n", package.c_str(),
                   needed.empty() ? "model data file" : needed.c_str());
      return 1;
    }
  }
  // Everything else of the package goes with the driver as its dependent files.
  std::u16string dependents;
  for (const std::string& file : files)
    if (file != kUiLibrary && file != kRenderingLibrary && file != data_file) dependents += Wide(file) + u'\0';
  dependents += u'\0';
  std::u16string name = Wide(args.empty() ? kDefaultDriver : args[0]);
  std::u16string data = Wide(data_file);
  std::u16string ui = Wide(kUiLibrary), rendering = Wide(kRenderingLibrary);
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  info.pName = name.data();
  info.pEnvironment = const_cast<LPWSTR>(u"Windows x64");
  info.pDriverPath = rendering.data();
  info.pConfigFile = ui.data();
  info.pDataFile = data.data();
  info.pDependentFiles = dependents.data();
  if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) return CallFailed("AddPrinterDriverW", GetLastError());
  std::printf("driver \"%s\" installed in %s: %s, %s, %s, %s and %zu further files\n", Narrow(name).c_str(),
              Narrow(kDriverFolder).c_str(), kUiLibrary, kRenderingLibrary, kApiLibrary, data_file.c_str(),
              files.size() - 3);
  return 0;
}

// The default settings package the driver refused for the printer's set-up because it changed
// after its export (a local printer's, a connection's), or empty.
std::string RefusedPackage(HANDLE printer) {
  char16_t refused[MAX_PATH] = {};
  DWORD type = 0, size = 0;
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(u"InstallRefusedPackage"), &type, reinterpret_cast<BYTE*>(refused),
                      sizeof refused - sizeof(char16_t), &size) != ERROR_SUCCESS ||
      type != REG_SZ || !refused[0])
    return {};
  return "the default settings package " + Narrow(refused) +
         " cannot be read: it does not match its check, it changed after its export (" + ErrorText(ERROR_INVALID_DATA) +
         ")";
}

// Why the driver's set-up of a printer did not end, as far as the stores it needs tell: the
// machine's registry hive that cannot be read, a default settings package damaged after its
// export, or the default settings package it refused.
std::string SetUpFailure(HANDLE printer, bool& marked) {
  HKEY key = nullptr;
  const LONG registry = RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_READ, &key);
  if (registry == ERROR_SUCCESS) RegCloseKey(key);
  DWORD type = 0, done = 0, size = 0;
  marked = GetPrinterDataW(printer, const_cast<LPWSTR>(u"BatchInstallDone"), &type, reinterpret_cast<BYTE*>(&done),
                           sizeof done, &size) == ERROR_SUCCESS &&
           size == sizeof done;
  if (registry != ERROR_SUCCESS && registry != ERROR_FILE_NOT_FOUND)
    return "the machine's registry hive cannot be read (" + ErrorText(static_cast<DWORD>(registry)) + ")";
  if (!marked) {
    const std::string refused = RefusedPackage(printer);
    return refused.empty() ? "its set-up did not end" : refused;
  }
  if (done == 0) return "it refused the driver's default settings package (BatchInstallDone 0)";
  return {};
}

// Whether the driver gave the printer its default devmode when the spooler initialised it: the
// driver's private part follows the public one.
bool InitialisedByDriver(const std::u16string& name) {
  HANDLE h = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &h, nullptr)) return false;
  DWORD bytes = 0;
  GetPrinterW(h, 2, nullptr, 0, &bytes);
  std::vector<BYTE> block(bytes);
  bool initialised = false;
  if (bytes && GetPrinterW(h, 2, block.data(), bytes, &bytes)) {
    const DEVMODEW* devmode = reinterpret_cast<PRINTER_INFO_2W*>(block.data())->pDevMode;
    initialised = devmode && devmode->dmDriverExtra >= 4 &&
                  std::memcmp(reinterpret_cast<const BYTE*>(devmode) + devmode->dmSize, "ZEMA", 4) == 0;
  }
  ClosePrinter(h);
  return initialised;
}

namespace {

// Arguments that do not read: the command's own form, and exit status 2.
int PrinterUsage(const char* form) {
  std::fprintf(stderr, "usage: zemahost %s\n", form);
  return 2;
}

}  // namespace

int PrinterAdd(const Args& args) {
  constexpr char kForm[] = "printer add NAME [DRIVER]\n       zemahost printer add \\\\SERVER\\NAME [DRIVER]";
  if (args.empty() || args[0].empty()) return PrinterUsage(kForm);
  std::u16string full = Wide(args[0]);
  std::u16string driver = Wide(args.size() > 1 ? args[1] : kDefaultDriver);
  std::u16string server, name = full;
  if (full.rfind(u"\\\\", 0) == 0) {
    auto slash = full.find(u'\\', 2);
    if (slash == std::u16string::npos || slash + 1 == full.size() || slash == 2) return PrinterUsage(kForm);
    server = full.substr(0, slash);
    name = full.substr(slash + 1);
  }
  PRINTER_INFO_2W info{};
  info.pPrinterName = name.data();
  info.pDriverName = driver.data();
  info.pPortName = const_cast<LPWSTR>(u"LPT1:");
  info.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
  info.pDatatype = const_cast<LPWSTR>(u"RAW");
  // The spooler initialises the new printer through the driver's DrvPrinterEvent and takes its
  // default devmode from DrvConvertDevMode; a connection gets DrvPrinterEvent's add-connection.
  HANDLE h = AddPrinterW(server.empty() ? nullptr : server.data(), 2, reinterpret_cast<LPBYTE>(&info));
  if (!h) return CallFailed("AddPrinterW", GetLastError());
  ClosePrinter(h);
  if (!server.empty() && !AddPrinterConnectionW(full.data())) return CallFailed("AddPrinterConnectionW", GetLastError());
  // A local printer's set-up ends with its mark; without it, or with a refused package, the
  // printer is there but not set up as its package says. The driver finishes the set-up at the
  // printer's next opening once the store it could not use is mended.
  // A connection keeps no mark; its set-up only names a package it refused.
  const bool initialised = InitialisedByDriver(full);
  std::string failure;
  HANDLE added = nullptr;
  bool marked = false;
  if (!OpenPrinterW(full.data(), &added, nullptr))
    failure = "it cannot be opened";
  else
    failure = server.empty() ? SetUpFailure(added, marked) : RefusedPackage(added);
  if (added) ClosePrinter(added);
  if (!initialised || !failure.empty()) {
    std::fprintf(stderr, "zemahost: printer \"%s\" added, but its driver did not %s%s%s\n", Narrow(full).c_str(),
                 initialised ? "finish setting it up" : "initialise it", failure.empty() ? "" : ": ", failure.c_str());
    return 1;
  }
  std::printf("printer \"%s\" added and initialised by its driver\n", Narrow(full).c_str());
  return 0;
}

int PrinterRename(const Args& args) {
  if (args.size() != 2) return PrinterUsage("printer rename OLD NEW");
  std::u16string old_name = Wide(args[0]), new_name = Wide(args[1]);
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(old_name.data(), &h, &rights)) return CallFailed("OpenPrinterW", GetLastError());
  DWORD bytes = 0;
  GetPrinterW(h, 2, nullptr, 0, &bytes);
  std::vector<BYTE> block(bytes);
  if (!bytes || !GetPrinterW(h, 2, block.data(), bytes, &bytes)) {
    const DWORD error = GetLastError();
    ClosePrinter(h);
    return CallFailed("GetPrinterW", error);
  }
  reinterpret_cast<PRINTER_INFO_2W*>(block.data())->pPrinterName = new_name.data();
  if (!SetPrinterW(h, 2, block.data(), 0)) {
    const DWORD error = GetLastError();
    ClosePrinter(h);
    return CallFailed("SetPrinterW", error);
  }
  ClosePrinter(h);
  // The printer folder asks for the renamed printer's settings at once; the driver sees the new
  // name there and moves the printer's settings to it.
  HANDLE renamed = nullptr;
  if (!OpenPrinterW(new_name.data(), &renamed, nullptr)) return CallFailed("OpenPrinterW", GetLastError());
  const LONG size = DocumentPropertiesW(nullptr, renamed, new_name.data(), nullptr, nullptr, 0);
  std::vector<BYTE> devmode(size > 0 ? static_cast<size_t>(size) : 0);
  const bool asked = size > 0 && DocumentPropertiesW(nullptr, renamed, new_name.data(),
                                                     reinterpret_cast<PDEVMODEW>(devmode.data()), nullptr,
                                                     DM_OUT_BUFFER) == IDOK;
  ClosePrinter(renamed);
  if (!asked) {
    std::fprintf(stderr, "zemahost: printer \"%s\" renamed to \"%s\", but its driver answered no settings\n",
                 args[0].c_str(), args[1].c_str());
    return 1;
  }
  std::printf("printer \"%s\" renamed to \"%s\"; its driver took its settings along\n", args[0].c_str(),
              args[1].c_str());
  return 0;
}

int PrinterList() {
  DWORD bytes = 0, count = 0;
  DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  EnumPrintersW(flags, nullptr, 2, nullptr, 0, &bytes, &count);
  std::vector<BYTE> block(bytes);
  if (!EnumPrintersW(flags, nullptr, 2, block.data(), bytes, &bytes, &count)) return CallFailed("EnumPrintersW", GetLastError());
  auto* printers = reinterpret_cast<PRINTER_INFO_2W*>(block.data());
  for (DWORD i = 0; i < count; ++i)
    std::printf("%s\t%s\t%s\n", Narrow(printers[i].pPrinterName).c_str(), Narrow(printers[i].pDriverName).c_str(),
                printers[i].pServerName ? "connection" : "local");
  return 0;
}

int PrinterData(const Args& args) {
  if (args.size() != 1) return PrinterUsage("printer data NAME");
  std::u16string name = Wide(args[0]);
  HANDLE h = nullptr;
  if (!OpenPrinterW(name.data(), &h, nullptr)) return CallFailed("OpenPrinterW", GetLastError());
  DWORD bytes = 0;
  EnumPrinterKeyW(h, u"", nullptr, 0, &bytes);
  std::vector<WCHAR> keys(bytes / 2 + 1);
  if (DWORD error = EnumPrinterKeyW(h, u"", keys.data(), bytes, &bytes)) return CallFailed("EnumPrinterKeyW", error);
  for (const WCHAR* key = keys.data(); *key; key += std::char_traits<char16_t>::length(key) + 1) {
    std::printf("[%s]\n", Narrow(key).c_str());
    DWORD size = 0, count = 0;
    EnumPrinterDataExW(h, key, nullptr, 0, &size, &count);
    std::vector<BYTE> block(size);
    if (DWORD error = EnumPrinterDataExW(h, key, block.data(), size, &size, &count)) return CallFailed("EnumPrinterDataExW", error);
    auto* values = reinterpret_cast<PRINTER_ENUM_VALUESW*>(block.data());
    for (DWORD i = 0; i < count; ++i)
      std::printf("%s\t%s\t%s\n", Narrow(values[i].pValueName).c_str(), TypeName(values[i].dwType).c_str(),
                  ShowValue(values[i].dwType, values[i].pData, values[i].cbData).c_str());
  }
  ClosePrinter(h);
  return 0;
}

}  // namespace zemahost
