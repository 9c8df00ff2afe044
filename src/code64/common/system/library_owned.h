// An object of the library's own, made on first use and freed at the library's detach, after its
// contexts are gone. A library kept loaded is unmapped only after its detach, which must leave
// nothing of it on the heap; a static object would instead be destroyed with the library's
// statics, which at the process's exit may come before that detach.
#pragma once

#include <atomic>
#include <mutex>
#include <new>

namespace zema {

template <class T>
class LibraryOwned {
 public:
  // The object, made now if it is not yet; null when it cannot be made.
  T* Get() {
    if (T* made = made_.load(std::memory_order_acquire)) return made;
    std::lock_guard hold(lock_);
    if (!made_.load(std::memory_order_relaxed)) made_.store(new (std::nothrow) T, std::memory_order_release);
    return made_.load(std::memory_order_relaxed);
  }
  // The object if it was made; null otherwise.
  T* Peek() const { return made_.load(std::memory_order_acquire); }
  void Free() {
    std::lock_guard hold(lock_);
    delete made_.exchange(nullptr);
  }

 private:
  std::atomic<T*> made_{nullptr};
  std::mutex lock_;
};

}  // namespace zema
