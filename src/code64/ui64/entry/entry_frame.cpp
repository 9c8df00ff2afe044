/*
 * Gathers a printer's spooler records and two markers, lets the user set-up and the context
 * opening work from them, then cleans up and frees them. The free functions share one UiEntryInfo,
 * which must pass through UiEntryBegin first and UiEntryEnd last. UiEntryFrame ties that order to
 * its lifetime and holds at most one context.
 */
#include "entry/entry_frame.h"

#include "context/context_open.h"
#include "events/printer_events.h"
#include "system/memory.h"
#include "system/services.h"
#include "clients/outside_clients.h"
#include "install/csr_cleanup.h"
#include "install/driver_ini_lists.h"
#include "install/model_list_ini.h"
#include "install/package_apply.h"
#include "install/package_load.h"
#include "install/settings_install_ini.h"
#include "install/system_ini.h"
#include "install/user_setup.h"

namespace zema::ui {

// Overwrites `info` without freeing it, so records it still holds would leak; call UiEntryEnd
// before reusing it.
void UiEntryBegin(HANDLE printer, UiEntryInfo* info) {
  *info = {};
  info->lacks_ds_name = InstallLacksDsPrinterName(printer);
  info->printer_info = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(printer, 2));
  // A printer whose set-up was cut short is finished before anything works on it.
  if (UiFinishPrinterSetUp(printer, info->printer_info)) {
    // Finishing the set-up may have changed the printer, so its record is read anew before
    // InstallIsCsrPrinter uses it.
    MemFree(info->printer_info);
    info->printer_info = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(printer, 2));
  }
  info->driver2 = static_cast<DRIVER_INFO_2W*>(SysGetPrinterDriver(printer, 2));
  info->driver3 = static_cast<DRIVER_INFO_3W*>(SysGetPrinterDriver(printer, 3));
  info->csr = InstallIsCsrPrinter(printer, info->printer_info);
}

int UiEntryUserSetup(HANDLE printer, int flag_word, bool skip_renamed, const UiEntryInfo& info) {
  if (skip_renamed && SysIsPrinterRenamed(printer, info.printer_info)) return 1;
  return InstallEnsureUserSetup(printer, flag_word, info.printer_info, info.driver2, info.driver3);
}

DriverContext* UiEntryOpen(HANDLE printer, std::uint32_t caller_class, const UiEntryInfo& info) {
  return ContextOpenWithInfo(printer, printer, caller_class, info.printer_info, info.driver2, info.driver3);
}

DriverContext* UiEntryOpenMatch(HANDLE printer, std::uint32_t caller_class, std::uint32_t match,
                                const UiEntryInfo& info) {
  return ContextOpenMatchWithInfo(printer, printer, caller_class, match, info.printer_info, info.driver2,
                                  info.driver3);
}

void UiEntryEnd(HANDLE printer, UiEntryInfo* info) {
  // With both markers set, only the sections are removed. Both clean-ups take printer_info, so it
  // is freed after them.
  if (info->lacks_ds_name)
    InstallRemoveCsrSections(printer, info->printer_info);
  else if (info->csr)
    InstallRemoveJobCodeValues(printer, info->printer_info);
  MemFree(info->printer_info);
  MemFree(info->driver2);
  MemFree(info->driver3);
  *info = {};
}

UiEntryFrame::UiEntryFrame(HANDLE printer) : printer_(printer) { UiEntryBegin(printer_, &info_); }

UiEntryFrame::~UiEntryFrame() {
  // The context goes first, while the records it was opened from still exist.
  Close();
  UiEntryEnd(printer_, &info_);
}

DriverContext* UiEntryFrame::Open(std::uint32_t caller_class) {
  Close();
  context_ = UiEntryOpen(printer_, caller_class, info_);
  return context_;
}

void UiEntryFrame::Close(int release_mode) {
  if (!context_) return;
  // The default -1 closes the context; 0 and above is passed on as the release mode.
  if (release_mode < 0)
    ContextClose(context_);
  else
    ContextRelease(context_, release_mode);
  context_ = nullptr;
}

}  // namespace zema::ui
