// DrvConvertDevMode: the layout conversion of the settings core, and two paths that bring the
// printer's stored settings along: the first default devmode of a printer initialises them, and a
// conversion for a printer that already has settings brings them up to the installed driver.
//
// A caller's output devmode is written only inside the size it declared: everything copied into
// it goes through the bounded devmode copy, which keeps the output's own layout.
#include <cstring>
#include <memory>
#include <string_view>

#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "items/item_ids.h"
#include "system/memory.h"
#include "system/services.h"
#include "devmode/devmode_convert.h"
#include "devmode/devmode_merge.h"
#include "devmode/handed_out.h"
#include "devmode/public_layout.h"
#include "entry/install_progress.h"
#include "events/event_printer.h"
#include "events/printer_events.h"
#include "clients/outside_clients.h"
#include "install/csr_cleanup.h"
#include "install/driver_ini_lists.h"
#include "install/install_init.h"
#include "install/model_list_ini.h"
#include "install/package_apply.h"
#include "install/package_load.h"
#include "install/settings_install_ini.h"
#include "install/setup_journal.h"
#include "install/system_ini.h"
#include "install/user_setup.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "model/model_lookup.h"
#include "modules/build_features.h"
#include "modules/module_registry.h"
#include "storage/admin_defaults.h"
#include "storage/preset_printer_keys.h"
#include "storage/folders.h"
#include "storage/item_persistence.h"
#include "storage/paths.h"
#include "storage/printer_data.h"
#include "storage/version_convert.h"

namespace zema::ui {
namespace {

constexpr std::uint32_t kModeInstalled = kModeNoSettingsLock | kModeNoAdminCheck | kModeReuseCached |
                                         kModeAnyPrinterHandle;                  // 0x1B00
constexpr std::uint32_t kModeOwn = kModeNoSettingsLock | kModeNoAdminCheck;  // 0x300
constexpr std::uint32_t kMergeConversionFlags = kMergeConversion | kMergeInBuffer;
constexpr std::uint32_t kSaveDeviceFlags = 0x80000004;
constexpr int kPrinterNameBytes = 260;

// Stamp types of the conversion: after a package install, after a conversion within the driver
// generation, after a re-initialisation.
constexpr int kStampPackage = 3, kStampConverted = 2, kStampReinitialised = 1;

// A devmode of the server's buffer is used only when all it declares lies inside that buffer.
bool FitsIn(const std::uint8_t* devmode, std::uint32_t size) {
  return size >= dm::kHeaderBytes && static_cast<std::uint32_t>(DmSize(devmode)) + DmDriverExtra(devmode) <= size;
}

// The printer, the records, the flag and the context of one conversion; the end of every path
// runs when it goes out of scope.
struct Conversion {
  EventPrinter printer;
  InstallInProgress installing;
  DriverContext* context = nullptr;

