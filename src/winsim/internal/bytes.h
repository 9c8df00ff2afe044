// Little-endian values read from byte layouts that may sit at any alignment.
#pragma once

#include <cstring>
#include <type_traits>

#include "winsim/types.h"

namespace winsim::internal {

template <class T>
T ReadLittle(const BYTE* p) {
  static_assert(std::is_trivially_copyable_v<T>);
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

}  // namespace winsim::internal
