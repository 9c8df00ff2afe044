// Layout and finishing status items: scaling, cover, slip sheet, N-up, duplex, binding margin,
// sort, staple, punch and paper rotation. A switchable item's record carries its on/off switch
// at offset 28; with the switch off only the function's switch setting is turned off and nothing
// else in the record is looked at. Lengths travel in 0.1 mm and are stored in 1200-dpi dots.
#include <initializer_list>
#include <vector>

#include "api/api_errors.h"
#include "api/api_levels.h"
#include "api/devmode_steps.h"
#include "caps/caps_builders.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "devmode/field_apply.h"
#include "items/item_access.h"
#include "items/item_checks.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "items/item_units.h"
#include "model/model_lookup.h"
#include "model/rule_eval.h"
#include "resolve/working_copy.h"
#include "status/status_items.h"
#include "status/status_table.h"

namespace zema {
// Named for this file: the sources of a library are compiled together.
namespace status_layout {

// The capability that lists the duplex types; StatusLayoutSet reads it while duplex is locked.
constexpr std::uint32_t kCapsDuplexTypes = 104;
// The lowest API level at which SetNup takes the N-up kinds 10 and 11.
constexpr std::int32_t kNupKindLevel = 15;
// Types from here up carry no line value, so SetNup and the verify skip offset 8 for them.
constexpr std::int32_t kFirstPosterType = 32769;

void Put(void* record, std::uint32_t offset, std::int32_t value) {
  if (record) StatusRecordSetU32(record, offset, static_cast<std::uint32_t>(value));
}

std::int32_t Switch(const void* record) { return StatusRecordI32(record, kStatusSwitchOffset); }

// The test for set and verify: a setting that is hidden or disabled is passed over, and its field
// in the record is ignored.
bool Offered(DriverContext* context, int setting) {
  ImageRecord node = ModelGetItemNode(setting, context);
  return node && !RuleIsOptionHidden(node, 0, context) && !RuleIsOptionDisabled(node, 0, context);
}
// The looser test for a get: a disabled setting still reports its value, and only a hidden or
// undescribed one reads as 0.
bool Shown(DriverContext* context, int setting) {
  ImageRecord node = ModelGetItemNode(setting, context);
  return node && !RuleIsOptionHidden(node, 0, context);
}

// The verify every switchable item starts with: -1 without a switch setting, 1 with the switch
// off, -1 when the function did not stay on; 0 means "compare the fields".
std::int32_t SwitchVerdict(DriverContext* context, std::uint32_t number, const void* record) {
  // A status without a switch setting cannot be verified this way. That is why StatusLayoutVerify
  // deals with paper rotation before it calls this.
  const int s = StatusSwitchSetting(number);
  if (s == 0) return -1;
  if (Switch(record) == 0) return 1;
  return StatusValue(context, s) == 0 ? -1 : 0;
}

bool AllMatch(DriverContext* context, std::initializer_list<std::pair<int, std::int32_t>> pairs) {
  for (const auto& [setting, value] : pairs)
    if (StatusValue(context, setting) != value) return false;
  return true;
}

// Types 1 and 3 use the value at offset 8, type 3 also the one at offset 12, and centring counts
// from version 2. A version 1 record of type 1 thus checks and stores the type and offset 8 and
// leaves the rest alone. The refusals come before the first write, so a refused record changes
// nothing here.
std::int32_t SetScale(DriverContext* context, const void* record, std::uint32_t version) {
  const std::int32_t type = StatusRecordI32(record, 4), h = StatusRecordI32(record, 8), v = StatusRecordI32(record, 12),
                     centre = StatusRecordI32(record, 16);
  if (StatusValueRefused(context, item::zdmScaleType, type)) return -1;
  if ((type == 1 || type == 3) && StatusValueRefused(context, item::zdmScaleH, h)) return -1;
  if (type == 3 && StatusValueRefused(context, item::zdmScaleV, v)) return -1;
  if ((type == 1 || type == 3) && version >= 2 && StatusValueRefused(context, item::zdmScaleCentering, centre))
    return -1;
  ItemSetValue(context, item::zdmScaleType, type);
  if (type == 1 || type == 3) {
    ItemSetValue(context, item::zdmScaleH, h);
    if (type == 3) ItemSetValue(context, item::zdmScaleV, v);
    if (version >= 2) ItemSetValue(context, item::zdmScaleCentering, centre);
  }
  ItemSetValue(context, item::zdmFuncSelectScale, Switch(record));
  // Type 2 takes no percentages from the record. The fixup runs last, once both the type and the
  // switch are in place.
  if (type == 2) ItemFixupAfterChange(context, 1);
  return 1;
}

// Cover (12) and slip sheet (13): a type and its tray.
std::int32_t SetSheet(DriverContext* context, std::uint32_t number, const void* record) {
  const bool cover = number == 12;
  const int type_setting = cover ? item::zdmCoverType : item::zdmMarkPaperType;
  const int tray_setting = cover ? item::zdmCoverInputTray : item::zdmMPInputTray;
  const std::int32_t type = StatusRecordI32(record, 4), tray = StatusRecordI32(record, 8);
  // Each value must first pass the model by itself; the checks below then judge the type in
  // combination with other settings.
  if (StatusValueRefused(context, type_setting, type) || StatusValueRefused(context, tray_setting, tray)) return -1;
  if (cover) {
    // The type is judged with the tray in place; the trial is put back either way.
    WorkingCopy settings(context);
    // Without a copy to go back to, the trial would leave its tray in the settings, so the set
    // stops here.
    if (!settings.taken()) return StatusSetError(context, kApiErrorFailed), -1;
    ItemSetValue(context, item::zdmCoverInputTray, tray);
    // Type 3 fails only on a disabled result here. The test below is stricter, but applies only
    // while duplex is on with a type from 17 to 19.
    if (type == 3 && DrvIsValueAllowed(context, item::zdmCoverType, type) == kCheckDisabled) return -1;
    const std::int32_t duplex = StatusValue(context, item::zdmDuplexType);
    if (StatusValue(context, item::zdmFuncSelectDuplex) != 0 && duplex >= 17 && duplex <= 19 &&
        DrvIsValueAllowed(context, item::zdmCoverType, type) != kCheckValid)
      return -1;
  } else if (DrvIsValueAllowed(context, item::zdmMarkPaperType, type) != kCheckValid) {
    return -1;
  }
  // The cover's trial has been undone by now, so the tray is written again together with the type.
  ItemSetValue(context, type_setting, type);
  ItemSetValue(context, tray_setting, tray);
  ItemSetValue(context, StatusSwitchSetting(number), Switch(record));
  return 1;
}

// The N-up kind a type belongs to; 0 leaves the kind alone.
std::int32_t NupKindOf(std::int32_t type) {
  switch (type) {
    case 1: case 2: case 3: return 1;
    case 33: case 34: case 37: case 38: return 2;
    case 65: case 66: case 69: case 70: return 3;
    case 97: case 98: case 101: case 102: return 4;
    case 129: case 130: return 11;
    case 161: case 162: case 163: return 10;
    case 32769: case 32770: case 32771: case 32772: return 9;
    default: return 0;
  }
}

// The kind is changed before the type is tried, because the trial has to run with the kind the
// type belongs to. From that point a refusal must put the old kind back.
std::int32_t SetNup(DriverContext* context, const void* record, std::uint32_t version) {
  const std::int32_t type = StatusRecordI32(record, 4), line = StatusRecordI32(record, 8);
  if (StatusValueRefused(context, item::zdmNUPType, type)) return -1;
  const std::int32_t kind_before = StatusValue(context, item::zdmNUPPOSTKind);
  if (const std::int32_t kind = NupKindOf(type); kind != 0) {
    // These two refusals come before the kind is written, so there is nothing to restore yet.
    if ((kind == 10 || kind == 11) && DrvApiGetLevel() < kNupKindLevel) return -1;
    if (StatusValueRefused(context, item::zdmNUPPOSTKind, kind)) return -1;
    ItemSetValue(context, item::zdmNUPPOSTKind, kind);
  }
  // A version 2 record of type 33 has its line checked and stored; one of type 32769 does not, and
  // neither does a version 1 record.
  const bool with_line = version >= 2 && type < kFirstPosterType;
  if (!DrvTryFunctionValue(context, 14, item::zdmFuncSelectNup, item::zdmNUPType, type) ||
      (with_line && StatusValueRefused(context, item::zdmNUPLine, line))) {
    // The trial puts back its own changes, but the kind was written before it and has to be
    // restored here.
    ItemSetValue(context, item::zdmNUPPOSTKind, kind_before);
    return -1;
  }
  // The trial left nothing behind, so the accepted type is stored now, and the switch follows once
  // the type and line are set.
  ItemSetValue(context, item::zdmNUPType, type);
  if (with_line) ItemSetValue(context, item::zdmNUPLine, line);
  ItemSetValue(context, item::zdmFuncSelectNup, Switch(record));
  return 1;
}

// Checks the type by itself, then with the function on under the model's rules, then the margins.
// The settings are written after the last refusal.
std::int32_t SetDuplex(DriverContext* context, const void* record) {
  const std::int32_t type = StatusRecordI32(record, 4);
  // The record's lengths are converted before the model sees them, because the model's ranges are
  // in dots: 254 tenths of a millimetre are one inch, or 1200 dots.
  const std::int32_t odd = StatusTenthsToDots(StatusRecordI32(record, 8)),
                     even = StatusTenthsToDots(StatusRecordI32(record, 12));
  if (StatusValueRefused(context, item::zdmDuplexType, type)) return -1;
  if (!DrvTryFunctionValue(context, 15, item::zdmFuncSelectDuplex, item::zdmDuplexType, type)) return -1;
  // Binding margins come with the types 1-3 only where the model describes them: a model without
  // margin settings would otherwise refuse every duplex type it lists.
  const bool bound = type >= 1 && type <= 3 && ModelGetItemNode(item::zdmMarginOdd, context);
  if (bound &&
      (StatusValueRefused(context, item::zdmMarginOdd, odd) || StatusValueRefused(context, item::zdmMarginEven, even)))
    return -1;
  ItemSetValue(context, item::zdmDuplexType, type);
  ItemSetValue(context, item::zdmFuncSelectDuplex, Switch(record));
  // The public duplex field is derived from the two settings above, so it is refreshed after both
  // have been written.
  StatusRefreshDuplex(context);
  if (bound) {
    // A bound type turns the margin function on even if both margins are 0. Otherwise a get would
    // report 0 for margins that had been stored.
    ItemSetValue(context, item::zdmFuncSelectMargin, 1);
    ItemSetValue(context, item::zdmMarginOdd, odd);
    ItemSetValue(context, item::zdmMarginEven, even);
  }
  return 1;
}

// A binding-margin value the model checks; a setting the model does not describe (a printer that
// shifts one way only has no direction and no vertical shift) takes only the value it holds, so a
// record read back is taken again and nothing the printer cannot do is stored.
bool MarginValueRefused(DriverContext* context, int setting, std::int32_t value) {
  if (!ModelGetItemNode(setting, context)) return value != StatusValue(context, setting);
  return StatusValueRefused(context, setting, value);
}

// The direction and the vertical shift may be missing from the model, but the horizontal shift may
// not: it goes straight to the model's check.
std::int32_t SetMargin(DriverContext* context, const void* record) {
  const std::int32_t dir = StatusRecordI32(record, 4);
  const std::int32_t x = StatusTenthsToDots(StatusRecordI32(record, 8)),
                     y = StatusTenthsToDots(StatusRecordI32(record, 12));
  if (MarginValueRefused(context, item::zdmShiftDir, dir) || StatusValueRefused(context, item::zdmShiftMarginX, x) ||
      MarginValueRefused(context, item::zdmShiftMarginY, y))
    return -1;
  ItemSetValue(context, item::zdmShiftDir, dir);
  ItemSetValue(context, item::zdmShiftMarginX, x);
  ItemSetValue(context, item::zdmShiftMarginY, y);
  // Turned on whatever offset 28 holds, because StatusLayoutSet does not treat that field as a
  // switch for this status.
  ItemSetValue(context, item::zdmFuncSelectMargin, 1);
  return 1;
}

// Decides whether the separation sheet fields count. Set, verify and get all ask it, so the three
// agree on which fields are in use.
bool SeparationSheets(DriverContext* context) {
  const std::int32_t answer = StatusCaps(context, kStatusCapsSeparationSheet);
  return answer != -1 && answer != 0;
}

// Without separation sheets, or in version 1, offsets 8 and 12 are ignored. The cycle is checked
// and stored only when the sheet value is 1, so another sheet value leaves the stored cycle alone.
std::int32_t SetSort(DriverContext* context, const void* record, std::uint32_t version) {
  const std::int32_t type = StatusRecordI32(record, 4), sheet = StatusRecordI32(record, 8),
                     cycle = StatusRecordI32(record, 12);
  if (StatusValueRefused(context, item::zdmSortType, type)) return -1;
  const bool sheets = version >= 2 && SeparationSheets(context);
  if (sheets && (StatusValueRefused(context, item::zdmExtOutput2SeparationSheet, sheet) ||
                 (sheet == 1 && StatusValueRefused(context, item::zdmSeparationSheetCycle, cycle))))
    return -1;
  ItemSetValue(context, item::zdmSortType, type);
  if (sheets) {
    ItemSetValue(context, item::zdmExtOutput2SeparationSheet, sheet);
    if (sheet == 1) ItemSetValue(context, item::zdmSeparationSheetCycle, cycle);
  }
  ItemSetValue(context, item::zdmFuncSelectSort, Switch(record));
  return 1;
}

// Staple (20) and punch (21).
int TypeSettingOf(std::uint32_t number) { return number == 20 ? item::zdmStapleType : item::zdmPunchType; }

std::int32_t SetFinisher(DriverContext* context, std::uint32_t number, const void* record) {
  const int setting = TypeSettingOf(number), s = StatusSwitchSetting(number);
  const std::int32_t type = StatusRecordI32(record, 4);
  // A type the model lists can still clash with other settings once the function is on. The trial
  // finds that out before anything is stored.
  if (StatusValueRefused(context, setting, type) || !DrvTryFunctionValue(context, number, s, setting, type)) return -1;
  ItemSetValue(context, setting, type);
  ItemSetValue(context, s, Switch(record));
  return 1;
}

// Paper rotation: the layouts count only where their setting is defined and usable.
std::int32_t SetRotation(DriverContext* context, const void* record, std::uint32_t version) {
  const std::int32_t rotation = StatusRecordI32(record, 4), mode = StatusRecordI32(record, 8);
  const std::int32_t nup = StatusRecordI32(record, 12), book = StatusRecordI32(record, 16);
  if (version <= 1) {
    if (StatusValueRefused(context, item::zdmExtOutputPaperRotation, rotation)) return -1;
    ItemSetValue(context, item::zdmExtOutputPaperRotation, rotation);
    return 1;
  }
  if (StatusValueRefused(context, item::zdmRotationMode, mode)) return -1;
  // Mode 2 is handled alike from version 2 on: the rotation is checked before either value is
  // written.
  if (mode == 2) {
    if (StatusValueRefused(context, item::zdmExtOutputPaperRotation, rotation)) return -1;
    ItemSetValue(context, item::zdmExtOutputPaperRotation, rotation);
    ItemSetValue(context, item::zdmRotationMode, mode);
    return 1;
  }
  if (version == 2) {
    ItemSetValue(context, item::zdmRotationMode, mode);
    return 1;
  }
  // In version 3 a mode other than 1 or 2 is accepted without being stored. VerifyRotation answers
  // 1 for the same case, so the two have to change together.
  if (mode != 1) return 1;
  // The mode is stored first, so that the layouts below are judged with it in place.
  ItemSetValue(context, item::zdmRotationMode, mode);
  for (const auto& [setting, value] : {std::pair{item::zdmNupLayout, nup}, std::pair{item::zdmBookLayout, book}}) {
    // A layout that is not offered is skipped and does not fail the set; its value in the record
    // has no effect.
    if (!Offered(context, setting)) continue;
    if (StatusValueRefused(context, setting, value)) return -1;
    ItemSetValue(context, setting, value);
  }
  return 1;
}

// Follows the branches of SetRotation, so that a field the set ignored is not compared. Comparing
// it would fail a record that had been accepted.
std::int32_t VerifyRotation(DriverContext* context, const void* record, std::uint32_t version) {
  const std::int32_t rotation = StatusRecordI32(record, 4), mode = StatusRecordI32(record, 8);
  if (version <= 1) return AllMatch(context, {{item::zdmExtOutputPaperRotation, rotation}}) ? 1 : -1;
  if (mode == 2)
    return AllMatch(context, {{item::zdmExtOutputPaperRotation, rotation}, {item::zdmRotationMode, mode}}) ? 1 : -1;
  if (version == 3 && mode != 1) return 1;  // nothing was stored
  if (StatusValue(context, item::zdmRotationMode) != mode) return -1;
  if (version == 3) {
    // A layout that is not offered was not stored, so a difference in its field does not count.
    if (Offered(context, item::zdmNupLayout) && StatusValue(context, item::zdmNupLayout) != StatusRecordI32(record, 12))
      return -1;
    if (Offered(context, item::zdmBookLayout) &&
        StatusValue(context, item::zdmBookLayout) != StatusRecordI32(record, 16))
      return -1;
  }
  return 1;
}

}  // namespace status_layout

// Handles what the statuses share, which is the version, the locks and switching off, before it
// passes the record to the function for its number. Those functions can therefore count on a
// switch that is on wherever offset 28 is one.
std::int32_t StatusLayoutSet(DriverContext* context, std::uint32_t number, void* record, void*, std::int32_t) {
  using namespace status_layout;
  const std::uint32_t version = StatusSetVersion(number, record);
  if (!StatusVersionAllowed(number, version)) return -1;
  // N-up off is refused while the N-up kind is locked; duplex must stay in the listed types.
  if (number == 14 && ItemIsNupKindLocked(context) && StatusRecordI32(record, 4) == 0) return -1;
  // While duplex is locked the type must be one the capability lists. This comes before the
  // switch-off path, so a record that turns duplex off is also held to the list.
  if (number == 15 && ItemIsDuplexLocked(context)) {
    std::vector<std::int32_t> types;
    if (!StatusCapsList(context, kCapsDuplexTypes, &types)) return -1;
    bool listed = false;
    for (std::int32_t t : types) listed = listed || t == StatusRecordI32(record, 4);
    if (!listed) return -1;
  }
  const int s = StatusSwitchSetting(number);
  // Margin and rotation are exempt: SetMargin turns its function on regardless, and offset 28 of a
  // rotation record is not read as a switch. For the others an off switch ends here, and the type
  // and lengths stored earlier are kept.
  if (number != 18 && number != 28 && s != 0 && Switch(record) == 0) {
    ItemSetValue(context, s, 0);
    // The public duplex field would still show duplex as on if it were not refreshed here too.
    if (number == 15) StatusRefreshDuplex(context);
    return 1;
  }
  switch (number) {
    case 11: return SetScale(context, record, version);
    case 12: case 13: return SetSheet(context, number, record);
    case 14: return SetNup(context, record, version);
    case 15: return SetDuplex(context, record);
    case 18: return SetMargin(context, record);
    case 19: return SetSort(context, record, version);
    case 20: case 21: return SetFinisher(context, number, record);
    case 28: return SetRotation(context, record, version);
    default: return -1;
  }
}

// Confirms that the values a set stored are still there. It compares the fields the matching set
// function wrote and skips those that the version or the type left out.
std::int32_t StatusLayoutVerify(DriverContext* context, std::uint32_t number, void* record, void*, std::int32_t) {
  using namespace status_layout;
  const std::uint32_t version = StatusSetVersion(number, record);
  if (number == 28) return VerifyRotation(context, record, version);
  // An answer other than 0 is final: with the switch off there is nothing left to compare, and a
  // function that did not stay on has failed.
  if (const std::int32_t verdict = SwitchVerdict(context, number, record); verdict != 0) return verdict;
  const std::int32_t type = StatusRecordI32(record, 4);
  switch (number) {
    case 11: {
      if (StatusValue(context, item::zdmScaleType) != type) return -1;
      // The same type and version conditions as in SetScale; a field that was ignored there must
      // not be compared here.
      if ((type == 1 || type == 3) && StatusValue(context, item::zdmScaleH) != StatusRecordI32(record, 8)) return -1;
      if (type == 3 && StatusValue(context, item::zdmScaleV) != StatusRecordI32(record, 12)) return -1;
      if ((type == 1 || type == 3) && version >= 2 &&
          StatusValue(context, item::zdmScaleCentering) != StatusRecordI32(record, 16))
        return -1;
      return 1;
    }
    case 12:
      return AllMatch(context, {{item::zdmCoverType, type}, {item::zdmCoverInputTray, StatusRecordI32(record, 8)}})
                 ? 1
                 : -1;
    case 13:
      return AllMatch(context, {{item::zdmMarkPaperType, type}, {item::zdmMPInputTray, StatusRecordI32(record, 8)}})
                 ? 1
                 : -1;
    case 14:
      // Only the line is compared for N-up, so version 1 records and poster types pass as soon as
      // the function has stayed on.
      if (version <= 1 || type >= kFirstPosterType) return 1;
      return StatusValue(context, item::zdmNUPLine) == StatusRecordI32(record, 8) ? 1 : -1;
    case 19:
      // The sheet value alone is compared here, not the sort type or the cycle.
      if (version <= 1 || !SeparationSheets(context)) return 1;
      return StatusValue(context, item::zdmExtOutput2SeparationSheet) == StatusRecordI32(record, 8) ? 1 : -1;
    default: return -1;
  }
}

std::int32_t StatusLayoutGet(DriverContext* context, std::uint32_t number, void* record, std::uint32_t version) {
  using namespace status_layout;
  // Scaling answers every version it has without a level check; the others check it.
  if (number != 11 && !StatusVersionAllowed(number, version)) return StatusSetError(context, kApiErrorRecordLevel), -1;
  // A call without a record asks for the size, which is the same for each status in this function.
  if (!record) return kStatusPlainSize;
  const int s = StatusSwitchSetting(number);
  // The switch goes into its field before the status's own values, and a status without a switch
  // setting leaves offset 28 untouched.
  if (s != 0) Put(record, kStatusSwitchOffset, StatusValue(context, s));
  switch (number) {
    case 11:
      Put(record, 4, StatusValue(context, item::zdmScaleType));
      Put(record, 8, StatusValue(context, item::zdmScaleH));
      Put(record, 12, StatusValue(context, item::zdmScaleV));
      if (version >= 2) Put(record, 16, StatusValue(context, item::zdmScaleCentering));
      // The fixup runs after the fields have been copied, so the record holds the values from
      // before it.
      if (StatusValue(context, item::zdmScaleType) == 2) ItemFixupAfterChange(context, 1);
      break;
    case 12:
      Put(record, 4, StatusValue(context, item::zdmCoverType));
      Put(record, 8, StatusValue(context, item::zdmCoverInputTray));
      break;
    case 13:
      Put(record, 4, StatusValue(context, item::zdmMarkPaperType));
      Put(record, 8, StatusValue(context, item::zdmMPInputTray));
      break;
    case 14:
      Put(record, 4, StatusValue(context, item::zdmNUPType));
      // Version 1 has no line field, so offset 8 is left as the caller passed it.
      if (version >= 2) Put(record, 8, StatusValue(context, item::zdmNUPLine));
      break;
    case 15: {
      // Margins stay stored while their function is off, but are reported as 0 because they have
      // no effect then. The margin shift below does the same.
      const bool margin = StatusValue(context, item::zdmFuncSelectMargin) != 0;
      Put(record, 4, StatusValue(context, item::zdmDuplexType));
      Put(record, 8, margin ? StatusDotsToTenths(StatusValue(context, item::zdmMarginOdd)) : 0);
      Put(record, 12, margin ? StatusDotsToTenths(StatusValue(context, item::zdmMarginEven)) : 0);
      break;
    }
    case 18: {
      const bool margin = StatusValue(context, item::zdmFuncSelectMargin) != 0;
      Put(record, 4, StatusValue(context, item::zdmShiftDir));
      Put(record, 8, margin ? StatusDotsToTenths(StatusValue(context, item::zdmShiftMarginX)) : 0);
      Put(record, 12, margin ? StatusDotsToTenths(StatusValue(context, item::zdmShiftMarginY)) : 0);
      break;
    }
    case 19: {
      Put(record, 4, StatusValue(context, item::zdmSortType));
      if (version >= 2) {
        const bool sheets = SeparationSheets(context);
        // Without separation sheets both fields read 0 and do not show a value left in the
        // settings.
        Put(record, 8, sheets ? StatusValue(context, item::zdmExtOutput2SeparationSheet) : 0);
        Put(record, 12, sheets ? StatusValue(context, item::zdmSeparationSheetCycle) : 0);
      }
      break;
    }
    case 20:
    case 21:
      Put(record, 4, StatusValue(context, TypeSettingOf(number)));
      break;
    case 28:
      Put(record, 4, StatusValue(context, item::zdmExtOutputPaperRotation));
      if (version >= 2) Put(record, 8, StatusValue(context, item::zdmRotationMode));
      if (version >= 3) {
        // A layout that is hidden or not described by the model reads as 0, while a disabled one
        // still shows its value.
        Put(record, 12, Shown(context, item::zdmNupLayout) ? StatusValue(context, item::zdmNupLayout) : 0);
        Put(record, 16, Shown(context, item::zdmBookLayout) ? StatusValue(context, item::zdmBookLayout) : 0);
      }
      break;
    default: return -1;
  }
  return kStatusPlainSize;
}

}  // namespace zema
