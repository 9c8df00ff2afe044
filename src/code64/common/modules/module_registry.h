// The feature-module registry: the fixed table of the ten feature modules and the three channels
// the core talks to them through (numbered events, action codes, control messages).
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

using ModuleActionHandler = int (*)(DriverContext* context, int code, void* data);
using ModuleControlHandler = INT_PTR (*)(DriverContext* context, int page, int control, UINT message, WPARAM wparam,
                                         LPARAM lparam, void* data);
using ModuleEventHandler = int (*)(DriverContext* context, int event, void* argument, void* data);

// One row of the module table. `private_data` is null in the table; each context's copy of the
// row gets its own block of `private_size` bytes.
struct UiModule {
  std::int64_t private_size;
  void* private_data;
  ModuleActionHandler action;
  ModuleControlHandler control;
  ModuleEventHandler event;
};

// Rows of the table.
enum ModuleRow : int {
  kModulePresets = 0,
  kModuleWatermarks = 1,
  kModuleColour = 2,
  kModuleCustomSizes = 3,
  kModuleChapters = 4,
  kModuleFunctionList = 5,
  kModuleFontSubstitution = 6,
  kModuleSummary = 7,
  kModuleAdminLock = 8,
  kModuleJobType = 9,
};

// Events the core sends, and the action code of the administrator lock's capture.
inline constexpr int kEventModulesStarted = 1;
inline constexpr int kEventModulesEnding = 2;
inline constexpr int kEventSaveItem = 4;
inline constexpr int kEventLoadItem = 5;
inline constexpr int kEventFileItem = 6;
inline constexpr int kEventRevalidate = 11;
inline constexpr int kEventDeferredLoad = 12;
inline constexpr int kEventDecorateString = 16;
inline constexpr int kEventItemsLoaded = 18;
inline constexpr int kEventItemsSaved = 23;
inline constexpr int kEventFileTransferred = 24;
inline constexpr int kEventUndoPushed = 26;
inline constexpr int kEventUndoPopped = 27;
inline constexpr int kEventAllResolutions = 30;
inline constexpr int kEventResolutionChoice = 32;
inline constexpr int kEventSubDialogCancelled = 34;
inline constexpr int kEventSubDialogAccepted = 35;
inline constexpr int kEventAutoPaperSize = 54;
inline constexpr int kActionLockCapture = 312;

// The argument of kEventItemsLoaded and kEventItemsSaved: the area and flags of the pass.
struct ModulePassEvent {
  std::int32_t area;
  std::uint32_t flags;
};
// The argument of kEventFileTransferred: a transfer ended.
struct ModuleTransferEvent {
  std::uint32_t flags;
  const char16_t* path;
};

struct ModelItem;

// Argument of events 4 and 5: an item about to be saved to or loaded from printer data. A module
// that keeps the item from that pass sets `veto`.
struct ModuleItemEvent {
  std::uint32_t flags;
  const ModelItem* item;
  std::uint32_t veto;
};
// Argument of event 12: the first word answers whether the deferred load ran (or had run).
struct ModuleDeferredLoadEvent {
  std::int32_t answer;
};
// Argument of event 16: a string of the decoration table just loaded, which a module may rewrite
// within `capacity` characters (the colour-matching module writes the names of the profiles).
struct ModuleStringEvent {
  std::int32_t string_id;
  char16_t* buffer;
  std::int32_t capacity;
};
// Argument of event 30: a module that sets the flag non-zero has hidden resolutions listed too.
struct ModuleResolutionsEvent {
  std::int32_t all_resolutions;
  std::int32_t reserved;
};
// Argument of event 32: a resolution the model refused while a public devmode was merged; a
// module may put another into `value`.
struct ResolutionChoiceEvent {
  std::uint8_t* devmode;
  std::int32_t item;
  std::int32_t value;
};
// Argument of event 54: 1 for the small automatic output size, 2 for the large one.
struct ModuleAutoPaperSizeEvent {
  std::int64_t answer;
};

// The constant table and its row count (10).
const UiModule* GetUiModuleTable(int* count);

// The user-interface library's modules put their control-message and event hooks into its row
// at process attach (the other two libraries keep the rows without dialogs), and an action hook
// when its dialogs add action codes; 0 for a row outside the table or a null control or event
// hook. Removing them brings back the rows without dialogs.
int ModuleInstallDialogHooks(int row, ModuleControlHandler control, ModuleEventHandler event,
                             ModuleActionHandler action = nullptr);
void ModuleRemoveDialogHooks();

// Gives the context its copy of the rows with their private data and sends event 1; event 2,
// then frees them.
void ModuleStartAll(DriverContext* context);
void ModuleEndAll(DriverContext* context);

// Each handler in table order until one answers non-zero. The broadcasts answer the module
// count (10), or 0 when the context has no module rows; results travel in the argument.
int ModuleBroadcastEvent(DriverContext* context, int event, void* argument);
int ModuleBroadcastAction(DriverContext* context, int code);
// The page framework's built-in hook first, then the modules; the answer of the one that handled it.
INT_PTR ModuleDispatchControlMessage(DriverContext* context, int page, int control, UINT message, WPARAM wparam,
                                     LPARAM lparam);

// Event 11: after settings were loaded, every module checks its own settings again.
void ModuleRevalidateAll(DriverContext* context);

// Event 12 with its answer preset to 1: the chapter module loads its stored list unless it has
// already; answers the answer field.
int ModuleRequestDeferredLoad(DriverContext* context);

// Rule conditions owned by a module: 1379-1394 colour matching, 1491-1506 job type, else 0.
int EvalModuleCondition(DriverContext* context, int condition);

}  // namespace zema
