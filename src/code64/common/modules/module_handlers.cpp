#include "modules/module_handlers.h"

#include "clients/bidi_client.h"
#include "clients/module_services.h"
#include "items/item_access.h"
#include "items/item_ids.h"

namespace zema {

int AdminLockAction(DriverContext* context, int code, void*) {
  return code == kActionLockCapture ? LockCaptureValues(context) : 0;
}

int JobTypeEvent(DriverContext* context, int event, void* argument, void*) {
  switch (event) {
    case kEventBidiUpdate: {
      auto* update = static_cast<BidiUpdateEvent*>(argument);
      HWND window = update ? update->window : nullptr;
      const int answer = BidiUpdateWithProgress(context, window);
      // A request over a window is the user's; a sheet that opens asks without one, silently.
      if (!answer && window) BidiShowUpdateFailed(context, window);
      if (update) update->answer = answer;
      return 1;
    }
    case kEventBidiTrayDetails:
      if (auto* answer = static_cast<std::int32_t*>(argument)) *answer = 1;
      return 1;
    case kEventAllResolutions:
      if (auto* query = static_cast<ModuleResolutionsEvent*>(argument)) query->all_resolutions = 0;
      return 1;
    case kEventAutoPaperSize: {
      const ItemValue fit = ItemGetValue(context, item::zdmPaperFitType, nullptr);
      if (auto* query = static_cast<ModuleAutoPaperSizeEvent*>(argument)) query->answer = fit == 2 || fit == 4 ? 1 : 2;
      return 1;
    }
    default:
      return 0;
  }
}

int ModuleNoAction(DriverContext*, int, void*) { return 0; }

int ModuleNoEvent(DriverContext*, int, void*, void*) { return 0; }

INT_PTR ModuleNoUiControlHook(DriverContext*, int, int, UINT, WPARAM, LPARAM, void*) { return 0; }

int ModuleNoUiEventHook(DriverContext*, int, void*, void*) { return 0; }

}  // namespace zema
