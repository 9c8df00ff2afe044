// The update after a status set: the rules of the settings the set touched run as they do after
// a control change, the working devmode is brought back into line, and every other status whose
// watched settings now differ from the copy taken before the set is reported, unless the rules
// hide the setting or kept it greyed all along (the user could not have caused that change).
#include <cstring>
#include <vector>

#include "api/api_handles.h"
#include "api/api_levels.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/context_parts.h"
#include "devmode/field_apply.h"
#include "features/chapters/chapter_entries.h"
#include "features/chapters/chapter_merge.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "model/model_lookup.h"
#include "model/rule_eval.h"
#include "status/status_dispatch.h"
#include "status/status_items.h"
#include "status/status_table.h"

namespace zema {
namespace {

constexpr int kRefreshAll = 3;

void RunTransactions(DriverContext* context, int setting) {
  if (setting == 0) return;
  if (ImageRecord node = ModelGetItemNode(setting, context)) RuleRunItemTransact(node, context);
}

// Transactions by status number beyond the main setting.
void RunStatusTransactions(DriverContext* context, std::uint32_t number) {
  switch (number) {
    case 3:
      ItemSetValue(context, item::wdmUIStart, 1);
      RunTransactions(context, item::zdmMediaType);
      ItemSetValue(context, item::wdmUIStart, 0);
      break;
    default: break;
  }
}

bool IsTextKind(const ModelItem* item) {
  const std::uint32_t kind = (item->type >> 24) & 0x3F;
  return kind == kKindAnsiPassword || kind == kKindAnsi || kind == kKindWideName || kind == kKindWideRegistry ||
         kind == kKindAnsiRegistry || kind == kKindWideRegistry2;
}

bool Changed(DriverContext* context, int setting) {
  ModelItem* item = ItemFind(context, setting);
  if (!item) return false;
  if (IsTextKind(item)) {
    const std::uint8_t* now = ItemDescGetValuePtr(context, item);
    const std::uint8_t* saved = ItemDescGetSavedValuePtr(context, item);
    return now && saved && std::memcmp(now, saved, item->type & 0xFFFF) != 0;
  }
  return ItemDescGetValue(context, item) != ItemDescGetSavedValue(context, item);
}

// A changed related setting counts unless it is hidden now, or greyed now and before the set.
bool Counts(DriverContext* context, std::uint32_t number, int place, int setting) {
  ImageRecord node = ModelGetItemNode(setting, context);
  RelatedSettingState* before = DrvApiRelatedState(DrvApiGetState(context), number, place);
  if (!node || !before) return true;
  if (RuleIsOptionHidden(node, 0, context)) return false;
  return !(RuleIsOptionDisabled(node, 0, context) && before->disabled != 0);
}

template <class Visit>
void ForEachRow(Visit visit) {
  const ApiLimitRow& limits = DrvApiLimitRow(DrvApiGetLevel());
  for (std::uint32_t n = 1; n <= limits.status_low && n <= kStatusLastLowNumber; ++n)
    if (const StatusRecord* row = DrvStatusRowOf(n); row && row->supported) visit(*row);
  for (std::uint32_t n = kStatusFirstHighNumber; n <= limits.status_high && n <= kStatusLastHighNumber; ++n)
    if (const StatusRecord* row = DrvStatusRowOf(n); row && row->supported) visit(*row);
}

}  // namespace

void DrvRefreshRelatedState(DriverContext* context) {
  DrvApiState* state = DrvApiGetState(context);
  if (!state || !state->related) return;
  ForEachRow([&](const StatusRecord& row) {
    for (int place = 0; place < kStatusRelated && row.related[place] != 0; ++place) {
      RelatedSettingState* entry = DrvApiRelatedState(state, row.number, place);
      if (!entry) continue;
      *entry = {0, 0};
      if (ImageRecord node = ModelGetItemNode(row.related[place], context))
        *entry = {RuleIsOptionHidden(node, 0, context) ? 1u : 0u, RuleIsOptionDisabled(node, 0, context) ? 1u : 0u};
    }
  });
}

void DrvPrepareStatusSet(DriverContext* context) {
  DevmodeFreeSavedCopy(context);
  if (!DevmodeMakeSavedCopy(context)) return;
  DrvRefreshRelatedState(context);
}

void DrvUpdateAfterSet(DriverContext* context, const StatusRecord* row, const void*, void* changed) {
  if (!row) return;
  const bool ui_mode = ItemGetValue(context, item::zdmUIModeChange, nullptr) == 1;
  if (ui_mode) ItemSetValue(context, item::zdmUIModeChange, 0);
  std::vector<std::uint8_t> chapters;
  if (const std::uint8_t* table = ChapterArray(context))
    chapters.assign(table, table + static_cast<std::size_t>(ChapterSlots(context) + 1) * kChapterEntryBytes);
  RunTransactions(context, static_cast<int>(row->main_setting & 0xFFFF));
  RunStatusTransactions(context, row->number);
  if (std::uint8_t* devmode = ContextGetDevmode(context)) DevmodeRefreshFromItems(devmode, context, kRefreshAll);
  if (changed) {
    std::memset(changed, 0, DrvStatusBitsLength());
    ForEachRow([&](const StatusRecord& other) {
      if (other.number == row->number) return;
      for (int place = 0; place < kStatusRelated && other.related[place] != 0; ++place) {
        const int setting = other.related[place];
        if (Changed(context, setting) && Counts(context, other.number, place, setting)) {
          DrvStatusMarkChanged(changed, other.number);
          return;
        }
      }
    });
    const std::uint8_t* table = ChapterArray(context);
    if (!chapters.empty() && table && ChapterEntriesDiffer(context, chapters.data(), table))
      DrvStatusMarkChanged(changed, 67);
  }
  if (ui_mode) ItemSetValue(context, item::zdmUIModeChange, 1);
}

}  // namespace zema
