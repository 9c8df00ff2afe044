// The process-wide locks of the settings core: the two critical sections that guard the context
// caches and the named settings mutex that serialises the stored settings across processes.
#include <atomic>
#include <mutex>
#include <type_traits>

#include "context/context_open.h"
#include "context/driver_context.h"
#include "system/services.h"

namespace zema {
namespace {

constexpr DWORD kSpinCount = 4000;
constexpr char16_t kSettingsMutexName[] = u"Global\\ZemaMutexTse";

// Process-wide lock state of this copy of the core.
struct LockState {
  CRITICAL_SECTION sections[2] = {};
  std::atomic<int> created[2] = {0, 0};  // 0 not created, 1 created
  std::mutex guard;                      // creation and deletion of the sections and the mutex handle
  HANDLE settings_mutex = nullptr;
};

// Constant-initialised and without a destructor: it outlives every library-detach path, and a
// library unloaded with its copy of the core leaves nothing behind on the heap.
static_assert(std::is_trivially_destructible_v<LockState>);
LockState& Locks() {
  static LockState state;
  return state;
}

bool ValidSection(int n) { return n == 1 || n == 2; }

void CreateSection(LockState& locks, int index) {
  locks.created[index] = InitializeCriticalSectionAndSpinCount(&locks.sections[index], kSpinCount) ? 1 : 0;
}

HANDLE SettingsMutexHandle(bool create) {
  LockState& locks = Locks();
  std::lock_guard<std::mutex> hold(locks.guard);
  if (!locks.settings_mutex && create) locks.settings_mutex = SysCreateSettingsMutex();
  return locks.settings_mutex;
}

bool ContextTakesSettingsLock(DriverContext* context) {
  return !context || !context->work || context->work->settings_lock == 1;
}

}  // namespace

void SysInitLocks() {
  ContextCacheClear();
  LockState& locks = Locks();
  std::lock_guard<std::mutex> hold(locks.guard);
  // A section made on first use before the attach is kept rather than made twice.
  for (int i = 0; i < 2; ++i)
    if (locks.created[i] != 1) CreateSection(locks, i);
  locks.settings_mutex = nullptr;
}

void SysFreeLocks() {
  LockState& locks = Locks();
  std::lock_guard<std::mutex> hold(locks.guard);
  for (int i = 0; i < 2; ++i) {
    if (locks.created[i] == 1) DeleteCriticalSection(&locks.sections[i]);
    locks.created[i] = 0;
  }
  if (locks.settings_mutex) CloseHandle(locks.settings_mutex);
  locks.settings_mutex = nullptr;
}

void SysEnterCacheLock(int n) {
  if (!ValidSection(n)) return;
  LockState& locks = Locks();
  const int index = n - 1;
  if (locks.created[index] == 0) {
    std::lock_guard<std::mutex> hold(locks.guard);
    if (locks.created[index] == 0) CreateSection(locks, index);
  }
  if (locks.created[index] == 1) EnterCriticalSection(&locks.sections[index]);
}

void SysLeaveCacheLock(int n) {
  if (!ValidSection(n)) return;
  LockState& locks = Locks();
  if (locks.created[n - 1] == 1) LeaveCriticalSection(&locks.sections[n - 1]);
}

void SysLockSettings(DriverContext* context) {
  if (!ContextTakesSettingsLock(context)) return;
  if (HANDLE mutex = SettingsMutexHandle(true)) WaitForSingleObject(mutex, INFINITE);
}

void SysUnlockSettings(DriverContext* context) {
  if (!ContextTakesSettingsLock(context)) return;
  if (HANDLE mutex = SettingsMutexHandle(false)) ReleaseMutex(mutex);
}

// Processes of every user and session must be able to wait for and release the mutex, so
// everyone gets exactly those two rights; nobody but the system may change or take it over.
HANDLE SysCreateSettingsMutex() {
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) return nullptr;
  const DWORD access = SYNCHRONIZE | MUTEX_MODIFY_STATE;
  alignas(8) BYTE acl_bytes[sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE] = {};
  auto* acl = reinterpret_cast<PACL>(acl_bytes);
  SECURITY_DESCRIPTOR descriptor{};
  HANDLE mutex = nullptr;
  if (InitializeAcl(acl, sizeof(acl_bytes), ACL_REVISION) && AddAccessAllowedAce(acl, ACL_REVISION, access, everyone) &&
      InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
      SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE)) {
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), &descriptor, FALSE};
    mutex = CreateMutexW(&attributes, FALSE, kSettingsMutexName);
    // Another user's process made the mutex: open it with the two rights it grants.
    if (!mutex && GetLastError() == ERROR_ACCESS_DENIED) mutex = OpenMutexW(access, FALSE, kSettingsMutexName);
  }
  FreeSid(everyone);
  return mutex;
}

}  // namespace zema
