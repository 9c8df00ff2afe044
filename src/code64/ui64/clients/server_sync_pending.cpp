// The print-server configuration a sync copied for the printer, applied when a user's document
// properties start (with or without sheets): only once the user's settings are in place, and
// only where the sync is available on a terminal server.
#include "clients/server_sync.h"
#include "clients/server_sync_record.h"
#include "context/context_open.h"
#include "entry/entry_frame.h"
#include "install/user_setup.h"
#include "clients/server_sync_pending.h"

namespace zema {
namespace {

// The install-time comparison leaves the user's settings current, or a missing or stale copy is
// brought up to date by the per-user set-up.
bool UserSettingsReady(HANDLE printer, const PRINTER_INFO_2W* info, const DRIVER_INFO_2W* driver2,
                       const DRIVER_INFO_3W* driver3) {
  std::uint16_t state = kUserCopyCurrent;
  if (!InstallCompareInstallTime(printer, &state, info)) return false;
  if (state == kUserCopyCurrent) return true;
  if (state != kUserCopyMissing && state != 5) return false;
  return InstallEnsureUserSetup(printer, ui::kUserSetupNormal, info, driver2, driver3) == 1;
}

}  // namespace

void ServerSyncApplyPending(HANDLE printer, const PRINTER_INFO_2W* info, const DRIVER_INFO_2W* driver2,
                            const DRIVER_INFO_3W* driver3) {
  // A machine without the service is told apart first: its sheets pay for nothing more.
  if (!printer || !ServerSyncCanRun(printer, driver3 ? driver3->pDriverPath : nullptr, 7)) return;
  if (!UserSettingsReady(printer, info, driver2, driver3)) return;
  DriverContext* context = ContextOpenModeWithInfo(printer, printer, kModeNoAdminCheck, kClassSheets, info, driver2,
                                                   driver3);
  if (!context) return;
  ServerSyncApplyCopied(context);
  ContextRelease(context, kReleaseDestroy);
}

}  // namespace zema
