// Critical sections: the caller's 40 bytes carry a pointer to a recursive lock of our own, so a
// thread may enter again as often as it likes and must leave as often.
#include <cstring>
#include <mutex>
#include <new>

#include "winsim/errors.h"
#include "winsim/sync.h"

namespace {

std::recursive_mutex* LockOf(LPCRITICAL_SECTION section) {
  std::recursive_mutex* lock = nullptr;
  std::memcpy(&lock, &section->Reserved[0], sizeof(lock));
  return lock;
}

void StoreLock(LPCRITICAL_SECTION section, std::recursive_mutex* lock) {
  std::memset(section, 0, sizeof(*section));
  std::memcpy(&section->Reserved[0], &lock, sizeof(lock));
}

}  // namespace

WINSIM_API void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  StoreLock(lpCriticalSection, new std::recursive_mutex);
}

WINSIM_API BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD) {
  auto* lock = new (std::nothrow) std::recursive_mutex;
  if (!lock) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  StoreLock(lpCriticalSection, lock);
  return TRUE;
}

WINSIM_API void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) { LockOf(lpCriticalSection)->lock(); }

WINSIM_API BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  return LockOf(lpCriticalSection)->try_lock() ? TRUE : FALSE;
}

WINSIM_API void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) { LockOf(lpCriticalSection)->unlock(); }

WINSIM_API void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  delete LockOf(lpCriticalSection);
  StoreLock(lpCriticalSection, nullptr);
}
