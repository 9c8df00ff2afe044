// The job-type module's actions and events of every library (see job_type_module.h).
#include "features/job_type/job_type_module.h"

#include "clients/bidi_client.h"
#include "context/driver_context.h"
#include "features/colour/colour_module.h"
#include "items/field_checks.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "items/item_units.h"
#include "model/model_lookup.h"
#include "modules/module_registry.h"
#include "tables/fixed_tables.h"
#include "storage/user_lists.h"
#include "tables/model_tables.h"

namespace zema {
namespace {

constexpr int kEventComboSettled = 67;
constexpr std::uint32_t kKeepListOnRefresh = 2;  // flags2: the next refresh does not rebuild the list
constexpr std::uint16_t kKeepsColorMatching = 0x20;  // page flag: its sub-dialogs change colour matching
// Bit tested in an item's model type: an item that has it goes through ItemUiToValue before its
// default is handed out.
constexpr std::uint32_t kListUiType = 1;

// A refused resolution falls back to the model's default, as a stored value.
void ChooseDefaultResolution(DriverContext* context, ResolutionChoiceEvent* choice) {
  if (!choice) return;
  std::int32_t value = ModelGetItemDefault(choice->item, context);
  // The model's default of a list item is in the form the UI uses, so it is converted to the
  // stored one. If ItemFind has no such item, the default goes out unconverted.
  if (ModelGetItemType(choice->item, context) & kListUiType) {
    if (const ModelItem* found = ItemFind(context, choice->item)) value = ItemUiToValue(context, found, value);
  }
  choice->value = value;
}

bool KeepsColorMatching(const UiPage* page) { return page && (page->flags & kKeepsColorMatching); }

}  // namespace

void JobTypeSyncSeparationCycle(DriverContext* context) {
  const ItemValue copies = ItemGetValue(context, item::dmCopies, nullptr);
  // Zero or negative copies leave the cycle as it was.
  if (copies > 0) ItemSetValue(context, item::zdmSeparationSheetCycle, copies);
}

// Walks the range table up to the row with item 0 and writes only when the value lies outside a
// matching row. With a row of -50 to 50, a value of 70 becomes 50 and 30 is not written at all. An
// item without a row keeps its value.
void JobTypeClampAdjustment(DriverContext* context, int item) {
  const bool metric = ItemIsMetric(context);
  for (const AdjustRangeRow* row = ModelGetAdjustRangeTable(); row && row->item; ++row) {
    if (row->item != item) continue;
    // The limits come from the columns of the unit in force, so the stored value is compared
    // without conversion.
    const ItemValue low = metric ? row->min_mm10 : row->min_inch100;
    const ItemValue high = metric ? row->max_mm10 : row->max_inch100;
    const ItemValue value = ItemGetValue(context, item, nullptr);
    if (value < low) ItemSetValue(context, item, low);
    else if (value > high) ItemSetValue(context, item, high);
  }
}

void JobTypeRestoreColorMatching(DriverContext* context, UiPage* page) {
  if (!context || !context->work || !KeepsColorMatching(page)) return;
  UiWork* work = context->work;
  // Bit i of the flags marks slot i as kept: flags 0x5 restore items 0 and 2 and leave 1 and 3
  // alone.
  for (int i = 0; i < 4; ++i)
    if (work->kept_color_flags & (1u << i)) ItemSetValue(context, kColorMatchingItems[i], work->kept_color_matching[i]);
  // Sent after all the items are back, so that listeners see the restored values.
  ModuleBroadcastEvent(context, kEventProfilesChanged, nullptr);
  // -1 means that no quality set is active, and then nothing is saved.
  const std::int32_t set = ItemGetActiveUserMacro(context);
  if (set != -1) UserListSaveQuality(context, set);
  // Must stay last: JobTypeEvent answers this event by clearing kept_color_flags, which the loop
  // above still needs.
  ModuleBroadcastEvent(context, kEventSubDialogAccepted, page);
}

void JobTypeDropColorMatchingBackup(DriverContext* context, UiPage* page) {
  // Clearing the flags is enough, since a restore reads a kept value only when its bit is set.
  if (context && context->work && KeepsColorMatching(page)) context->work->kept_color_flags = 0;
}

int JobTypeActionNoUi(DriverContext* context, int code, void*) {
  switch (code) {
    case kActionClampAdjustVertical: JobTypeClampAdjustment(context, item::zdmAjstPosVer); return 1;
    case kActionClampAdjustHorizontal: JobTypeClampAdjustment(context, item::zdmAjstPosHor); return 1;
    case kActionClampCutPosition: JobTypeClampAdjustment(context, item::zdmCutPosAdjst); return 1;
    case kActionCopiesToSeparationCycle: JobTypeSyncSeparationCycle(context); return 1;
    default: return 0;
  }
}

// The return value tells only whether the event is handled here; answers travel back through
// `argument`, and a null one is tolerated.
int JobTypeEvent(DriverContext* context, int event, void* argument, void*) {
  switch (event) {
    case kEventBidiUpdate: {
      auto* update = static_cast<BidiUpdateEvent*>(argument);
      HWND window = update ? update->window : nullptr;
      // Runs even without an `update` to fill in; the window is then null and a failure stays
      // silent.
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
    case kEventResolutionChoice:
      ChooseDefaultResolution(context, static_cast<ResolutionChoiceEvent*>(argument));
      return 1;
    case kEventSubDialogCancelled:
      JobTypeRestoreColorMatching(context, static_cast<UiPage*>(argument));
      return 1;
    case kEventSubDialogAccepted:
      JobTypeDropColorMatchingBackup(context, static_cast<UiPage*>(argument));
      return 1;
    case kEventAutoPaperSize: {
      const ItemValue fit = ItemGetValue(context, item::zdmPaperFitType, nullptr);
      // The comparisons bind before the conditional: fit types 2 and 4 answer 1, every other value
      // answers 2.
      if (auto* query = static_cast<ModuleAutoPaperSizeEvent*>(argument)) query->answer = fit == 2 || fit == 4 ? 1 : 2;
      return 1;
    }
    case kEventComboSettled:
      // The rules settled the combo on another value: the next refresh keeps the list as it is.
      if (auto* control = static_cast<UiControl*>(argument)) control->flags2 |= kKeepListOnRefresh;
      return 1;
    default:
      return 0;
  }
}

}  // namespace zema
