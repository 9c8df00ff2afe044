// Output status items: plain output options (fit to A4, EMF spooling, paper face, page
// separation, near-standard output, printer stamp, CUD, printer side, margin overlap), the
// orientation for the manual tray, index-paper rotation, back and reverse covers, the media type
// of covers and inserts, and the binding-margin companions (edge and corner binding, crop marks,
// creep margins), which need the binding margin usable and turn it on.
#include "api/api_errors.h"
#include "api/api_printer.h"
#include "api/devmode_steps.h"
#include "caps/caps_builders.h"
#include "items/item_access.h"
#include "items/item_checks.h"
#include "items/item_ids.h"
#include "model/rule_eval.h"
#include "status/status_items.h"
#include "status/status_table.h"

namespace zema {
// Named for this file: the sources of a library are compiled together.
namespace status_output {

// Writes, checks and reads back a group of numbered output options through a caller's record whose
// 32-bit fields are addressed by byte offset. Set passes a gate and then branches by number:
// options made of several settings have their own branches, the two covers share a set of
// table-driven functions, and the remaining numbers take a plain path of one value for one
// setting. Verify and Get switch over the same numbers and rely on the same mapping between record
// fields and settings, so a changed branch in one usually needs its counterpart changed. Set and
// Verify answer 1 or -1; Get answers the record size or -1.
constexpr std::uint32_t kCapsPrinterSide = 280;
constexpr std::uint32_t kPageSeparationFunction = 0x200;
constexpr std::int32_t kIndexPaper = 272;

// The binding margin must have a node whose whole setting is not greyed by the rules.
bool MarginUsable(DriverContext* context) {
  // The null test comes first, so the rules are only asked about a node that exists.
  ImageRecord node = DrvApiGetOptionNode(item::zdmFuncSelectMargin, context);
  return node && !RuleIsOptionDisabled(node, 0, context);
}

// ---- Plain values -------------------------------------------------------------------------

bool PlainGated(DriverContext* context, std::uint32_t number) {
  // Set and Get both ask this before anything else. Numbers other than 73 and 268 are never gated
  // here.
  if (number == 73) return DrvApiHasFunction(context, kPageSeparationFunction) == 0;
  if (number == 268) return !StatusCapsAnswers(context, kCapsPrinterSide);
  return false;
}

// Reached from the default branch of SetOther. The checks come before the first write, so a
// refused value changes no setting.
std::int32_t SetPlain(DriverContext* context, std::uint32_t number, const void* record) {
  const int setting = StatusMainSetting(number);
  const std::int32_t value = StatusRecordI32(record, kStatusValueOffset);
  if (number == 73) {
    // 73 is held to 0 or 1 here and does not go through StatusValueRefused like the other plain
    // numbers.
    if (value != 0 && value != 1) return -1;
  } else {
    if (number == 69 && !MarginUsable(context)) return -1;
    if (StatusValueRefused(context, setting, value)) return -1;
  }
  // The margin is switched on before the dependent value is stored, and only once that value has
  // been accepted.
  if (number == 69) ItemSetValue(context, item::zdmFuncSelectMargin, 1);
  ItemSetValue(context, setting, value);
  return 1;
}

// ---- Back cover (64) and reverse cover (65) ------------------------------------------------

struct CoverKind {
  int main, type, tray;
  // Indexed directly by the record's mode. Slot 0 is a filler, because mode 0 means the cover is
  // off and is handled before any lookup.
  std::int32_t types[4];  // by mode 1-3; -1 none
};
// The same mode can map to different types: mode 1 is type 0 for the back cover but type 1 for the
// reverse cover. Mode 3 exists only for the back cover.
constexpr CoverKind kBack{item::zdmFuncSelectBack, item::zdmBackCoverType, item::zdmBackCoverInputTray, {-1, 0, 2, 3}};
constexpr CoverKind kReverse{item::zdmFuncSelectReverseCover, item::zdmReverseCoverType, item::zdmReverseCoverInputTray,
                             {-1, 1, 2, -1}};
const CoverKind& CoverOf(std::uint32_t number) { return number == 64 ? kBack : kReverse; }
// The mode comes straight from the caller's record, so the range test must precede the array
// access. An out-of-range mode and one the cover lacks both give -1.
std::int32_t TypeOfMode(const CoverKind& k, std::int32_t mode) { return mode >= 1 && mode <= 3 ? k.types[mode] : -1; }

// Works in two passes: the cover is first written as a trial so that the dependent checks see it
// switched on, then the settings are restored and the accepted values written again.
std::int32_t SetCover(DriverContext* context, std::uint32_t number, const void* record) {
  const CoverKind& k = CoverOf(number);
  const std::int32_t mode = StatusRecordI32(record, 4), tray = StatusRecordI32(record, 8),
                     outside = StatusRecordI32(record, 12);
  // Switching off touches the main setting alone; the tray and outside fields of the record are
  // neither checked nor stored.
  if (mode == 0) return ItemSetValue(context, k.main, 0), 1;
  const std::int32_t type = TypeOfMode(k, mode);
  if (type == -1) return -1;
  // Back cover mode 3 is a conflict while duplex is 0. This is tested before the snapshot, so
  // nothing has to be undone.
  if (number == 64 && mode == 3 && StatusValue(context, item::zdmFuncSelectDuplex) == 0)
    return StatusSetError(context, kApiErrorConflict), -1;
  if (StatusValueRefused(context, k.tray, tray)) return -1;
  // From here on each path out passes the snapshot to DrvApiRestoreDevmode exactly once. A new
  // return added below must do the same.
  std::uint8_t* snapshot = DrvApiSnapshotDevmode(context);
  if (!snapshot) return StatusSetError(context, kApiErrorFailed), -1;
  ItemSetValue(context, k.main, 1);
  ItemSetValue(context, k.tray, tray);
  // The reverse cover's type goes in at once, while the back cover's waits until mode 3 has been
  // checked against the trial state.
  if (number == 65) ItemSetValue(context, k.type, type);
  if (number == 64 && mode == 3 && DrvIsValueAllowed(context, k.type, type) == kCheckDisabled) {
    DrvApiRestoreDevmode(context, snapshot, 1);
    return StatusSetError(context, kApiErrorConflict), -1;
  }
  if (number == 64) ItemSetValue(context, k.type, type);
  // Asked while the trial values are in place, since the answer may depend on the cover. The
  // result is kept and reused for the final write after the restore.
  const bool with_outside = StatusOffered(context, item::zdmExtOutput2ReverseCoverOutside);
  if (with_outside && StatusValueRefused(context, item::zdmExtOutput2ReverseCoverOutside, outside)) {
    DrvApiRestoreDevmode(context, snapshot, 1);
    return -1;
  }
  // The trial is undone on success too, so the final writes start from the caller's original
  // settings and not from what the trial left behind.
  DrvApiRestoreDevmode(context, snapshot, 1);
  ItemSetValue(context, k.main, 1);
  ItemSetValue(context, k.type, type);
  ItemSetValue(context, k.tray, tray);
  if (with_outside) ItemSetValue(context, item::zdmExtOutput2ReverseCoverOutside, outside);
  return 1;
}

std::int32_t VerifyCover(DriverContext* context, std::uint32_t number, const void* record) {
  const CoverKind& k = CoverOf(number);
  const std::int32_t mode = StatusRecordI32(record, 4);
  if (mode == 0) return StatusValue(context, k.main) == 0 ? 1 : -1;
  // The record holds a mode but the setting holds a type, so the mode is translated first: back
  // cover mode 2 passes when the stored type is 2, mode 1 when it is 0.
  if (StatusValue(context, k.type) != TypeOfMode(k, mode) || StatusValue(context, k.tray) != StatusRecordI32(record, 8))
    return -1;
  if (StatusOffered(context, item::zdmExtOutput2ReverseCoverOutside) &&
      StatusValue(context, item::zdmExtOutput2ReverseCoverOutside) != StatusRecordI32(record, 12))
    return -1;
  return 1;
}

void GetCover(DriverContext* context, std::uint32_t number, void* record) {
  const CoverKind& k = CoverOf(number);
  if (StatusValue(context, k.main) == 0) {
    StatusRecordSetI32(record, 4, 0);
  } else {
    // Reverse lookup of the type table: a stored back cover type of 3 is reported as mode 3. Slots
    // holding -1 are skipped so that they cannot match a stored value.
    for (std::int32_t mode = 1; mode <= 3; ++mode)
      if (k.types[mode] != -1 && k.types[mode] == StatusValue(context, k.type)) {
        StatusRecordSetI32(record, 4, mode);
        break;
      }
  }
  // Tray and outside are reported even when the cover is off.
  StatusRecordSetI32(record, 8, StatusValue(context, k.tray));
  StatusRecordSetI32(record, 12, StatusValue(context, item::zdmExtOutput2ReverseCoverOutside));
}

// ---- Cover and insert media (66) -------------------------------------------------------------

constexpr int kSheetMedia[] = {item::zdmCoverMediaType, item::zdmBackCoverMediaType, item::zdmMPInputMediaType,
                               item::zdmChapterMediaType, item::zdmReverseCoverMediaType};

// ---- The rest ------------------------------------------------------------------------------

std::int32_t SetOther(DriverContext* context, std::uint32_t number, const void* record) {
  // Read up front for the branches below; 68 and the plain numbers also read a field at an offset
  // of their own.
  const std::int32_t a = StatusRecordI32(record, 4), b = StatusRecordI32(record, 8);
  switch (number) {
    case 58:
      if (a == 0) return ItemSetValue(context, item::zdmExtOutput2OrientationManualTray, 0), 1;
      // Both values are checked before either is stored, so a refused orientation leaves the first
      // setting alone too.
      if (StatusValueRefused(context, item::zdmExtOutput2OrientationManualTray, a) ||
          StatusValueRefused(context, item::zdmOrientationManualTray, b))
        return -1;
      ItemSetValue(context, item::zdmExtOutput2OrientationManualTray, a);
      ItemSetValue(context, item::zdmOrientationManualTray, b);
      return 1;
    case 62:
      if (a < 0 || a > 2) return -1;
      // The index paper requirement holds for 0 as well, so even switching the rotation off is a
      // conflict on other media.
      if (StatusValue(context, item::zdmMediaType) != kIndexPaper)
        return StatusSetError(context, kApiErrorConflict), -1;
      // One value spreads over two settings: 0 gives 0 and 0, 1 gives rotation without shift, 2
      // gives rotation and shift.
      ItemSetValue(context, item::zdmExtOutputIndexRotation, a != 0 ? 1 : 0);
      ItemSetValue(context, item::zdmExtOutputShiftPrint, a == 2 ? 1 : 0);
      return 1;
    case 64:
    case 65: return SetCover(context, number, record);
    case 66:
      // The value is checked against the cover's media setting only and then stored in all five.
      if (StatusValueRefused(context, item::zdmCoverMediaType, a)) return -1;
      for (int s : kSheetMedia) ItemSetValue(context, s, a);
      return 1;
    case 68: {
      if (!MarginUsable(context)) return -1;
      const std::int32_t on = StatusRecordI32(record, kStatusSwitchOffset);
      // Switching off leaves the corner position and the binding margin as they are, but still
      // needs the margin to be usable.
      if (on == 0) return ItemSetValue(context, item::zdmFunc2SelectEdgeCorner, 0), 1;
      if (StatusValueRefused(context, item::zdmCornerPosi, a)) return -1;
      ItemSetValue(context, item::zdmFuncSelectMargin, 1);
      ItemSetValue(context, item::zdmFunc2SelectEdgeCorner, on);
      ItemSetValue(context, item::zdmCornerPosi, a);
      return 1;
    }
    case 70:
      if (!MarginUsable(context) || StatusValueRefused(context, item::zdmFuncSelectCrops, a)) return -1;
      // The second field matters only when the first is 1; otherwise it is neither checked nor
      // stored.
      if (a == 1 && StatusValueRefused(context, item::zdmFuncSelectCropsFirst, b)) return -1;
      ItemSetValue(context, item::zdmFuncSelectCrops, a);
      if (a == 1) ItemSetValue(context, item::zdmFuncSelectCropsFirst, b);
      ItemSetValue(context, item::zdmFuncSelectMargin, 1);
      return 1;
    case 71: {
      if (!MarginUsable(context)) return -1;
      // The record carries tenths and the settings hold dots, so the conversion comes before the
      // checks, which judge the dot values.
      const std::int32_t inside = StatusTenthsToDots(a), outside = StatusTenthsToDots(b);
      if (StatusValueRefused(context, item::zdmCreepMarginInside, inside) ||
          StatusValueRefused(context, item::zdmCreepMarginOutside, outside))
        return -1;
      ItemSetValue(context, item::zdmCreepMarginInside, inside);
      ItemSetValue(context, item::zdmCreepMarginOutside, outside);
      ItemSetValue(context, item::zdmFuncSelectMargin, 1);
      return 1;
    }
    default: return SetPlain(context, number, record);
  }
}

}  // namespace status_output

std::int32_t StatusOutputSet(DriverContext* context, std::uint32_t number, void* record, void*, std::int32_t) {
  using namespace status_output;
  if (PlainGated(context, number)) return -1;
  return SetOther(context, number, record);
}

std::int32_t StatusOutputVerify(DriverContext* context, std::uint32_t number, void* record, void*, std::int32_t) {
  using namespace status_output;
  const std::int32_t a = StatusRecordI32(record, 4), b = StatusRecordI32(record, 8);
  auto is = [&](int setting, std::int32_t value) { return StatusValue(context, setting) == value; };
  switch (number) {
    case 58:
      if (!is(item::zdmExtOutput2OrientationManualTray, a)) return -1;
      return a == 0 || is(item::zdmOrientationManualTray, b) ? 1 : -1;
    case 62: {
      const bool rotation = StatusValue(context, item::zdmExtOutputIndexRotation) != 0;
      const bool shift = StatusValue(context, item::zdmExtOutputShiftPrint) != 0;
      // The exact pair is required: 1 fails if the shift is also on, and 2 fails if either setting
      // is off.
      return (a == 0 && !rotation && !shift) || (a == 1 && rotation && !shift) || (a == 2 && rotation && shift) ? 1 : -1;
    }
    case 64:
    case 65: return VerifyCover(context, number, record);
    case 66: return 1;
    case 68:
      if (StatusRecordI32(record, kStatusSwitchOffset) == 0) return 1;
      return StatusValue(context, item::zdmFunc2SelectEdgeCorner) != 0 && is(item::zdmCornerPosi, a) ? 1 : -1;
    case 70:
      if (!is(item::zdmFuncSelectCrops, a)) return -1;
      return a != 1 || is(item::zdmFuncSelectCropsFirst, b) ? 1 : -1;
    case 71:
      // Compared in the record's tenths, with the same conversion Get uses, so a value passes when
      // its stored dots convert back to it.
      return StatusDotsToTenths(StatusValue(context, item::zdmCreepMarginInside)) == a &&
                     StatusDotsToTenths(StatusValue(context, item::zdmCreepMarginOutside)) == b
                 ? 1
                 : -1;
    default:
      return is(StatusMainSetting(number), StatusRecordI32(record, kStatusValueOffset)) ? 1 : -1;
  }
}

std::int32_t StatusOutputGet(DriverContext* context, std::uint32_t number, void* record, std::uint32_t) {
  using namespace status_output;
  // The gate precedes the null test, so a gated number answers -1 even when only the size is asked
  // for.
  if (PlainGated(context, number)) return -1;
  // A null record is a size query. The same size is returned for every number handled here.
  if (!record) return kStatusPlainSize;
  switch (number) {
    case 58:
      StatusRecordSetI32(record, 4, StatusValue(context, item::zdmExtOutput2OrientationManualTray));
      StatusRecordSetI32(record, 8, StatusValue(context, item::zdmOrientationManualTray));
      break;
    case 62:
      // Rotation decides first: with it off the answer is 0 whatever the shift setting holds.
      StatusRecordSetI32(record, 4,
                         StatusValue(context, item::zdmExtOutputIndexRotation) == 0 ? 0
                         : StatusValue(context, item::zdmExtOutputShiftPrint) != 0  ? 2
                                                                                    : 1);
      break;
    case 64:
    case 65: GetCover(context, number, record); break;
    case 66:
      // One setting can stand for the group because Set stores the same media type in each of
      // them.
      StatusRecordSetI32(record, 4, StatusValue(context, item::zdmMPInputMediaType));
      break;
    case 68:
      StatusRecordSetI32(record, 4, StatusValue(context, item::zdmCornerPosi));
      StatusRecordSetI32(record, kStatusSwitchOffset, StatusValue(context, item::zdmFunc2SelectEdgeCorner));
      break;
    case 70:
      StatusRecordSetI32(record, 4, StatusValue(context, item::zdmFuncSelectCrops));
      StatusRecordSetI32(record, 8, StatusValue(context, item::zdmFuncSelectCropsFirst));
      break;
    case 71: {
      // With the binding margin off both creep margins read as 0, whatever values are still
      // stored.
      const bool on = StatusValue(context, item::zdmFuncSelectMargin) != 0;
      StatusRecordSetI32(record, 4, on ? StatusDotsToTenths(StatusValue(context, item::zdmCreepMarginInside)) : 0);
      StatusRecordSetI32(record, 8, on ? StatusDotsToTenths(StatusValue(context, item::zdmCreepMarginOutside)) : 0);
      break;
    }
    default:
      StatusRecordSetI32(record, kStatusValueOffset, StatusValue(context, StatusMainSetting(number)));
  }
  return kStatusPlainSize;
}

}  // namespace zema
