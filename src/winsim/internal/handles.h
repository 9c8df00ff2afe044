// The process's kernel handle table. Every kernel object (file, mapping, mutex, event, process,
// token, find handle …) derives from KernelObject; CloseHandle removes the handle and the object
// goes away with its last reference, so a mapped view can outlive its handles.
#pragma once

#include <memory>
#include <type_traits>
#include <typeinfo>

#include "winsim/types.h"

namespace winsim::internal {

enum class ObjectKind { File, Mapping, Mutex, Event, Process, Thread, Token, Find, Printer, Other };

class Waitable;

class WINSIM_API KernelObject {
 public:
  virtual ~KernelObject() = default;
  virtual ObjectKind Kind() const = 0;
  // The object as one a thread can wait on, or null: every wait asks, so it is answered without a cast.
  virtual Waitable* AsWaitable() { return nullptr; }
};

// A new handle for the object (never NULL or INVALID_HANDLE_VALUE).
WINSIM_API HANDLE InsertHandle(std::shared_ptr<KernelObject> object);

// The object behind a handle, or null when the handle is not open.
WINSIM_API std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);

// The object when it is of type T; null (and ERROR_INVALID_HANDLE set) otherwise.
template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle);

// Removes the handle; false when it was not open.
WINSIM_API bool RemoveHandle(HANDLE handle);

WINSIM_API void SetLastErrorInvalidHandle();

template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  std::shared_ptr<KernelObject> object = LookupHandle(handle);
  std::shared_ptr<T> typed;
  if constexpr (std::is_same_v<T, Waitable>) {
    if (Waitable* waitable = object ? object->AsWaitable() : nullptr) typed = std::shared_ptr<T>(std::move(object), waitable);
  } else if constexpr (std::is_final_v<T>) {
    // The objects of a class that has no subclasses are those of exactly its type: one comparison
    // answers what a cast would search the class hierarchy for.
    if (const KernelObject* held = object.get(); held && typeid(*held) == typeid(T))
      typed = std::static_pointer_cast<T>(std::move(object));
  } else {
    typed = std::dynamic_pointer_cast<T>(std::move(object));
  }
  if (!typed) SetLastErrorInvalidHandle();
  return typed;
}

}  // namespace winsim::internal
