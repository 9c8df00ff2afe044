// The ten rows of the feature-module table. The feature modules fill in their handlers as they
// are built; until then a row carries its private-data size and the least behaviour the core
// relies on, and the dispatchers skip rows without the handler they need. The constant rows are
// the builds without dialogs, as the rendering library and the settings API carry them; the
// user-interface library puts its modules' dialog hooks into its own copy at process attach.
#include <mutex>

#include "features/admin_lock/lock_module.h"
#include "features/chapters/chapter_module.h"
#include "features/colour/colour_module.h"
#include "features/custom_sizes/free_size_limits.h"
#include "features/font_subst/font_subst.h"
#include "features/job_type/job_type_module.h"
#include "features/watermarks/watermark_action.h"
#include "library/core_variant.h"
#include "modules/module_handlers.h"
#include "modules/module_registry.h"

namespace zema {
namespace {

constexpr int kModuleCount = 10;

// The chapters module keeps one pointer of private data per context.
constexpr std::int64_t kChaptersPrivateSize = 8;

const UiModule kModuleTable[kModuleCount] = {
    {0, nullptr, ModuleNoAction, ModuleNoUiControlHook, ModuleNoUiEventHook},   // user presets
    {0, nullptr, WatermarkAction, ModuleNoUiControlHook, ModuleNoUiEventHook},  // watermarks
    {0, nullptr, ColorActionNoUi, ModuleNoUiControlHook, ColorEventHook},        // colour matching
    {0, nullptr, FreeSizeActionNoUi, ModuleNoUiControlHook, FreeSizeEventHook},  // named custom sizes
    {kChaptersPrivateSize, nullptr, ChapterActionNoUi, ModuleNoUiControlHook, ChapterEventHookNoUi},  // chapters
    {0, nullptr, ModuleNoAction, ModuleNoUiControlHook, ModuleNoEvent},         // function list
    {0, nullptr, ModuleNoAction, ModuleNoUiControlHook, FontSubstEventHook},  // font substitution
    {0, nullptr, ModuleNoAction, ModuleNoUiControlHook, ModuleNoEvent},         // settings summary
    {0, nullptr, LockActionNoUi, ModuleNoUiControlHook, LockEventHookNoUi},  // administrator lock
    {0, nullptr, JobTypeActionNoUi, ModuleNoUiControlHook, JobTypeEvent},  // job type and authentication
};

// Process-wide: this library's copy of the table, with the dialog hooks its modules installed.
// Written at process attach of the user-interface library, read by every context made after.
struct DialogTable {
  std::mutex lock;
  UiModule rows[kModuleCount];
  bool installed = false;
};
DialogTable& Dialogs() {
  static DialogTable table;
  return table;
}

}  // namespace

const UiModule* GetUiModuleTable(int* count) {
  if (count) *count = kModuleCount;
  DialogTable& dialogs = Dialogs();
  std::lock_guard<std::mutex> hold(dialogs.lock);
  return dialogs.installed && GetCoreVariant() == CoreVariant::Ui ? dialogs.rows : kModuleTable;
}

int ModuleInstallDialogHooks(int row, ModuleControlHandler control, ModuleEventHandler event,
                             ModuleActionHandler action) {
  if (row < 0 || row >= kModuleCount || !control || !event) return 0;
  DialogTable& dialogs = Dialogs();
  std::lock_guard<std::mutex> hold(dialogs.lock);
  if (!dialogs.installed) {
    for (int i = 0; i < kModuleCount; ++i) dialogs.rows[i] = kModuleTable[i];
    dialogs.installed = true;
  }
  dialogs.rows[row].control = control;
  dialogs.rows[row].event = event;
  if (action) dialogs.rows[row].action = action;
  return 1;
}

void ModuleRemoveDialogHooks() {
  DialogTable& dialogs = Dialogs();
  std::lock_guard<std::mutex> hold(dialogs.lock);
  dialogs.installed = false;
}

}  // namespace zema
