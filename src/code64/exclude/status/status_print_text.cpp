// Status items that print a text with a font over the page: header and footer (47: date, page
// number and a user string with their positions and forms, one font and their order) and the
// copy-protection pattern (55: the device's copy guard and/or a text pattern with colour,
// density, mask, position, angle, repetition and edge). Text fields are taken only with their
// terminator inside the field, and stored as whole fixed-size fields.
#include <cstring>
#include <string>

#include "api/api_errors.h"
#include "api/api_levels.h"
#include "caps/caps_builders.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "model/rule_eval.h"
#include "status/status_items.h"
#include "status/status_table.h"

namespace zema {
namespace {

constexpr std::uint32_t kCapsHeaderOrder = 79, kCapsCopyProtect = 84;
constexpr std::int32_t kUserString = 2;
constexpr std::uint32_t kCopyProtectSize = 172;
constexpr std::int32_t kRepeated = 64;
constexpr std::int32_t kEdgeNone = 0, kEdgeOutline = 3, kEdgeWhite = 255;
constexpr std::size_t kPatternChars = 64;

struct TextField {
  std::uint32_t offset, size;
};
constexpr TextField kHeaderFont{8, 32}, kHeaderString{68, 33}, kPatternText{24, 65}, kPatternFont{89, 32};

std::int32_t Value(DriverContext* context, int setting) { return StatusValue(context, setting); }
std::int32_t Field(const void* record, std::uint32_t offset) { return StatusRecordI32(record, offset); }
void Put(void* record, std::uint32_t offset, std::int32_t value) { StatusRecordSetU32(record, offset, static_cast<std::uint32_t>(value)); }
bool Refused(DriverContext* context, int setting, std::int32_t value) { return StatusValueRefused(context, setting, value); }
bool Text(const void* record, const TextField& f, std::string* out) { return StatusRecordText(record, f.offset, f.size, out); }
void PutText(DriverContext* context, void* record, const TextField& f, int setting) {
  std::memset(static_cast<char*>(record) + f.offset, 0, f.size);
  StatusRecordPutText(record, f.offset, f.size, StatusSettingText(context, setting));
}

// ---- Header and footer (47) -----------------------------------------------------------------

struct HeaderPart {
  std::uint32_t bit;
  int select, position, form;
  std::uint32_t position_offset;
};
constexpr HeaderPart kParts[] = {
    {0x1, item::zdmHFFuncSelectDate, item::zdmHFDatePosi, item::zdmHFDateForm, 44},
    {0x2, item::zdmHFFuncSelectPage, item::zdmHFPagePosi, item::zdmHFPageForm, 52},
    {0x4, item::zdmHFFuncSelectString, item::zdmHFStrPosi, item::zdmHFStrForm, 60},
};
constexpr std::uint32_t kAllParts = 0x7;

bool OrderOffered(DriverContext* context) { return StatusCapsAnswers(context, kCapsHeaderOrder); }
bool IsStringPart(const HeaderPart& p) { return p.select == item::zdmHFFuncSelectString; }

std::int32_t SetHeader(DriverContext* context, std::uint32_t number, void* record) {
  const std::uint32_t version = StatusSetVersion(number, record);
  if (!StatusVersionAllowed(number, version)) return -1;
  ImageRecord margin = DrvApiGetOptionNode(item::zdmFuncSelectMargin, context);
  if (margin && RuleIsOptionDisabled(margin, 0, context)) return -1;
  const std::uint32_t parts = StatusRecordU32(record, 4) & kAllParts;
  StatusRecordSetU32(record, 4, parts);
  // A text is read only where the parts use it, and a field without its terminator is refused.
  std::string user_string, font;
  for (const HeaderPart& p : kParts) {
    if (!(parts & p.bit)) continue;
    const std::int32_t position = Field(record, p.position_offset), form = Field(record, p.position_offset + 4);
    if (Refused(context, p.position, position) || Refused(context, p.form, form)) return -1;
    if (IsStringPart(p) && form == kUserString && (!Text(record, kHeaderString, &user_string) || user_string.empty()))
      return -1;
  }
  const bool with_order = version >= 2 && OrderOffered(context);
  if (parts != 0) {
    if (!Text(record, kHeaderFont, &font) || font.empty()) return -1;
    if (!DrvApiIsFontInstalled(font)) return StatusSetError(context, kApiErrorFontMissing), -1;
    if (Refused(context, item::zdmHFFontPoint, Field(record, 40))) return -1;
    if (with_order && Refused(context, item::zdmHFFuncSelectOrder, Field(record, 104))) return -1;
  }
  for (const HeaderPart& p : kParts) {
    if (!(parts & p.bit)) {
      ItemSetValue(context, p.select, 0);
      continue;
    }
    ItemSetValue(context, p.select, 1);
    ItemSetValue(context, p.position, Field(record, p.position_offset));
    ItemSetValue(context, p.form, Field(record, p.position_offset + 4));
    if (IsStringPart(p) && Field(record, p.position_offset + 4) == kUserString)
      StatusSetSettingText(context, item::zdmHFString, user_string);
  }
  if (parts == 0) return 1;
  ItemSetValue(context, item::zdmFuncSelectMargin, 1);
  StatusSetSettingText(context, item::zdmHFFontName, font);
  ItemSetValue(context, item::zdmHFFontPoint, Field(record, 40));
  if (with_order) ItemSetValue(context, item::zdmHFFuncSelectOrder, Field(record, 104));
  return 1;
}

std::int32_t VerifyHeader(DriverContext* context, std::uint32_t number, const void* record) {
  const std::uint32_t version = StatusSetVersion(number, record);
  const std::uint32_t parts = StatusRecordU32(record, 4) & kAllParts;
  for (const HeaderPart& p : kParts) {
    const bool on = (parts & p.bit) != 0;
    if ((Value(context, p.select) != 0) != on) return -1;
    if (!on) continue;
    const std::int32_t form = Field(record, p.position_offset + 4);
    if (Value(context, p.position) != Field(record, p.position_offset) || Value(context, p.form) != form) return -1;
    if (IsStringPart(p) && form == kUserString) {
      std::string text;
      if (!Text(record, kHeaderString, &text) || text != StatusSettingText(context, item::zdmHFString)) return -1;
    }
  }
  if (parts == 0) return 1;
  std::string font;
  if (!Text(record, kHeaderFont, &font) || font != StatusSettingText(context, item::zdmHFFontName)) return -1;
  if (Value(context, item::zdmHFFontPoint) != Field(record, 40)) return -1;
  if (version >= 2 && OrderOffered(context) && Value(context, item::zdmHFFuncSelectOrder) != Field(record, 104)) return -1;
  return 1;
}

std::int32_t GetHeader(DriverContext* context, void* record, std::uint32_t version) {
  if (!StatusVersionAllowed(47, version)) return StatusSetError(context, kApiErrorRecordLevel), -1;
  const auto size = static_cast<std::int32_t>(DrvStatusVersion(47, version).size);
  if (!record) return size;
  std::uint32_t parts = 0;
  for (const HeaderPart& p : kParts) {
    if (Value(context, p.select) != 0) parts |= p.bit;
    Put(record, p.position_offset, Value(context, p.position));
    Put(record, p.position_offset + 4, Value(context, p.form));
  }
  StatusRecordSetU32(record, 4, parts);
  PutText(context, record, kHeaderString, item::zdmHFString);
  PutText(context, record, kHeaderFont, item::zdmHFFontName);
  Put(record, 40, Value(context, item::zdmHFFontPoint));
  if (version >= 2) Put(record, 104, OrderOffered(context) ? Value(context, item::zdmHFFuncSelectOrder) : 0);
  return size;
}

// ---- Copy-protection pattern (55) -----------------------------------------------------------

std::int32_t SetPattern(DriverContext* context, const void* record) {
  const std::int32_t mode = Field(record, 4);
  if (mode == 0) return ItemSetValue(context, item::zdmFuncSelectCopyProtect, 0), 1;
  ItemSetValue(context, item::zdmFuncSelectCopyProtect, 1);
  if (mode == 1) {
    ItemSetValue(context, item::zdmCopyProtectFuncSelectCopyGuard, 1);
    StatusSetSettingText(context, item::zdmCopyProtectChar, "");
    return 1;
  }
  if (mode != 2 && mode != 3) return -1;
  const std::int32_t colour = Field(record, 8), density = Field(record, 12), mask = Field(record, 16),
                     switch_pattern = Field(record, 20), size = Field(record, 124), style = Field(record, 128),
                     angle = Field(record, 132), position = Field(record, 136), pitch = Field(record, 140),
                     reverse = Field(record, 144), edge = Field(record, 148);
  if (mode == 2) {
    if (Refused(context, item::zdmCopyProtectColor, colour) || Refused(context, item::zdmCopyProtectDensity, density))
      return -1;
    if (mask != 0 && Refused(context, item::zdmCopyProtectTileMask, mask)) return -1;
    if (switch_pattern != 0 && switch_pattern != 1) return -1;
  }
  std::string text, font;
  if (!Text(record, kPatternText, &text) || text.size() > kPatternChars) return -1;
  if (!Text(record, kPatternFont, &font) || font.empty()) return -1;
  if (!DrvApiIsFontInstalled(font)) return StatusSetError(context, kApiErrorFontMissing), -1;
  if (!StatusInRange(context, item::zdmCopyProtectFontPoint, size)) return -1;
  if (Refused(context, item::zdmCopyProtectFontStyle, style)) return -1;
  bool repeat = false;
  if (Refused(context, item::zdmCopyProtectPosi, position)) {
    if (position != kRepeated) return -1;
    repeat = true;
  }
  if (repeat && (!StatusInRange(context, item::zdmCopyProtectLinePitch, pitch) || (reverse != 0 && reverse != 1))) return -1;
  const bool with_angle = repeat || position == 0;
  if (with_angle && !StatusInRange(context, item::zdmCopyProtectAngle, angle)) return -1;
  if (edge != kEdgeNone && edge != kEdgeOutline && edge != kEdgeWhite) return -1;

  ItemSetValue(context, item::zdmCopyProtectFuncSelectCopyGuard, mode == 3 ? 1 : 0);
  if (mode == 2) {
    ItemSetValue(context, item::zdmCopyProtectColor, colour);
    ItemSetValue(context, item::zdmCopyProtectDensity, density);
    ItemSetValue(context, item::zdmCopyProtectFuncSelectMaskPattern, mask != 0 ? 1 : 0);
    if (mask != 0) ItemSetValue(context, item::zdmCopyProtectTileMask, mask);
    ItemSetValue(context, item::zdmCopyProtectFuncSelectSwitchPattern, switch_pattern);
    if (edge == kEdgeWhite) {
      ItemSetValue(context, item::zdmCopyProtectFuncSelectWhiteBackground, 1);
      ItemSetValue(context, item::zdmCopyProtectFuncSelectOutline, 0);
    }
  }
  if (repeat) {
    ItemSetValue(context, item::zdmCopyProtectFuncSelectRepeat, 1);
    ItemSetValue(context, item::zdmCopyProtectFuncSelectReverse, reverse);
    ItemSetValue(context, item::zdmCopyProtectLinePitch, pitch);
  } else {
    ItemSetValue(context, item::zdmCopyProtectPosi, position);
    ItemSetValue(context, item::zdmCopyProtectFuncSelectRepeat, 0);
  }
  ItemSetValue(context, item::zdmCopyProtectAngle, with_angle ? angle : 0);
  if (edge == kEdgeOutline || edge == kEdgeNone) {
    ItemSetValue(context, item::zdmCopyProtectFuncSelectOutline, edge == kEdgeOutline ? 1 : 0);
    ItemSetValue(context, item::zdmCopyProtectFuncSelectWhiteBackground, 0);
  }
  StatusSetSettingText(context, item::zdmCopyProtectChar, text);
  StatusSetSettingText(context, item::zdmCopyProtectFontName, font);
  ItemSetValue(context, item::zdmCopyProtectFontPoint, size);
  ItemSetValue(context, item::zdmCopyProtectFontStyle, style);
  return 1;
}

std::int32_t VerifyPattern(DriverContext* context, std::uint32_t number, const void* record) {
  if (!DrvStatusToSetting(number)) return -1;
  const std::int32_t mode = Field(record, 4);
  if (mode == 0) return 1;
  if (Value(context, item::zdmFuncSelectCopyProtect) == 0) return -1;
  const bool guard = Value(context, item::zdmCopyProtectFuncSelectCopyGuard) != 0;
  const std::string stored = StatusSettingText(context, item::zdmCopyProtectChar);
  if (mode == 1) return guard && stored.empty() ? 1 : -1;
  if (mode == 3 && !guard) return -1;
  if (stored.empty()) return -1;
  auto is = [&](int setting, std::uint32_t offset) { return Value(context, setting) == Field(record, offset); };
  const std::int32_t edge = Field(record, 148), position = Field(record, 136);
  if (mode == 2) {
    if (!is(item::zdmCopyProtectColor, 8) || !is(item::zdmCopyProtectDensity, 12)) return -1;
    if (Field(record, 16) != 0 ? !is(item::zdmCopyProtectTileMask, 16)
                               : Value(context, item::zdmCopyProtectFuncSelectMaskPattern) != 0)
      return -1;
    if (!is(item::zdmCopyProtectFuncSelectSwitchPattern, 20)) return -1;
    if (edge == kEdgeWhite && Value(context, item::zdmCopyProtectFuncSelectWhiteBackground) == 0) return -1;
  }
  if (position == kRepeated) {
    if (Value(context, item::zdmCopyProtectFuncSelectRepeat) == 0) return -1;
    if ((Value(context, item::zdmCopyProtectFuncSelectReverse) != 0) != (Field(record, 144) != 0)) return -1;
    if (!is(item::zdmCopyProtectLinePitch, 140)) return -1;
  } else if (!is(item::zdmCopyProtectPosi, 136)) {
    return -1;
  }
  if ((position == kRepeated || position == 0) && !is(item::zdmCopyProtectAngle, 132)) return -1;
  const bool outline = Value(context, item::zdmCopyProtectFuncSelectOutline) != 0;
  const bool white = Value(context, item::zdmCopyProtectFuncSelectWhiteBackground) != 0;
  if (edge == kEdgeOutline && !(outline && !white)) return -1;
  if (edge == kEdgeNone && (outline || white)) return -1;
  std::string text, font;
  if (!Text(record, kPatternText, &text) || text != stored) return -1;
  if (!Text(record, kPatternFont, &font) || font != StatusSettingText(context, item::zdmCopyProtectFontName)) return -1;
  return is(item::zdmCopyProtectFontPoint, 124) && is(item::zdmCopyProtectFontStyle, 128) ? 1 : -1;
}

std::int32_t GetPattern(DriverContext* context, void* record) {
  if (!StatusCapsAnswers(context, kCapsCopyProtect)) return -1;
  if (!record) return static_cast<std::int32_t>(kCopyProtectSize);
  const bool guard = Value(context, item::zdmCopyProtectFuncSelectCopyGuard) != 0;
  const bool text = !StatusSettingText(context, item::zdmCopyProtectChar).empty();
  std::int32_t mode = 0;
  if (Value(context, item::zdmFuncSelectCopyProtect) != 0) mode = guard ? (text ? 3 : 1) : (text ? 2 : 0);
  Put(record, 4, mode);
  Put(record, 8, Value(context, item::zdmCopyProtectColor));
  Put(record, 12, Value(context, item::zdmCopyProtectDensity));
  Put(record, 16, Value(context, item::zdmCopyProtectFuncSelectMaskPattern) != 0 ? Value(context, item::zdmCopyProtectTileMask) : 0);
  Put(record, 20, Value(context, item::zdmCopyProtectFuncSelectSwitchPattern));
  Put(record, 136, Value(context, item::zdmCopyProtectFuncSelectRepeat) != 0 ? kRepeated : Value(context, item::zdmCopyProtectPosi));
  Put(record, 144, Value(context, item::zdmCopyProtectFuncSelectReverse));
  Put(record, 140, Value(context, item::zdmCopyProtectLinePitch));
  Put(record, 148, Value(context, item::zdmCopyProtectFuncSelectOutline) != 0            ? kEdgeOutline
                   : Value(context, item::zdmCopyProtectFuncSelectWhiteBackground) != 0 ? kEdgeWhite
                                                                                        : kEdgeNone);
  PutText(context, record, kPatternText, item::zdmCopyProtectChar);
  PutText(context, record, kPatternFont, item::zdmCopyProtectFontName);
  Put(record, 124, Value(context, item::zdmCopyProtectFontPoint));
  Put(record, 128, Value(context, item::zdmCopyProtectFontStyle));
  Put(record, 132, Value(context, item::zdmCopyProtectAngle));
  return static_cast<std::int32_t>(kCopyProtectSize);
}

}  // namespace

std::int32_t StatusPrintTextSet(DriverContext* context, std::uint32_t number, void* record, void*, std::int32_t) {
  return number == 47 ? SetHeader(context, number, record) : SetPattern(context, record);
}

std::int32_t StatusPrintTextVerify(DriverContext* context, std::uint32_t number, void* record, void*, std::int32_t) {
  return number == 47 ? VerifyHeader(context, number, record) : VerifyPattern(context, number, record);
}

std::int32_t StatusPrintTextGet(DriverContext* context, std::uint32_t number, void* record, std::uint32_t version) {
  return number == 47 ? GetHeader(context, record, version) : GetPattern(context, record);
}

}  // namespace zema
