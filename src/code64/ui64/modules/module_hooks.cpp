// The dialog hooks of the user-interface library's feature modules, put into its module table.
#include "modules/module_handlers.h"
#include "modules/module_registry.h"
#include "modules/function_list.h"
#include "modules/summary_hooks.h"
#include "modules/ui_modules.h"

namespace zema::ui {

int UiInstallModuleHooks() {
  return ModuleInstallDialogHooks(kModulePresets, PresetControlHook, PresetEventHook) &
         ModuleInstallDialogHooks(kModuleWatermarks, WatermarkControlHook, WatermarkEventHook) &
         ModuleInstallDialogHooks(kModuleChapters, ChapterControlHook, ChapterEventHook, ChapterAction) &
         ModuleInstallDialogHooks(kModuleFunctionList, FuncListControlHook, ModuleNoEvent) &
         ModuleInstallDialogHooks(kModuleSummary, SummaryControlHook, ModuleNoEvent);
}

}  // namespace zema::ui
