// Colour and print-quality status items: plain values (adjustment mode and object, image
// printing, eco colour, colour matching, ICM type), the CMYK planes, the per-object colour values
// (colour mode, brightness, contrast, saturation, colour revision, ICM intent, matching mode),
// colour balance, the output resolution, the user macros and toner save. A per-object value is
// written to the variant that the adjustment mode and object select and compared with it.
#include <cstring>

#include "api/api_errors.h"
#include "api/devmode_steps.h"
#include "api/setting_lookups.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "devmode/public_fields.h"
#include "features/colour/colour_profiles.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "status/status_items.h"
#include "status/status_table.h"
#include "storage/user_lists.h"
#include "tables/fixed_tables.h"

namespace zema {
// Named for this file: the sources of a library are compiled together.
namespace status_colour {

// Capabilities: the visible colour modes, the macro lists, toner save's page and fixed level,
// and the colour-matching features.
constexpr std::uint32_t kCapsColorModes = 61, kCapsPrintMacros = 266, kCapsBalanceMacros = 268;
constexpr std::uint32_t kCapsTonerSavePage = 274, kCapsTonerSaveFixed = 275;
constexpr std::uint32_t kCapsColorMatching = 276, kCapsIcmType = 277, kCapsIcmIntent = 278, kCapsMatchingMode = 281;
constexpr std::int32_t kColorModeAuto = 255;
constexpr std::int32_t kImageObject = 2;
constexpr std::int32_t kOwnQuality = 160;    // the user's own current settings
constexpr std::int32_t kFirstQualitySet = 32;  // user print macro 32 + n selects quality set n
// The set number under which the current settings are saved when macro 160 is chosen.
constexpr int kCurrentQualitySet = 128;
// Matching-mode values from here up stand for profiles of the user's list: 200 is the first, 201
// the second.
constexpr std::int32_t kFirstProfileValue = 200;
// With this answer from capability 274, toner save can be set only while the user macro is
// switched on and is 160.
constexpr std::int32_t kTonerSaveOnOwnQuality = 2;
// The set and the verify read the wanted 16-bit value here; the get puts the base setting here and
// the three variants after it.
constexpr std::uint32_t kPerObjectOffset = 8;

// Copies the bytes, so the offset need not be aligned, and extends the sign: a field of 0xFFFF
// reads as -1.
std::int16_t Field16(const void* record, std::uint32_t offset) {
  std::int16_t value = 0;
  std::memcpy(&value, static_cast<const std::uint8_t*>(record) + offset, sizeof value);
  return value;
}
// Keeps the low 16 bits only: 255 survives, while 65535 reads back through Field16 as -1.
void Put16(void* record, std::uint32_t offset, std::int32_t value) {
  const auto word = static_cast<std::int16_t>(value);
  std::memcpy(static_cast<std::uint8_t*>(record) + offset, &word, sizeof word);
}
// Capabilities that gate a status before its set and get.
std::uint32_t GateOf(std::uint32_t number) {
  switch (number) {
    case 265: return kCapsColorMatching;
    case 266: return kCapsIcmType;
    case 267: return kCapsIcmIntent;
    case 269: return kCapsMatchingMode;
    // Zero means that no capability gates the status, and Gated then lets it through.
    default: return 0;
  }
}
bool Gated(DriverContext* context, std::uint32_t number) {
  const std::uint32_t caps = GateOf(number);
  return caps != 0 && !StatusCapsAnswers(context, caps);
}

// ---- Plain values -------------------------------------------------------------------------

std::int32_t SetPlain(DriverContext* context, std::uint32_t number, const void* record) {
  const int setting = StatusMainSetting(number);
  // Status 266 can be set only while colour matching is on. Statuses 267 and 269 depend on the
  // same setting, 269 the other way round.
  if (number == 266 && StatusValue(context, item::zdmColorMatching) == 0) return -1;
  const std::int32_t value = StatusRecordI32(record, kStatusValueOffset);
  if (StatusValueRefused(context, setting, value)) return -1;
  ItemSetValue(context, setting, value);
  return 1;
}

// ---- CMYK planes --------------------------------------------------------------------------

constexpr int kPlanes[] = {item::zdmPlaneUseCMYKCyan, item::zdmPlaneUseCMYKMagenta, item::zdmPlaneUseCMYKYellow,
                           item::zdmPlaneUseCMYKBlack};

// The four planes lie in the record as 32-bit values at 4, 8, 12 and 16, in the order of kPlanes.
std::int32_t SetPlanes(DriverContext* context, const void* record) {
  bool any = false;
  for (int i = 0; i < 4; ++i) any = any || StatusRecordI32(record, 4 + 4 * i) != 0;
  // At least one plane must stay on: 0, 0, 0, 1 is accepted, four zeros are refused.
  if (!any) return -1;
  // All four are checked before the first is written, so a refusal leaves no plane changed.
  for (int i = 0; i < 4; ++i)
    if (StatusValueRefused(context, kPlanes[i], StatusRecordI32(record, 4 + 4 * i))) return -1;
  for (int i = 0; i < 4; ++i) ItemSetValue(context, kPlanes[i], StatusRecordI32(record, 4 + 4 * i));
  return 1;
}

// ---- Per-object values --------------------------------------------------------------------

bool IsPerObject(std::uint32_t number) {
  switch (number) {
    // These numbers carry a 16-bit value and go to a variant; the set, the verify and the get must
    // agree on the list, which is why they all ask here.
    case 39: case 40: case 41: case 42: case 46: case 267: case 269: return true;
    default: return false;
  }
}

// 255 is an automatic colour mode: only where the visible list offers it, and never for the text
// or line-art variant.
bool AutoColorModeAllowed(DriverContext* context) {
  std::vector<std::int32_t> modes;
  if (!StatusCapsList(context, kCapsColorModes, &modes)) return false;
  bool listed = false;
  for (std::int32_t m : modes) listed = listed || m == kColorModeAuto;
  if (!listed) return false;
  // The object matters only in adjustment mode 1: there object 2 may take the automatic mode and
  // the others may not. In any other mode the listing alone decides.
  return !(StatusValue(context, item::zdmAdjustMode) == 1 &&
           StatusValue(context, item::zdmAdjustObject) != kImageObject);
}

// The value is checked against the base setting but written to the variant in force, so both the
// checks and the choice of variant must come before the write.
std::int32_t SetPerObject(DriverContext* context, std::uint32_t number, const void* record) {
  const int setting = StatusMainSetting(number);
  const std::int32_t value = Field16(record, kPerObjectOffset);
  if (number == 267 && StatusValue(context, item::zdmColorMatching) == 0) return -1;
  bool profile = false;
  if (number == 269) {
    // Matching modes belong to the state without colour matching, so this test is the reverse of
    // the one for 267.
    if (StatusValue(context, item::zdmColorMatching) != 0) return -1;
    // With three profiles the values 200 to 202 pass as profiles and 203 is refused. Without
    // profiles 200 is refused too, while 199 goes on to the ordinary check.
    if (value >= kFirstProfileValue + ColorGetProfileCount(context)) return -1;
    // A profile of the user's list is the colour module's to vouch for: capability 281 offers it
    // whether or not the model describes matching modes of its own.
    profile = value >= kFirstProfileValue;
  }
  // A profile value skips this check, having been bounded by the profile count above.
  if (!profile && StatusValueRefused(context, setting, value)) return -1;
  if (number == 39 && value == kColorModeAuto && !AutoColorModeAllowed(context)) return -1;
  ItemSetValue(context, DrvApiObjectVariant(context, setting), value);
  return 1;
}

// Four 16-bit values are written in a row. With an offset of 8, the base setting goes to 8 and the
// variants of objects 0, 1 and 2 to 10, 12 and 14.
void GetPerObject(DriverContext* context, int setting, void* record, std::uint32_t offset) {
  Put16(record, offset, StatusValue(context, setting));
  for (int object = 0; object < 3; ++object)
    Put16(record, offset + 2 * static_cast<std::uint32_t>(object + 1),
          StatusValue(context, DrvApiVariantOf(context, setting, object)));
}

// ---- Colour balance -----------------------------------------------------------------------

constexpr int kBalance[] = {item::zdmColorBalanceR, item::zdmColorBalanceG, item::zdmColorBalanceB};

// Red, green and blue are 16-bit fields at 8, 10 and 12. All are checked against the base settings
// first, so a refused blue does not leave red and green changed.
std::int32_t SetBalance(DriverContext* context, const void* record) {
  for (int i = 0; i < 3; ++i)
    if (StatusValueRefused(context, kBalance[i], Field16(record, 8 + 2 * static_cast<std::uint32_t>(i)))) return -1;
  for (int i = 0; i < 3; ++i)
    ItemSetValue(context, DrvApiObjectVariant(context, kBalance[i]), Field16(record, 8 + 2 * static_cast<std::uint32_t>(i)));
  return 1;
}

// The base settings go to 8, 10 and 12, then each object gets a block of three: object 0 at 14 to
// 18, object 1 at 20 to 24, object 2 at 26 to 30. Green of object 1 is 14 + 6 + 2 = 22.
void GetBalance(DriverContext* context, void* record) {
  for (int i = 0; i < 3; ++i) {
    const auto colour = static_cast<std::uint32_t>(i);
    Put16(record, 8 + 2 * colour, StatusValue(context, kBalance[i]));
    for (int object = 0; object < 3; ++object)
      Put16(record, 14 + 6 * static_cast<std::uint32_t>(object) + 2 * colour,
            StatusValue(context, DrvApiVariantOf(context, kBalance[i], object)));
  }
}

// ---- Output resolution --------------------------------------------------------------------

constexpr int kResolutionList = 0, kResolutionNumeric = 1;

// The record's value means different things by list kind: for the numeric kind it is the setting's
// own value, for the list kind a code that is looked up in the resolution table.
std::int32_t SetResolution(DriverContext* context, const void* record) {
  const int kind = DrvGetResolutionListKind(context);
  const std::int32_t value = StatusRecordI32(record, kStatusValueOffset);
  if (kind == kResolutionNumeric) {
    if (StatusValueRefused(context, item::zdmDstResolutionBoth, value)) return -1;
    ItemSetValue(context, item::zdmDstResolutionBoth, value);
    // The resolution rules run only for the numeric kind, and after the setting has its new value.
    DrvApiRunResolutionRules(context);
  } else if (kind == kResolutionList) {
    // Only the low word is the code, so 0x10004 looks up code 4. An unknown code ends with an
    // error before anything is set.
    const ResolutionRow* row = DevmodeFindResolution(value & 0xFFFF);
    if (!row) return StatusSetError(context, kApiErrorFailed), -1;
    if (StatusValueRefused(context, item::zdmDstResolutionW, row->x_dpi)) return -1;
    ItemSetValue(context, item::zdmDstResolutionW, row->x_dpi);
  } else {
    return StatusSetError(context, kApiErrorFailed), -1;
  }
  // Reached only after a successful set of either kind, so that the devmode's quality field
  // follows the new resolution. Without a devmode the setting still stands.
  if (std::uint8_t* devmode = ContextGetDevmode(context)) DevmodeQualityFromResolution(devmode, context);
  return 1;
}

std::int32_t GetResolution(DriverContext* context, void* record) {
  const int kind = DrvGetResolutionListKind(context);
  if (kind == kResolutionNumeric) {
    StatusRecordSetI32(record, kStatusValueOffset, StatusValue(context, item::zdmDstResolutionBoth));
  } else if (kind == kResolutionList) {
    const std::int32_t dpi = StatusValue(context, item::zdmDstResolutionW);
    // The one stored figure is looked up for both axes, so a code comes back only where the table
    // has a match for that pair.
    const std::int32_t code = DevmodeFindResolutionCode(dpi, dpi);
    // No code matches the resolution, so the get fails and leaves the record's value untouched.
    if (code == 0) return -1;
    StatusRecordSetI32(record, kStatusValueOffset, code);
  } else {
    return -1;
  }
  return kStatusPlainSize;
}

// ---- User macros --------------------------------------------------------------------------

struct MacroFields {
  // The macro record in plain integers; `use` chooses whether `user` counts or the pair `print`
  // and `balance`.
  std::int32_t print, balance, user, use;
};
MacroFields MacrosOf(const void* record) {
  return {StatusRecordI32(record, 4), StatusRecordI32(record, 8), StatusRecordI32(record, 12),
          StatusRecordI32(record, kStatusSwitchOffset)};
}

// There are two separate paths. With the switch on only the user macro is looked at; with it off
// only the print and balance macros are, each where its capability answers.
std::int32_t SetMacros(DriverContext* context, std::uint32_t number, const void* record) {
  if (!DrvStatusToSetting(number)) return -1;
  const MacroFields m = MacrosOf(record);
  const bool print_offered = StatusCapsAnswers(context, kCapsPrintMacros);
  const bool balance_offered = StatusCapsAnswers(context, kCapsBalanceMacros);
  if (m.use != 0) {
    if (StatusValueRefused(context, item::zdmUserPrintMacro, m.user)) return -1;
    // Choosing 160 saves the current quality under set 128. Any other macro applies a stored set
    // instead: macro 34 applies set 34 - 32 = 2.
    if (m.user == kOwnQuality) {
      UserListSaveQuality(context, kCurrentQualitySet);
    } else {
      // Asked only for stored sets, so the user's own settings can be chosen even where the item
      // is not shown.
      if (!DrvApiIsItemShown(context, item::zdmUserPrintMacro)) return -1;
      UserListApplyQuality(context, m.user - kFirstQualitySet);
    }
    // Written after the quality set has been saved or applied, so a refusal above leaves the macro
    // settings alone.
    ItemSetValue(context, item::zdmUseUserMacro, m.use);
    ItemSetValue(context, item::zdmUserPrintMacro, m.user);
    // Where only balance macros are offered, the balance macro goes to 32, the value that the
    // other path links with a user quality set.
    if (!print_offered && balance_offered) ItemSetValue(context, item::zdmBalanceMacro, kFirstQualitySet);
    return 1;
  }
  // Both checks precede the first write, so a refused balance macro does not leave a new print
  // macro behind. A field whose capability does not answer is ignored.
  if (print_offered && StatusValueRefused(context, item::zdmPrintMacro, m.print)) return -1;
  if (balance_offered && StatusValueRefused(context, item::zdmBalanceMacro, m.balance)) return -1;
  ItemSetValue(context, item::zdmUseUserMacro, 0);
  if (print_offered) ItemSetValue(context, item::zdmPrintMacro, m.print);
  if (balance_offered) {
    // wdmUIStart is 1 only around the media-type transactions and must go back to 0 after them.
    // The user macro is reset to 32 before they run, so they start from that value.
    ItemSetValue(context, item::wdmUIStart, 1);
    ItemSetValue(context, item::zdmUserPrintMacro, kFirstQualitySet);
    StatusRunTransactions(context, item::zdmMediaType);
    ItemSetValue(context, item::wdmUIStart, 0);
    ItemSetValue(context, item::zdmBalanceMacro, m.balance);
    // The user macro is read again, since the transactions have run in between. If it is still 32,
    // set 32 - 32 = 0 is applied.
    if (m.balance == kFirstQualitySet)
      UserListApplyQuality(context, StatusValue(context, item::zdmUserPrintMacro) - kFirstQualitySet);
  }
  return 1;
}

// Compares only the fields that the set would have used for the same switch value and
// capabilities.
std::int32_t VerifyMacros(DriverContext* context, const void* record) {
  const MacroFields m = MacrosOf(record);
  if (m.use != 0) {
    if (m.user != StatusValue(context, item::zdmUserPrintMacro)) return -1;
  } else {
    if (StatusCapsAnswers(context, kCapsPrintMacros) && m.print != StatusValue(context, item::zdmPrintMacro)) return -1;
    if (StatusCapsAnswers(context, kCapsBalanceMacros)) {
      if (m.balance != StatusValue(context, item::zdmBalanceMacro)) return -1;
      // Balance macro 32 settles the answer at once; the switch is not compared in that case.
      if (m.balance == kFirstQualitySet) return 1;
    }
  }
  return m.use == StatusValue(context, item::zdmUseUserMacro) ? 1 : -1;
}

void GetMacros(DriverContext* context, void* record) {
  StatusRecordSetI32(record, 4, StatusValue(context, item::zdmPrintMacro));
  StatusRecordSetI32(record, 8, StatusValue(context, item::zdmBalanceMacro));
  StatusRecordSetI32(record, 12, StatusValue(context, item::zdmUserPrintMacro));
  StatusRecordSetI32(record, kStatusSwitchOffset, StatusValue(context, item::zdmUseUserMacro));
  // Replaces the switch written just above, so it has to come after it. With only balance macros
  // offered, user macro 34 reads as switched off, while 160 keeps the stored switch.
  if (!StatusCapsAnswers(context, kCapsPrintMacros) && StatusCapsAnswers(context, kCapsBalanceMacros) &&
      StatusValue(context, item::zdmUserPrintMacro) != kOwnQuality)
    StatusRecordSetI32(record, kStatusSwitchOffset, 0);
}

// ---- Toner save ---------------------------------------------------------------------------

std::int32_t SetTonerSave(DriverContext* context, const void* record) {
  // Both 0 and -1 mean that toner save cannot be set here, whatever the record holds.
  const std::int32_t page = StatusCaps(context, kCapsTonerSavePage);
  if (page == 0 || page == -1) return -1;
  if (page == kTonerSaveOnOwnQuality && (StatusValue(context, item::zdmUseUserMacro) == 0 ||
                                         StatusValue(context, item::zdmUserPrintMacro) != kOwnQuality))
    return StatusSetError(context, kApiErrorMacroNotSelected), -1;
  const std::int32_t level = StatusRecordI32(record, kStatusValueOffset),
                     on = StatusRecordI32(record, kStatusSwitchOffset);
  // When toner save is switched off, the level in the record is neither checked nor stored.
  if (on != 0) {
    if (StatusCaps(context, kCapsTonerSaveFixed) == 1) {
      // A fixed level cannot be changed: the record has to repeat the current one, and nothing is
      // written for it.
      if (level != StatusValue(context, item::zdmTonerSave)) return -1;
    } else {
      if (StatusValueRefused(context, item::zdmTonerSave, level)) return -1;
      ItemSetValue(context, item::zdmTonerSave, level);
    }
  }
  // Comes last, so a refused level leaves the switch as it was.
  ItemSetValue(context, item::zdmFuncSelectTonerSave, on);
  return 1;
}

std::int32_t VerifyTonerSave(DriverContext* context, std::uint32_t number, const void* record) {
  if (!DrvStatusToSetting(number)) return -1;
  const std::int32_t on = StatusRecordI32(record, kStatusSwitchOffset);
  // Switching off is confirmed without a comparison; the level and the stored switch count only
  // when the record asks for toner save.
  if (on == 0) return 1;
  return on == StatusValue(context, item::zdmFuncSelectTonerSave) &&
                 StatusRecordI32(record, 4) == StatusValue(context, item::zdmTonerSave)
             ? 1
             : -1;
}

}  // namespace status_colour

std::int32_t StatusColourSet(DriverContext* context, std::uint32_t number, void* record, void*, std::int32_t) {
  using namespace status_colour;
  // The gate comes before the dispatch, so a gated status is refused before its record is read.
  if (Gated(context, number)) return -1;
  switch (number) {
    case 34: return SetResolution(context, record);
    case 35: return SetPlanes(context, record);
    case 43: return SetBalance(context, record);
    case 262: return SetMacros(context, number, record);
    case 264: return SetTonerSave(context, record);
    // Each number not named above ends here, so a new status with a record layout of its own needs
    // its own case.
    default: return IsPerObject(number) ? SetPerObject(context, number, record) : SetPlain(context, number, record);
  }
}

std::int32_t StatusColourVerify(DriverContext* context, std::uint32_t number, void* record, void*, std::int32_t) {
  using namespace status_colour;
  switch (number) {
    // The resolution is reported as matching without a comparison.
    case 34: return 1;
    case 35:
      for (int i = 0; i < 4; ++i)
        if (StatusRecordI32(record, 4 + 4 * i) != StatusValue(context, kPlanes[i])) return -1;
      return 1;
    case 43:
      // The balance is compared with the variant in force, where the set wrote it, not with the
      // base setting. The setting is cut to 16 bits like the field, so 65535 matches a field of
      // -1.
      for (int i = 0; i < 3; ++i)
        if (Field16(record, 8 + 2 * static_cast<std::uint32_t>(i)) !=
            static_cast<std::int16_t>(StatusValue(context, DrvApiObjectVariant(context, kBalance[i]))))
          return -1;
      return 1;
    case 262: return VerifyMacros(context, record);
    case 264: return VerifyTonerSave(context, number, record);
    default:
      if (IsPerObject(number))
        return Field16(record, kPerObjectOffset) ==
                       static_cast<std::int16_t>(StatusValue(context, DrvApiObjectVariant(context, StatusMainSetting(number))))
                   ? 1
                   : -1;
      return StatusRecordI32(record, kStatusValueOffset) == StatusValue(context, StatusMainSetting(number)) ? 1 : -1;
  }
}

std::int32_t StatusColourGet(DriverContext* context, std::uint32_t number, void* record, std::uint32_t) {
  using namespace status_colour;
  // Asked before the null test, so a gated status answers -1 even to a caller that only wants the
  // size.
  if (Gated(context, number)) return -1;
  // A null record is a question for the size alone; nothing below may run without a record.
  if (!record) return kStatusPlainSize;
  switch (number) {
    // Returns its own result because it can fail, unlike the other cases, which fall through to
    // the common size.
    case 34: return GetResolution(context, record);
    case 35:
      for (int i = 0; i < 4; ++i)
        StatusRecordSetI32(record, 4 + 4 * static_cast<std::uint32_t>(i), StatusValue(context, kPlanes[i]));
      break;
    case 43: GetBalance(context, record); break;
    case 262: GetMacros(context, record); break;
    case 264:
      StatusRecordSetI32(record, kStatusSwitchOffset, StatusValue(context, item::zdmFuncSelectTonerSave));
      StatusRecordSetI32(record, 4, StatusValue(context, item::zdmTonerSave));
      break;
    default:
      if (IsPerObject(number)) {
        GetPerObject(context, StatusMainSetting(number), record, kPerObjectOffset);
      } else {
        StatusRecordSetI32(record, kStatusValueOffset, StatusValue(context, StatusMainSetting(number)));
      }
  }
  return kStatusPlainSize;
}

}  // namespace zema
