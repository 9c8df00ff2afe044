/*
 * Writes the settings into a preset once the save is due: the pending mark is cleared, the
 * selected number becomes a row, and the settings go to a new entry or over the listed one. A
 * message box reports a save that did not happen.
 */
#include "pages/preset_save.h"

#include "context/driver_context.h"
#include "controls/control_numbers.h"
#include "features/presets/preset_list.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "storage/preset_entries.h"
#include "storage/user_list_presets.h"
#include "texts/messages.h"

namespace zema::ui {
namespace {

constexpr unsigned kMsgNotSaved = 10053;

}  // namespace

int PageSaveChosenPreset(DriverContext* context, HWND owner) {
  context->work->preset_save_pending = 0;
  const int row = ItemGetUiValue(context, item::zdmPresetNo, nullptr) - kFirstPreset;
  const bool listed = row >= 0 && row < PresetGetCount(context);
  // Stays -1 for row 0 as well, which is listed but skipped below, so choosing it ends in the
  // not-saved message.
  int saved = -1;
  if (!listed) {
    saved = PresetSaveAsNew(context);
  } else if (row >= 1) {  // the fixed first preset is never written over
    char16_t path[MAX_PATH] = {};
    PresetEnsureFileName(context, row, path);
    if (PresetSave(context, row)) saved = row;
  }
  if (saved < 0)
    ResMessageBoxButtons(context, owner, !listed && PresetGetCount(context) >= kPresetEntries ? kMsgPresetListFull : kMsgNotSaved,
                         MB_OK);
  return saved;
}

}  // namespace zema::ui
