#include "modules/module_handlers.h"

#include <cstring>

#include "clients/module_services.h"
#include "system/memory.h"
#include "items/item_access.h"
#include "items/item_ids.h"

namespace zema {
namespace {

// The chapter items, which the chapters module loads and saves itself; every other item it keeps
// from the alternate printer-data pass.

// The chapters module's private data is one pointer.
void* HeldPointer(void* data) {
  void* held = nullptr;
  if (data) std::memcpy(&held, data, sizeof(held));
  return held;
}

void SetHeldPointer(void* data, void* value) {
  if (data) std::memcpy(data, &value, sizeof(value));
}

}  // namespace

int ChaptersEvent(DriverContext* context, int event, void* argument, void* data) {
  switch (event) {
    case kEventModulesStarted:
      SetHeldPointer(data, nullptr);
      return 0;
    case kEventModulesEnding:
      MemFree(HeldPointer(data));
      SetHeldPointer(data, nullptr);
      return 0;
    case kEventSaveItem:
    case kEventLoadItem: {
      auto* query = static_cast<ModuleItemEvent*>(argument);
      if (!query || !query->item) return 0;
      const int id = query->item->id;
      query->veto = id < item::wdmChapterNum || id > item::wdmChapterUseTray8 ? 1 : 0;
      return static_cast<int>(query->veto);
    }
    case kEventDeferredLoad: {
      const int answer = ChapterLoadOnce(context);
      if (auto* query = static_cast<ModuleDeferredLoadEvent*>(argument)) query->answer = answer;
      return 0;
    }
    default:
      return 0;
  }
}

int AdminLockAction(DriverContext* context, int code, void*) {
  return code == kActionLockCapture ? LockCaptureValues(context) : 0;
}

int JobTypeEvent(DriverContext* context, int event, void* argument, void*) {
  switch (event) {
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
