#include "items/builtin_items.h"

#include <array>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "context/driver_context.h"
#include "items/item_ids.h"
#include "tables/fixed_tables.h"
#include "context/model_record.h"
#include "items/field_checks.h"
#include "items/item_checks.h"
#include "items/item_units.h"
#include "model/model_cache.h"
#include "model/model_lookup.h"
#include "model/model_tree.h"
#include "system/library_owned.h"
#include "texts/languages.h"

namespace zema {
namespace {

int Write(DriverContext* context, ModelItem* item, std::int32_t value) {
  ItemDescSetValue(context, item, value);
  return 0;
}

// Keeps a value that passes `keep` in pass mode 2, else writes `fallback`.
template <class Keep>
int KeepOr(Keep keep, ItemValue value, ModelItem* item, std::int32_t fallback, int pass, DriverContext* context) {
  if (pass == kPassCallerDevmode && keep(static_cast<std::int32_t>(value))) return 1;
  return Write(context, item, fallback);
}

int SetDefault(int id, ItemValue, ModelItem* item, std::int32_t fallback, int, DriverContext* context) {
  return Write(context, item, id == item::zdmZEMAVer ? ModelGetContextRecord(context).default_zema_version : fallback);
}

int KeepListed(int id, ItemValue value, ModelItem* item, std::int32_t fallback, int pass, DriverContext* context) {
  return KeepOr([id](std::int32_t v) { return ItemIsBuiltinValue(id, v); }, value, item, fallback, pass, context);
}

template <std::int32_t kLow, std::int32_t kHigh, bool kUnsigned>
int KeepInRange(int, ItemValue value, ModelItem* item, std::int32_t fallback, int pass, DriverContext* context) {
  auto inside = [](std::int32_t v) {
    if (kUnsigned) return static_cast<std::uint32_t>(v) - kLow <= static_cast<std::uint32_t>(kHigh - kLow);
    return v >= kLow && v <= kHigh;
  };
  return KeepOr(inside, value, item, fallback, pass, context);
}

int KeepModelCode(int, ItemValue value, ModelItem* item, std::int32_t, int pass, DriverContext* context) {
  auto is_template = [](std::int32_t v) { return v == ModelGetBuiltinRecord().model_code; };
  return KeepOr(is_template, value, item, ModelGetContextRecord(context).model_code, pass, context);
}

int KeepPresetNo(int, ItemValue value, ModelItem* item, std::int32_t fallback, int pass, DriverContext* context) {
  auto preset = [](std::int32_t v) { return static_cast<std::uint32_t>(v) <= 127 || (v & 0xFF) == 0xFF; };
  return KeepOr(preset, value, item, fallback, pass, context);
}

// What a resolution item falls back to: the print quality when the model takes it, else the
// model's default resolution.
std::int32_t ResolutionFallback(DriverContext* context, int id) {
  const auto quality = static_cast<std::int32_t>(ItemGetValue(context, item::dmPrintQuality, nullptr));
  if (DevmodeCheckPrintQuality(quality, context)) return quality;
  const ModelRecord& record = ModelGetContextRecord(context);
  return id == item::zdmDstResolutionW ? record.default_dst_resolution_w : record.default_dst_resolution_h;
}

int KeepResolution(int id, ItemValue value, ModelItem* item, std::int32_t, int pass, DriverContext* context) {
  if (pass == kPassCallerDevmode && ItemIsBuiltinValue(id, static_cast<std::int32_t>(value))) return 1;
  return Write(context, item, ResolutionFallback(context, id));
}

int KeepOutputSize(int, ItemValue value, ModelItem* item, std::int32_t fallback, int pass, DriverContext* context) {
  auto output = [](std::int32_t v) { return DevmodeIsBuiltinPaperSize(v) || ItemIsSameAsPaperSize(v); };
  return KeepOr(output, value, item, fallback, pass, context);
}

int KeepAny(int, ItemValue, ModelItem* item, std::int32_t fallback, int pass, DriverContext* context) {
  return pass == kPassCallerDevmode ? 1 : Write(context, item, fallback);
}

int KeepMargin(int, ItemValue value, ModelItem* item, std::int32_t fallback, int pass, DriverContext* context) {
  // Up to 50.0 mm at the horizontal resolution.
  const auto resolution = static_cast<std::uint32_t>(ItemGetValue(context, item::zdmDstResolutionW, nullptr));
  const std::uint32_t limit = ItemUserUnitsToDots(kUnitsMetric, 500, resolution);
  auto inside = [limit](std::int32_t v) { return static_cast<std::uint32_t>(v) <= limit; };
  return KeepOr(inside, value, item, fallback, pass, context);
}

int KeepBin(int, ItemValue value, ModelItem* item, std::int32_t fallback, int pass, DriverContext* context) {
  return KeepOr(DevmodeIsBuiltinSource, value, item, fallback, pass, context);
}

int KeepLanguage(int id, ItemValue value, ModelItem* item, std::int32_t, int pass, DriverContext* context) {
  auto known = [](std::int32_t v) { return ResIsLanguageNumber(v) != 0; };
  const ModelRecord& record = ModelGetContextRecord(context);
  return KeepOr(known, value, item,
                id == item::zdmLanguageID ? record.default_language_id : record.default_dsp_language_id, pass, context);
}

int KeepModelDefault(int id, ItemValue value, ModelItem* item, std::int32_t, int pass, DriverContext* context) {
  const ModelRecord& record = ModelGetContextRecord(context);
  return KeepOr([id](std::int32_t v) { return ItemIsBuiltinValue(id, v); }, value, item,
                id == item::zdmDspUnit ? record.default_dsp_unit : record.default_ext_print_area, pass, context);
}

int Leave(int, ItemValue, ModelItem*, std::int32_t, int, DriverContext*) { return 1; }

// The rows that act or carry a default; every other item of the table's ranges has a bare row.
constexpr BuiltinItemRow kActing[] = {
    {item::zdmMachineID, KeepModelCode, 0},
    {item::zdmUIModeChange, KeepListed, 1},
    {item::zdmPresetNo, KeepPresetNo, 0},
    {item::zdmDstResolutionW, KeepResolution, 600},
    {item::zdmDstResolutionH, KeepResolution, 600},
    {item::zdmOutPaperSize, KeepOutputSize, 1024},
    {item::zdmOutputTrayID, KeepAny, 0},
    {item::zdmMediaType, KeepListed, 1},
    {item::zdmFuncSelectScale, SetDefault, 0},
    {item::zdmFuncSelectNup, SetDefault, 0},
    {item::zdmFuncSelectPoster, SetDefault, 0},
    {item::zdmFuncSelectDuplex, SetDefault, 0},
    {item::zdmFuncSelectBooklet, SetDefault, 0},
    {item::zdmFuncSelectWaterMark, SetDefault, 0},
    {item::zdmFuncSelectSort, SetDefault, 1},
    {item::zdmFuncSelectPunch, SetDefault, 0},
    {item::zdmFuncSelectStaple, SetDefault, 0},
    {item::zdmFuncSelectMark, SetDefault, 0},
    {item::zdmFuncSelectCover, SetDefault, 0},
    {item::zdmFuncSelectBack, SetDefault, 0},
    {item::zdmFuncSelectMargin, SetDefault, 0},
    {item::zdmFuncSelectTonerSave, SetDefault, 0},
    {item::zdmFuncSelectChapter, SetDefault, 0},
    {item::zdmScaleType, KeepListed, 2},
    {item::zdmScaleCentering, KeepListed, 0},
    {item::zdmScaleH, KeepInRange<20, 400, true>, 100},
    {item::zdmScaleV, KeepInRange<20, 400, true>, 100},
    {item::zdmNUPPOSTKind, KeepListed, 1},
    {item::zdmNUPType, KeepListed, 1},
    {item::zdmNUPLine, KeepListed, 1},
    {item::zdmDuplexType, KeepListed, 3},
    {item::zdmShiftDir, KeepListed, 1},
    {item::zdmMarginOdd, KeepMargin, 0},
    {item::zdmMarginEven, KeepMargin, 0},
    {item::zdmHFFuncSelectDate, SetDefault, 0},
    {item::zdmHFFuncSelectPage, SetDefault, 0},
    {item::zdmHFFuncSelectString, SetDefault, 0},
    {item::zdmHFFuncSelectOrder, SetDefault, 0},
    {item::zdmHFFuncSelect4, SetDefault, 0},
    {item::zdmHFFuncSelect5, SetDefault, 0},
    {item::zdmHFFuncSelect6, SetDefault, 0},
    {item::zdmHFFuncSelect7, SetDefault, 0},
    {item::zdmHFDatePosi, KeepListed, 2},
    {item::zdmHFDateForm, KeepListed, 4},
    {item::zdmHFPagePosi, KeepListed, 6},
    {item::zdmHFPageForm, KeepListed, 0},
    {item::zdmHFStrPosi, KeepListed, 5},
    {item::zdmHFStrForm, KeepListed, 0},
    {item::zdmHFFontPoint, KeepInRange<6, 100, true>, 10},
    {item::zdmWmKind, KeepListed, 1},
    {item::zdmWmID, Leave, 0},
    {item::zdmSortType, KeepListed, 2},
    {item::zdmPunchType, KeepListed, 0},
    {item::zdmStapleType, KeepListed, 0},
    {item::zdmMarkPaperType, KeepListed, 0},
    {item::zdmMPInputTray, KeepBin, 7},
    {item::zdmCoverType, KeepListed, 0},
    {item::zdmCoverInputTray, KeepBin, 7},
    {item::zdmBackCoverType, KeepListed, 0},
    {item::zdmBackCoverInputTray, KeepBin, 7},
    {item::zdmAdjustMode, KeepListed, 0},
    {item::zdmAdjustObject, KeepListed, 0},
    {item::zdmColorMatching, KeepListed, 0},
    {item::zdmICMType, KeepListed, 0},
    {item::zdmICMIntent, KeepListed, 1},
    {item::zdmColorMatchingMode, KeepListed, 1},
    {item::zdmColorMode, KeepListed, 0},
    {item::zdmCharBlack, KeepListed, 0},
    {item::zdmAutoCorrectPhoto, KeepListed, 0},
    {item::zdmDitherType, KeepListed, 257},
    {item::zdmBrightness, KeepInRange<-50, 50, false>, 0},
    {item::zdmContrast, KeepInRange<-50, 50, false>, 0},
    {item::zdmSaturation, KeepInRange<-50, 50, false>, 0},
    {item::zdmColorBalanceR, KeepInRange<-50, 50, false>, 0},
    {item::zdmColorBalanceG, KeepInRange<-50, 50, false>, 0},
    {item::zdmColorBalanceB, KeepInRange<-50, 50, false>, 0},
    {item::zdmPlaneUseCMYKCyan, SetDefault, 1},
    {item::zdmPlaneUseCMYKMagenta, SetDefault, 2},
    {item::zdmPlaneUseCMYKYellow, SetDefault, 4},
    {item::zdmPlaneUseCMYKBlack, SetDefault, 8},
    {item::zdmDstResolutionBoth, nullptr, 17},
    {item::zdmLanguageID, KeepLanguage, 0},
    {item::zdmDspLanguageID, KeepLanguage, 0},
    {item::zdmDspUnit, KeepModelDefault, 0},
    {item::zdmLocaleID, Leave, 0},
    {item::zdmExtPrintArea, KeepModelDefault, 0},
    {item::zdmImagePrint, KeepListed, 0},
    {item::zdmColorProcess, KeepListed, 0},
    {item::zdmUseUserMacro, KeepListed, 0},
    {item::zdmPrintMacro, KeepListed, 0},
    {item::zdmBalanceMacro, KeepListed, 18},
    {item::zdmUserPrintMacro, KeepListed, 32},
    {item::zdmTTFont, KeepListed, 1},
    {item::zdmResBorder, KeepListed, 0},
    {item::zdmSmoothing, KeepListed, 1},
    {item::zdmExtOutputDirection, SetDefault, 0},
    {item::zdmExtOutputOrderly, SetDefault, 0},
    {item::zdmCosmeticLine, KeepListed, 0},
    {item::zdmTonerSave, KeepListed, 0},
    {item::zdmEmulation, KeepListed, 255},
    {item::zdmUserID, Leave, 0},
    {item::zdmJOBPassword, Leave, 0},
    {item::zdmPrnMethod, KeepListed, 0},
    {item::zdmActionSecurity, SetDefault, 1},
    {item::zdmActionProof, SetDefault, 2},
    {item::zdmActionStored, SetDefault, 4},
    {item::zdmActionStoredPrn, SetDefault, 8},
    {item::zdmActionMarge, SetDefault, 16},
    {item::zdmActionRemote, SetDefault, 32},
    {item::zdmActionOverlay, SetDefault, 64},
    {item::zdmActionRGBStored, SetDefault, 1024},
    {item::zdmLoadShare, KeepListed, 0},
    {item::zdmRemotePrint, KeepListed, 0},
    {item::zdmAddressType, KeepListed, 0},
    {item::zdmTelNo, Leave, 0},
    {item::zdmTelLine, KeepListed, 1},
    {item::zdmZEMAVer, SetDefault, 16},
    {item::zdmDriverType, KeepListed, 0},
    {item::zdmAPIUseFlag, KeepListed, 0},
    {item::zdmPassMode, KeepListed, 0},
    {item::zdmGammaC, KeepInRange<1, 9, false>, 5},
    {item::zdmGammaM, KeepInRange<1, 9, false>, 5},
    {item::zdmGammaY, KeepInRange<1, 9, false>, 5},
    {item::zdmGammaK, KeepInRange<1, 9, false>, 5},
    {item::zdmCoverMediaType, KeepListed, 1},
    {item::zdmBackCoverMediaType, KeepListed, 1},
    {item::zdmMPInputMediaType, KeepListed, 1},
    {item::zdmChapterMediaType, KeepListed, 1},
    {item::zdmSeparationSheetCycle, KeepInRange<1, 99, false>, 1},
    {item::zdmHiddenDstResolutionBoth, nullptr, 17},
    {item::zdmSkipCount, SetDefault, 2},
    {item::zdmPrintSpeed, SetDefault, 3},
    {item::zdmCopyProtectColor, SetDefault, 0},
    {item::zdmCopyProtectDensity, SetDefault, 3},
    {item::zdmCopyProtectFuncSelectSwitchPattern, SetDefault, 0},
    {item::zdmCopyProtectFuncSelectCopyGuard, SetDefault, 0},
    {item::zdmCopyProtectFuncSelectMaskPattern, SetDefault, 0},
    {item::zdmCopyProtectFuncSelectOutline, SetDefault, 0},
    {item::zdmCopyProtectFuncSelectWhiteBackground, SetDefault, 0},
    {item::zdmCopyProtectFuncSelectRepeat, SetDefault, 0},
    {item::zdmCopyProtectFuncSelectReverse, SetDefault, 0},
    {item::zdmCopyProtectTileMask, SetDefault, 0},
    {item::zdmCopyProtectPosi, SetDefault, 0},
    {item::zdmCopyProtectFontStyle, SetDefault, 0},
    {item::zdmCopyProtectFontPoint, SetDefault, 100},
    {item::zdmCopyProtectAngle, SetDefault, 0},
    {item::zdmCopyProtectLinePitch, SetDefault, 0},
    {item::zdmFunc2SelectJobComplete, SetDefault, 0},
    {item::zdmFunc2SelectJobErr, SetDefault, 0},
    {item::zdmFunc2Select6, nullptr, 1},
    {item::zdmSupportFunc2SelectJobComplete, SetDefault, 0},
    {item::zdmSupportFunc2SelectJobErr, SetDefault, 0},
    {item::zdmSupportFunc2Select6, nullptr, 1},
    {item::zdmDitherEDType, SetDefault, 0},
    {item::zdmRotationMode, SetDefault, 1},
    {item::zdmTonerSaveDensityType, SetDefault, 1},
    {item::zdmPaperFitType, SetDefault, 2},
    {item::zdmSpoolType, SetDefault, 1},
    {item::zdmNupLayout, SetDefault, 3},
    {item::zdmBookLayout, SetDefault, 2},
    {item::zdmGroupMediaType, SetDefault, 1},
    {item::zdmPrintMode, SetDefault, 1},
    {item::zdmLockPrnMethod, SetDefault, 0},
    {item::zdmCornerPosi, SetDefault, 1},
    {item::zdmFoldingType, SetDefault, 5},
    {item::zdmFoldingLongFanType, SetDefault, 0},
    {item::zdmFoldingCustomType, SetDefault, 0},
    {item::zdmFoldingProgramType, SetDefault, 0},
};

// Items 35 through 617, 649, then 681 through 712, in that order.
constexpr std::array<BuiltinItemRow, kBuiltinItemRows> MakeTable() {
  std::array<BuiltinItemRow, kBuiltinItemRows> rows{};
  int n = 0;
  auto add = [&](int id) {
    rows[n] = {id, nullptr, 0};
    for (const BuiltinItemRow& row : kActing) {
      if (row.id == id) rows[n] = row;
    }
    ++n;
  };
  for (int id = 35; id <= 617; ++id) add(id);
  add(649);
  for (int id = 681; id <= 712; ++id) add(id);
  return rows;
}

constexpr std::array<BuiltinItemRow, kBuiltinItemRows> kTable = MakeTable();


}  // namespace

const BuiltinItemRow* BuiltinGetItemTable() { return kTable.data(); }

const BuiltinItemRow* BuiltinFindItemRow(int id) {
  if (id >= 35 && id <= 617) return &kTable[id - 35];
  if (id == item::zdmHidden4Func0) return &kTable[583];
  if (id >= 681 && id <= 712) return &kTable[584 + id - 681];
  return nullptr;
}

std::int32_t BuiltinSettledResolution(DriverContext* context, int id) {
  const auto value = static_cast<std::int32_t>(ItemGetValue(context, id, nullptr));
  return ItemIsBuiltinValue(id, value) ? value : ResolutionFallback(context, id);
}

namespace {

// The pass's work on one item whose row was found and whose judgement is `judged`; `row` is the
// item's built-in row.
void PassJudged(DriverContext* context, int id, ModelItem* item, std::int32_t judged, int pass,
                const BuiltinItemRow* row) {
  // When the model defaults are set, an item the model names but does not describe takes the
  // built-in row too: its model default is the zero of an empty image (a scale of 0 %, a
  // balance macro outside its list). A caller's value of such an item is left as it came.
  if (judged != kCheckNoSymbol && !(judged == kCheckNoNode && pass == kPassModelDefaults)) return;
  // Nothing was judged or written: the value is the one the item held when the pass came to it.
  if (row && row->callback && item) row->callback(id, ItemDescGetValue(context, item), item, row->fallback, pass, context);
}

}  // namespace

void DevmodeFallbackPassItem(DriverContext* context, int id, int pass) {
  ModelItem* item = ItemFind(context, id);
  PassJudged(context, id, item, ItemValidateRow(item, id, context), pass, BuiltinFindItemRow(id));
}

namespace {

// Whether DevmodeFallbackPassItem can do anything with `id` in this context: not for an item the
// context lacks, nor for one without a symbol and without an acting row, nor (but in mode 1, with
// an acting row) for one the model image does not describe. What decides is the context's rows and its image,
// which stay as they are while the context lives; only the free-size width and length have a
// description that follows other items, and they are always taken.
bool PassCanAct(DriverContext* context, int id, int pass) {
  const ModelItem* item = ItemFind(context, id);
  if (!item) return false;
  const BuiltinItemRow* row = BuiltinFindItemRow(id);
  const bool acting = row && row->callback;
  if (item->symbol == 0) return acting;
  if (id == item::zdmPaperFreeSizeWidth || id == item::zdmPaperFreeSizeLength) return true;
  const ImageRecord node = ModelGetItemNode(id, context);
  if (!node || node.U16(image_node::kUiType) == kUiTypeUnknown) return acting && pass == kPassModelDefaults;
  return true;
}

}  // namespace

// The ids of the pass that can act in a context, in the pass's order, for the rows and image
// they were worked out with, each with its row, its built-in row and, but for the free-size width
// and length whose description follows other items, its node: the pass looks none of them up
// again. What the model makes of an item without a symbol or a description is known from these
// alone, and so is which of the hidden and disabled judgements its node's rule can give.
struct BuiltinPassStep {
  std::uint16_t id;
  bool node_follows;
  int position;  // the item's row in the table
  ImageRecord node;
  const BuiltinItemRow* row;
  std::int32_t judged;  // kCheckNoSymbol or kCheckNoNode, or 0: the model judges the value
  NodeJudgements judgements;
};
using BuiltinPassSteps = std::vector<BuiltinPassStep>;
struct BuiltinPassPlan {
  const ItemTable* items;
  const ModelImage* image;
  std::shared_ptr<const BuiltinPassSteps> steps;
};

namespace {

// The steps worked out for one pass of one image of the process's image list, shared by the
// contexts whose rows are copies of the template's: what a plan holds depends only on the image
// and on which rows the table has, where, with which symbols, which a copy of the template keeps.
// Made on first use and freed at the library's detach.
struct SharedPlans {
  struct Entry {
    const ModelImage* image;
    std::uint64_t serial;  // the image's number in the list: no later image at the address takes it
    int pass_slot;
    std::shared_ptr<const BuiltinPassSteps> steps;
  };
  static constexpr std::size_t kEntries = 8;
  std::mutex lock;
  std::vector<Entry> entries;  // oldest first
};

LibraryOwned<SharedPlans> shared_plans;

bool HasTemplateTable(const DriverContext* context) {
  const DriverContext* t = ModelGetTemplate();
  return t && t->items && context->items->count == t->items->count;
}

std::shared_ptr<const BuiltinPassSteps> MakeSteps(DriverContext* context, int pass) {
  auto steps = std::make_shared<BuiltinPassSteps>();
  for (int id = kFallbackPassFirst; id <= kFallbackPassLast; ++id) {
    if (!PassCanAct(context, id, pass)) continue;
    const bool follows = id == item::zdmPaperFreeSizeWidth || id == item::zdmPaperFreeSizeLength;
    ModelItem* item = ItemFind(context, id);
    const ImageRecord node = follows ? ImageRecord{} : ModelGetItemNode(id, context);
    // A following item is judged afresh each pass (DevmodeFallbackPassItem).
    const std::int32_t judged = follows ? 0 : ItemJudgedWithoutModel(item, node);
    steps->push_back({static_cast<std::uint16_t>(id), follows, static_cast<int>(item - context->items->rows), node,
                      BuiltinFindItemRow(id), judged, ItemNodeJudgements(node)});
  }
  return steps;
}

// The steps of the pass for the context: another context's while its image and table allow,
// else worked out and offered to the contexts after it.
std::shared_ptr<const BuiltinPassSteps> StepsOf(DriverContext* context, int pass, int slot) {
  const std::uint64_t serial = HasTemplateTable(context) ? ModelCacheSerialOf(context->image) : 0;
  SharedPlans* table = serial ? shared_plans.Get() : nullptr;
  if (table) {
    std::lock_guard hold(table->lock);
    for (const SharedPlans::Entry& entry : table->entries)
      if (entry.image == context->image && entry.serial == serial && entry.pass_slot == slot) return entry.steps;
  }
  std::shared_ptr<const BuiltinPassSteps> steps = MakeSteps(context, pass);
  if (table) {
    std::lock_guard hold(table->lock);
    if (table->entries.size() == SharedPlans::kEntries) table->entries.erase(table->entries.begin());
    table->entries.push_back({context->image, serial, slot, steps});
  }
  return steps;
}

const BuiltinPassPlan* PlanOf(DriverContext* context, int pass) {
  if (!context->work || !context->items || !context->image) return nullptr;
  const int slot = pass == kPassModelDefaults ? 0 : 1;
  BuiltinPassPlan*& kept = context->work->fallback_plans[slot];
  if (kept && kept->items == context->items && kept->image == context->image) return kept;
  delete kept;
  kept = nullptr;
  auto* plan = new (std::nothrow) BuiltinPassPlan{context->items, context->image, {}};
  if (!plan) return nullptr;
  try {
    plan->steps = StepsOf(context, pass, slot);
  } catch (const std::bad_alloc&) {
    delete plan;
    return nullptr;
  }
  kept = plan;
  return kept;
}

}  // namespace

void DevmodeFallbackPass(DriverContext* context, int pass) {
  const BuiltinPassPlan* plan = context ? PlanOf(context, pass) : nullptr;
  if (!plan) {
    for (int id = kFallbackPassFirst; id <= kFallbackPassLast; ++id) DevmodeFallbackPassItem(context, id, pass);
    return;
  }
  for (const BuiltinPassStep& step : *plan->steps) {
    // Should an item's work put other rows or another image in place, the rest is looked up.
    if (step.node_follows || context->items != plan->items || context->image != plan->image) {
      DevmodeFallbackPassItem(context, step.id, pass);
      continue;
    }
    ModelItem* item = &context->items->rows[step.position];
    const std::int32_t judged =
        step.judged != 0 ? step.judged : ItemValidateDescribedRow(item, step.id, step.node, step.judgements, context);
    PassJudged(context, step.id, item, judged, pass, step.row);
  }
}

void BuiltinFreeSharedPassPlans() { shared_plans.Free(); }

void BuiltinFreePassPlans(DriverContext* context) {
  if (!context || !context->work) return;
  for (BuiltinPassPlan*& plan : context->work->fallback_plans) {
    delete plan;
    plan = nullptr;
  }
}

}  // namespace zema
