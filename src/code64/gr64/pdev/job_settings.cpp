// The refresh of a device instance's job settings at DrvStartDoc and the automatic output-paper
// fits with the triples they replace.
#include "pdev/job_settings.h"

#include <cstring>

#include "clients/bidi_client.h"
#include "clients/job_code_fields.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "context/open_memo.h"
#include "devmode/devmode_merge.h"
#include "devmode/paper_items.h"
#include "devmode/private_devmode.h"
#include "devmode/public_layout.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "modules/module_registry.h"
#include "pdev/job_code_import.h"
#include "storage/item_persistence.h"
#include "storage/printer_data_view.h"
#include "tables/fixed_tables.h"

namespace zema::gr {
namespace {

constexpr int kEventJobTrays = 37;
constexpr int kTripleItems[3] = {item::zdmOutPaperSize, item::zdmFuncSelectScale, item::zdmScaleType};
enum Triple { kTripleA = 0, kTripleB = 1 };

ItemValue Get(DriverContext* context, int id) { return ItemGetValue(context, id, nullptr); }

// A job-code text kept across the reload: only one shorter than its limit, and none at all when
// the item has no bytes.
struct KeptText {
  int item;
  std::size_t limit;  // the longest text kept, in bytes
  char text[256];
  bool kept;
};

void Keep(DriverContext* context, KeptText* kept) {
  kept->kept = false;
  const ModelItem* item = ItemFind(context, kept->item);
  const auto* bytes = reinterpret_cast<const char*>(ItemGetValue(context, kept->item, nullptr));
  if (!item || !bytes) return;
  const std::size_t length = strnlen(bytes, ItemSize(*item));
  if (length > kept->limit || length >= sizeof kept->text) return;
  std::memset(kept->text, 0, sizeof kept->text);
  std::memcpy(kept->text, bytes, length);
  kept->kept = true;
}

// Texts of the item's size: the item copies its whole size from the value's address.
void PutBack(DriverContext* context, const KeptText& kept) {
  if (!kept.kept || kept.text[0] == 0) return;
  ModelItem* item = ItemFind(context, kept.item);
  if (!item || ItemSize(*item) > sizeof kept.text) return;
  ItemDescSetValue(context, item, reinterpret_cast<ItemValue>(kept.text));
}

bool IsAutomaticOutputSize(DriverContext* context) {
  const ItemValue size = Get(context, item::zdmOutPaperSize);
  return size >= 1024 && size <= 1028;
}

// Two-sided layout other than the plain long- and short-edge kinds.
bool SpecialDuplex(DriverContext* context) {
  const ItemValue type = Get(context, item::zdmDuplexType);
  return Get(context, item::zdmFuncSelectDuplex) != 0 && type != 1 && type != 2 && type != 3;
}

void SaveTriple(DriverContext* context, Triple which) {
  auto& triple = context->work->job_trays[which];
  for (int i = 0; i < 3; ++i) triple.values[i] = static_cast<std::int32_t>(Get(context, kTripleItems[i]));
  triple.saved = 1;
}

void RestoreTriple(DriverContext* context, Triple which) {
  if (!context || !context->work) return;
  const auto& triple = context->work->job_trays[which];
  if (!triple.saved) return;
  for (int i = 0; i < 3; ++i) ItemSetValue(context, kTripleItems[i], triple.values[i]);
}

void FitOutputSize(DriverContext* context) {
  const std::int32_t size = ItemGetAutoPaperSize(context);
  ItemSetValue(context, item::zdmOutPaperSize, size);
  DevmodeSetOutputPaperItems(size, item::zdmOutPaperSize, context, ContextGetDevmode(context));
}

}  // namespace

void JobTrayAutoFitA(DriverContext* context) {
  if (!context || !context->work || !IsAutomaticOutputSize(context)) return;
  if (!ItemIsAutoFitPaper(context)) {
    context->work->job_trays[kTripleA].saved = 0;
    return;
  }
  SaveTriple(context, kTripleA);
  FitOutputSize(context);
  if (Get(context, item::zdmFuncSelectNup) == 0 && !SpecialDuplex(context)) {
    ItemSetValue(context, item::zdmFuncSelectScale, 1);
    ItemSetValue(context, item::zdmScaleType, 2);
  }
}

void JobTrayAutoFitB(DriverContext* context) {
  if (!context || !context->work || !IsAutomaticOutputSize(context)) return;
  if (ItemIsAutoFitPaper(context)) {
    context->work->job_trays[kTripleB].saved = 0;
    return;
  }
  SaveTriple(context, kTripleB);
  if (!ModelIsFeedListPaper(context, static_cast<std::int32_t>(Get(context, item::dmPaperSize)))) return;
  FitOutputSize(context);
  const bool other_scale = Get(context, item::zdmFuncSelectScale) != 0 && Get(context, item::zdmScaleType) != 2;
  if (Get(context, item::zdmFuncSelectNup) == 0 && !SpecialDuplex(context) && !other_scale) {
    ItemSetValue(context, item::zdmFuncSelectScale, 1);
    ItemSetValue(context, item::zdmScaleType, 1);
  }
}

void JobTrayRestoreA(DriverContext* context) { RestoreTriple(context, kTripleA); }
void JobTrayRestoreB(DriverContext* context) { RestoreTriple(context, kTripleB); }
bool JobTrayIsSavedA(DriverContext* context) { return context && context->work && context->work->job_trays[kTripleA].saved; }
bool JobTrayIsSavedB(DriverContext* context) { return context && context->work && context->work->job_trays[kTripleB].saved; }
void JobTraySetSavedA(DriverContext* context, bool saved) {
  if (context && context->work) context->work->job_trays[kTripleA].saved = saved ? 1 : 0;
}
void JobTraySetSavedB(DriverContext* context, bool saved) {
  if (context && context->work) context->work->job_trays[kTripleB].saved = saved ? 1 : 0;
}

void JobTrayFixups(DriverContext* context) {
  const std::uint8_t* w = ContextGetDevmode(context);
  if (!w) return;
  // The application's collate choice decides whether the printer sorts the copies: an explicit
  // "do not collate" turns sorting off as surely as "collate" turns it on. Only a value that is
  // neither leaves the stored choice alone.
  if (!(DmFields(w) & DM_COLLATE) || DmShort(w, dm::kCollate) == DMCOLLATE_FALSE)
    ItemSetValue(context, item::zdmFuncSelectSort, 0);
  else if (DmShort(w, dm::kCollate) == DMCOLLATE_TRUE)
    ItemSetValue(context, item::zdmFuncSelectSort, 1);
  const ItemValue front = Get(context, item::zdmFrontFunc);
  if (front & kFrontFuncFitA) JobTrayAutoFitA(context);
  if (front & kFrontFuncFitB) JobTrayAutoFitB(context);
  ModuleBroadcastEvent(context, kEventJobTrays, nullptr);
}

void BidiRefreshQueriedFlag(DriverContext* context) {
  // A connection, or a printer the shared INI says nothing of, goes by its own printer data.
  const bool own = ContextGetEnvFlag(context, EnvFlag::RemotePrinter) == 1 || !BidiIniHasFlag(context);
  if (own ? BidiIsFlagOn(context) : BidiIniGetFlag(context))
    ContextSetBidiQueriedOn(context);
  else
    ContextSetBidiQueriedOff(context);
}

int JobSettingsRefresh(DriverContext* context, const std::uint8_t* devmode_copy, std::uint32_t merge_flags,
                       HANDLE printer, DWORD job_id) {
  if (!context) return 1;
  // The refresh's many reads of the stores (printer data, the settings and bidirectional INIs,
  // the registry) are one call's: one batch of the system's, as a context open's are, so their
  // looks at whether the kept readings are current cost one system call while nothing is written.
  const StoreReadBatchScope reads;
  const bool wide_passwords = JobCodeWidePasswords();
  KeptText kept[] = {
      {item::zdmUserID, 8, {}, false},
      {item::zdmUserCode, 8, {}, false},
      {item::zdmOwnerName, 16, {}, false},
      {item::zdmDocumentName, 16, {}, false},
      {wide_passwords ? item::wdmJOBPassword : item::zdmJOBPassword, wide_passwords ? 227u : 8u, {}, false},
      {wide_passwords ? item::wdmStoredPassword : item::zdmStoredPassword, wide_passwords ? 227u : 8u, {}, false},
      {item::zdmTelNo, 64, {}, false},
      {item::wdmBillingCode, 32, {}, false},
  };
  for (KeptText& text : kept) Keep(context, &text);
  const auto line = static_cast<std::uint8_t>(Get(context, item::zdmTelLine) & 0xFF);

  // The reloads below ask for well over a hundred stored values, most of them absent: they are
  // answered from one enumeration of the printer's data, taken again after any write of the core
  // meanwhile, instead of one spooler call each.
  PrinterDataView printer_data(printer);
  PrnDataLoadSection(printer, context, kAreaAll, 0);
  PrnDataLoadSection(printer, context, 3, kLoadAlternate);
  if (BidiIniGetFlag(context)) BidiIniImportSection(context);
  if (devmode_copy) DevmodeValidateAndMerge(context, devmode_copy, merge_flags);
  JobTrayFixups(context);
  BidiRefreshQueriedFlag(context);

  for (const KeptText& text : kept) PutBack(context, text);
  ItemSetValue(context, item::zdmTelLine, line);
  JobCodeImportAtStartDoc(context, printer, job_id);
  // The passwords leave no copy on the stack: written through volatile, the wipe is not dropped.
  for (KeptText& text : kept) {
    volatile char* bytes = text.text;
    for (std::size_t i = 0; i < sizeof text.text; ++i) bytes[i] = 0;
  }
  ItemSetValue(context, item::zdmFunc2SelectPreviewFlag, 1);
  return 1;
}

}  // namespace zema::gr
