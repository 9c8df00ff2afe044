/*
 * Applies single corrections to a driver context and takes a handle's context down. The steps look
 * up items, controls or model nodes through the context, and a setting or control that isn't found
 * is passed over silently. Release must come last, as the context may not be used afterwards.
 */
#include "api/api_steps.h"

#include "api/api_handles.h"
#include "api/quality_data.h"
#include "caps/caps_builders.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "items/item_ids.h"
#include "tables/fixed_tables.h"
#include "tables/model_tables.h"
#include "system/services.h"
#include "items/control_lookup.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "model/control_state.h"
#include "model/model_lookup.h"

namespace zema {
void DrvApiSetToModelDefault(DriverContext* context, int setting) {
  if (ModelItem* item = ItemFind(context, setting)) ItemDescSetUiValue(context, item, ModelGetItemDefault(setting, context));
}

void DrvApiSetOsKind(DriverContext* context) {
  if (SysIsPerUserMode())
    ContextSetOsKindNt5(context);
  else
    ContextSetOsKindNt4(context);
}

void DrvApiNormalizeShift(DriverContext* context) {
  std::int32_t y_max = 0;
  // Only the answer 1 leaves the shift settings alone; the value written to y_max is not read.
  if (DrvCapsShiftRange(context, nullptr, nullptr, nullptr, &y_max) == 1) return;
  DrvApiSetToModelDefault(context, item::zdmShiftDir);
  DrvApiSetToModelDefault(context, item::zdmShiftMarginX);
}

void DrvApiBindPresetControl(DriverContext* context) {
  const ItemControlRow* row = ItemFindMainControl(item::zdmPresetNo);
  UiPage* page = row ? PageFind(context, row->page_id) : nullptr;
  UiControl* control = page ? ControlFind(context, page, row->control_id) : nullptr;
  if (control) control->node = ModelNodeAddress(ModelFindNodeBySymbol(control->symbol, context));
}

int DrvApiEnsureOwnEntries(DriverContext* context) {
  // The quality entry alone decides the result; the watermark call's outcome is not looked at.
  if (!DrvApiEnsureQualityEntry(context)) return 0;
  DrvApiEnsureWatermarkEntry(context);
  return 1;
}

void DrvApiReleaseContext(DriverContext* context) {
  if (!context) return;
  if (context->work) {
    // The state is freed while the work record can still be reached through the context, and the
    // pointer is cleared so that closing and purging never meet a dangling one.
    DrvApiFreeState(context->work->api_state);
    context->work->api_state = nullptr;
  }
  ContextClose(context);
  ContextCachePurge(1);
}

}  // namespace zema
