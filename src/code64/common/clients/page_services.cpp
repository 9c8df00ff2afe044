#include "clients/page_services.h"

#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "modules/module_registry.h"

namespace zema {
namespace {

constexpr std::uint32_t kChangeCategoryAction = 0x10000000;

}  // namespace

INT_PTR PageBuiltinHook(DriverContext*, int, int, UINT) { return 0; }

void ControlRunAction(DriverContext* context, int code) {
  if (!context) return;
  switch (code) {
    case 1:
    case 3:
    case 4:
      ItemFixupAfterChange(context, code);
      return;
    case 2:
      ItemRaiseChangeFlags(context, kChangeCategoryAction);
      return;
    default:
      ModuleBroadcastAction(context, code);
  }
}

void PageDeleteBrushes(DriverContext* context) {
  if (!context || !context->work) return;
  for (void*& brush : context->work->brushes) {
    if (brush) DeleteObject(static_cast<HGDIOBJ>(brush));
    brush = nullptr;
  }
}

}  // namespace zema
