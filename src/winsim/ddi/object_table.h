// A process-wide table of engine or GDI objects by handle value. Handles count up from a base
// in steps of four, so a stale or foreign value finds nothing.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>

#include "winsim/types.h"

namespace winsim::ddi {

template <class T>
class ObjectTable {
 public:
  explicit ObjectTable(UINT_PTR base) : next_(base) {}

  UINT_PTR Insert(std::shared_ptr<T> object) {
    std::lock_guard guard(lock_);
    UINT_PTR value = next_;
    next_ += 4;
    objects_.emplace(value, std::move(object));
    return value;
  }
  std::shared_ptr<T> Find(UINT_PTR value) const {
    std::lock_guard guard(lock_);
    auto it = objects_.find(value);
    return it == objects_.end() ? nullptr : it->second;
  }
  bool Remove(UINT_PTR value) {
    std::shared_ptr<T> doomed;
    std::lock_guard guard(lock_);
    auto it = objects_.find(value);
    if (it == objects_.end()) return false;
    doomed = std::move(it->second);
    objects_.erase(it);
    return true;
  }

 private:
  mutable std::mutex lock_;
  std::unordered_map<UINT_PTR, std::shared_ptr<T>> objects_;
  UINT_PTR next_;
};

}  // namespace winsim::ddi

namespace winsim::ddi {

// The engine objects alive at the moment, by address and kind: a pointer a driver hands back is
// the engine's own object only when it is listed here (a driver may pass structures of its own).
WINSIM_API void MarkLive(const void* object, ULONG kind);
WINSIM_API void MarkDead(const void* object);
WINSIM_API bool IsLive(const void* object, ULONG kind);

class LiveMark {
 public:
  LiveMark(const void* object, ULONG kind) : object_(object) { MarkLive(object, kind); }
  ~LiveMark() { MarkDead(object_); }
  LiveMark(const LiveMark&) = delete;
  LiveMark& operator=(const LiveMark&) = delete;

 private:
  const void* object_;
};

}  // namespace winsim::ddi
