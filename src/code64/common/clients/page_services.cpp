#include "clients/page_services.h"

#include <atomic>

#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "library/core_variant.h"
#include "modules/module_registry.h"

namespace zema {
namespace {

constexpr std::uint32_t kChangeCategoryAction = 0x10000000;

}  // namespace

namespace {
// Process-wide: the user-interface library's own built-in hook, put in at its process attach.
std::atomic<PageBuiltinHandler> g_builtin_hook{nullptr};
}  // namespace

void PageInstallBuiltinHook(PageBuiltinHandler hook) { g_builtin_hook.store(hook); }

INT_PTR PageBuiltinHook(DriverContext* context, int page, int control, UINT message) {
  PageBuiltinHandler hook = g_builtin_hook.load();
  if (hook && GetCoreVariant() == CoreVariant::Ui) hook(context, page, control, message);
  // It only ever adds to what a page shows; the message goes on to the feature modules.
  return 0;
}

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
