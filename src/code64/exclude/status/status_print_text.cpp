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
// Named for this file: the sources of a library are compiled together.
namespace status_print_text {

constexpr std::uint32_t kCapsHeaderOrder = 79, kCapsCopyProtect = 84;
// The one form of the string part that prints the caller's own text; with another form the text
// field is not looked at.
constexpr std::int32_t kUserString = 2;
constexpr std::uint32_t kCopyProtectSize = 172;
// A position value of the record alone. In the settings it becomes the repeat switch, and the
// stored position is left as it was.
constexpr std::int32_t kRepeated = 64;
// One number in the record stands for two switches, outline and white background, of which a set
// turns on one at most.
constexpr std::int32_t kEdgeNone = 0, kEdgeOutline = 3, kEdgeWhite = 255;
// With its terminator this fills the 65 bytes of the pattern text field.
constexpr std::size_t kPatternChars = 64;

struct TextField {
  // The size includes the terminator, so a 32-byte font field holds a name of up to 31 characters.
  std::uint32_t offset, size;
};
// The fields lie close together: the pattern text at 24 takes 65 bytes and ends at 89, where the
// font name begins.
constexpr TextField kHeaderFont{8, 32}, kHeaderString{68, 33}, kPatternText{24, 65}, kPatternFont{89, 32};

bool Text(const void* record, const TextField& f, std::string* out) { return StatusRecordText(record, f.offset, f.size, out); }
// The field is cleared to its full size first, so that a short text leaves none of the caller's
// old bytes behind it.
void PutText(DriverContext* context, void* record, const TextField& f, int setting) {
  std::memset(static_cast<char*>(record) + f.offset, 0, f.size);
  StatusRecordPutText(record, f.offset, f.size, StatusSettingText(context, setting));
}

// ---- Header and footer (47) -----------------------------------------------------------------

struct HeaderPart {
  // The part's bit in the record's mask at offset 4.
  std::uint32_t bit;
  // Setting ids, not values: the part's switch, its position and its form.
  int select, position, form;
  // The form always lies four bytes after the position; the table relies on this and holds one
  // offset per part.
  std::uint32_t position_offset;
};
// Set, verify and get all walk this table, so a part's offsets and settings are kept in one place.
// A new part also needs its bit in kAllParts.
constexpr HeaderPart kParts[] = {
    {0x1, item::zdmHFFuncSelectDate, item::zdmHFDatePosi, item::zdmHFDateForm, 44},
    {0x2, item::zdmHFFuncSelectPage, item::zdmHFPagePosi, item::zdmHFPageForm, 52},
    {0x4, item::zdmHFFuncSelectString, item::zdmHFStrPosi, item::zdmHFStrForm, 60},
};
constexpr std::uint32_t kAllParts = 0x7;

// Asked anew by set, verify and get, so that the three agree on whether the order field counts.
bool OrderOffered(DriverContext* context) { return StatusCapsAnswers(context, kCapsHeaderOrder); }
bool IsStringPart(const HeaderPart& p) { return p.select == item::zdmHFFuncSelectString; }

// Runs over the parts twice: the first pass checks, the second stores. The font and the order are
// checked in between, so a refused record changes no setting.
std::int32_t SetHeader(DriverContext* context, std::uint32_t number, void* record) {
  const std::uint32_t version = StatusSetVersion(number, record);
  if (!StatusVersionAllowed(number, version)) return -1;
  ImageRecord margin = DrvApiGetOptionNode(item::zdmFuncSelectMargin, context);
  // A header or footer switches the margin on further down, so a model state that disables the
  // margin option refuses the whole item.
  if (margin && RuleIsOptionDisabled(margin, 0, context)) return -1;
  const std::uint32_t parts = StatusRecordU32(record, 4) & kAllParts;
  // Unknown bits are dropped and the cleaned mask is written back, so the caller sees what was
  // taken: 0xF becomes 0x7.
  StatusRecordSetU32(record, 4, parts);
  // A text is read only where the parts use it, and a field without its terminator is refused.
  std::string user_string, font;
  for (const HeaderPart& p : kParts) {
    if (!(parts & p.bit)) continue;
    const std::int32_t position = StatusRecordI32(record, p.position_offset),
                       form = StatusRecordI32(record, p.position_offset + 4);
    if (StatusValueRefused(context, p.position, position) || StatusValueRefused(context, p.form, form)) return -1;
    // The text is read as part of the condition: a missing terminator and an empty string both
    // refuse the record.
    if (IsStringPart(p) && form == kUserString && (!Text(record, kHeaderString, &user_string) || user_string.empty()))
      return -1;
  }
  // An order from the caller is ignored, not refused, when the record is too old or the device
  // does not offer it.
  const bool with_order = version >= 2 && OrderOffered(context);
  // With no part selected the font fields may hold anything, since they are neither checked nor
  // stored.
  if (parts != 0) {
    if (!Text(record, kHeaderFont, &font) || font.empty()) return -1;
    // A missing font gets an error code of its own, unlike the plain refusals around it.
    if (!DrvApiIsFontInstalled(font)) return StatusSetError(context, kApiErrorFontMissing), -1;
    if (StatusValueRefused(context, item::zdmHFFontPoint, StatusRecordI32(record, 40))) return -1;
    if (with_order && StatusValueRefused(context, item::zdmHFFuncSelectOrder, StatusRecordI32(record, 104))) return -1;
  }
  for (const HeaderPart& p : kParts) {
    if (!(parts & p.bit)) {
      // Switching a part off leaves its position and form in the settings, and GetHeader still
      // reports them.
      ItemSetValue(context, p.select, 0);
      continue;
    }
    ItemSetValue(context, p.select, 1);
    ItemSetValue(context, p.position, StatusRecordI32(record, p.position_offset));
    ItemSetValue(context, p.form, StatusRecordI32(record, p.position_offset + 4));
    // The stored string is replaced just when this form is chosen, so an earlier text survives a
    // change to another form.
    if (IsStringPart(p) && StatusRecordI32(record, p.position_offset + 4) == kUserString)
      StatusSetSettingText(context, item::zdmHFString, user_string);
  }
  // Switching the last part off leaves margin, font and order as they are.
  if (parts == 0) return 1;
  ItemSetValue(context, item::zdmFuncSelectMargin, 1);
  StatusSetSettingText(context, item::zdmHFFontName, font);
  ItemSetValue(context, item::zdmHFFontPoint, StatusRecordI32(record, 40));
  if (with_order) ItemSetValue(context, item::zdmHFFuncSelectOrder, StatusRecordI32(record, 104));
  return 1;
}

std::int32_t VerifyHeader(DriverContext* context, std::uint32_t number, const void* record) {
  const std::uint32_t version = StatusSetVersion(number, record);
  const std::uint32_t parts = StatusRecordU32(record, 4) & kAllParts;
  for (const HeaderPart& p : kParts) {
    const bool on = (parts & p.bit) != 0;
    // Tests both directions: a part that was asked for must be on, and one that was not must be
    // off.
    if ((StatusValue(context, p.select) != 0) != on) return -1;
    if (!on) continue;
    const std::int32_t form = StatusRecordI32(record, p.position_offset + 4);
    if (StatusValue(context, p.position) != StatusRecordI32(record, p.position_offset) ||
        StatusValue(context, p.form) != form)
      return -1;
    if (IsStringPart(p) && form == kUserString) {
      std::string text;
      // Reads the text from the record by the same rules as the set, then compares it with the
      // whole stored string.
      if (!Text(record, kHeaderString, &text) || text != StatusSettingText(context, item::zdmHFString)) return -1;
    }
  }
  if (parts == 0) return 1;
  std::string font;
  if (!Text(record, kHeaderFont, &font) || font != StatusSettingText(context, item::zdmHFFontName)) return -1;
  if (StatusValue(context, item::zdmHFFontPoint) != StatusRecordI32(record, 40)) return -1;
  // Skipped under the same conditions in which SetHeader does not store the order; otherwise a
  // correct set would fail here.
  if (version >= 2 && OrderOffered(context) &&
      StatusValue(context, item::zdmHFFuncSelectOrder) != StatusRecordI32(record, 104))
    return -1;
  return 1;
}

std::int32_t GetHeader(DriverContext* context, void* record, std::uint32_t version) {
  if (!StatusVersionAllowed(47, version)) return StatusSetError(context, kApiErrorRecordLevel), -1;
  const auto size = static_cast<std::int32_t>(DrvStatusVersion(47, version).size);
  if (!record) return size;
  std::uint32_t parts = 0;
  for (const HeaderPart& p : kParts) {
    if (StatusValue(context, p.select) != 0) parts |= p.bit;
    // Position and form are filled in for parts that are off as well; the mask tells the caller
    // which of them are in use.
    StatusRecordSetI32(record, p.position_offset, StatusValue(context, p.position));
    StatusRecordSetI32(record, p.position_offset + 4, StatusValue(context, p.form));
  }
  StatusRecordSetU32(record, 4, parts);
  PutText(context, record, kHeaderString, item::zdmHFString);
  PutText(context, record, kHeaderFont, item::zdmHFFontName);
  StatusRecordSetI32(record, 40, StatusValue(context, item::zdmHFFontPoint));
  // A version-2 record has its order field written in either case, with 0 when the device offers
  // no order.
  if (version >= 2)
    StatusRecordSetI32(record, 104, OrderOffered(context) ? StatusValue(context, item::zdmHFFuncSelectOrder) : 0);
  return size;
}

// ---- Copy-protection pattern (55) -----------------------------------------------------------

std::int32_t SetPattern(DriverContext* context, const void* record) {
  const std::int32_t mode = StatusRecordI32(record, 4);
  // Turning the pattern off clears the main switch and keeps the details, so they are still there
  // when it is turned on again.
  if (mode == 0) return ItemSetValue(context, item::zdmFuncSelectCopyProtect, 0), 1;
  ItemSetValue(context, item::zdmFuncSelectCopyProtect, 1);
  if (mode == 1) {
    ItemSetValue(context, item::zdmCopyProtectFuncSelectCopyGuard, 1);
    // The empty text is what marks mode 1: GetPattern and VerifyPattern tell guard alone from
    // guard with text by whether a text is stored.
    StatusSetSettingText(context, item::zdmCopyProtectChar, "");
    return 1;
  }
  if (mode != 2 && mode != 3) return -1;
  const std::int32_t colour = StatusRecordI32(record, 8), density = StatusRecordI32(record, 12),
                     mask = StatusRecordI32(record, 16), switch_pattern = StatusRecordI32(record, 20),
                     size = StatusRecordI32(record, 124), style = StatusRecordI32(record, 128),
                     angle = StatusRecordI32(record, 132), position = StatusRecordI32(record, 136),
                     pitch = StatusRecordI32(record, 140), reverse = StatusRecordI32(record, 144),
                     edge = StatusRecordI32(record, 148);
  // Colour, density, mask and the switch pattern count for a text pattern without the device's
  // guard. In mode 3 they are neither checked nor stored.
  if (mode == 2) {
    if (StatusValueRefused(context, item::zdmCopyProtectColor, colour) ||
        StatusValueRefused(context, item::zdmCopyProtectDensity, density))
      return -1;
    // Mask 0 means no mask and is not a value of the setting, so it bypasses the check.
    if (mask != 0 && StatusValueRefused(context, item::zdmCopyProtectTileMask, mask)) return -1;
    if (switch_pattern != 0 && switch_pattern != 1) return -1;
  }
  std::string text, font;
  if (!Text(record, kPatternText, &text) || text.size() > kPatternChars) return -1;
  if (!Text(record, kPatternFont, &font) || font.empty()) return -1;
  if (!DrvApiIsFontInstalled(font)) return StatusSetError(context, kApiErrorFontMissing), -1;
  if (!StatusInRange(context, item::zdmCopyProtectFontPoint, size)) return -1;
  if (StatusValueRefused(context, item::zdmCopyProtectFontStyle, style)) return -1;
  bool repeat = false;
  // The repeated position is recognised through the refusal: 64 is taken as repetition when the
  // setting does not accept it as a position, and another refused value ends the set.
  if (StatusValueRefused(context, item::zdmCopyProtectPosi, position)) {
    if (position != kRepeated) return -1;
    repeat = true;
  }
  // Line pitch and reversal matter just for a repeated pattern, so odd values in them do no harm
  // otherwise.
  if (repeat && (!StatusInRange(context, item::zdmCopyProtectLinePitch, pitch) || (reverse != 0 && reverse != 1))) return -1;
  // The angle applies to a repeated pattern and to position 0. Elsewhere it goes unchecked and is
  // stored as 0 below.
  const bool with_angle = repeat || position == 0;
  if (with_angle && !StatusInRange(context, item::zdmCopyProtectAngle, angle)) return -1;
  if (edge != kEdgeNone && edge != kEdgeOutline && edge != kEdgeWhite) return -1;

  // From here on the details are stored, after the checks above have passed. Mode 3 combines the
  // device's guard with the text.
  ItemSetValue(context, item::zdmCopyProtectFuncSelectCopyGuard, mode == 3 ? 1 : 0);
  if (mode == 2) {
    ItemSetValue(context, item::zdmCopyProtectColor, colour);
    ItemSetValue(context, item::zdmCopyProtectDensity, density);
    // The mask field is split into a switch and a value. With mask 0 the switch goes off and the
    // earlier tile mask is kept.
    ItemSetValue(context, item::zdmCopyProtectFuncSelectMaskPattern, mask != 0 ? 1 : 0);
    if (mask != 0) ItemSetValue(context, item::zdmCopyProtectTileMask, mask);
    ItemSetValue(context, item::zdmCopyProtectFuncSelectSwitchPattern, switch_pattern);
    // White background and outline exclude each other, so choosing one clears the other. This edge
    // is applied in mode 2 alone.
    if (edge == kEdgeWhite) {
      ItemSetValue(context, item::zdmCopyProtectFuncSelectWhiteBackground, 1);
      ItemSetValue(context, item::zdmCopyProtectFuncSelectOutline, 0);
    }
  }
  if (repeat) {
    // The single position setting is not touched, so it is still there once repetition is switched
    // off.
    ItemSetValue(context, item::zdmCopyProtectFuncSelectRepeat, 1);
    ItemSetValue(context, item::zdmCopyProtectFuncSelectReverse, reverse);
    ItemSetValue(context, item::zdmCopyProtectLinePitch, pitch);
  } else {
    ItemSetValue(context, item::zdmCopyProtectPosi, position);
    ItemSetValue(context, item::zdmCopyProtectFuncSelectRepeat, 0);
  }
  // Writing 0 keeps an angle from an earlier pattern from lingering at a position that does not
  // use one.
  ItemSetValue(context, item::zdmCopyProtectAngle, with_angle ? angle : 0);
  // Covers the two edges that both modes share. Outline gives the switches 1 and 0, no edge gives
  // 0 and 0.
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
  const std::int32_t mode = StatusRecordI32(record, 4);
  if (mode == 0) return 1;
  // Modes 1 to 3 need the main switch on before the details are worth comparing.
  if (StatusValue(context, item::zdmFuncSelectCopyProtect) == 0) return -1;
  const bool guard = StatusValue(context, item::zdmCopyProtectFuncSelectCopyGuard) != 0;
  const std::string stored = StatusSettingText(context, item::zdmCopyProtectChar);
  // Guard alone is proved by the guard switch together with an empty stored text, the pair that
  // SetPattern writes for mode 1.
  if (mode == 1) return guard && stored.empty() ? 1 : -1;
  if (mode == 3 && !guard) return -1;
  if (stored.empty()) return -1;
  // Compares a setting with the record's field at the given offset, for the fields that are stored
  // without change.
  auto is = [&](int setting, std::uint32_t offset) {
    return StatusValue(context, setting) == StatusRecordI32(record, offset);
  };
  const std::int32_t edge = StatusRecordI32(record, 148), position = StatusRecordI32(record, 136);
  if (mode == 2) {
    if (!is(item::zdmCopyProtectColor, 8) || !is(item::zdmCopyProtectDensity, 12)) return -1;
    // With a mask the stored tile must match. Without one the mask switch must be off, and the
    // tile value left from before is not looked at.
    if (StatusRecordI32(record, 16) != 0 ? !is(item::zdmCopyProtectTileMask, 16)
                                         : StatusValue(context, item::zdmCopyProtectFuncSelectMaskPattern) != 0)
      return -1;
    if (!is(item::zdmCopyProtectFuncSelectSwitchPattern, 20)) return -1;
    if (edge == kEdgeWhite && StatusValue(context, item::zdmCopyProtectFuncSelectWhiteBackground) == 0) return -1;
  }
  // For a repeated pattern the position setting still holds an older value, so the repeat switch
  // is checked in its place.
  if (position == kRepeated) {
    if (StatusValue(context, item::zdmCopyProtectFuncSelectRepeat) == 0) return -1;
    // Both sides are reduced to on or off before they are compared.
    if ((StatusValue(context, item::zdmCopyProtectFuncSelectReverse) != 0) != (StatusRecordI32(record, 144) != 0))
      return -1;
    if (!is(item::zdmCopyProtectLinePitch, 140)) return -1;
  } else if (!is(item::zdmCopyProtectPosi, 136)) {
    return -1;
  }
  // Same condition as in the set: at other positions the stored angle is 0 whatever the record
  // says, so comparing it would fail a correct set.
  if ((position == kRepeated || position == 0) && !is(item::zdmCopyProtectAngle, 132)) return -1;
  const bool outline = StatusValue(context, item::zdmCopyProtectFuncSelectOutline) != 0;
  const bool white = StatusValue(context, item::zdmCopyProtectFuncSelectWhiteBackground) != 0;
  // An outline needs its own switch on and the white background off; no edge needs both off.
  if (edge == kEdgeOutline && !(outline && !white)) return -1;
  if (edge == kEdgeNone && (outline || white)) return -1;
  std::string text, font;
  if (!Text(record, kPatternText, &text) || text != stored) return -1;
  if (!Text(record, kPatternFont, &font) || font != StatusSettingText(context, item::zdmCopyProtectFontName)) return -1;
  return is(item::zdmCopyProtectFontPoint, 124) && is(item::zdmCopyProtectFontStyle, 128) ? 1 : -1;
}

std::int32_t GetPattern(DriverContext* context, void* record) {
  // The capability comes first, so a device without this item refuses even a request for the
  // record's size.
  if (!StatusCapsAnswers(context, kCapsCopyProtect)) return -1;
  if (!record) return static_cast<std::int32_t>(kCopyProtectSize);
  const bool guard = StatusValue(context, item::zdmCopyProtectFuncSelectCopyGuard) != 0;
  const bool text = !StatusSettingText(context, item::zdmCopyProtectChar).empty();
  std::int32_t mode = 0;
  // The mode is worked out from three stored facts. With the main switch on, guard and text give
  // 3, guard alone 1, text alone 2, and neither gives 0, as if the item were off.
  if (StatusValue(context, item::zdmFuncSelectCopyProtect) != 0) mode = guard ? (text ? 3 : 1) : (text ? 2 : 0);
  StatusRecordSetI32(record, 4, mode);
  StatusRecordSetI32(record, 8, StatusValue(context, item::zdmCopyProtectColor));
  StatusRecordSetI32(record, 12, StatusValue(context, item::zdmCopyProtectDensity));
  // A tile mask kept from earlier is hidden while its switch is off, so the caller reads 0, the
  // value that sets no mask.
  StatusRecordSetI32(record, 16,
                     StatusValue(context, item::zdmCopyProtectFuncSelectMaskPattern) != 0
                         ? StatusValue(context, item::zdmCopyProtectTileMask)
                         : 0);
  StatusRecordSetI32(record, 20, StatusValue(context, item::zdmCopyProtectFuncSelectSwitchPattern));
  // Repetition is folded back into the position field as 64, the same number that a set takes for
  // it.
  StatusRecordSetI32(record, 136,
                     StatusValue(context, item::zdmCopyProtectFuncSelectRepeat) != 0
                         ? kRepeated
                         : StatusValue(context, item::zdmCopyProtectPosi));
  StatusRecordSetI32(record, 144, StatusValue(context, item::zdmCopyProtectFuncSelectReverse));
  StatusRecordSetI32(record, 140, StatusValue(context, item::zdmCopyProtectLinePitch));
  // The two switches become one edge number again. Outline is tested first, so it wins if both are
  // on.
  StatusRecordSetI32(record, 148,
                     StatusValue(context, item::zdmCopyProtectFuncSelectOutline) != 0           ? kEdgeOutline
                     : StatusValue(context, item::zdmCopyProtectFuncSelectWhiteBackground) != 0 ? kEdgeWhite
                                                                                                : kEdgeNone);
  PutText(context, record, kPatternText, item::zdmCopyProtectChar);
  PutText(context, record, kPatternFont, item::zdmCopyProtectFontName);
  StatusRecordSetI32(record, 124, StatusValue(context, item::zdmCopyProtectFontPoint));
  StatusRecordSetI32(record, 128, StatusValue(context, item::zdmCopyProtectFontStyle));
  // Reported whatever the position, though it has an effect just for repetition and position 0.
  StatusRecordSetI32(record, 132, StatusValue(context, item::zdmCopyProtectAngle));
  return static_cast<std::int32_t>(kCopyProtectSize);
}

}  // namespace status_print_text

std::int32_t StatusPrintTextSet(DriverContext* context, std::uint32_t number, void* record, void*, std::int32_t) {
  using namespace status_print_text;
  // The pattern functions take no version; their record has the single size of 172 bytes.
  return number == 47 ? SetHeader(context, number, record) : SetPattern(context, record);
}

std::int32_t StatusPrintTextVerify(DriverContext* context, std::uint32_t number, void* record, void*, std::int32_t) {
  using namespace status_print_text;
  return number == 47 ? VerifyHeader(context, number, record) : VerifyPattern(context, number, record);
}

std::int32_t StatusPrintTextGet(DriverContext* context, std::uint32_t number, void* record, std::uint32_t version) {
  using namespace status_print_text;
  return number == 47 ? GetHeader(context, record, version) : GetPattern(context, record);
}

}  // namespace zema
