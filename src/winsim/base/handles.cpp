#include "internal/handles.h"

#include <mutex>
#include <utility>
#include <vector>

#include "winsim/errors.h"
#include "winsim/handles.h"

namespace winsim::internal {
namespace {

// Handle values are handed out in order and never reused, so their fourths, masked to the size of
// a power-of-two slot array, spread the open handles over the slots with few collisions and no
// division; a collision moves on to the next slot, and removal shifts the run behind it back.
// At most half the slots are used.
class HandleTable {
 public:
  std::mutex lock;  // guards everything
  UINT_PTR next = 0x100;  // Windows handles are multiples of four; small values stay unused

  void Insert(UINT_PTR value, std::shared_ptr<KernelObject> object) {
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    size_t i = Home(value);
    while (slots_[i].value != 0) i = Next(i);
    slots_[i] = Slot{value, std::move(object)};
    ++used_;
  }

  const std::shared_ptr<KernelObject>* Find(UINT_PTR value) const {
    if (value == 0 || slots_.empty()) return nullptr;
    for (size_t i = Home(value); slots_[i].value != 0; i = Next(i)) {
      if (slots_[i].value == value) return &slots_[i].object;
    }
    return nullptr;
  }

  // Takes the handle out of the table, its object into `object`; false when it is not there.
  bool Remove(UINT_PTR value, std::shared_ptr<KernelObject>& object) {
    if (value == 0 || slots_.empty()) return false;
    size_t hole = Home(value);
    while (slots_[hole].value != value) {
      if (slots_[hole].value == 0) return false;
      hole = Next(hole);
    }
    object = std::move(slots_[hole].object);
    --used_;
    // Every later slot of the run whose home does not lie between the hole and itself moves into
    // the hole, so each handle stays reachable from its home.
    for (size_t i = Next(hole); slots_[i].value != 0; i = Next(i)) {
      const size_t home = Home(slots_[i].value);
      const bool stays = hole < i ? (hole < home && home <= i) : (hole < home || home <= i);
      if (stays) continue;
      slots_[hole] = std::move(slots_[i]);
      hole = i;
    }
    slots_[hole] = Slot{};
    return true;
  }

 private:
  struct Slot {
    UINT_PTR value = 0;  // 0: free
    std::shared_ptr<KernelObject> object;
  };

  size_t Home(UINT_PTR value) const { return static_cast<size_t>(value >> 2) & (slots_.size() - 1); }
  size_t Next(size_t i) const { return (i + 1) & (slots_.size() - 1); }

  void Grow() {
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slots_.empty() ? 64 : slots_.size() * 2));
    used_ = 0;
    for (Slot& slot : old) {
      if (slot.value != 0) Insert(slot.value, std::move(slot.object));
    }
  }

  std::vector<Slot> slots_;
  size_t used_ = 0;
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
  table.Insert(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  auto& table = Table();
  std::lock_guard guard(table.lock);
  const auto* object = table.Find(reinterpret_cast<UINT_PTR>(handle));
  return object ? *object : nullptr;
}

bool RemoveHandle(HANDLE handle) {
  std::shared_ptr<KernelObject> doomed;  // released outside the lock: destructors may close files
  auto& table = Table();
  std::lock_guard guard(table.lock);
  return table.Remove(reinterpret_cast<UINT_PTR>(handle), doomed);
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
