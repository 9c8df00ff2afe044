// How a call fails: it sets the calling thread's last error and returns the value its callers test
// for failure. One helper per kind of failure value, shared by the calls that return it.
#pragma once

#include "winsim/errors.h"
#include "winsim/types.h"

namespace winsim::internal {

inline bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

inline int FailZero(DWORD error) {
  SetLastError(error);
  return 0;
}

inline HANDLE FailNull(DWORD error) {
  SetLastError(error);
  return nullptr;
}

inline HANDLE FailInvalidHandle(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

}  // namespace winsim::internal
