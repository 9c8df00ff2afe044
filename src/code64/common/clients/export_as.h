// The calls of an outside library are reached through the addresses of its exports: this is the
// one cast from such an address to the type of the function both sides agree on.
#pragma once

#include "winsim/modules.h"

namespace zema {

template <class F>
F ExportAs(FARPROC address) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(address));
}

}  // namespace zema
