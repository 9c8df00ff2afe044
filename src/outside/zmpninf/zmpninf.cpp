// The print-notification library of the driver package (system folder): answers whether the
// printer can tell the user that a job finished or failed, and what the user chose, from the
// printer's device profile (keys "notify" and "notify-value"). A device switched off still
// answers: the notification settings live with the print system, not with the printer. The
// value call has no printer argument, so it answers for the printer asked last.
#include <cstring>
#include <mutex>
#include <string>

#include "../call_log.h"
#include "clients/bidi_interface.h"
#include "device_profile.h"
#include "winsim/export.h"
#include "winsim/win32.h"

namespace {

namespace bd = zema::bidi;

struct State {
  std::mutex lock;
  std::string last_printer;
  standin::CallLog log;
};

State& Shared() {
  static State state;
  return state;
}

}  // namespace

extern "C" WINSIM_API DWORD WINAPI ZMGetPrintNotificationCapability(const char* printer, DWORD* bits) {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  if (!bits) return ERROR_INVALID_PARAMETER;
  *bits = 0;
  const std::string name = printer ? std::string(printer, strnlen(printer, bd::kAnsiPrinterNameBytes)) : "";
  state.log.Note("capability printer=" + name);
  const auto profile = device::Load(name);
  if (!profile || !profile->count("notify")) return ERROR_NOT_SUPPORTED;
  state.last_printer = name;
  *bits = device::Number(*profile, "notify") & (bd::kNotifyJobComplete | bd::kNotifyJobError);
  return 0;
}

extern "C" WINSIM_API DWORD WINAPI ZMGetPrintNotificationValue(DWORD* bits) {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  if (!bits) return ERROR_INVALID_PARAMETER;
  *bits = 0;
  state.log.Note("value");
  const auto profile = device::Load(state.last_printer);
  if (!profile || !profile->count("notify-value")) return ERROR_NOT_FOUND;
  *bits = device::Number(*profile, "notify-value") & (bd::kNotifyJobComplete | bd::kNotifyJobError);
  return 0;
}

extern "C" WINSIM_API DWORD WINAPI ZmPnCallLog(char* buffer, DWORD size) { return Shared().log.Copy(buffer, size); }

extern "C" WINSIM_API void WINAPI ZmPnClearLog() { Shared().log.Clear(); }
