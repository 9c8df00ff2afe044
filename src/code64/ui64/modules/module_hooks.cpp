// The dialog hooks of the user-interface library's feature modules, put into its module table.
#include "clients/page_services.h"
#include "modules/module_handlers.h"
#include "pages/page_hooks.h"
#include "modules/module_registry.h"
#include "modules/function_list.h"
#include "modules/summary_hooks.h"
#include "modules/ui_modules.h"
#include "features/admin_lock/lock_module.h"
#include "features/colour/colour_module.h"
#include "features/font_subst/font_subst.h"
#include "features/job_type/job_type_module.h"
#include "modules/colour_ui.h"
#include "modules/free_size_ui.h"
#include "modules/job_type_ui.h"

namespace zema::ui {

// Installs the built-in page hook first, then gives each listed module its control handler, its
// event handler and, for some, an action handler. The result combines the module installs alone;
// what the built-in hook's install returns is not part of it.
int UiInstallModuleHooks() {
  PageInstallBuiltinHook(PageBuiltinUiHook);
  // The single & evaluates every call, so one failed install does not keep the others from
  // running, as && would. With results of 1 and 0 the sum is 1 only if all succeed. C++ leaves the
  // order of these calls open, so no install may rely on another.
  return ModuleInstallDialogHooks(kModulePresets, PresetControlHook, PresetEventHook) &
         ModuleInstallDialogHooks(kModuleWatermarks, WatermarkControlHook, WatermarkEventHook) &
         ModuleInstallDialogHooks(kModuleColour, ColorControlHook, ColorEventHook, ColorAction) &
         ModuleInstallDialogHooks(kModuleCustomSizes, FreeSizeControlHook, FreeSizeUiEventHook, FreeSizeAction) &
         ModuleInstallDialogHooks(kModuleChapters, ChapterControlHook, ChapterEventHook, ChapterAction) &
         ModuleInstallDialogHooks(kModuleFunctionList, FuncListControlHook, FuncListEventHook) &
         ModuleInstallDialogHooks(kModuleFontSubstitution, FontSubstControlHook, FontSubstUiEventHook) &
         ModuleInstallDialogHooks(kModuleSummary, SummaryControlHook, ModuleNoEvent) &
         ModuleInstallDialogHooks(kModuleAdminLock, LockControlHook, LockUiEventHook, LockAction) &
         ModuleInstallDialogHooks(kModuleJobType, JobTypeControlHook, JobTypeUiEvent, JobTypeAction);
}

}  // namespace zema::ui
