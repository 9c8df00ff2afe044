// Fallback checks and defaults for the items that the model description cannot name, and the
// pass that runs them after the model defaults were built (mode 1) and after a caller's
// devmode was applied (mode 2).
#pragma once

#include <cstdint>

#include "items/item_access.h"

namespace zema {

struct DriverContext;

// Answers 1 when it kept the value, 0 when it wrote one.
using BuiltinItemCallback = int (*)(int id, ItemValue value, ModelItem* item, std::int32_t fallback, int pass,
                                    DriverContext* context);

struct BuiltinItemRow {
  std::int32_t id;
  BuiltinItemCallback callback;  // null: the row never acts
  std::int32_t fallback;         // the row default
};

inline constexpr int kBuiltinItemRows = 616;
const BuiltinItemRow* BuiltinGetItemTable();
const BuiltinItemRow* BuiltinFindItemRow(int id);

// The resolution `id` (zdmDstResolutionW or zdmDstResolutionH) holds once a caller's devmode was
// applied: its value when it is a resolution of the built-in list, else what the pass writes
// (the print quality the model takes, or the model's default resolution).
std::int32_t BuiltinSettledResolution(DriverContext* context, int id);

inline constexpr int kPassModelDefaults = 1;
inline constexpr int kPassCallerDevmode = 2;
// The pass takes, in ascending order, the items of kFallbackPassFirst to kFallbackPassLast that
// can act in the context (worked out once per context, or taken from another context of the same
// model image and item table); each as DevmodeFallbackPassItem takes it.
inline constexpr int kFallbackPassFirst = 35, kFallbackPassLast = 650;
void DevmodeFallbackPass(DriverContext* context, int pass);
void DevmodeFallbackPassItem(DriverContext* context, int id, int pass);
// Frees what the context keeps to run the pass.
void BuiltinFreePassPlans(DriverContext* context);
// Frees the plans the contexts of the process share; at the library's detach, once its contexts
// are gone.
void BuiltinFreeSharedPassPlans();

}  // namespace zema
