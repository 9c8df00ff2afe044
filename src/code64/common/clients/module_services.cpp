/*
 * Small stateless helpers for the settings core: one compares two item values, one picks out two
 * text items by identifier, and one walks a constant table to copy six settings into their
 * lock-info items.
 */
#include "clients/module_services.h"

#include "items/item_access.h"
#include "items/item_ids.h"

namespace zema {
namespace {

// Each lock-info item and the setting whose current value it keeps.
struct LockCapture {
  int info_item;
  int source_item;
};

constexpr LockCapture kLockCaptures[] = {
    {item::wdmLock001Info, item::dmDefaultSource},          {item::wdmLock002Info, item::zdmMediaType},
    {item::wdmLock003Info, item::zdmNUPPOSTKind},           {item::wdmLock006Info, item::zdmPrnMethod},
    {item::wdmLock007Info, item::zdmLockDstResolutionBoth}, {item::wdmLock008Info, item::dmColor},
};

}  // namespace

// Condition 1491: fewer copies than the separation-sheet cycle.
int JobTypeEvalCondition(DriverContext* context, int condition) {
  // Every other condition number counts as not met.
  if (condition != 1491) return 0;
  // Strictly fewer: 2 copies with a cycle of 5 give 1, 5 copies give 0.
  return ItemGetValue(context, item::dmCopies, nullptr) < ItemGetValue(context, item::zdmSeparationSheetCycle, nullptr) ? 1 : 0;
}
bool ItemUsesSentinelDefault(int item) {
  return item == item::zdmCopyProtectChar || item == item::wdmAuthenticationUserName;
}

int LockCaptureValues(DriverContext* context) {
  for (const LockCapture& capture : kLockCaptures)
    ItemSetValue(context, capture.info_item, ItemGetValue(context, capture.source_item, nullptr));
  return 1;
}

}  // namespace zema
