// Folding, binding and cutting status items: fold with its type (51), fold with fold stamp and
// ping fold (83), folding with its options (79), perfect binding (80) and fore-edge cutting (82).
// Each has an on/off switch; with the switch off only the function is turned off. Perfect
// binding carries its lengths in the user's display unit, fore-edge cutting in 0.1 mm.
#include <vector>

#include "items/item_access.h"
#include "items/item_ids.h"
#include "items/item_units.h"
#include "status/status_items.h"
#include "status/status_table.h"

namespace zema {
namespace {

// In a folding record (79) this type stands for "off" in both directions: a set that carries it
// just clears the switch, and a get writes it in place of the stored type while the switch is
// clear.
constexpr std::int32_t kFoldingOff = 255;
// The last field, the adjustment at offset 52, ends at byte 56. A field added behind it has to
// raise this size, which a get also returns when it is called with a null record.
constexpr std::int32_t kPerfectBindSize = 56;

// ---- Folding with options (79) --------------------------------------------------------------

constexpr int kFoldingOptions[] = {item::zdmFunc2SelectFoldingPunch, item::zdmFunc2SelectFoldingCorner,
                                   item::zdmFunc2SelectFoldingStamp};
// Three folding types keep their subtype in a setting of their own. Zero means the type has none:
// a set then ignores the record's subtype and a get answers 0 for it.
int FoldingSubtypeOf(std::int32_t type) {
  switch (type) {
    case 5: return item::zdmFoldingLongFanType;
    case 6: return item::zdmFoldingCustomType;
    case 7: return item::zdmFoldingProgramType;
    default: return 0;
  }
}

std::int32_t SetFolding(DriverContext* context, const void* record) {
  const std::int32_t type = StatusRecordI32(record, 4), sub = StatusRecordI32(record, 8);
  const auto bits = static_cast<std::uint32_t>(StatusRecordI32(record, 12));
  // The off type is tested first, so the subtype and options in such a record are neither checked
  // nor stored, and the stored folding type stays for the next time the switch goes on.
  if (type == kFoldingOff) return ItemSetValue(context, item::zdmFunc2SelectFolding, 0), 1;
  if (StatusValueRefused(context, item::zdmFunc2SelectFolding, 1)) return -1;
  // Bit i of the option word belongs to entry i of kFoldingOptions: 5 is binary 101, so punch and
  // stamp are checked with 1 and corner with 0. Reordering that table would change what the
  // record's bits mean to callers.
  for (int i = 0; i < 3; ++i)
    if (StatusValueRefused(context, kFoldingOptions[i], (bits >> i) & 1)) return -1;
  if (StatusValueRefused(context, item::zdmFoldingType, type)) return -1;
  const int sub_setting = FoldingSubtypeOf(type);
  if (sub_setting != 0 && StatusValueRefused(context, sub_setting, sub)) return -1;
  // The writes start once the type, its subtype and the three options have passed, so a refusal
  // above returns with none of the record's values stored.
  ItemSetValue(context, item::zdmFunc2SelectFolding, 1);
  for (int i = 0; i < 3; ++i) ItemSetValue(context, kFoldingOptions[i], static_cast<std::int32_t>((bits >> i) & 1));
  ItemSetValue(context, item::zdmFoldingType, type);
  if (sub_setting != 0) ItemSetValue(context, sub_setting, sub);
  return 1;
}

// With the switch off just the type field changes to 255; the subtype and option bits are still
// answered from the stored settings, the subtype by the stored type.
void GetFolding(DriverContext* context, void* record) {
  const std::int32_t type = StatusValue(context, item::zdmFoldingType);
  StatusRecordSetI32(record, 4, StatusValue(context, item::zdmFunc2SelectFolding) != 0 ? type : kFoldingOff);
  const int sub_setting = FoldingSubtypeOf(type);
  StatusRecordSetI32(record, 8, sub_setting != 0 ? StatusValue(context, sub_setting) : 0);
  std::int32_t bits = 0;
  // An option sets its bit when its value is exactly 1: punch 0, corner 1 and stamp 1 give 2 + 4 =
  // 6.
  for (int i = 0; i < 3; ++i)
    if (StatusValue(context, kFoldingOptions[i]) == 1) bits |= 1 << i;
  StatusRecordSetI32(record, 12, bits);
}

// ---- Perfect binding (80) -------------------------------------------------------------------

struct BindField {
  // One entry ties a record offset to its setting, so checking, storing, verifying and reading
  // share one layout and cannot disagree on where a value lies.
  std::uint32_t offset;
  int setting;
  bool length;  // in the user's display unit
};
constexpr BindField kBody{8, item::zdmBodyPrint, false}, kPosition{12, item::zdmPerfectBindPos, false},
    kOption{16, item::zdmPerfectBindOpt, false}, kFinish{20, item::zdmPfectBindFinSize, false},
    kTray{24, item::zdmPerfectBindTray, false}, kVertical{28, item::zdmAjstPosVer, true},
    kHorizontal{32, item::zdmAjstPosHor, true}, kHead{36, item::zdmCutPosHead, true}, kTail{40, item::zdmCutPosTail, true},
    kFore{44, item::zdmCutPosFore, true}, kWidth{48, item::zdmCutPosWidth, true}, kAdjust{52, item::zdmCutPosAdjst, true};
// A get answers this whole list, while a set and its verify use the common fields and those that
// OptionFields adds for the chosen cutting option.
constexpr BindField kAllBindFields[] = {kBody, kPosition, kOption, kFinish, kTray, kVertical,
                                        kHorizontal, kHead, kTail, kFore, kWidth, kAdjust};

// The fields a cutting option stores beyond the common ones.
std::vector<BindField> OptionFields(std::int32_t option) {
  // Option 3, for example, adds head, tail and fore edge, so a width sent with it is neither
  // checked nor stored. An option without a case here adds nothing.
  switch (option) {
    case 1: return {kFore};
    case 2: return {kWidth};
    case 3: return {kHead, kTail, kFore};
    case 4: return {kFinish, kAdjust};
    default: return {};
  }
}

// A length is written converted at once and its stored value checked; a value code is checked.
bool CheckBindField(DriverContext* context, const void* record, const BindField& f, bool numeric) {
  const std::int32_t value = StatusRecordI32(record, f.offset);
  if (!f.length) return !StatusValueRefused(context, f.setting, value);
  // The write comes before the check because ItemSetUserUnits returns the stored value, and the
  // limits are tested on that rather than on the caller's display units. A refused length is not
  // taken back here; the snapshots of the dispatch do that after a failed set.
  const std::int32_t stored = ItemSetUserUnits(context, f.setting, value);
  if (numeric) {
    const std::int32_t check = ItemCheckNumericValue(f.setting, stored, context);
    return check == 1;
  }
  return !StatusValueRefused(context, f.setting, stored);
}

void StoreBindField(DriverContext* context, const void* record, const BindField& f) {
  const std::int32_t value = StatusRecordI32(record, f.offset);
  if (f.length) {
    ItemSetUserUnits(context, f.setting, value);
  } else {
    ItemSetValue(context, f.setting, value);
  }
}

// Reads a field in the unit the record uses, the counterpart of StoreBindField, so the result can
// be compared with the record or copied into it directly.
std::int32_t BindFieldNow(DriverContext* context, const BindField& f) {
  return f.length ? ItemGetUserUnits(context, f.setting, 0) : StatusValue(context, f.setting);
}

std::int32_t SetPerfectBind(DriverContext* context, const void* record) {
  if (StatusRecordI32(record, 4) == 0) return ItemSetValue(context, item::zdmFunc2SelectPerfectBind, 0), 1;
  for (const BindField& f : {kBody, kPosition, kTray})
    if (!CheckBindField(context, record, f, false)) return -1;
  for (const BindField& f : {kVertical, kHorizontal})
    if (!CheckBindField(context, record, f, true)) return -1;
  // The option is checked before it selects further fields. For a code without a case OptionFields
  // yields an empty list, so this check alone can refuse it.
  if (!CheckBindField(context, record, kOption, false)) return -1;
  const std::int32_t option = StatusRecordI32(record, kOption.offset);
  // Among the option's fields the adjustment of option 4 takes the numeric check; the others go
  // through StatusValueRefused, lengths with their stored value.
  for (const BindField& f : OptionFields(option))
    if (!CheckBindField(context, record, f, option == 4 && f.setting == item::zdmCutPosAdjst)) return -1;
  // Everything has passed by now. The lengths are written a second time, from the same record
  // values, next to the codes that were merely checked so far.
  ItemSetValue(context, item::zdmFunc2SelectPerfectBind, 1);
  for (const BindField& f : {kBody, kPosition, kTray, kVertical, kHorizontal, kOption}) StoreBindField(context, record, f);
  for (const BindField& f : OptionFields(option)) StoreBindField(context, record, f);
  return 1;
}

std::int32_t VerifyPerfectBind(DriverContext* context, std::uint32_t number, const void* record) {
  if (StatusSwitchSetting(number) == 0) return -1;
  if (StatusRecordI32(record, 4) == 0) return 1;
  if (StatusValue(context, item::zdmFunc2SelectPerfectBind) == 0) return -1;
  // Lengths are compared in display units after the way into the setting and back. Fields the
  // option does not use are left out, so a width sent with option 1 cannot fail the verify.
  for (const BindField& f : {kBody, kPosition, kTray, kVertical, kHorizontal, kOption})
    if (BindFieldNow(context, f) != StatusRecordI32(record, f.offset)) return -1;
  for (const BindField& f : OptionFields(StatusRecordI32(record, kOption.offset)))
    if (BindFieldNow(context, f) != StatusRecordI32(record, f.offset)) return -1;
  return 1;
}

// ---- Fold (51) and fold with stamp (83) -------------------------------------------------------

std::int32_t SetFold(DriverContext* context, const void* record) {
  const std::int32_t type = StatusRecordI32(record, 4), on = StatusRecordI32(record, kStatusSwitchOffset);
  if (on == 0) return ItemSetValue(context, item::zdmFuncSelectFold, 0), 1;
  if (StatusValueRefused(context, item::zdmFoldType, type) ||
      !DrvTryFunctionValue(context, 51, item::zdmFuncSelectFold, item::zdmFoldType, type))
    return -1;
  ItemSetValue(context, item::zdmFoldType, type);
  // The switch value is stored as the record gave it, not reduced to 1.
  ItemSetValue(context, item::zdmFuncSelectFold, on);
  return 1;
}

std::int32_t SetFoldStamp(DriverContext* context, const void* record) {
  const std::int32_t stamp = StatusRecordI32(record, 8), type = StatusRecordI32(record, 12),
                     ping = StatusRecordI32(record, 16);
  // The switch is the one item 51 uses, so turning this item off also turns off a fold that was
  // set through 51.
  if (StatusRecordI32(record, 4) == 0) return ItemSetValue(context, item::zdmFuncSelectFold, 0), 1;
  if (StatusValueRefused(context, item::zdmFoldStamp, stamp)) return -1;
  const std::int32_t stamp_before = StatusValue(context, item::zdmFoldStamp);
  // The new stamp is stored before the type is checked, so that check runs against the new stamp.
  // The earlier stamp is kept to be put back if the type is refused.
  ItemSetValue(context, item::zdmFoldStamp, stamp);
  if (StatusValueRefused(context, item::zdmFoldType, type))
    return ItemSetValue(context, item::zdmFoldStamp, stamp_before), -1;
  if (StatusValueRefused(context, item::zdmFunc2SelectPingFold, ping)) return -1;
  ItemSetValue(context, item::zdmFuncSelectFold, 1);
  ItemSetValue(context, item::zdmFoldType, type);
  ItemSetValue(context, item::zdmFunc2SelectPingFold, ping);
  return 1;
}

// ---- Fore-edge cutting (82) -------------------------------------------------------------------

std::int32_t SetCutForeEdge(DriverContext* context, const void* record) {
  if (StatusRecordI32(record, 4) == 0) return ItemSetValue(context, item::zdmFunc2SelectCutForeEdge, 0), 1;
  // The position is converted to dots first, since both the check and the setting work with the
  // stored unit.
  const std::int32_t position = StatusTenthsToDots(StatusRecordI32(record, 8));
  if (StatusValueRefused(context, item::zdmPosCutForeEdge, position)) return -1;
  ItemSetValue(context, item::zdmFunc2SelectCutForeEdge, 1);
  ItemSetValue(context, item::zdmPosCutForeEdge, position);
  return 1;
}

}  // namespace

std::int32_t StatusFoldingSet(DriverContext* context, std::uint32_t number, void* record, void*, std::int32_t) {
  switch (number) {
    case 51: return SetFold(context, record);
    case 79: return SetFolding(context, record);
    case 80: return SetPerfectBind(context, record);
    case 82: return SetCutForeEdge(context, record);
    case 83: return SetFoldStamp(context, record);
    default: return -1;
  }
}

std::int32_t StatusFoldingVerify(DriverContext* context, std::uint32_t number, void* record, void* changed,
                                 std::int32_t mode) {
  const int s = StatusSwitchSetting(number);
  switch (number) {
    case 51: return StatusVerifySwitch(context, number, record, changed, mode);
    case 79:
      if (s == 0) return -1;
      // Just the switch is compared for folding; type, subtype and options are not read back. A
      // record with the off type passes without a look at the switch.
      return StatusRecordI32(record, 4) == kFoldingOff || StatusValue(context, s) != 0 ? 1 : -1;
    case 80: return VerifyPerfectBind(context, number, record);
    case 82:
      if (s == 0) return -1;
      if (StatusRecordI32(record, 4) == 0) return 1;
      // The stored dots are converted back to 0.1 mm before the comparison, so the verify passes
      // when both conversions together return the caller's number.
      return StatusValue(context, s) != 0 &&
                     StatusDotsToTenths(StatusValue(context, item::zdmPosCutForeEdge)) == StatusRecordI32(record, 8)
                 ? 1
                 : -1;
    case 83:
      if (s == 0) return -1;
      if (StatusRecordI32(record, 4) == 0) return 1;
      return StatusValue(context, s) != 0 && StatusValue(context, item::zdmFoldStamp) == StatusRecordI32(record, 8) &&
                     StatusValue(context, item::zdmFoldType) == StatusRecordI32(record, 12) &&
                     StatusValue(context, item::zdmFunc2SelectPingFold) == StatusRecordI32(record, 16)
                 ? 1
                 : -1;
    default: return -1;
  }
}

std::int32_t StatusFoldingGet(DriverContext* context, std::uint32_t number, void* record, std::uint32_t) {
  const std::int32_t size = number == 80 ? kPerfectBindSize : kStatusPlainSize;
  // A null record asks for the size. It is answered before the number is looked at, so the -1 for
  // an unknown number needs a record.
  if (!record) return size;
  switch (number) {
    case 51:
      StatusRecordSetI32(record, 4, StatusValue(context, item::zdmFoldType));
      StatusRecordSetI32(record, kStatusSwitchOffset, StatusValue(context, item::zdmFuncSelectFold));
      break;
    case 79: GetFolding(context, record); break;
    case 80:
      StatusRecordSetI32(record, 4, StatusValue(context, item::zdmFunc2SelectPerfectBind));
      // Each field is filled whatever cutting option is stored, so a caller may find values here
      // that the current option does not use.
      for (const BindField& f : kAllBindFields) StatusRecordSetI32(record, f.offset, BindFieldNow(context, f));
      break;
    case 82:
      StatusRecordSetI32(record, 4, StatusValue(context, item::zdmFunc2SelectCutForeEdge));
      StatusRecordSetI32(record, 8, StatusDotsToTenths(StatusValue(context, item::zdmPosCutForeEdge)));
      break;
    case 83:
      StatusRecordSetI32(record, 4, StatusValue(context, item::zdmFuncSelectFold));
      StatusRecordSetI32(record, 8, StatusValue(context, item::zdmFoldStamp));
      StatusRecordSetI32(record, 12, StatusValue(context, item::zdmFoldType));
      StatusRecordSetI32(record, 16, StatusValue(context, item::zdmFunc2SelectPingFold));
      break;
    default: return -1;
  }
  return size;
}

}  // namespace zema
