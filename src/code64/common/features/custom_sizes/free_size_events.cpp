// The custom-size module's events, the same in every library: while the input custom size is
// entered in inches its exact inch items answer for the size fields and follow every typed,
// stepped or committed value, a devmode's paper length and width come from them, and every size
// field gets the limits of its tray and orientation.
#include "context/driver_context.h"
#include "devmode/public_layout.h"
#include "features/custom_sizes/free_size_limits.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "items/item_units.h"
#include "modules/control_events.h"
#include "storage/user_lists.h"
#include "tables/model_tables.h"

namespace zema {
namespace {

constexpr int kInputLengths[] = {2682, 2683, 2684, 2594, 2685, 2686, 2687, 2595};
constexpr int kInputWidths[] = {2689, 2690, 2691, 2596, 2692, 2693, 2694, 2597};
// The fields whose typed inch text is compared in 0.01-inch units.
constexpr int kSizeFields[] = {2220, 2224, 2392, 2394, 2398, 2400, 2590, 2592, 2594,
                               2596, 2682, 2683, 2684, 2689, 2690, 2691};

template <std::size_t N>
bool In(const int (&ids)[N], int id) {
  for (int v : ids)
    if (v == id) return true;
  return false;
}

// The exact inch item of a field or spin of dialog 1041, or 0.
int InchItemOf(const UiControl* control) {
  if (!control) return 0;
  if (In(kInputLengths, control->control_id)) return item::zdmPaperINCHLength;
  if (In(kInputWidths, control->control_id)) return item::zdmPaperINCHWidth;
  return 0;
}

std::int32_t Positive(std::int32_t v) { return v < 0 ? 0 : v; }

}  // namespace

int FreeSizeEventHook(DriverContext* context, int event, void* argument, void*) {
  switch (event) {
    case kEventNumberShow:
    case kEventNumberFocusLost: {
      auto* query = static_cast<ControlValueEvent*>(argument);
      if (const int inch = query && FreeSizeIsInchEntry(context) ? InchItemOf(query->control) : 0)
        query->value = ItemGetNumber(context, inch);
      return 1;
    }
    case kEventNumberTyped:
    case kEventSpinMoved: {
      const auto* typed = static_cast<const ControlValueEvent*>(argument);
      if (const int inch = typed && FreeSizeIsInchEntry(context) ? InchItemOf(typed->control) : 0)
        ItemSetValue(context, inch, typed->value);
      return 1;
    }
    case kEventNumberCommitted:
    case kEventNumberStepped: {
      const auto* committed = static_cast<const ControlValueEvent*>(argument);
      if (const int inch = committed && FreeSizeIsInchEntry(context) ? InchItemOf(committed->control) : 0)
        ItemSetValue(context, inch, ItemGetUserUnits(context, 0, committed->value));
      return 1;
    }
    case kEventValueSettled:
      if (FreeSizeIsInchEntry(context)) FreeSizeClampInchSize(context);
      return 1;
    case kEventSizeTakenOver: {
      const auto* devmode = static_cast<const std::uint8_t*>(argument);
      if (devmode && FreeSizeIsInchEntry(context)) {
        ItemSetValue(context, item::zdmPaperINCHLength,
                     UserListMmToInch(static_cast<std::uint32_t>(Positive(DmShort(devmode, dm::kPaperLength)))));
        ItemSetValue(context, item::zdmPaperINCHWidth,
                     UserListMmToInch(static_cast<std::uint32_t>(Positive(DmShort(devmode, dm::kPaperWidth)))));
      }
      return 1;
    }
    case kEventSizeFilled: {
      auto* shown = static_cast<CustomSizeShownEvent*>(argument);
      if (shown && shown->devmode && FreeSizeIsInchEntry(context)) {
        const auto length = UserListInchToMm(static_cast<std::uint32_t>(Positive(ItemGetNumber(context, item::zdmPaperINCHLength))));
        const auto width = UserListInchToMm(static_cast<std::uint32_t>(Positive(ItemGetNumber(context, item::zdmPaperINCHWidth))));
        // A devmode field holds a short: a size past it stays the largest one.
        DmSetShort(shown->devmode, dm::kPaperLength, static_cast<std::int32_t>(length > 0x7FFF ? 0x7FFF : length));
        DmSetShort(shown->devmode, dm::kPaperWidth, static_cast<std::int32_t>(width > 0x7FFF ? 0x7FFF : width));
        shown->handled = 1;
      }
      return 1;
    }
    case kEventFieldLimits: {
      auto* limits = static_cast<FieldLimitsEvent*>(argument);
      int maximum = 0, minimum = 0;
      if (limits && limits->control &&
          FreeSizeGetControlLimits(context, limits->control->control_id, &maximum, &minimum)) {
        limits->maximum = ItemGetUserUnits(context, 0, maximum);
        limits->minimum = ItemGetUserUnits(context, 0, minimum);
        limits->answered = 1;
      }
      return 1;
    }
    case kEventNumberInchText: {
      auto* query = static_cast<ControlValueEvent*>(argument);
      if (query && query->control && In(kSizeFields, query->control->control_id)) query->value = 1;
      return 1;
    }
    default:
      return 0;
  }
}

int FreeSizeActionNoUi(DriverContext*, int, void*) { return 0; }

}  // namespace zema
