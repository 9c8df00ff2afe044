#include "model/model_seams.h"

#include <mutex>

#include "winsim/win32.h"

namespace zema {
namespace {

HANDLE SettingsMutex() {
  static std::once_flag once;
  static HANDLE mutex = nullptr;
  std::call_once(once, [] { mutex = CreateMutexW(nullptr, FALSE, u"Global\\ZemaMutexTse"); });
  return mutex;
}

}  // namespace

void ModelSeamLockSettings(DriverContext*) {
  if (HANDLE mutex = SettingsMutex()) WaitForSingleObject(mutex, INFINITE);
}

void ModelSeamUnlockSettings(DriverContext*) {
  if (HANDLE mutex = SettingsMutex()) ReleaseMutex(mutex);
}

std::int32_t RuleSeamBuiltinCondition(DriverContext*, int) { return 0; }
std::int32_t RuleSeamModuleCondition(DriverContext*, int) { return 0; }
void RuleSeamControlAction(DriverContext*, int) {}
void RuleSeamFocusControl(DriverContext*, int, int) {}
int ModelSeamCheckOutputPaper(DriverContext*, std::int32_t) { return 1; }

}  // namespace zema
