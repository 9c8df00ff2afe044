/*
 * Changes the settings of one driver context, which are reached both as numbered items and as
 * bytes of its working devmode. DrvApiApplyDevmode saves a few items, calls DrvApiMergeDevmode and
 * puts them back; the merge in turn hands the devmode to DevmodeValidateAndMerge and then writes a
 * caller's custom size over the result. The page tests refresh the paper items from the working
 * devmode before they answer, so asking them also changes settings. A snapshot needs its matching
 * restore, since that call frees the copy.
 */
#include "api/devmode_steps.h"

#include <cstring>
#include <iterator>

#include "api/api_levels.h"
#include "api/api_steps.h"
#include "caps/caps_builders.h"
#include "clients/outside_clients.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "devmode/byte_fields.h"
#include "devmode/caps_lists.h"
#include "devmode/devmode_merge.h"
#include "devmode/field_apply.h"
#include "devmode/paper_items.h"
#include "devmode/public_fields.h"
#include "devmode/public_layout.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "items/item_units.h"
#include "model/model_lookup.h"
#include "model/rule_eval.h"
#include "modules/undo.h"
#include "rules/option_rules.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/user_lists.h"
#include "system/memory.h"
#include "winsim/devmode.h"

namespace zema {
// Named for this file: the sources of a library are compiled together.
namespace devmode_steps {

// The two flag sets differ only in bit 0x400000, which is added when the context merges its own
// devmode again.
constexpr std::uint32_t kMergeCallerDevmode = 0x2220000A;
constexpr std::uint32_t kMergeOwnDevmode = 0x2260000A;
constexpr std::uint32_t kChangeCategoryApi = 0x4000000;
// Byte position in the working devmode of a 16-bit value: where area 3 begins, counted from the
// start of that devmode.
constexpr std::uint32_t kArea3OffsetAt = 365;
// Print macros 32 to 39 select the user quality sets 0 to 7, so macro 35 is set 3.
constexpr int kFirstUserMacro = 32, kLastUserMacro = 39;
constexpr int kPlaneSettings[] = {item::zdmPlaneUseCMYKCyan, item::zdmPlaneUseCMYKMagenta, item::zdmPlaneUseCMYKYellow,
                                  item::zdmPlaneUseCMYKBlack};
// Settings cleared with the margins: the header and footer, shift and margin values.
constexpr int kMarginSettings[] = {item::zdmShiftMarginX,        item::zdmShiftMarginY,       item::zdmMarginOdd,
                                   item::zdmMarginEven,          item::zdmHFFuncSelectDate,   item::zdmHFFuncSelectPage,
                                   item::zdmHFFuncSelectString,  item::zdmFunc2SelectEdgeCorner,
                                   item::zdmFuncSelectCrops,     item::zdmFuncSelectCropsFirst,
                                   item::zdmCreepMarginInside,   item::zdmCreepMarginOutside};
// Finishing functions and the type setting that a disabled function keeps through a merge.
struct KeptType {
  int function;
  int type;
};
constexpr KeptType kKeptTypes[] = {{item::zdmFuncSelectDuplex, item::zdmDuplexType},
                                   {item::zdmFuncSelectStaple, item::zdmStapleType},
                                   {item::zdmFuncSelectPunch, item::zdmPunchType},
                                   {item::zdmFuncSelectFold, item::zdmFoldType}};
constexpr std::int32_t kModelWithFallback = 130;
constexpr std::int32_t kMemoryMarkWithUnit = 160, kMemoryMark = 32;
constexpr std::int32_t kResolutionBoth1200 = 4;

// A setting without an option node counts as not disabled.
bool IsDisabled(DriverContext* context, int setting) {
  ImageRecord node = DrvApiGetOptionNode(setting, context);
  return node && RuleIsOptionDisabled(node, 0, context);
}

void RunNodeRules(DriverContext* context, int setting) {
  if (ImageRecord node = DrvApiGetOptionNode(setting, context)) RuleRunItemTransact(node, context);
}

// The paper items read again from the working devmode, as the page tests need them.
void RefreshPaperItems(DriverContext* context) {
  std::uint8_t* devmode = ContextGetDevmode(context);
  if (devmode == nullptr) return;
  DevmodeQualityFromResolution(devmode, context);
  const std::uint32_t custom = DM_PAPERLENGTH | DM_PAPERWIDTH;
  // Both size bits must be set for a custom size; with DM_PAPERWIDTH alone, the paper code
  // decides.
  if ((DmFields(devmode) & custom) == custom) {
    DevmodeSetCustomPaperItems(devmode, context);
  } else {
    DevmodeSetPaperItems(DmShort(devmode, dm::kPaperSize), item::dmPaperSize, context, devmode);
  }
  DevmodeSetOutputPaperItems(ItemGetNumber(context, item::zdmOutPaperSize), item::zdmOutPaperSize, context, devmode);
}

}  // namespace devmode_steps

void DrvApiPrepareRequest(DriverContext* context, std::int32_t flags) {
  using namespace devmode_steps;
  ItemSetValue(context, item::zdmUIModeChange, 0);
  ContextSetUiModeChangeOff(context);
  ItemClearChangeFlags(context, kChangeCategoryApi);
  // Validation leaves the macro items as they are. Of the other two requests rebuild wins: flags
  // 0x3 clear both macro items and do not reach the quality planes.
  if ((flags & kRequestValidate) == 0) {
    if ((flags & kRequestRebuild) != 0) {
      ItemSetValue(context, item::zdmUseUserMacro, 0);
      ItemSetValue(context, item::zdmUserPrintMacro, 0);
    } else if ((flags & kRequestDefaults) != 0 && DrvApiGetLevel() < 6) {
      DrvApiApplyUserQualityPlanes(context);
    }
  }
  ItemFixupAfterChange(context, 1);
}

void DrvApiClearMarginSettings(DriverContext* context) {
  using namespace devmode_steps;
  DrvApiSetToModelDefault(context, item::zdmShiftDir);
  for (int setting : kMarginSettings) ItemSetValue(context, setting, 0);
}

void DrvApiApplyUserQualityPlanes(DriverContext* context) {
  using namespace devmode_steps;
  const std::int32_t macro = ItemGetNumber(context, item::zdmUserPrintMacro);
  if (ItemGetNumber(context, item::zdmUseUserMacro) != 1 || macro < kFirstUserMacro || macro > kLastUserMacro) return;
  // The set is applied only to read its four planes. They are held in a local array because
  // DevmodePopUndo takes the whole set back, planes included; they are written as items only after
  // that.
  DevmodePushUndo(context);
  UserListApplyQuality(context, macro - kFirstUserMacro);
  std::int32_t planes[std::size(kPlaneSettings)] = {};
  for (std::size_t i = 0; i < std::size(kPlaneSettings); ++i) planes[i] = ItemGetNumber(context, kPlaneSettings[i]);
  DevmodePopUndo(context, true);
  for (std::size_t i = 0; i < std::size(kPlaneSettings); ++i) ItemSetValue(context, kPlaneSettings[i], planes[i]);
}

void DrvApiRunResolutionRules(DriverContext* context) {
  using namespace devmode_steps;
  // The prompt item is on only while these rules run, and ends at 0 whatever it held before.
  ItemSetValue(context, item::wdmCtrlWorkPrompt, 1);
  RunNodeRules(context, item::zdmDstResolutionBoth);
  ItemSetValue(context, item::wdmCtrlWorkPrompt, 0);
}

void DrvApiApplyDefaultTrays(DriverContext* context) {
  using namespace devmode_steps;
  // A batch-install package chose the trays; they are left as it set them.
  char16_t package[MAX_PATH] = {};
  IniReadString(ContextGetPrinterName(context), u"BatchInstZst", u"", package, MAX_PATH, PathGetSettingsIni(context));
  if (package[0] != u'\0') return;
  // Front and back cover share one default tray; the other three trays each have their own.
  const std::int32_t cover = ItemGetNumber(context, item::zdmCoverDefTray);
  ItemSetValue(context, item::zdmCoverInputTray, cover);
  ItemSetValue(context, item::zdmBackCoverInputTray, cover);
  ItemSetValue(context, item::zdmMPInputTray, ItemGetNumber(context, item::zdmMPDefTray));
  ItemSetValue(context, item::zdmReverseCoverInputTray, ItemGetNumber(context, item::zdmReverseCoverDefTray));
  ItemSetValue(context, item::wdmChapterTray, ItemGetNumber(context, item::zdmChapterDefTray1));
}

void DrvApiApplyDevmode(DriverContext* context, const std::uint8_t* devmode, std::uint32_t devmode_size) {
  using namespace devmode_steps;
  bool kept[std::size(kKeptTypes)] = {};
  std::int32_t types[std::size(kKeptTypes)] = {};
  // Read before the merge, which may overwrite the type with the devmode's. A type is put back
  // below only if its function is disabled both before and after: with staple disabled at first
  // but enabled by the merge, the devmode's staple type stays.
  for (std::size_t i = 0; i < std::size(kKeptTypes); ++i) {
    kept[i] = IsDisabled(context, kKeptTypes[i].function);
    if (kept[i]) types[i] = ItemGetNumber(context, kKeptTypes[i].type);
  }
  const bool per_object = ItemGetNumber(context, item::zdmAdjustMode) == 1;
  // Only the value 1 is switched off and put back; with another value the merge's own result
  // stays.
  if (per_object) ItemSetValue(context, item::zdmAdjustMode, 0);
  DrvApiMergeDevmode(context, devmode, devmode_size);
  if (per_object) ItemSetValue(context, item::zdmAdjustMode, 1);
  for (std::size_t i = 0; i < std::size(kKeptTypes); ++i) {
    if (kept[i] && IsDisabled(context, kKeptTypes[i].function)) ItemSetValue(context, kKeptTypes[i].type, types[i]);
  }
  // Collation follows the sort function where the model offers sorting at all; elsewhere the
  // merge keeps it off, and a devmode handed out must say what the next merge will take.
  if (ItemHasSortChoices(context))
    ItemSetValue(context, item::dmCollate, ItemGetNumber(context, item::zdmFuncSelectSort) != 0 ? 1 : 0);
}

void DrvApiMergeDevmode(DriverContext* context, const std::uint8_t* devmode, std::uint32_t devmode_size) {
  using namespace devmode_steps;
  std::uint8_t* own = nullptr;
  std::uint32_t flags = kMergeCallerDevmode;
  // Without a caller's devmode the merge reads a copy, so its source stays unchanged while the
  // working devmode is rewritten. If no memory is left, it gets null with size 0.
  if (devmode == nullptr) {
    flags = kMergeOwnDevmode;
    const std::uint8_t* working = ContextGetDevmode(context);
    own = static_cast<std::uint8_t*>(MemAllocZero(DevmodeGetSize()));
    if (own != nullptr && working != nullptr) std::memcpy(own, working, DevmodeGetSize());
    devmode = own;
    devmode_size = own != nullptr ? DevmodeGetSize() : 0;
  }
  // A custom size the caller gave (both size flags and both values) must not be lost.
  const std::uint32_t custom_bits = DM_PAPERLENGTH | DM_PAPERWIDTH;
  bool custom = false;
  std::int16_t width = 0, length = 0;
  const std::uint32_t paper_end = dm::kPaperWidth + 2;
  // Length lies before width in a devmode, so the end of width covers both. The structure's own
  // size must reach that far, and so must the caller's size unless it is 0, which means not given.
  if (devmode != nullptr && DmSize(devmode) >= paper_end && (devmode_size == 0 || devmode_size >= paper_end)) {
    width = DmShort(devmode, dm::kPaperWidth);
    length = DmShort(devmode, dm::kPaperLength);
    custom = (DmFields(devmode) & custom_bits) == custom_bits && width != 0 && length != 0;
  }
  DevmodeValidateAndMerge(context, devmode, flags, devmode_size);
  if (std::uint8_t* working = ContextGetDevmode(context); custom && working != nullptr) {
    // Clearing DM_PAPERSIZE leaves width and length as the only statement of the size: with all
    // three flags set, 0xE becomes 0xC.
    DmSetFields(working, (DmFields(working) | custom_bits) & ~static_cast<std::uint32_t>(DM_PAPERSIZE));
    DmSetShort(working, dm::kPaperWidth, width);
    DmSetShort(working, dm::kPaperLength, length);
    // The free-size items go with the size, as the merge sets them when it takes a custom size:
    // the page is laid out from them next, and a devmode handed out with a size its items do not
    // hold changed them when it was merged again (a custom slot's size, put back here after the
    // merge had taken the slot by its code, came back in the free-size items of the next merge).
    ItemSetValue(context, item::zdmPaperFreeSizeWidth,
                 ItemUserUnitsToDots(kUnitsMetric, static_cast<std::uint32_t>(width > 0 ? width : 0), 1200));
    ItemSetValue(context, item::zdmPaperFreeSizeLength,
                 ItemUserUnitsToDots(kUnitsMetric, static_cast<std::uint32_t>(length > 0 ? length : 0), 1200));
  }
  RunNodeRules(context, item::zdmMediaType);
  // Null when the caller gave the devmode, so only the copy made here is released.
  MemFree(own);
}

int DrvApiPageFitsResolution(DriverContext* context) {
  using namespace devmode_steps;
  // The refresh comes before the quality is read. At 600 the page passes without the dot limits;
  // at other values both the destination page and the scaled page must stay within them.
  RefreshPaperItems(context);
  if (ItemGetNumber(context, item::dmPrintQuality) == 600) return 1;
  return RuleIsDstPageWithinDotLimit(context) && RuleIsScaledPageWithinDotLimit(context) ? 1 : 0;
}

int DrvApiCheckPageRule(DriverContext* context) {
  using namespace devmode_steps;
  RefreshPaperItems(context);
  return RuleEvalBuiltinCondition(context, 886) != 0 ? 1 : 0;
}

int DrvApiNeedsResolutionFallback(DriverContext* context) {
  using namespace devmode_steps;
  if (ItemGetNumber(context, item::zdmMachineID) != kModelWithFallback) return 0;
  // The memory item must equal one mark exactly: 160 when the CF unit is both supported and set,
  // 32 otherwise. A unit that is set but not supported therefore still gives 32.
  const std::int32_t mark = ItemGetNumber(context, item::zdmOutOptionSupportCFUnit) != 0 &&
                                    ItemGetNumber(context, item::zdmOutputOptionTypeCFUnit) != 0
                                ? kMemoryMarkWithUnit
                                : kMemoryMark;
  // A page that does not fit is reason enough. One that fits still needs the fall-back when duplex
  // is offered and on, the memory equals the mark and the resolution item is 4.
  if (DrvApiPageFitsResolution(context) == 0) return 1;
  return DevmodeCapsHasDuplex(context) && ItemGetNumber(context, item::zdmFuncSelectDuplex) != 0 &&
                 ItemGetNumber(context, item::zdmPrinterMemory) == mark &&
                 ItemGetNumber(context, item::zdmDstResolutionBoth) == kResolutionBoth1200
             ? 1
             : 0;
}

void DrvApiSetCustomPaper(DriverContext* context, const std::uint8_t* record) {
  std::uint8_t* working = ContextGetDevmode(context);
  if (record == nullptr || working == nullptr) return;
  // The paper code goes in first. Width, length and flags are written after it, so they hold
  // whatever setting the item did to the same devmode, and DM_PAPERSIZE ends up cleared although a
  // code was stored.
  ItemSetValue(context, item::dmPaperSize, static_cast<std::int32_t>(ReadField<std::uint32_t>(record, 4)));
  DmSetShort(working, dm::kPaperWidth, ReadField<std::int16_t>(record, 8));
  DmSetShort(working, dm::kPaperLength, ReadField<std::int16_t>(record, 12));
  DmSetFields(working, (DmFields(working) | DM_PAPERLENGTH | DM_PAPERWIDTH) & ~static_cast<std::uint32_t>(DM_PAPERSIZE));
}

// Area 3 has the same size on both platforms.
std::uint32_t DevmodeGetArea3Size() { return 4144; }

std::uint8_t* ContextGetDevmodeArea3(DriverContext* context) {
  using namespace devmode_steps;
  std::uint8_t* working = ContextGetDevmode(context);
  if (working == nullptr) return nullptr;
  const std::uint32_t offset = ReadU16(working, kArea3OffsetAt);
  // Area 3 must end within the work size: an offset of 1000 needs at least 5144 bytes. The sum
  // cannot wrap, since the offset has 16 bits. Snapshot and Restore both accept the null returned
  // otherwise.
  return offset + DevmodeGetArea3Size() <= DevmodeGetWorkSize() ? working + offset : nullptr;
}

namespace devmode_steps {

// Null stands both for a missing source and for a failed allocation. Restore then does nothing, so
// a caller that relies on going back must check for it.
std::uint8_t* Snapshot(const std::uint8_t* from, std::uint32_t size) {
  if (from == nullptr) return nullptr;
  auto* copy = static_cast<std::uint8_t*>(MemAllocZero(size));
  if (copy != nullptr) std::memcpy(copy, from, size);
  return copy;
}

// `size` must be the size the copy was made with, as that many bytes are read from it. The copy is
// freed even when the target is missing.
void Restore(std::uint8_t* to, std::uint8_t* copy, std::uint32_t size, std::int16_t restore) {
  if (copy == nullptr) return;
  if (restore != 0 && to != nullptr) std::memcpy(to, copy, size);
  MemFree(copy);
}

}  // namespace devmode_steps

std::uint8_t* DrvApiSnapshotDevmode(DriverContext* context) {
  using namespace devmode_steps;
  return Snapshot(ContextGetDevmode(context), DevmodeGetSize());
}
void DrvApiRestoreDevmode(DriverContext* context, std::uint8_t* copy, std::int16_t restore) {
  using namespace devmode_steps;
  // Only the bytes go back; no rules or item fix-up run here.
  Restore(ContextGetDevmode(context), copy, DevmodeGetSize(), restore);
}
std::uint8_t* DrvApiSnapshotArea3(DriverContext* context) {
  using namespace devmode_steps;
  return Snapshot(ContextGetDevmodeArea3(context), DevmodeGetArea3Size());
}
void DrvApiRestoreArea3(DriverContext* context, std::uint8_t* copy, std::int16_t restore) {
  using namespace devmode_steps;
  // The place of area 3 is looked up again, so the copy goes where the working devmode puts the
  // area now, which need not be where it was taken from.
  Restore(ContextGetDevmodeArea3(context), copy, DevmodeGetArea3Size(), restore);
}

}  // namespace zema
