#include "rules/rule_items.h"

#include <array>

#include "context/driver_context.h"
#include "context/model_record.h"

namespace zema {
namespace {

// The items with a fixed reader; a reader's slot is the item's position here.
constexpr std::uint16_t kCachedItems[] = {
    // page and paper source
    7, 13, 125, 123,
    // staple and punch
    63, 121, 62, 120,
    // N-up and duplex
    56, 92, 58, 94,
    // tray paper
    10175, 10176, 10177, 10178, 10179, 10180, 10181, 10189, 10191, 10192, 10200, 10202, 10203, 10204,
    // tray orientation
    10143, 10144, 10145, 10146, 10147, 10148, 10149, 10157, 10159, 10160, 10168, 10170, 10171, 10172,
    // tray lock
    10239, 10240, 10241, 10242, 10243, 10244, 10245, 10253, 10255, 10256, 10264, 10266, 10267,
    // tray presence
    10018, 10021, 10022,
    // folding
    695, 696, 10296,
    // finisher options
    10049, 10050, 10058, 10059, 10060, 10061, 10074, 10075, 10076, 10077, 10078, 10079, 10080, 10081,
    10082, 10083, 10084, 10086, 10087, 10088, 10089, 10090, 10091, 10092, 10093, 10094, 10095, 10096,
    10097, 10098, 10099, 10100, 10101, 10102, 10103};

constexpr int kFixedSlots = static_cast<int>(std::size(kCachedItems));
// The model-decided readers follow the fixed ones.
constexpr int kFifthPaperSlot = kFixedSlots, kFifthOrientSlot = kFixedSlots + 1, kFifthLockSlot = kFixedSlots + 2,
              kFin4FirstSlot = kFixedSlots + 3;
static_assert(kFin4FirstSlot + 4 <= kRuleItemSlots, "the work record has a slot for every reader");

// Slot of an item id, -1 for an item without a reader: one table below the id gap, one above.
constexpr int kLowIds = 1643, kHighIds = 400;
struct SlotIndex {
  std::array<std::int8_t, kLowIds> low{};
  std::array<std::int8_t, kHighIds> high{};
};
constexpr SlotIndex MakeSlotIndex() {
  SlotIndex index;
  index.low.fill(-1);
  index.high.fill(-1);
  for (int slot = 0; slot < kFixedSlots; ++slot) {
    const int id = kCachedItems[slot];
    if (id < kLowIds) {
      index.low[id] = static_cast<std::int8_t>(slot);
    } else {
      index.high[id - 10000] = static_cast<std::int8_t>(slot);
    }
  }
  return index;
}
constexpr SlotIndex kSlotIndex = MakeSlotIndex();

int SlotOf(int id) {
  if (id > 0 && id < kLowIds) return kSlotIndex.low[id];
  if (id > 10000 && id < 10000 + kHighIds) return kSlotIndex.high[id - 10000];
  return -1;
}

ItemValue ReadThroughSlot(DriverContext* context, int slot, int id) {
  if (!context || !context->work) return ItemGetValue(context, id, nullptr);
  ModelItem*& descriptor = context->work->rule_items[slot];
  if (descriptor) return ItemDescGetValue(context, descriptor);
  // A missing item leaves the slot null, so the next read searches again.
  return ItemGetValue(context, id, &descriptor);
}

bool IsFifthTrayModel(const DriverContext* context) {
  const int model = RuleModelCode(context);
  return model == 144 || model == 150;
}

}  // namespace

int RuleModelCode(const DriverContext* context) {
  return context && context->record ? context->record->model_code : 0;
}

ItemValue RuleCachedValue(DriverContext* context, int id) {
  const int slot = SlotOf(id);
  return slot < 0 ? ItemGetValue(context, id, nullptr) : ReadThroughSlot(context, slot, id);
}

ItemValue RuleItemValue(DriverContext* context, int id) { return ItemGetValue(context, id, nullptr); }

ItemValue RuleFifthTrayPaper(DriverContext* context) {
  return ReadThroughSlot(context, kFifthPaperSlot, IsFifthTrayModel(context) ? 10179 : 10200);
}
ItemValue RuleFifthTrayOrientation(DriverContext* context) {
  return ReadThroughSlot(context, kFifthOrientSlot, IsFifthTrayModel(context) ? 10147 : 10168);
}
ItemValue RuleFifthTrayLock(DriverContext* context) {
  return ReadThroughSlot(context, kFifthLockSlot, IsFifthTrayModel(context) ? 10243 : 10264);
}

int RuleFin4MemberItem(DriverContext* context, int member) {
  const int model = RuleModelCode(context);
  const bool fin4 = model == 158 || model == 165;
  return (fin4 ? 10097 : 10089) + member;
}

ItemValue RuleFin4Member(DriverContext* context, int member) {
  if (member < 1 || member > 4) return 0;
  return ReadThroughSlot(context, kFin4FirstSlot + member - 1, RuleFin4MemberItem(context, member));
}

}  // namespace zema
