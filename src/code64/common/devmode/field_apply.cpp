#include "devmode/field_apply.h"

#include <cstring>
#include <vector>

#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "context/model_record.h"
#include "items/item_ids.h"
#include "tables/fixed_tables.h"
#include "library/switches.h"
#include "system/services.h"
#include "devmode/paper_items.h"
#include "devmode/private_devmode.h"
#include "devmode/public_fields.h"
#include "devmode/public_layout.h"
#include "items/builtin_items.h"
#include "items/field_checks.h"
#include "items/item_access.h"
#include "items/item_checks.h"
#include "items/item_helpers.h"
#include "items/item_units.h"
#include "model/model_lookup.h"
#include "model/rule_eval.h"
#include "modules/build_features.h"
#include "modules/module_registry.h"
#include "storage/user_lists.h"
#include "winsim/text.h"
#include "devmode/devmode_merge.h"

namespace zema {
namespace {

// The cleaned text items and their storage sizes, in ascending id order (the order the cleaning
// visits them). The common-settings request (725) and capability (726) blocks are binary records
// and are left out.
struct ByteLimit {
  std::int16_t item;
  std::uint32_t limit;
};
constexpr ByteLimit kByteLimits[] = {
    {item::zdmHFString, 33},        {item::zdmHFFontName, 32},          {item::zdmUserID, 9},
    {item::zdmUserCode, 9},         {item::zdmOwnerName, 17},           {item::zdmMergeFileName, 65},
    {item::zdmDocumentName, 17},    {item::zdmJOBPassword, 9},          {item::zdmStoredPassword, 9},
    {item::zdmCopyProtectChar, 65}, {item::zdmCopyProtectFontName, 32}, {item::zdmTraceTag, 21},
    {item::zdmRcomMark, 8}};

void ApplyDuplex(std::uint8_t* w, DriverContext* context) {
  const std::int32_t d = DmShort(w, dm::kDuplex);
  const bool landscape = DmShort(w, dm::kOrientation) == 2;
  if (d == 2 || d == 3) {
    const bool long_edge_turn = (d == 2 && landscape) || (d == 3 && !landscape);
    if (ItemGetNumber(context, item::zdmFuncSelectDuplex) != 0) {
      std::int32_t type = ItemGetNumber(context, item::zdmDuplexType);
      if (long_edge_turn) {
        if (!ModelIsInFixedList(0, type)) type = ModelIsInFixedList(9, type) ? 17 : ModelIsInFixedList(10, type) ? 20 : 1;
      } else if (!ModelIsInFixedList(1, type)) {
        type = type == 17 ? 19 : type == 20 ? 22 : 3;
      }
      ItemSetNumber(context, item::zdmDuplexType, type);
    } else {
      ItemSetNumber(context, item::zdmFuncSelectDuplex, 1);
      ItemSetNumber(context, item::zdmDuplexType, long_edge_turn ? 1 : 3);
    }
  } else if (ItemGetNumber(context, item::wdmCustomFunc0) == 0) {
    ItemSetNumber(context, item::zdmFuncSelectDuplex, 0);
  }
}

void ApplyColor(std::uint8_t* w, const std::uint8_t* in, DriverContext* context, std::uint32_t both) {
  if (!SysIsBuildFeatureOn(19) || !(both & DM_COLOR)) return;
  const std::int32_t color = ItemGetNumber(context, item::zdmColor);
  if (ItemIsColorLocked(context)) {
    const std::int32_t d = DmShort(w, dm::kColor);
    if (d == 1 && color != 1) DmSetShort(w, dm::kColor, 2);
    if (d == 2 && color == 1) DmSetShort(w, dm::kColor, 1);
    return;
  }
  const std::int32_t i = DmShort(in, dm::kColor);
  if ((i == 1 && color != 1) || (i == 2 && color == 1)) ItemSetNumber(context, item::zdmColor, DmShort(w, dm::kColor));
}

// An A4-fit request: a custom size that a model paper holds is printed on that paper, fitted.
void ApplyA4Fit(const std::uint8_t* in, DriverContext* context, std::uint32_t both) {
  if (!SysIsBuildFeatureOn(4) || !(ItemGetMergeFlags(context) & kMergeImageForm) ||
      ItemGetNumber(context, item::zdmHidden2Func15) != 1)
    return;
  const std::int32_t paper = DmShort(in, dm::kPaperSize);
  const bool custom = (both & kLengthWidth) == kLengthWidth && DmShort(in, dm::kPaperWidth) > 0 &&
                      DmShort(in, dm::kPaperLength) > 0 && paper == 256;
  const bool slot = (DmFields(in) & DM_PAPERSIZE) && UserListIsFreeSizePaper(paper);
  if (!(custom || slot) || ItemGetNumber(context, item::zdmOutPaperSize) != 1024 || ItemGetNumber(context, item::zdmFuncSelectNup) != 0)
    return;
  if (ItemGetNumber(context, item::zdmFuncSelectDuplex) != 0 &&
      !(ItemGetNumber(context, item::zdmDuplexType) >= 1 && ItemGetNumber(context, item::zdmDuplexType) <= 3))
    return;
  std::int32_t width = DmShort(in, dm::kPaperWidth), length = DmShort(in, dm::kPaperLength);
  if (slot) {
    UserListLoadFreeSize(context, UserListFreeSizeSlotOf(context, paper));
    width = ItemGetValueMm(context, item::wdmFreeSizeWidth);
    length = ItemGetValueMm(context, item::wdmFreeSizeLength);
  }
  const std::int32_t found = ModelFindPaperBySize(context, width, length, true);
  if (found == 0) return;
  ItemSetNumber(context, item::zdmOutPaperSize, found);
  ItemSetNumber(context, item::zdmExtPrintArea, 2);
  ItemSetNumber(context, item::zdmFuncSelectScale, 1);
  ItemSetNumber(context, item::zdmScaleType, 1);
  ItemSetNumber(context, item::zdmScaleH, 100);
  ItemSetNumber(context, item::zdmScaleV, 100);
}

// The bytes that describe the machine rather than a choice: set again whenever a devmode comes
// in, so one made before (or for a printer of another model) cannot carry them.
void RefreshEnvBytes(DriverContext* context) {
  ItemSetNumber(context, item::zdmMachineTypeColor, ModelIsColourModel(context) ? 1 : 0);
  ContextSetEnvFlag(context, EnvFlag::UiModeChange, ItemGetNumber(context, item::zdmUIModeChange) != 0 ? 1 : 0);
  ContextSetEnvFlag(context, EnvFlag::BidiEnabled, static_cast<std::uint8_t>(SysIsBidiEnabled(context) != 0));
  ContextSetEnvFlag(context, EnvFlag::RemotePrinter, static_cast<std::uint8_t>(SysIsConnection(context) != 0));
}

bool OtherTextEmpty(DriverContext* context) {
  const std::uint8_t* text = ItemDescGetValuePtr(context, ItemFind(context, item::zdmOther));
  return text && text[0] == 0;
}

}  // namespace

void DevmodeApplyMergedFields(std::uint8_t* w, const std::uint8_t* in, DriverContext* context) {
  if (!w || !in || !context) return;
  const std::uint32_t both = DmFields(in) & DmFields(w);
  // Without the caller's dmDuplex the duplex settings the private part brought stand, and the
  // public field says what they are: a field left as it was contradicted them, and the next merge
  // of the result turned duplex off.
  if (both & DM_DUPLEX) {
    ApplyDuplex(w, context);
  } else {
    DevmodeSetDuplex(w, context);
  }
  if (both & DM_MEDIATYPE) ItemSetNumber(context, item::zdmMediaType, static_cast<std::int32_t>(DmLong(w, dm::kMediaType)));
  ApplyColor(w, in, context, both);
  if (ItemGetNumber(context, item::zdmFuncSelectWaterMark) != 0 &&
      ItemIsBuiltinValue(item::zdmWmKind, ItemGetNumber(context, item::zdmWmKind)))
    UserListLoadStamp(context, ItemGetNumber(context, item::zdmWmID));
  DevmodeApplyUserMacro(context);
  ModuleBroadcastEvent(context, 36, nullptr);
  ModuleBroadcastEvent(context, 13, nullptr);
  ModuleBroadcastAction(context, 124);
  ApplyA4Fit(in, context, both);
  if (!(ItemGetMergeFlags(context) & kMergeSettingsFile)) DevmodeResolutionFromQuality(w, context);
  // Page geometry from whatever the merge decided the paper is.
  const std::uint32_t wf = DmFields(w);
  const bool w_custom = DmShort(w, dm::kPaperLength) > 0 && DmShort(w, dm::kPaperWidth) > 0;
  if ((both & kLengthWidth) == kLengthWidth && w_custom && !((DmFields(in) & wf) & DM_PAPERSIZE)) {
    DevmodeSetCustomPaperItems(w, context);
  } else if (both & DM_PAPERSIZE) {
    DevmodeSetPaperItems(DmShort(w, dm::kPaperSize), item::dmPaperSize, context, w);
  } else if (both & DM_ORIENTATION) {
    if ((wf & kLengthWidth) == kLengthWidth && w_custom && !(wf & DM_PAPERSIZE)) {
      DevmodeSetCustomPaperItems(w, context);
    } else if (wf & DM_PAPERSIZE) {
      DevmodeSetPaperItems(DmShort(w, dm::kPaperSize), item::dmPaperSize, context, w);
    }
  }
  DevmodeSetOutputPaperItems(ItemGetNumber(context, item::zdmOutPaperSize), item::zdmOutPaperSize, context, w);
  RefreshEnvBytes(context);
  if (OtherTextEmpty(context)) ModelSetDefaultOtherText(context);
  ItemSetNumber(context, item::wdmPosCutForeEdgeMM, ItemGetValueMm(context, item::zdmPosCutForeEdge));
  ItemSetNumber(context, item::wdmUIStart, 0);
  DevmodeFallbackPass(context, kPassCallerDevmode);
}

void DevmodeRefreshItems(std::uint8_t* d, DriverContext* context, int mode) {
  if (!d || !context) return;
  DevmodeQualityFromResolution(d, context);
  DevmodeSetPaperItems(DmShort(d, dm::kPaperSize), item::dmPaperSize, context, d);
  DevmodeSetOutputPaperItems(ItemGetNumber(context, item::zdmOutPaperSize), item::zdmOutPaperSize, context, d);
  RefreshEnvBytes(context);
  if (mode == 1 || mode == 3 || mode == 4) ModelSetDefaultOtherText(context);
  ItemSetNumber(context, item::wdmPosCutForeEdgeMM, ItemGetValueMm(context, item::zdmPosCutForeEdge));
  ItemSetNumber(context, item::wdmUIStart, 0);
  ModuleBroadcastEvent(context, 53, nullptr);
}

void DevmodeRefreshFromItems(std::uint8_t* d, DriverContext* context, int mode) {
  DevmodeRefreshItems(d, context, mode);
  DevmodeFieldsFromItems(d, context);
}

namespace {

// The colour field says what the printer prints: a colour request its model does not offer (a
// preset or settings file of the colour printer, taken up by a black-and-white one) gives way to
// the model's default. The rendering library's merge of the devmode did so and printed in grey,
// while the devmode handed to applications still said colour.
void HoldColorToModel(std::uint8_t* d, DriverContext* context) {
  const std::int32_t color = DmShort(d, dm::kColor);
  if (d != ContextGetDevmode(context) || !DevmodeIsBuiltinColor(color) || DevmodeCheckColor(color, context)) return;
  DevmodeResetOr(context, item::dmColor, ModelGetContextRecord(context).default_color);
}

}  // namespace

void DevmodeFieldsFromItems(std::uint8_t* d, DriverContext* context) {
  if (!d) return;
  HoldColorToModel(d, context);
  DevmodeSetDuplex(d, context);
  DevmodeSetMediaType(d, context);
  DevmodeSetCollate(d, context);
}

void DevmodeApplyCollate(const std::uint8_t* w, DriverContext* context) {
  if (!w || !(DmFields(w) & DM_COLLATE) || !ItemHasSortChoices(context)) return;
  const bool collated = DmShort(w, dm::kCollate) == 1;
  if (collated != (ItemGetNumber(context, item::zdmFuncSelectSort) != 0)) ItemSetNumber(context, item::zdmFuncSelectSort, collated ? 1 : 0);
}

void DevmodeSetDuplex(std::uint8_t* d, DriverContext* context) {
  if (!d) return;
  if (ItemGetNumber(context, item::zdmFuncSelectDuplex) == 0) {
    DmSetShort(d, dm::kDuplex, 1);
    return;
  }
  const std::int32_t current = DmShort(d, dm::kDuplex);
  if (ItemGetNumber(context, item::wdmCustomFunc0) != 0 && (current == 2 || current == 3)) return;
  const std::int32_t type = ItemGetNumber(context, item::zdmDuplexType);
  const bool landscape = DmShort(d, dm::kOrientation) == 2;
  if (type == 0) {
    DmSetShort(d, dm::kDuplex, 1);
  } else if (ModelIsInFixedList(0, type)) {
    DmSetShort(d, dm::kDuplex, landscape ? 2 : 3);
  } else {
    DmSetShort(d, dm::kDuplex, landscape ? 3 : 2);
  }
}

// Only a devmode that claims DM_MEDIATYPE says its media in the field: one that does not keeps the
// field its validation gave it, as every merge of it leaves it; written there by one refresh, the
// settings' media was taken back by the next merge of the devmode handed out.
void DevmodeSetMediaType(std::uint8_t* d, DriverContext* context) {
  if (d && (DmFields(d) & DM_MEDIATYPE))
    DmSetLong(d, dm::kMediaType, static_cast<std::uint32_t>(ItemGetNumber(context, item::zdmMediaType)));
}

// A devmode that claims DM_COLLATE says in the field whether the printer sorts the copies, as
// the sort setting it carries does: the job follows the field, the sheet the setting.
void DevmodeSetCollate(std::uint8_t* d, DriverContext* context) {
  if (d && (DmFields(d) & DM_COLLATE)) DmSetShort(d, dm::kCollate, ItemGetNumber(context, item::zdmFuncSelectSort) != 0 ? 1 : 0);
}

void DevmodeApplyUserMacro(DriverContext* context) {
  const std::int32_t macro = ItemGetActiveUserMacro(context);
  if (macro >= 0) UserListApplyQuality(context, macro);
}

void RuleRunItem(DriverContext* context, int id) {
  if (ImageRecord node = ModelGetItemNode(id, context)) RuleRunItemTransact(node, context);
}

std::uint32_t ItemGetByteLimit(int id) {
  for (const ByteLimit& row : kByteLimits)
    if (row.item == id) return row.limit;
  return 0;
}

bool SysIsControlChar(std::uint8_t b) { return (b >= 1 && b <= 8) || (b >= 10 && b <= 31) || b == 127; }

void SysCopyCleanText(char* out, const char* text, std::uint32_t limit) {
  if (!out || limit == 0) return;
  std::memset(out, 0, limit);
  if (!text) return;
  std::uint32_t o = 0;
  for (std::uint32_t i = 0; i < limit && text[i] != 0 && o + 1 < limit; ++i) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    if (IsDBCSLeadByte(b)) {
      // A pair needs its trail byte and room for the terminator after it.
      if (i + 1 >= limit || text[i + 1] == 0 || o + 2 >= limit) break;
      out[o++] = text[i];
      out[o++] = text[++i];
      continue;
    }
    if (!SysIsControlChar(b)) out[o++] = text[i];
  }
  out[o] = 0;
}

void ItemCleanString(int id, DriverContext* context) {
  const std::uint32_t limit = ItemGetByteLimit(id);
  ModelItem* item = ItemFind(context, id);
  std::uint8_t* stored = ItemDescGetValuePtr(context, item);
  const std::uint32_t size = ItemSize(*item);
  if (limit == 0 || !stored || size < limit || stored[0] == 0) return;
  // Every merge cleans every text item: the clean text is made on the stack, read from the stored
  // bytes themselves (the cleaning reads no further than the limit), and written only when it
  // differs. A model's larger text item takes a heap buffer.
  char local[256] = {};
  std::vector<char> heap;
  char* clean = local;
  if (size > sizeof local) {
    heap.assign(size, 0);
    clean = heap.data();
  }
  const char* text = reinterpret_cast<const char*>(stored);
  SysCopyCleanText(clean, text, limit);
  if (std::strncmp(clean, text, limit) == 0) return;
  ItemDescSetValue(context, item, reinterpret_cast<ItemValue>(clean));
}

void ItemSanitizeStrings(DriverContext* context) {
  for (const ByteLimit& row : kByteLimits) ItemCleanString(row.item, context);
}

}  // namespace zema
