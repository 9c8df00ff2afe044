// The once-set variant of the library this copy of the core is linked into.
#include "library/core_variant.h"

#include <atomic>

namespace zema {
namespace {
std::atomic<CoreVariant> g_variant{CoreVariant::Ui};
}

void SetCoreVariant(CoreVariant variant) { g_variant.store(variant, std::memory_order_relaxed); }
CoreVariant GetCoreVariant() { return g_variant.load(std::memory_order_relaxed); }

}  // namespace zema
