#include "internal/handles.h"

#include <mutex>
#include <unordered_map>

#include "winsim/errors.h"
#include "winsim/handles.h"

namespace winsim::internal {
namespace {

struct HandleTable {
  std::mutex lock;
  std::unordered_map<UINT_PTR, std::shared_ptr<KernelObject>> objects;
  UINT_PTR next = 0x100;  // Windows handles are multiples of four; small values stay unused
};

HandleTable& Table() {
  static auto* table = new HandleTable;  // never destroyed: handles may be closed during exit
  return *table;
}

}  // namespace

HANDLE InsertHandle(std::shared_ptr<KernelObject> object) {
  auto& table = Table();
  std::lock_guard guard(table.lock);
  UINT_PTR value = table.next;
  table.next += 4;
  table.objects.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  auto& table = Table();
  std::lock_guard guard(table.lock);
  auto it = table.objects.find(reinterpret_cast<UINT_PTR>(handle));
  return it == table.objects.end() ? nullptr : it->second;
}

bool RemoveHandle(HANDLE handle) {
  std::shared_ptr<KernelObject> doomed;  // released outside the lock: destructors may close files
  auto& table = Table();
  {
    std::lock_guard guard(table.lock);
    auto it = table.objects.find(reinterpret_cast<UINT_PTR>(handle));
    if (it == table.objects.end()) return false;
    doomed = std::move(it->second);
    table.objects.erase(it);
  }
  return true;
}

void SetLastErrorInvalidHandle() { SetLastError(ERROR_INVALID_HANDLE); }

}  // namespace winsim::internal

WINSIM_API BOOL WINAPI CloseHandle(HANDLE hObject) {
  // The pseudo handles of the current process (-1) and thread (-2) are in no table; closing
  // them does nothing.
  const auto value = reinterpret_cast<LONG_PTR>(hObject);
  if (value == -1 || value == -2) return TRUE;
  if (!winsim::internal::RemoveHandle(hObject)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
