// The process's kernel handle table. Every kernel object (file, mapping, mutex, event, process,
// token, find handle …) derives from KernelObject; CloseHandle removes the handle and the object
// goes away with its last reference, so a mapped view can outlive its handles.
#pragma once

#include <memory>

#include "winsim/types.h"

namespace winsim::internal {

enum class ObjectKind { File, Mapping, Mutex, Event, Process, Thread, Token, Find, Printer, Other };

class WINSIM_API KernelObject {
 public:
  virtual ~KernelObject() = default;
  virtual ObjectKind Kind() const = 0;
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
  auto object = std::dynamic_pointer_cast<T>(LookupHandle(handle));
  if (!object) SetLastErrorInvalidHandle();
  return object;
}

}  // namespace winsim::internal
