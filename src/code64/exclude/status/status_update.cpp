// The update after a status set: the rules of the settings the set touched run as they do after
// a control change, the working devmode is brought back into line, and every other status whose
// watched settings now differ from the copy taken before the set is reported, unless the rules
// hide the setting or kept it greyed all along (the user could not have caused that change).
#include <cstring>

#include "api/api_handles.h"
#include "api/api_levels.h"
#include "api/devmode_steps.h"
#include "api/setting_lookups.h"
#include "caps/caps_builders.h"
#include "caps/caps_query.h"
#include "context/context_open.h"
#include "context/context_parts.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "devmode/field_apply.h"
#include "devmode/public_layout.h"
#include "features/chapters/chapter_entries.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "model/model_image.h"
#include "model/model_lookup.h"
#include "model/rule_eval.h"
#include "resolve/resolve_rules.h"
#include "status/status_dispatch.h"
#include "status/status_items.h"
#include "status/status_modules.h"
#include "status/status_table.h"
#include "storage/item_persistence.h"
#include "storage/paths.h"
#include "modules/module_registry.h"
#include "system/memory.h"
#include "winsim/devmode.h"

namespace zema {
// Named for this file: the sources of a library are compiled together.
namespace status_update {

// Each pass rests on two snapshots that DrvPrepareStatusSet takes before a set handler runs: the
// saved devmode copy, and the hidden and greyed state of each watched setting. DrvUpdateAfterSet
// then runs the transactions of the set number, refreshes and applies the devmode, and walks the
// status rows of the current API level. For each other row, RowMarks goes through the watched
// settings and SettingMarks decides whether one counts, comparing live values with the saved ones.
// The number just set is judged separately by MarksItself. The chapter table has its own before
// and after comparison at the end.
constexpr int kRefreshAll = 3;
constexpr std::int32_t kSeparationLevel = 10;
constexpr std::int32_t kRotationLevel = 14;

// The alert action of a setting: its rule's alerts answered with button 1 as no dialog can ask,
// the first one whose condition holds and whose answer changes something.
void RunAlertAction(DriverContext* context, int setting) {
  // A setting without a node, a node without a rule and a rule without alerts all end here with
  // nothing run.
  ImageRecord node = ModelGetItemNode(setting, context);
  if (!node) return;
  ImageRecord rule = node.Follow(image_node::kRule);
  if (ImageRecord first = rule ? rule.Follow(image_rule::kAlerts) : ImageRecord{}) RuleRunFirstAlertAction(first, 1, context);
}

// Print method 10 names the job texts by field flag; each flag's text runs its rules.
void RunJobTransactions(DriverContext* context, const void* record) {
  if (!record) return;
  const std::uint32_t method = StatusRecordU32(record, 4);
  const std::uint32_t f = StatusRecordU32(record, 8);
  // Methods 4 to 7 carry no user ID, and the test on the next line also shuts out anything above
  // 10, which leaves 0 to 3 and 8 to 10. For example, method 3 with flags 0x105 runs zdmUserID for
  // bit 0x1 and then zdmStoredPassword once, although both bits of 0x104 are set.
  const bool user_method = method == 0 || method == 1 || method == 2 || method == 3 || method >= 8;
  if (user_method && method <= 10 && (f & 0x1)) StatusRunTransactions(context, item::zdmUserID);
  switch (method) {
    case 1:
      if (f & 0x82) StatusRunTransactions(context, item::zdmJOBPassword);
      break;
    case 3:
      if (f & 0x104) StatusRunTransactions(context, item::zdmStoredPassword);
      if (f & 0x8) StatusRunTransactions(context, item::zdmOwnerName);
      if (f & 0x10) StatusRunTransactions(context, item::zdmDocumentName);
      break;
    case 5:
      if (f & 0x20) StatusRunTransactions(context, item::zdmMergeFileName);
      break;
    case 7:
      if (f & 0x40) StatusRunTransactions(context, item::wdmOvlPath);
      break;
    case 8:
      if (f & 0x200) StatusRunTransactions(context, item::zdmDocumentName);
      break;
    case 9:
    case 10: {
      // Methods 9 and 10 run the same texts but flag them differently: the document name is 0x400
      // for 9 and 0x1000 for 10, the stored password 0x800 and 0x2000. Only 0x4000 is common to
      // both.
      const bool ten = method == 10;
      if (f & (ten ? 0x1000 : 0x400)) StatusRunTransactions(context, item::zdmDocumentName);
      if (f & (ten ? 0x2000 : 0x800)) StatusRunTransactions(context, item::zdmStoredPassword);
      if (f & 0x4000) StatusRunTransactions(context, item::zdmSharedPrnData);
      break;
    }
    default: break;
  }
}

// Transactions by status number beyond the main setting.
void RunStatusTransactions(DriverContext* context, std::uint32_t number, const void* record) {
  auto run = [&](std::initializer_list<int> settings) {
    for (int s : settings) StatusRunTransactions(context, s);
  };
  switch (number) {
    case 3:
      // wdmUIStart is raised only around the media type transaction. It is put back to 0, not to
      // the value it had before.
      ItemSetValue(context, item::wdmUIStart, 1);
      run({item::zdmMediaType});
      ItemSetValue(context, item::wdmUIStart, 0);
      break;
    case 10: RunJobTransactions(context, record); break;
    case 11: {
      run({item::zdmScaleType});
      // The type is read after its own transaction, so a rule that changed it decides which scales
      // run: 3 runs vertical then horizontal, 1 only horizontal, other types neither.
      const std::int32_t type = StatusValue(context, item::zdmScaleType);
      if (type == 3) run({item::zdmScaleV});
      if (type == 1 || type == 3) run({item::zdmScaleH});
      break;
    }
    case 14: run({item::zdmNUPPOSTKind, item::zdmNUPType}); break;
    case 15: run({item::zdmDuplexType}); break;
    case 19: run({item::zdmSortType}); break;
    case 20: run({item::zdmStapleType}); break;
    case 21: run({item::zdmPunchType}); break;
    case 35: run({item::zdmPlaneUseCMYKMagenta, item::zdmPlaneUseCMYKYellow, item::zdmPlaneUseCMYKBlack}); break;
    // This status goes through the alert of the colour mode setting instead of its transactions,
    // as 84 does for its own setting.
    case 39: RunAlertAction(context, item::zdmColorMode); break;
    case 51: run({item::zdmFoldType}); break;
    case 79:
      run({item::zdmFunc2SelectFoldingPunch, item::zdmFunc2SelectFoldingCorner, item::zdmFunc2SelectFoldingStamp,
           item::zdmFoldingType, item::zdmFoldingLongFanType, item::zdmFoldingCustomType, item::zdmFoldingProgramType});
      break;
    case 80: run({item::zdmPerfectBindPos}); break;
    case 81: run({item::zdmFuncSelectPrinterStamp}); break;
    case 82: run({item::zdmFunc2SelectCutForeEdge}); break;
    case 83: run({item::zdmFuncSelectFold}); break;
    case 84: RunAlertAction(context, item::zdmFunc2SelectCUD); break;
    case 262:
      // wdmCtrlWorkPrompt stays at 1 for the whole sequence, so the alert action and the later
      // macro transactions run under it too. A setting added to this case belongs between the two
      // calls.
      ItemSetValue(context, item::wdmCtrlWorkPrompt, 1);
      run({item::zdmUseUserMacro});
      RunAlertAction(context, item::zdmUseUserMacro);
      run({item::zdmPrintMacro, item::zdmBalanceMacro, item::zdmUserPrintMacro});
      ItemSetValue(context, item::wdmCtrlWorkPrompt, 0);
      break;
    default: break;
  }
}

// Steps 6 and 8: a user-defined size keeps its width and length in the public devmode, the
// record's for a paper-size set of size 256, else the ones the settings held before the refresh.
void KeepUserSize(DriverContext* context, std::uint32_t number, const void* record, bool user_size,
                  std::int32_t width, std::int32_t length) {
  // Must run after the devmode refresh, because it writes over the size fields in the devmode.
  // Unless the record supplies the size, both the settings before the refresh and the devmode
  // after it must name the user size, otherwise the devmode is left alone.
  std::uint8_t* devmode = ContextGetDevmode(context);
  if (!devmode) return;
  const bool from_record = number == 7 && record && StatusRecordU32(record, 4) == kStatusUserSize;
  if (from_record) {
    DmSetShort(devmode, dm::kPaperSize, kStatusUserSize);
    // Only the low 16 bits are kept and they are read as signed, as the devmode holds the size in
    // shorts: 2100 stays 2100, while 40000 would become -25536.
    width = static_cast<std::int16_t>(StatusRecordU32(record, 8) & 0xFFFF);
    length = static_cast<std::int16_t>(StatusRecordU32(record, 12) & 0xFFFF);
  } else if (!(user_size && DmShort(devmode, dm::kPaperSize) == kStatusUserSize)) {
    return;
  }
  DmSetShort(devmode, dm::kPaperWidth, width);
  DmSetShort(devmode, dm::kPaperLength, length);
  // With DM_PAPERSIZE cleared and both dimension bits set, the devmode marks width and length as
  // the source of the sheet size. SettingMarks looks for exactly these two bits when it judges row
  // 7.
  DmSetFields(devmode, (DmFields(devmode) | DM_PAPERWIDTH | DM_PAPERLENGTH) & ~static_cast<std::uint32_t>(DM_PAPERSIZE));
}

// The kind sits in bits 24 to 29 of the type word and the byte length in the low 16, so a type of
// 0x05000020 means kind 5 with 32 bytes. Changed uses the same length for its comparison.
bool IsTextKind(const ModelItem* item) {
  const std::uint32_t kind = (item->type >> 24) & 0x3F;
  return kind == kKindAnsiPassword || kind == kKindAnsi || kind == kKindWideName || kind == kKindWideRegistry ||
         kind == kKindAnsiRegistry || kind == kKindWideRegistry2;
}

// Compares by value alone, without the visibility tests of Counts or the text handling of Changed.
// A setting that has no item counts as unchanged.
bool Differs(DriverContext* context, int setting) {
  ModelItem* item = ItemFind(context, setting);
  return item && ItemDescGetValue(context, item) != ItemDescGetSavedValue(context, item);
}

// Changed: texts that exist on both sides and differ; other settings by value. `text` tells a
// changed text setting.
bool Changed(DriverContext* context, int setting, bool* text) {
  ModelItem* item = ItemFind(context, setting);
  *text = false;
  // A missing item is unchanged, and so is a text for which either pointer is null. The text flag
  // is set for each text setting found, changed or not, so it means something only together with a
  // true result.
  if (!item) return false;
  if (IsTextKind(item)) {
    *text = true;
    const std::uint8_t* now = ItemDescGetValuePtr(context, item);
    const std::uint8_t* saved = ItemDescGetSavedValuePtr(context, item);
    return now && saved && std::memcmp(now, saved, item->type & 0xFFFF) != 0;
  }
  return ItemDescGetValue(context, item) != ItemDescGetSavedValue(context, item);
}

// In SettingMarks a changed text from this list marks the row at once, before the switch filter
// and the hidden or greyed test are asked.
bool IsJobText(int setting) {
  switch (setting) {
    case item::zdmUserID: case item::zdmJOBPassword: case item::zdmStoredPassword: case item::zdmOwnerName:
    case item::zdmDocumentName: case item::zdmMergeFileName: case item::wdmOvlPath: return true;
    default: return false;
  }
}

// A setting without a node is reported as neither hidden nor disabled, so FilteredBySwitch does
// not silence a row on its account.
bool NodeHiddenOrDisabled(DriverContext* context, int setting) {
  ImageRecord node = ModelGetItemNode(setting, context);
  return node && (RuleIsOptionHidden(node, 0, context) || RuleIsOptionDisabled(node, 0, context));
}

// Step 9 of a setting: the switch filter of the row's switch-setting entry.
bool FilteredBySwitch(DriverContext* context, std::uint32_t number, int setting) {
  const StatusSwitchRow* entry = DrvStatusToSetting(number);
  // The switch setting itself is exempt, so that turning the switch can still be reported while
  // the settings behind it are silenced.
  if (!entry || entry->setting == setting) return false;
  if ((entry->flags & kSwitchQuietWhileOff) && NodeHiddenOrDisabled(context, entry->setting)) return true;
  return (entry->flags & kSwitchQuietSheetTypes) && StatusValue(context, entry->setting) == 0 &&
         (setting == item::zdmCoverType || setting == item::zdmMarkPaperType);
}

// Step 10: a changed related setting counts unless it is hidden now, or greyed now and before.
bool Counts(DriverContext* context, std::uint32_t number, int place, int setting) {
  // Greyed before and now does not count, but a setting that became greyed or was freed by the set
  // does. Without a node or a state entry there is nothing to judge by and the change counts. For
  // a variant the node is the variant's own, while the earlier state is that of the listed setting
  // at the same place.
  ImageRecord node = ModelGetItemNode(setting, context);
  RelatedSettingState* before = DrvApiRelatedState(DrvApiGetState(context), number, place);
  if (!node || !before) return true;
  if (RuleIsOptionHidden(node, 0, context)) return false;
  return !(RuleIsOptionDisabled(node, 0, context) && before->disabled != 0);
}

// For these rows RowMarks tests the variants of each watched setting for objects 0 to 2 as well as
// the setting itself.
bool ExpandsVariants(std::uint32_t number) {
  switch (number) {
    case 39: case 40: case 41: case 42: case 43: case 46: case 267: case 269: return true;
    default: return false;
  }
}

// Whether related setting r (at `place` of row `row`) marks the row.
bool SettingMarks(DriverContext* context, const StatusRecord& row, int place, int r) {
  // The exclusions come first, then the direct cases, then the full chain. A direct case needs
  // only a differing value and skips the text rule, the switch filter and Counts, so it is
  // reported even when the setting is hidden or greyed.
  const std::uint32_t i = row.number;
  if ((r == item::zdmExtOutput2SeparationSheet || r == item::zdmSeparationSheetCycle) &&
      DrvApiGetLevel() < kSeparationLevel)
    return false;
  bool direct = i == 265 || i == 268;
  if (i == 7 && (r == item::dmPaperLength || r == item::dmPaperWidth)) {
    const std::uint8_t* devmode = ContextGetDevmode(context);
    const std::uint32_t both = DM_PAPERLENGTH | DM_PAPERWIDTH;
    // Length and width count for row 7 only when the devmode holds both as non-zero and flags
    // both. One dimension alone does not describe a sheet.
    if (!devmode || DmShort(devmode, dm::kPaperLength) == 0 || DmShort(devmode, dm::kPaperWidth) == 0 ||
        (DmFields(devmode) & both) != both)
      return false;
    direct = true;
  }
  if (i == 11) {
    const std::int32_t type = StatusValue(context, item::zdmScaleType);
    // The vertical scale is ignored for types 0 to 2, and the horizontal one is compared directly
    // for type 2. With type 3 both take the normal chain.
    if (r == item::zdmScaleV && type >= 0 && type <= 2) return false;
    if (r == item::zdmScaleH && type == 2) direct = true;
  }
  if (i == 34) {
    // The kind of resolution list decides which setting matters: kind 0 ignores
    // zdmDstResolutionBoth, kind 1 ignores zdmDstResolutionW, and -1 silences the row altogether.
    const int kind = DrvGetResolutionListKind(context);
    if (kind == -1) return false;
    if (kind == 0 && r == item::zdmDstResolutionBoth) return false;
    if (kind == 1 && r == item::zdmDstResolutionW) return false;
  }
  if (direct) return Differs(context, r);
  bool text = false;
  if (!Changed(context, r, &text)) return false;
  if (text && IsJobText(r)) return true;
  if (FilteredBySwitch(context, i, r)) return false;
  return Counts(context, i, place, r);
}

// Stops at the first watched setting that marks the row, since one is enough. The list ends at its
// first 0 or after kStatusRelated entries.
bool RowMarks(DriverContext* context, const StatusRecord& row) {
  // The margin status counts only when its switch itself moved.
  if (row.number == 18 && !Differs(context, item::zdmFuncSelectMargin)) return false;
  for (int place = 0; place < kStatusRelated && row.related[place] != 0; ++place) {
    const int s = row.related[place];
    // The margin switch has already been tested above, so it is skipped here and another watched
    // setting must have changed too before the row is marked.
    if (row.number == 18 && s == item::zdmFuncSelectMargin) continue;
    if (SettingMarks(context, row, place, s)) return true;
    if (!ExpandsVariants(row.number)) continue;
    for (int object = 0; object < 3; ++object) {
      const int variant = DrvApiVariantOf(context, s, object);
      // A variant equal to the setting itself was tested just before and is skipped. The others
      // keep the place of the listed setting, because the state taken before the set is stored by
      // place.
      if (variant != s && SettingMarks(context, row, place, variant)) return true;
    }
  }
  return false;
}

// The value the setting holds after the rules ran, and the value the record asked for.
struct Pair {
  std::int32_t now, asked;
};
bool OneOf(std::int32_t now, std::int32_t asked, std::initializer_list<Pair> pairs) {
  for (const Pair& p : pairs)
    if (p.now == now && p.asked == asked) return true;
  return false;
}

// The number just set marks itself only where the rules turned its value into a neighbour.
bool MarksItself(DriverContext* context, const StatusRecord& row, const void* record) {
  // The pairs are read as result first, request second, and are not symmetric. A set of status 14
  // that asked for 2 and ended at 3 matches {3, 2} and marks itself, while one that asked for 3
  // and ended at 2 does not. A request that was kept matches no pair.
  const auto asked = static_cast<std::int32_t>(record ? StatusRecordU32(record, 4) : 0);
  switch (row.number) {
    case 14:
      return OneOf(StatusValue(context, item::zdmNUPType), asked,
                   {{1, 3}, {3, 1}, {3, 2}, {129, 130}, {130, 129}, {161, 163}, {163, 161}, {163, 162}});
    case 15:
      return OneOf(StatusValue(context, item::zdmDuplexType), asked,
                   {{18, 17}, {17, 18}, {17, 19}, {21, 20}, {20, 21}, {20, 22}});
    case 19: {
      // An answer of -1 or 0 rules the mark out. Otherwise the separation sheet must be on and the
      // cycle at offset 12 of the record must differ from the one now held.
      const std::int32_t sheets = DrvQueryCaps(DrvApiGetState(context)->handle, kStatusCapsSeparationSheet, nullptr);
      return sheets != -1 && sheets != 0 && StatusValue(context, item::zdmExtOutput2SeparationSheet) != 0 && record &&
             static_cast<std::int32_t>(StatusRecordU32(record, 12)) !=
                 StatusValue(context, item::zdmSeparationSheetCycle);
    }
    case 67:
      return asked != StatusValue(context, item::zdmFuncSelectChapter);
    case 28:
      // From level 14 on, the rotation must have moved together with at least one of the two
      // layouts; a rotation change alone does not mark the status.
      return DrvApiGetLevel() >= kRotationLevel && Differs(context, item::zdmRotationMode) &&
             (Differs(context, item::zdmNupLayout) || Differs(context, item::zdmBookLayout));
    default: return false;
  }
}

// Status 66 reports the cover status whose switch the reverse-cover output belongs to.
void MarkReverseCover(DriverContext* context, void* changed) {
  // Status 64 is preferred when its switch is present, visible and enabled. For 65 it is enough
  // that the model has the node, whether or not it can be used.
  if (!Differs(context, item::zdmExtOutput2ReverseCoverOutside)) return;
  auto offered = [&](int setting) {
    ImageRecord node = ModelGetItemNode(setting, context);
    return node && !RuleIsOptionHidden(node, 0, context) && !RuleIsOptionDisabled(node, 0, context);
  };
  if (offered(item::zdmFuncSelectBack)) DrvStatusMarkChanged(changed, 64);
  else if (ModelGetItemNode(item::zdmFuncSelectReverseCover, context)) DrvStatusMarkChanged(changed, 65);
}

// Visits the low range and then the high range, each cut off at the limit of the current API level
// and at the end of the table. Rows that are not supported are passed over, so neither the
// snapshot nor the report touches them.
template <class Visit>
void ForEachRow(Visit visit) {
  const ApiLimitRow& limits = DrvApiLimitRow(DrvApiGetLevel());
  for (std::uint32_t n = 1; n <= limits.status_low && n <= kStatusLastLowNumber; ++n)
    if (const StatusRecord* row = DrvStatusRowOf(n); row && row->supported) visit(*row);
  for (std::uint32_t n = kStatusFirstHighNumber; n <= limits.status_high && n <= kStatusLastHighNumber; ++n)
    if (const StatusRecord* row = DrvStatusRowOf(n); row && row->supported) visit(*row);
}

}  // namespace status_update

void DrvSaveArea3Settings(DriverContext* context) { PrnDataSaveItems(context->printer, context, 3, 2); }

// Records the state that Counts later reads as the earlier one, so it has to run before the set
// changes anything. Each entry is zeroed first; a setting without a node therefore reads as
// visible and enabled instead of keeping an older answer.
void DrvRefreshRelatedState(DriverContext* context) {
  using namespace status_update;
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

// To be called before the set handler. The old copy is released first, so that later comparisons
// measure this set alone and not the ones before it. If no new copy can be made, the related state
// is not refreshed either.
void DrvPrepareStatusSet(DriverContext* context) {
  DevmodeFreeSavedCopy(context);
  if (!DevmodeMakeSavedCopy(context)) return;
  DrvRefreshRelatedState(context);
}

// Needs the copy made by DrvPrepareStatusSet and does nothing without it. The transactions may
// alter further settings, so the devmode is refreshed from the items only after them, and rows are
// compared only once the devmode has been applied and the modules revalidated.
void DrvUpdateAfterSet(DriverContext* context, const StatusRecord* row, const void* record, void* changed) {
  using namespace status_update;
  if (!row || !context->work || !context->work->saved_devmode) return;
  // The mode is dropped to 0 for the whole update and set back at the very end, only if it was 1
  // on entry. An early return added in between would leave it off.
  const bool ui_mode = StatusValue(context, item::zdmUIModeChange) == 1;
  if (ui_mode) ItemSetValue(context, item::zdmUIModeChange, 0);
  // The chapter table before the update; without memory for it nothing of the update runs.
  std::uint8_t* chapters = nullptr;
  bool copied = true;
  if (const std::uint8_t* table = ChapterArray(context)) {
    // One entry more than the number of slots is copied, so 10 slots take 11 entries.
    const std::size_t bytes = static_cast<std::size_t>(ChapterSlots(context) + 1) * kChapterEntryBytes;
    chapters = static_cast<std::uint8_t*>(MemAllocUnfilled(bytes));
    copied = chapters != nullptr;
    if (chapters) std::memcpy(chapters, table, bytes);
  }
  if (copied) {
    StatusRunTransactions(context, static_cast<int>(row->main_setting & 0xFFFF));
    RunStatusTransactions(context, row->number, record);
    PrnDataSaveItem(context->printer, context, ItemFind(context, item::zdmPrnMethod), PathGetSettingsIni(context));
    // The size is read after the transactions, which may change it, and before the refresh.
    // KeepUserSize writes it back afterwards.
    const bool user_size = StatusValue(context, item::dmPaperSize) == kStatusUserSize;
    const std::int32_t width = user_size ? StatusValue(context, item::dmPaperWidth) : 0;
    const std::int32_t length = user_size ? StatusValue(context, item::dmPaperLength) : 0;
    if (std::uint8_t* devmode = ContextGetDevmode(context)) DevmodeRefreshFromItems(devmode, context, kRefreshAll);
    KeepUserSize(context, row->number, record, user_size, width, length);
    if (row->number == 35 && DrvApiGetLevel() < kApiFullBitSetLevel) ItemSetValue(context, item::zdmUseUserMacro, 1);
    DrvApiApplyDevmode(context, nullptr);
    ModuleRevalidateAll(context);
  }
  // A caller may pass no report; the settings are updated all the same and only the walk over the
  // rows is left out.
  if (copied && changed) {
    std::memset(changed, 0, DrvStatusBitsLength());
    ForEachRow([&](const StatusRecord& other) {
      // The row just set never goes through RowMarks, as its own settings naturally differ from
      // the copy.
      if (other.number == row->number) {
        if (MarksItself(context, other, record)) DrvStatusMarkChanged(changed, other.number);
        if (other.number == 66) MarkReverseCover(context, changed);
        return;
      }
      if (RowMarks(context, other)) DrvStatusMarkChanged(changed, other.number);
    });
  }
  // Whatever was set, a chapter table that moved is reported and saved. The save does not wait
  // for the caller's changed bits: the next chapter set reads the list afresh from the stored
  // settings, so an edit left unsaved would be lost there.
  if (copied) {
    DrvModuleRecord compare{};
    compare.tables[0] = chapters;
    compare.tables[1] = ChapterArray(context);
    // Without a table before the update there is nothing to compare and nothing counts as moved.
    // Otherwise the operation must succeed and also answer 1 in a[2].
    const bool moved = chapters && DrvModuleOperation(context, kModuleChapterDiffer, &compare) == 1 && compare.a[2] == 1;
    if (moved) DrvStatusMarkChanged(changed, 67);
    // A set of status 67 is saved even when the table compares as equal.
    if (moved || row->number == 67) DrvSaveArea3Settings(context);
  }
  MemFree(chapters);
  if (ui_mode) ItemSetValue(context, item::zdmUIModeChange, 1);
}

}  // namespace zema