  ~Conversion() {
    if (printer.handle() && SysIsVistaOrLater()) {
      if (!printer.info()) printer.FetchPrinterInfo();
      char16_t name[kPrinterNameBytes / sizeof(char16_t)] = {};
      DWORD type = 0, needed = 0;
      if (GetPrinterDataExW(printer.handle(), u"DsSpooler", u"printerName", &type, reinterpret_cast<BYTE*>(name),
                            kPrinterNameBytes, &needed) != ERROR_SUCCESS)
        EventCleanupCsr(printer, 3);
      else if (InstallIsCsrPrinter(printer.handle(), printer.info()))
        InstallRemoveJobCodeValues(printer.handle(), printer.info());
    }
    if (context) ContextClose(context);
    printer.Close();
    installing.End();
  }
};

// The items that follow the driver, saved as at installation.
void SaveCustomFunctions(HANDLE printer, DriverContext* context) {
  ItemSetValue(context, item::wdmCustomFunc1, ModelGetItemDefault(item::wdmCustomFunc1, context));
  PrnDataSaveItems(printer, context, 2, kSaveDeviceFlags);
}

// The print server's devmode, when it has one for the printer, into `output` (a driver-size
// buffer). Its server type, or 0.
int TakeServerDevmode(const char16_t* printer_name, DriverContext* context, std::uint8_t* output) {
  const std::uint32_t size = DevmodeGetSize();
  std::unique_ptr<std::uint8_t, decltype(&MemFree)> server(static_cast<std::uint8_t*>(MemAllocZero(size)), &MemFree);
  int server_type = 0;
  if (!server || !ServerSyncGetServerDevmode(context, server.get(), &server_type)) return server_type;
  // The server's devmode is outside input: it is taken only through the checks of the merge.
  if (!FitsIn(server.get(), size)) return server_type;
  std::uint8_t* working = ContextGetDevmode(context);
  switch (DevmodeCheckVersion(server.get())) {
    case 1: {
      DWORD working_size = size;
      if (DevmodeConvertCore(printer_name, server.get(), working, &working_size, CDM_CONVERT) != 1) break;
      DevmodeUpgradeVersion(server.get(), context);
      DevmodeValidateAndMerge(context, nullptr, kMergeConversionFlags);
      std::memcpy(output, working, size);
      break;
    }
    case 0:
      if (DevmodeValidateAndMerge(context, server.get(), kMergeConversionFlags, size))
        std::memcpy(output, working, size);
      break;
    default: break;
  }
  return server_type;
}

// CDM_DRIVER_DEFAULT after the core made room: the printer's default devmode (1,236 bytes).
int DriverDefault(const char16_t* printer_name, std::uint8_t* output) {
  Conversion run;
  EventPrinter& printer = run.printer;
  if (!printer.Open(printer_name, {kAccessRead})) return 0;
  printer.FetchPrinterInfo();
  const bool connection = printer.info() ? SysIsConnectionInfo(printer.info()) != 0
                                         : SysIsConnectionPrinter(printer.handle()) != 0;
  if (!connection) {
    if (!printer.Open(printer_name, {kAccessAll})) return 0;
    printer.FetchPrinterInfo();
  }
  printer.FetchDriverInfo();
  run.installing.Begin();

  const bool stored = DevmodeHasPrinterDefault(printer.handle());
  if (connection || (InstallIsBatchInstallDone(printer.handle()) && stored)) {
    run.context = printer.OpenContext(kModeInstalled);
    if (!run.context) return 0;
    DevmodeInitDefaults(run.context);
    std::memcpy(output, ContextGetDevmode(run.context), DevmodeGetSize());
    return 1;
  }
  // A set-up that ended without the spooler storing its answer: the same answer again. A second
  // set-up would find the installation's presets consumed and answer the model's defaults.
  if (!stored && InstallIsSetUpComplete(printer.handle()) && InstallReadSetUpDevmode(printer.handle(), output)) return 1;

  {
    SettingsLock lock(nullptr);
    if (!InstallInitPrinterWithInfo(printer.handle(), output, 0, printer.info(), printer.driver2(), printer.driver3()))
      return 0;
  }
  // The server's devmode is still the spooler's work on the new printer, not a user's first
  // opening: a context made for it must not take the installation's job-code values, which wait
  // for the first user who opens the printer.
  int server_type = 0;
  if (SysIsBuildFeatureOn(7)) {
    run.context = printer.OpenContext(kModeOwn);
    if (!run.context) return 0;
    server_type = TakeServerDevmode(printer_name, run.context, output);
    ContextClose(run.context);
    run.context = nullptr;
  }
  run.installing.End();
  const bool client = std::u16string_view(printer_name).find(u"\\Client") != std::u16string_view::npos;
  return InstallStampInstallTime(printer.handle(), kStampReinitialised, client || server_type == 17 ? 0 : 2) ? 1 : 0;
}

// CDM_CONVERT after the core converted `input` into `output`: a printer with settings brings them
// up to the installed driver.
int ConvertInstalled(const char16_t* printer_name, const std::uint8_t* input, std::uint8_t* output) {
  const int version = DevmodeCheckVersion(input);
  Conversion run;
  EventPrinter& printer = run.printer;
  if (!printer.Open(printer_name, {SysIsConnectionByName(printer_name) == 1 ? kAccessRead : kAccessAll})) return 0;
  printer.FetchPrinterInfo();
  char16_t settings_ini[MAX_PATH] = {};
  if (PathGetSettingsIniOfInfo(settings_ini, MAX_PATH, 0, printer.handle(), printer.info()) &&
      !PathFileExists(settings_ini))
    return 1;  // no settings yet: the conversion is all

  printer.FetchDriverInfo();
  run.installing.Begin();
  DriverContext* context = run.context = printer.OpenContext(kModeOwn);
  if (!context) return 0;
  const HANDLE handle = printer.handle();
  JobCodeRefreshDriverInfo(context);
  // The stored name is what tells a rename apart: a printer renamed since it was stored has the
  // rename handled first (its presets and device state follow the new name, and the name is
  // stored then), never the new name stored over the old one with nothing moved.
  if (SysIsPrinterRenamed(handle, printer.info()))
    InstallRenamePrinter(context);
  else
    PrnDataWritePrinterName(handle, printer.info());
  std::uint8_t* working = ContextGetDevmode(context);
  const char16_t* section = ContextGetPrinterSection(context);
  const bool local = !SysIsConnection(context);

  int stamp = kStampConverted;
  if (InstallSystemIniHasWork(section) || InstallDriverIniHasWork(section, handle)) {
    // The initialisation writes a whole driver devmode; the caller's output may be smaller.
    std::unique_ptr<std::uint8_t, decltype(&MemFree)> fresh(static_cast<std::uint8_t*>(MemAllocZero(DevmodeGetSize())),
                                                            &MemFree);
    if (!fresh || !InstallInitPrinterWithInfo(handle, fresh.get(), 5, printer.info(), printer.driver2(),
                                              printer.driver3()))
      return 0;
    if (output) DevmodeCopy(fresh.get(), output);
    stamp = kStampPackage;
  } else if (version == 1) {
    if (local) InstallRefreshModelListIni(context);
    if (output) DevmodeCopy(output, working);
    InstallApplyFirstRunDefaults(context, 0x1000);
    ModuleRequestDeferredLoad(context);
    SaveCustomFunctions(handle, context);
    DevmodeUpgradeVersion(input, context);
    if (IsFeatureLevel(1)) BidiGetPrintNotification(context, 1);
    DevmodeValidateAndMerge(context, nullptr, kMergeConversionFlags);
    UserListRefreshAll(handle, context);
    if (output) DevmodeCopy(working, output);
    InstallCopyDriverIniLists(handle, 1, context, printer.info(), printer.driver2(), printer.driver3());
    PathSecureSharedSettings(context);
    if (IsFeatureLevel(2) && ItemIsLockOn(context) && ItemIsDefaultLocked(context)) PrnDataSyncDefaultSettings(context);
  } else if (version == 2) {
    if (!InstallInitPrinterWithInfo(handle, nullptr, 1, printer.info(), printer.driver2(), printer.driver3())) return 0;
    if (output) {
      DevmodeInitDefaults(context);
      if (IsFeatureLevel(1)) BidiGetPrintNotification(context, 0);
      DevmodeCopy(working, output);
    }
    stamp = kStampReinitialised;
  } else {
    if (local) InstallRefreshModelListIni(context);
    InstallApplyFirstRunDefaults(context, 0x1000);
    InstallCopyDriverIniLists(handle, 1, context, printer.info(), printer.driver2(), printer.driver3());
    SaveCustomFunctions(handle, context);
    PathSecureSharedSettings(context);
  }
  run.installing.End();
  return InstallStampInstallTime(handle, stamp, 0) ? 1 : 0;
}

}  // namespace

BOOL UiConvertDevMode(LPWSTR printer_name, PDEVMODEW input, PDEVMODEW output, PLONG size, DWORD mode) {
  if (size && *size < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto* in = reinterpret_cast<const std::uint8_t*>(input);
  auto* out = reinterpret_cast<std::uint8_t*>(output);
  DWORD bytes = size ? static_cast<DWORD>(*size) : 0;
  int result = DevmodeConvertCore(printer_name, in, out, size ? &bytes : nullptr, mode);
  if (size) *size = static_cast<LONG>(bytes);
  if (mode == CDM_DRIVER_DEFAULT && result == 2) {
    result = DriverDefault(printer_name, out);
    // The spooler keeps this devmode as the printer's default.
    if (result == 1) DevmodeHandOut(nullptr, out, printer_name);
  }
  else if (mode == CDM_CONVERT && result == 1)
    result = ConvertInstalled(printer_name, in, out);
  return result == 1;
}

}  // namespace zema::ui
