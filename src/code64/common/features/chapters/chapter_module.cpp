/*
 * Ties the chapter list to the module events: it loads the list on demand, saves and transfers it,
 * and keeps entries and tray items valid. ChapterEventHookNoUi takes the events and
 * ChapterActionNoUi the media actions, and both hand the work to the functions above them. The
 * shared state is chapter_loaded in the work area. ChapterLoadOnce sets it after the first load;
 * until then the hook lets no chapter item be saved and writes no entries to the settings INI, so
 * an unread list cannot replace the stored one.
 */
#include "features/chapters/chapter_module.h"

#include <cstring>

#include "context/context_open.h"
#include "context/driver_context.h"
#include "devmode/field_apply.h"
#include "features/chapters/chapter_entries.h"
#include "features/chapters/chapter_merge.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "library/core_variant.h"
#include "modules/module_registry.h"
#include "storage/ini_access.h"
#include "storage/item_persistence.h"
#include "storage/paths.h"
#include "storage/settings_file.h"
#include "system/memory.h"

namespace zema {
namespace {

// The order is that of the action codes: ChapterActionNoUi takes the item at code minus
// kActionSyncCoverMedia, so an item added or moved here needs its code at the same place.
constexpr int kMediaItems[] = {item::zdmCoverMediaType, item::zdmBackCoverMediaType, item::zdmMPInputMediaType,
                               item::zdmChapterMediaType, item::zdmReverseCoverMediaType};

constexpr std::uint32_t kAlternatePass = 0x2;

// Item state bits 2-3 mark an item for selective transfers of settings files.
bool MarkedSelective(DriverContext* context) {
  const ModelItem* count = ItemFind(context, item::wdmChapterNum);
  return count && (count->state & 0xC) != 0;
}

void FileTransferred(DriverContext* context, const ModuleTransferEvent& event) {
  // A plain read or write has no other flag set. A preset transfer counts only when wdmChapterNum
  // is marked, and the package flag adds a case for reading alone. The flags go on to the load,
  // where bit 8 picks the language section.
  const std::uint32_t f = event.flags;
  const bool selective = (f & kZstPreset) != 0 && MarkedSelective(context);
  if (f == kZstRead || (selective && (f & kZstRead)) || ((f & kZstPackage) && (f & kZstRead))) {
    ChapterLoadEntries(context, event.path, f);
  } else if (f == kZstWrite || (selective && (f & kZstWrite))) {
    ChapterSaveEntries(context, event.path);
  }
}

// A stored value through its item's rule, answered as the rule left it.
ItemValue ThroughRule(DriverContext* context, int id, ItemValue value) {
  // The item keeps the result, so a caller that only borrows it has to save and restore its value.
  ItemSetValue(context, id, value);
  RuleRunItem(context, id);
  return ItemGetValue(context, id, nullptr);
}

}  // namespace

// Holds only while the ids from wdmChapterNum to wdmChapterUseTray8 form one run; any other id
// placed between them would count as a chapter item.
bool ChapterIsChapterItem(int id) { return id >= item::wdmChapterNum && id <= item::wdmChapterUseTray8; }
bool ChapterIsNotDesignItem(int id) { return id < item::wdmDesignUseTray1 || id > item::wdmDesignTrayNum; }

void ChapterSyncMediaTypes(DriverContext* context, int item_id) {
  const ItemValue value = ItemGetValue(context, item_id, nullptr);
  for (int id : kMediaItems)
    if (id != item_id) ItemSetValue(context, id, value);
}

// Borrows the input items to check the list: each entry's values pass through the rules of
// wdmChapterTray and wdmChapterPrint, and of wdmChapterKind when with_kind is set, and the results
// go back into its record. The items get their former values again at the end.
void ChapterRevalidateTrays(DriverContext* context, bool with_kind) {
  const ItemValue kind = ItemGetValue(context, item::wdmChapterKind, nullptr);
  const ItemValue tray = ItemGetValue(context, item::wdmChapterTray, nullptr);
  const ItemValue print = ItemGetValue(context, item::wdmChapterPrint, nullptr);
  const int count = ChapterGetCount(context);
  const int slots = ChapterSlots(context);
  for (int i = 0; i < count && i < slots; ++i) {
    std::uint8_t* record = ChapterGetEntry(context, i);
    if (!record) break;
    ChapterEntry entry = ChapterEntryRead(record);
    if (with_kind) {
      // Tray and print go in before the kind's rule runs, so that the rule meets this entry's
      // values and not those left by the entry before.
      ItemSetValue(context, item::wdmChapterTray, entry.tray);
      ItemSetValue(context, item::wdmChapterPrint, entry.print);
      entry.kind = static_cast<std::uint8_t>(ThroughRule(context, item::wdmChapterKind, entry.kind));
    }
    const auto moved = static_cast<std::int16_t>(ThroughRule(context, item::wdmChapterTray, entry.tray));
    if (moved != entry.tray) {
      // The tray-use item that held the old tray follows it, first match only. If the rule turns
      // tray 5 into 2 and wdmChapterUseTray1 holds 5, that item becomes 2.
      for (int id : kChapterUseTrayItems) {
        if (ItemGetValue(context, id, nullptr) == entry.tray) {
          ItemSetValue(context, id, moved);
          break;
        }
      }
      entry.tray = moved;
    }
    entry.print = static_cast<std::uint8_t>(ThroughRule(context, item::wdmChapterPrint, entry.print));
    ChapterEntryWrite(record, entry);
  }
  if (with_kind) ItemSetValue(context, item::wdmChapterKind, kind);
  ItemSetValue(context, item::wdmChapterTray, tray);
  ItemSetValue(context, item::wdmChapterPrint, print);
}

// Kinds 1, 2 and 3 each have one flag, and kind 0 accepts any of the three. Flags 0x60 answer 1
// for kinds 0, 1 and 2 but 0 for kind 3.
int ChapterTestTrayFlag(std::uint32_t flags, int kind) {
  switch (kind) {
    case 0: return (flags & 0xE0) != 0 ? 1 : 0;
    case 1: return (flags & 0x20) != 0 ? 1 : 0;
    case 2: return (flags & 0x40) != 0 ? 1 : 0;
    case 3: return (flags & 0x80) != 0 ? 1 : 0;
    default: return 0;
  }
}

void ChapterSetDefaultTray(std::uint32_t flags, int tray, std::uint8_t* known, DriverContext* context) {
  struct Choice {
    std::uint32_t flag;
    int item;
    std::uint8_t bit;
  };
  constexpr Choice kChoices[] = {{0x20, item::zdmChapterDefTray1, 4},
                                 {0x40, item::zdmChapterDefTray2, 8},
                                 {0x80, item::zdmChapterDefTray3, 16}};
  // The first matching flag wins: flags 0x60 set zdmChapterDefTray1 and add the value 4 to
  // `known`, while zdmChapterDefTray2 stays as it was.
  for (const Choice& choice : kChoices) {
    if (!(flags & choice.flag)) continue;
    ItemSetValue(context, choice.item, tray);
    if (known) *known = static_cast<std::uint8_t>(*known | choice.bit);
    return;
  }
}

void ItemLoadChapterLimits(DriverContext* context) {
  const char16_t* section = ContextGetPrinterSection(context);
  const char16_t* ini = PathGetSettingsIni(context);
  for (int id : {item::wdmChapterMax, item::wdmChapterTrayMax}) {
    const ModelItem* limit = ItemFind(context, id);
    // An item that is not found, or has no name to read under, is passed over and its limit left
    // alone.
    if (!limit || !limit->value_name) continue;
    const UINT value = IniReadInt(section, limit->value_name, 0, ini);
    // The limits are 16-bit counts; a larger stored number is not one of them.
    ItemSetValue(context, id, value > 0xFFFF ? 0 : static_cast<ItemValue>(value));
  }
}

// Answers the result of the section load on the first call, and 1 on later calls or without a work
// area.
int ChapterLoadOnce(DriverContext* context) {
  if (!context || !context->work) return 1;
  if (context->work->chapter_loaded) return 1;
  // Area 3 with this flag is what the hook looks for in kEventItemsLoaded before it reads the
  // entries.
  const int result = PrnDataLoadSection(context->printer, context, 3, kAlternatePass);
  // The limits come before the revalidation, whose walk over the entries is bounded by
  // wdmChapterMax.
  ItemLoadChapterLimits(context);
  ModuleBroadcastEvent(context, kEventRevalidate, nullptr);
  // Set last, so that saving stays blocked while the load runs, and set whatever the load
  // answered, so that it is not run a second time.
  context->work->chapter_loaded = 1;
  return result;
}

void ChapterRequestLoad(DriverContext* context) {
  // With the chapter function off the list stays unread, and so its stored entries are not written
  // either.
  if (ItemGetValue(context, item::zdmFuncSelectChapter, nullptr)) ModuleRequestDeferredLoad(context);
}

int ChapterActionNoUi(DriverContext* context, int code, void*) {
  if (code < kActionSyncCoverMedia || code > kActionSyncReverseCoverMedia) return 0;
  ChapterSyncMediaTypes(context, kMediaItems[code - kActionSyncCoverMedia]);
  return 1;
}

int ChapterEventHookNoUi(DriverContext* context, int event, void* argument, void* data) {
  switch (event) {
    case kEventModulesStarted:
    case kEventModulesEnding: {
      // Nothing of these libraries fills the private pointer; whatever it holds goes with it.
      void* held = nullptr;
      // The slot behind `data` holds a pointer. At the end that pointer is freed before the slot
      // is cleared; at the start the slot is only cleared.
      if (data) std::memcpy(&held, data, sizeof held);
      if (event == kEventModulesEnding) MemFree(held);
      if (data) std::memset(data, 0, sizeof held);
      return 0;
    }
    case kEventSaveItem:
    case kEventLoadItem: {
      auto* query = static_cast<ModuleItemEvent*>(argument);
      if (!query || !query->item) return 0;
      // The chapter items are saved only once they were read: a list never loaded would be
      // stored as empty over the entries the printer keeps.
      const bool loaded = context && context->work && context->work->chapter_loaded;
      // Loading is open from the start, as chapter_loaded is set only after it. Items outside the
      // chapter range are vetoed on both events.
      const bool ours = ChapterIsChapterItem(query->item->id) && (event == kEventLoadItem || loaded);
      query->veto = ours ? 0 : 1;
      return ours ? 0 : 1;
    }
    case kEventFileItem: {
      // {item, answer}: the designated-tray items never go into settings files.
      auto* query = static_cast<std::int32_t*>(argument);
      if (!query || ChapterIsNotDesignItem(query[0])) return 0;
      query[1] = 1;
      return 1;
    }
    case kEventTrayTest:
      if (auto* test = static_cast<ChapterTrayTest*>(argument)) test->answer = ChapterTestTrayFlag(test->flags, test->kind);
      return 1;
    case kEventTrayReport:
      if (auto* report = static_cast<ChapterTrayReport*>(argument))
        ChapterSetDefaultTray(report->flags, report->tray, report->known, context);
      return 1;
    case kEventTrayReset:
      // Before the trays are reported again, every separator's default is the printer's own
      // default tray, whose driver value the bidirectional client gives.
      if (const auto* tray = static_cast<const std::int32_t*>(argument))
        for (int id : {item::zdmChapterDefTray1, item::zdmChapterDefTray2, item::zdmChapterDefTray3})
          ItemSetValue(context, id, *tray);
      return 1;
    case kEventRevalidate:
      // Only the Exc variant puts the kind through its rule too; otherwise just tray and print are
      // checked.
      ChapterRevalidateTrays(context, GetCoreVariant() == CoreVariant::Exc);
      return 1;
    case kEventDeferredLoad: {
      const int answer = ChapterLoadOnce(context);
      if (auto* query = static_cast<ModuleDeferredLoadEvent*>(argument)) query->answer = answer;
      return 1;
    }
    case kEventFieldsApplied:
      ChapterRequestLoad(context);
      return 1;
    case kEventItemsLoaded:
    case kEventItemsSaved: {
      const auto* pass = static_cast<const ModulePassEvent*>(argument);
      // Without this test a pass for another area or with other flags would read or write the list
      // as well.
      if (pass && pass->area == 3 && pass->flags == kAlternatePass) {
        // The null path stands for the settings INI and flags 0 for the printer section. Reading
        // must not ask for chapter_loaded, which is still 0 during the first load; writing has to.
        if (event == kEventItemsLoaded) ChapterLoadEntries(context, nullptr, 0);
        else if (context && context->work && context->work->chapter_loaded) ChapterSaveEntries(context, nullptr);
      }
      return 0;
    }
    case kEventFileTransferred:
      if (const auto* transfer = static_cast<const ModuleTransferEvent*>(argument)) FileTransferred(context, *transfer);
      return 0;
    default:
      return 0;
  }
}

}  // namespace zema
