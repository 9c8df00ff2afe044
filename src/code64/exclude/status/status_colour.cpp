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
namespace {

// Capabilities: the visible colour modes, the macro lists, toner save's page and fixed level,
// and the colour-matching features.
constexpr std::uint32_t kCapsColorModes = 61, kCapsPrintMacros = 266, kCapsBalanceMacros = 268;
constexpr std::uint32_t kCapsTonerSavePage = 274, kCapsTonerSaveFixed = 275;
constexpr std::uint32_t kCapsColorMatching = 276, kCapsIcmType = 277, kCapsIcmIntent = 278, kCapsMatchingMode = 281;
constexpr std::int32_t kColorModeAuto = 255;
constexpr std::int32_t kImageObject = 2;
constexpr std::int32_t kOwnQuality = 160;    // the user's own current settings
constexpr std::int32_t kFirstQualitySet = 32;  // user print macro 32 + n selects quality set n
constexpr int kCurrentQualitySet = 128;
constexpr std::int32_t kFirstProfileValue = 200;
constexpr std::int32_t kTonerSaveOnOwnQuality = 2;
constexpr std::uint32_t kPerObjectOffset = 8;

std::int32_t Value(DriverContext* context, int setting) { return StatusValue(context, setting); }
std::int32_t Field(const void* record, std::uint32_t offset) { return StatusRecordI32(record, offset); }
std::int16_t Field16(const void* record, std::uint32_t offset) {
  std::int16_t value = 0;
  std::memcpy(&value, static_cast<const std::uint8_t*>(record) + offset, sizeof value);
  return value;
}
void Put(void* record, std::uint32_t offset, std::int32_t value) { StatusRecordSetU32(record, offset, static_cast<std::uint32_t>(value)); }
void Put16(void* record, std::uint32_t offset, std::int32_t value) {
  const auto word = static_cast<std::int16_t>(value);
  std::memcpy(static_cast<std::uint8_t*>(record) + offset, &word, sizeof word);
}
bool Refused(DriverContext* context, int setting, std::int32_t value) { return StatusValueRefused(context, setting, value); }
int MainOf(std::uint32_t number) { return static_cast<int>(DrvStatusRowOf(number)->main_setting & 0xFFFF); }

// Capabilities that gate a status before its set and get.
std::uint32_t GateOf(std::uint32_t number) {
  switch (number) {
    case 265: return kCapsColorMatching;
    case 266: return kCapsIcmType;
    case 267: return kCapsIcmIntent;
    case 269: return kCapsMatchingMode;
    default: return 0;
  }
}
bool Gated(DriverContext* context, std::uint32_t number) {
  const std::uint32_t caps = GateOf(number);
  return caps != 0 && !StatusCapsAnswers(context, caps);
}

// ---- Plain values -------------------------------------------------------------------------

std::int32_t SetPlain(DriverContext* context, std::uint32_t number, const void* record) {
  const int setting = MainOf(number);
  if (number == 266 && Value(context, item::zdmColorMatching) == 0) return -1;
  const std::int32_t value = Field(record, kStatusValueOffset);
  if (Refused(context, setting, value)) return -1;
  ItemSetValue(context, setting, value);
  return 1;
}

// ---- CMYK planes --------------------------------------------------------------------------

constexpr int kPlanes[] = {item::zdmPlaneUseCMYKCyan, item::zdmPlaneUseCMYKMagenta, item::zdmPlaneUseCMYKYellow,
                           item::zdmPlaneUseCMYKBlack};

std::int32_t SetPlanes(DriverContext* context, const void* record) {
  bool any = false;
  for (int i = 0; i < 4; ++i) any = any || Field(record, 4 + 4 * i) != 0;
  if (!any) return -1;
  for (int i = 0; i < 4; ++i)
    if (Refused(context, kPlanes[i], Field(record, 4 + 4 * i))) return -1;
  for (int i = 0; i < 4; ++i) ItemSetValue(context, kPlanes[i], Field(record, 4 + 4 * i));
  return 1;
}

// ---- Per-object values --------------------------------------------------------------------

bool IsPerObject(std::uint32_t number) {
  switch (number) {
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
  return !(Value(context, item::zdmAdjustMode) == 1 && Value(context, item::zdmAdjustObject) != kImageObject);
}

std::int32_t SetPerObject(DriverContext* context, std::uint32_t number, const void* record) {
  const int setting = MainOf(number);
  const std::int32_t value = Field16(record, kPerObjectOffset);
  if (number == 267 && Value(context, item::zdmColorMatching) == 0) return -1;
  if (number == 269) {
    if (Value(context, item::zdmColorMatching) != 0) return -1;
    if (value >= kFirstProfileValue + ColorGetProfileCount(context)) return -1;
  }
  if (Refused(context, setting, value)) return -1;
  if (number == 39 && value == kColorModeAuto && !AutoColorModeAllowed(context)) return -1;
  ItemSetValue(context, DrvApiObjectVariant(context, setting), value);
  return 1;
}

void GetPerObject(DriverContext* context, int setting, void* record, std::uint32_t offset) {
  Put16(record, offset, Value(context, setting));
  for (int object = 0; object < 3; ++object)
    Put16(record, offset + 2 * static_cast<std::uint32_t>(object + 1), Value(context, DrvApiVariantOf(context, setting, object)));
}

// ---- Colour balance -----------------------------------------------------------------------

constexpr int kBalance[] = {item::zdmColorBalanceR, item::zdmColorBalanceG, item::zdmColorBalanceB};

std::int32_t SetBalance(DriverContext* context, const void* record) {
  for (int i = 0; i < 3; ++i)
    if (Refused(context, kBalance[i], Field16(record, 8 + 2 * static_cast<std::uint32_t>(i)))) return -1;
  for (int i = 0; i < 3; ++i)
    ItemSetValue(context, DrvApiObjectVariant(context, kBalance[i]), Field16(record, 8 + 2 * static_cast<std::uint32_t>(i)));
  return 1;
}

void GetBalance(DriverContext* context, void* record) {
  for (int i = 0; i < 3; ++i) {
    const auto colour = static_cast<std::uint32_t>(i);
    Put16(record, 8 + 2 * colour, Value(context, kBalance[i]));
    for (int object = 0; object < 3; ++object)
      Put16(record, 14 + 6 * static_cast<std::uint32_t>(object) + 2 * colour,
            Value(context, DrvApiVariantOf(context, kBalance[i], object)));
  }
}

// ---- Output resolution --------------------------------------------------------------------

constexpr int kResolutionList = 0, kResolutionNumeric = 1;

std::int32_t SetResolution(DriverContext* context, const void* record) {
  const int kind = DrvGetResolutionListKind(context);
  const std::int32_t value = Field(record, kStatusValueOffset);
  if (kind == kResolutionNumeric) {
    if (Refused(context, item::zdmDstResolutionBoth, value)) return -1;
    ItemSetValue(context, item::zdmDstResolutionBoth, value);
    DrvApiRunResolutionRules(context);
  } else if (kind == kResolutionList) {
    const ResolutionRow* row = DevmodeFindResolution(value & 0xFFFF);
    if (!row) return StatusSetError(context, kApiErrorFailed), -1;
    if (Refused(context, item::zdmDstResolutionW, row->x_dpi)) return -1;
    ItemSetValue(context, item::zdmDstResolutionW, row->x_dpi);
  } else {
    return StatusSetError(context, kApiErrorFailed), -1;
  }
  if (std::uint8_t* devmode = ContextGetDevmode(context)) DevmodeQualityFromResolution(devmode, context);
  return 1;
}

std::int32_t GetResolution(DriverContext* context, void* record) {
  const int kind = DrvGetResolutionListKind(context);
  if (kind == kResolutionNumeric) {
    Put(record, kStatusValueOffset, Value(context, item::zdmDstResolutionBoth));
  } else if (kind == kResolutionList) {
    const std::int32_t dpi = Value(context, item::zdmDstResolutionW);
    const std::int32_t code = DevmodeFindResolutionCode(dpi, dpi);
    if (code == 0) return -1;
    Put(record, kStatusValueOffset, code);
  } else {
    return -1;
  }
  return kStatusPlainSize;
}

// ---- User macros --------------------------------------------------------------------------

struct MacroFields {
  std::int32_t print, balance, user, use;
};
MacroFields MacrosOf(const void* record) {
  return {Field(record, 4), Field(record, 8), Field(record, 12), Field(record, kStatusSwitchOffset)};
}

std::int32_t SetMacros(DriverContext* context, std::uint32_t number, const void* record) {
  if (!DrvStatusToSetting(number)) return -1;
  const MacroFields m = MacrosOf(record);
  const bool print_offered = StatusCapsAnswers(context, kCapsPrintMacros);
  const bool balance_offered = StatusCapsAnswers(context, kCapsBalanceMacros);
  if (m.use != 0) {
    if (Refused(context, item::zdmUserPrintMacro, m.user)) return -1;
    if (m.user == kOwnQuality) {
      UserListSaveQuality(context, kCurrentQualitySet);
    } else {
      if (!DrvApiIsItemShown(context, item::zdmUserPrintMacro)) return -1;
      UserListApplyQuality(context, m.user - kFirstQualitySet);
    }
    ItemSetValue(context, item::zdmUseUserMacro, m.use);
    ItemSetValue(context, item::zdmUserPrintMacro, m.user);
    if (!print_offered && balance_offered) ItemSetValue(context, item::zdmBalanceMacro, kFirstQualitySet);
    return 1;
  }
  if (print_offered && Refused(context, item::zdmPrintMacro, m.print)) return -1;
  if (balance_offered && Refused(context, item::zdmBalanceMacro, m.balance)) return -1;
  ItemSetValue(context, item::zdmUseUserMacro, 0);
  if (print_offered) ItemSetValue(context, item::zdmPrintMacro, m.print);
  if (balance_offered) {
    ItemSetValue(context, item::wdmUIStart, 1);
    ItemSetValue(context, item::zdmUserPrintMacro, kFirstQualitySet);
    StatusRunTransactions(context, item::zdmMediaType);
    ItemSetValue(context, item::wdmUIStart, 0);
    ItemSetValue(context, item::zdmBalanceMacro, m.balance);
    if (m.balance == kFirstQualitySet) UserListApplyQuality(context, Value(context, item::zdmUserPrintMacro) - kFirstQualitySet);
  }
  return 1;
}

std::int32_t VerifyMacros(DriverContext* context, const void* record) {
  const MacroFields m = MacrosOf(record);
  if (m.use != 0) {
    if (m.user != Value(context, item::zdmUserPrintMacro)) return -1;
  } else {
    if (StatusCapsAnswers(context, kCapsPrintMacros) && m.print != Value(context, item::zdmPrintMacro)) return -1;
    if (StatusCapsAnswers(context, kCapsBalanceMacros)) {
      if (m.balance != Value(context, item::zdmBalanceMacro)) return -1;
      if (m.balance == kFirstQualitySet) return 1;
    }
  }
  return m.use == Value(context, item::zdmUseUserMacro) ? 1 : -1;
}

void GetMacros(DriverContext* context, void* record) {
  Put(record, 4, Value(context, item::zdmPrintMacro));
  Put(record, 8, Value(context, item::zdmBalanceMacro));
  Put(record, 12, Value(context, item::zdmUserPrintMacro));
  Put(record, kStatusSwitchOffset, Value(context, item::zdmUseUserMacro));
  if (!StatusCapsAnswers(context, kCapsPrintMacros) && StatusCapsAnswers(context, kCapsBalanceMacros) &&
      Value(context, item::zdmUserPrintMacro) != kOwnQuality)
    Put(record, kStatusSwitchOffset, 0);
}

// ---- Toner save ---------------------------------------------------------------------------

std::int32_t SetTonerSave(DriverContext* context, const void* record) {
  const std::int32_t page = StatusCaps(context, kCapsTonerSavePage);
  if (page == 0 || page == -1) return -1;
  if (page == kTonerSaveOnOwnQuality &&
      (Value(context, item::zdmUseUserMacro) == 0 || Value(context, item::zdmUserPrintMacro) != kOwnQuality))
    return StatusSetError(context, kApiErrorMacroNotSelected), -1;
  const std::int32_t level = Field(record, kStatusValueOffset), on = Field(record, kStatusSwitchOffset);
  if (on != 0) {
    if (StatusCaps(context, kCapsTonerSaveFixed) == 1) {
      if (level != Value(context, item::zdmTonerSave)) return -1;
    } else {
      if (Refused(context, item::zdmTonerSave, level)) return -1;
      ItemSetValue(context, item::zdmTonerSave, level);
    }
  }
  ItemSetValue(context, item::zdmFuncSelectTonerSave, on);
  return 1;
}

std::int32_t VerifyTonerSave(DriverContext* context, std::uint32_t number, const void* record) {
  if (!DrvStatusToSetting(number)) return -1;
  const std::int32_t on = Field(record, kStatusSwitchOffset);
  if (on == 0) return 1;
  return on == Value(context, item::zdmFuncSelectTonerSave) && Field(record, 4) == Value(context, item::zdmTonerSave) ? 1 : -1;
}

}  // namespace

std::int32_t StatusColourSet(DriverContext* context, std::uint32_t number, void* record, void*, std::int32_t) {
  if (Gated(context, number)) return -1;
  switch (number) {
    case 34: return SetResolution(context, record);
    case 35: return SetPlanes(context, record);
    case 43: return SetBalance(context, record);
    case 262: return SetMacros(context, number, record);
    case 264: return SetTonerSave(context, record);
    default: return IsPerObject(number) ? SetPerObject(context, number, record) : SetPlain(context, number, record);
  }
}

std::int32_t StatusColourVerify(DriverContext* context, std::uint32_t number, void* record, void*, std::int32_t) {
  switch (number) {
    case 34: return 1;
    case 35:
      for (int i = 0; i < 4; ++i)
        if (Field(record, 4 + 4 * i) != Value(context, kPlanes[i])) return -1;
      return 1;
    case 43:
      for (int i = 0; i < 3; ++i)
        if (Field16(record, 8 + 2 * static_cast<std::uint32_t>(i)) !=
            static_cast<std::int16_t>(Value(context, DrvApiObjectVariant(context, kBalance[i]))))
          return -1;
      return 1;
    case 262: return VerifyMacros(context, record);
    case 264: return VerifyTonerSave(context, number, record);
    default:
      if (IsPerObject(number))
        return Field16(record, kPerObjectOffset) ==
                       static_cast<std::int16_t>(Value(context, DrvApiObjectVariant(context, MainOf(number))))
                   ? 1
                   : -1;
      return Field(record, kStatusValueOffset) == Value(context, MainOf(number)) ? 1 : -1;
  }
}

std::int32_t StatusColourGet(DriverContext* context, std::uint32_t number, void* record, std::uint32_t) {
  if (Gated(context, number)) return -1;
  if (!record) return kStatusPlainSize;
  switch (number) {
    case 34: return GetResolution(context, record);
    case 35:
      for (int i = 0; i < 4; ++i) Put(record, 4 + 4 * static_cast<std::uint32_t>(i), Value(context, kPlanes[i]));
      break;
    case 43: GetBalance(context, record); break;
    case 262: GetMacros(context, record); break;
    case 264:
      Put(record, kStatusSwitchOffset, Value(context, item::zdmFuncSelectTonerSave));
      Put(record, 4, Value(context, item::zdmTonerSave));
      break;
    default:
      if (IsPerObject(number)) {
        GetPerObject(context, MainOf(number), record, kPerObjectOffset);
      } else {
        Put(record, kStatusValueOffset, Value(context, MainOf(number)));
      }
  }
  return kStatusPlainSize;
}

}  // namespace zema
