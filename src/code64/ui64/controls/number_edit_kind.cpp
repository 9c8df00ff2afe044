// Numeric edits. The box shows the item as a fixed-point number of the record's scale with the
// record's unit text after it; a size field shows its stored 1/1200-inch value in the user's
// unit (0.1 mm or 0.01 inch) whatever the record's scale. A typed number is stored while it lies
// in the record's range; one that cannot be stored at all (a minus sign where no sign belongs,
// more whole units than a stored length can hold) takes its last character back. Losing the
// focus bounds the value to the range, runs the item's rule and has the box show the result.
#include <algorithm>
#include <string>

#include "controls/control_kinds.h"
#include "controls/control_numbers.h"
#include "controls/control_values.h"
#include "controls/edit_filters.h"
#include "controls/value_change.h"
#include "items/binding_margins.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_units.h"
#include "items/model_item.h"
#include "modules/module_registry.h"
#include "texts/numbers.h"
#include "texts/strings.h"

namespace zema::ui {
namespace {

constexpr int kNoRecordChars = 6;
constexpr int kSuffixChars = 16;
constexpr int kDisplayUnitItem = 171;
// Offsets in the numeric record of its unit text's string id and its decimal scale.
constexpr std::uint32_t kSuffixAt = image_numeric::kLead, kScaleAt = image_numeric::kLead + 2;
// The largest whole millimetres and inches whose 1/1200-inch value fits a signed 32-bit number.
constexpr std::int32_t kMostMillimetres = 45455070, kMostInches = 1789569;
// The custom-size pages, where a size is kept inside the sizes the device takes.
constexpr int kCustomSizePage = 1017, kCustomSizeSubPage = 1041;

struct NumberRecord {
  bool present = false;
  std::u16string suffix;
  int scale = 0;
  std::int32_t minimum = 0, maximum = 0;
};

NumberRecord RecordOf(DriverContext* context, const UiControl* control) {
  NumberRecord record;
  ImageRecord node = ControlOptionNode(context, control);
  if (!node || ModelMaskedType(node.U16(image_node::kUiType)) != kUiNumeric) return record;
  ImageRecord numeric = node.Follow(image_node::kValues);
  if (!numeric) return record;
  record.present = true;
  record.scale = numeric.U16(kScaleAt);
  record.minimum = numeric.I32(image_numeric::kMinimum);
  record.maximum = numeric.I32(image_numeric::kMaximum);
  if (const std::uint16_t id = numeric.U16(kSuffixAt)) {
    char16_t text[kSuffixChars] = {};
    if (ResLoadString(context, id, text, kSuffixChars) > 0) record.suffix = text;
  }
  return record;
}

int UserScale(DriverContext* context) { return ItemIsMetric(context) ? 10 : 100; }
bool IsChangedMark(const ModelItem* item) { return item && (item->state & 3) == 1; }

// The text of a value as the box shows it: a number of user units for a size field, else the
// stored number in the record's scale; the unit text follows.
std::u16string Shown(DriverContext* context, const UiControl* control, const NumberRecord& record,
                     std::int32_t value) {
  char16_t text[32] = {};
  if (ControlIsMeasure(control)) {
    ResFormatFixedPoint(text, 32, UserScale(context), ItemGetUserUnits(context, 0, value), context);
  } else if (record.present) {
    ResFormatFixedPoint(text, 32, record.scale, value, context);
  } else {
    const std::string digits = std::to_string(value);
    std::copy(digits.begin(), digits.end(), text);
  }
  return text + record.suffix;
}

// The stored value of a typed text.
std::int32_t Stored(DriverContext* context, const UiControl* control, const NumberRecord& record,
                    const std::u16string& text) {
  if (ControlIsMeasure(control))
    return ItemSetUserUnits(context, 0, ControlParseNumber(text.c_str(), UserScale(context), context));
  return ControlParseNumber(text.c_str(), record.present ? record.scale : 0, context);
}

// The user-unit range of a size field when the device gives one: the custom-size module's limits
// of the field's tray and orientation, else the model's custom width and length limits.
bool UserRange(DriverContext* context, const UiControl* control, std::int32_t* low, std::int32_t* high) {
  if (!ControlIsMeasure(control) || !control->item) return false;
  return ControlFieldLimits(context, control, low, high) || ItemGetCustomSizeLimits(context, control->item->id, low, high);
}

// The stored values a typed number may take: the record's range, and for a size field the sizes
// the device takes as well, for a binding margin what the paper in use takes. False when none
// gives one.
bool StoredRange(DriverContext* context, const UiControl* control, const NumberRecord& record, std::int32_t* low,
                 std::int32_t* high) {
  bool known = record.present && record.minimum < record.maximum;
  if (known) *low = record.minimum, *high = record.maximum;
  std::int32_t margin_low = 0, margin_high = 0;
  if (control->item && ItemGetBindingMarginRange(context, control->item->id, &margin_low, &margin_high)) {
    *low = known ? std::max(*low, margin_low) : margin_low;
    *high = known ? std::min(*high, margin_high) : margin_high;
    known = true;
  }
  std::int32_t user_low = 0, user_high = 0;
  if (UserRange(context, control, &user_low, &user_high)) {
    const std::int32_t device_low = ItemSetUserUnits(context, 0, user_low);
    const std::int32_t device_high = ItemSetUserUnits(context, 0, user_high);
    *low = known ? std::max(*low, device_low) : device_low;
    *high = known ? std::min(*high, device_high) : device_high;
    known = true;
  }
  return known;
}

// The text of a value as the box shows it, a size kept inside the sizes the device takes.
std::u16string Displayed(DriverContext* context, const UiControl* control, const NumberRecord& record,
                         std::int32_t current) {
  std::u16string shown = Shown(context, control, record, current);
  std::int32_t low = 0, high = 0;
  if (UserRange(context, control, &low, &high)) {
    const std::int32_t user = ItemGetUserUnits(context, 0, current);
    if (current <= record.maximum && user > high) shown = Shown(context, control, record, ItemSetUserUnits(context, 0, high));
    if (current >= record.minimum && user < low) shown = Shown(context, control, record, ItemSetUserUnits(context, 0, low));
  }
  return shown;
}

// The widest number the range can show: the box takes as many characters and the unit text.
int DigitLimit(DriverContext* context, const UiControl* control, const NumberRecord& record) {
  std::size_t widest = 0;
  for (std::int32_t bound : {record.minimum, record.maximum}) {
    NumberRecord bare = record;
    bare.suffix.clear();
    widest = std::max(widest, Shown(context, control, bare, bound).size());
  }
  return static_cast<int>(widest);
}

// The signed position adjustments are the only size fields that take a minus sign; the mark
// lasts while one handler runs.
struct SignedEditMark {
  SignedEditMark(DriverContext* c, const UiControl* control) : context(c) { ItemNoteSignedEdit(context, control); }
  ~SignedEditMark() { ItemClearSignedEdit(context); }
  DriverContext* context;
};

std::int32_t ModuleValue(DriverContext* context, UiControl* control, int event, std::int32_t fallback) {
  ControlValueEvent argument{control, 0};
  ModuleBroadcastEvent(context, event, &argument);
  return argument.value ? ItemSetUserUnits(context, 0, argument.value) : fallback;
}

}  // namespace

std::int32_t ControlParseNumber(const char16_t* text, int scale, DriverContext* context) {
  if (!text) return 0;
  const char16_t separator = ItemUsesDecimalComma(context) ? u',' : u'.';
  int decimals = 0;
  for (int s = scale; s > 1; s /= 10) ++decimals;
  bool negative = false;
  while (*text && !(*text >= u'0' && *text <= u'9')) negative |= *text++ == u'-';
  if (!*text) return 0;
  std::int64_t value = 0;
  for (; *text >= u'0' && *text <= u'9'; ++text) {
    value = value * 10 + (*text - u'0');
    if (value > 0x7FFFFFFF) return 0;
  }
  if (*text == separator) ++text;
  for (int i = 0; i < decimals; ++i) {
    value = value * 10 + ((*text >= u'0' && *text <= u'9') ? (*text++ - u'0') : 0);
    if (value > 0x7FFFFFFF) return 0;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

INT_PTR ControlNumberInit(DriverContext* context, UiPage*, UiControl* control) {
  if (!control->window) return 0;
  const NumberRecord record = RecordOf(context, control);
  const int limit = record.present ? DigitLimit(context, control, record) + static_cast<int>(record.suffix.size())
                                   : kNoRecordChars;
  SendMessageW(control->window, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
  // The box shows its value from the start: a dialog gives its first box the focus before the
  // first refresh, which leaves the text of a focused box to the person typing.
  if (control->item && ControlText(control->window).empty()) {
    const std::int32_t current =
        ModuleValue(context, control, kEventNumberShow, ItemGetUiValueOfControl(context, control));
    SetWindowTextW(control->window, Displayed(context, control, record, current).c_str());
  }
  return 0;
}

INT_PTR ControlNumberRefresh(DriverContext* context, UiPage*, UiControl* control) {
  if (!control->window || !control->item) return 0;
  const NumberRecord record = RecordOf(context, control);
  std::u16string text = ControlText(control->window);
  // A change of the display unit makes the old text meaningless.
  if (ControlIsMeasure(control) && IsChangedMark(ItemFind(context, kDisplayUnitItem))) text.clear();
  const bool focused = GetFocus() == control->window;
  std::int32_t current = ModuleValue(context, control, kEventNumberShow, ItemGetUiValueOfControl(context, control));
  bool shows = false;
  if (ControlIsMeasure(control) && !ItemIsMetric(context)) {
    ControlValueEvent argument{control, 0};
    ModuleBroadcastEvent(context, kEventNumberInchText, &argument);
    if (argument.value)
      shows = ControlParseNumber(text.c_str(), 100, context) == ItemGetUserUnits(context, 0, current);
  }
  // What a person is typing stays as typed: a number outside the range waits there for the focus
  // to leave, which bounds it. A number within the range that differs from the item was not typed
  // (a typed one is stored at once) but replaced, by an arrow-key step or a spin bar.
  const std::int32_t parsed = Stored(context, control, record, text);
  std::int32_t low = 0, high = 0;
  const bool storable = !StoredRange(context, control, record, &low, &high) || (parsed >= low && parsed <= high);
  const bool rewrite = (!focused && (text.empty() || IsChangedMark(control->item))) ||
                       (!shows && parsed != current && (!focused || (storable && !text.empty())));
  if (!rewrite) return 0;
  if (ControlIsMeasure(control) && record.present && text.empty() && !ControlIsHidden(control) &&
      (current > record.maximum || current < record.minimum)) {
    current = current > record.maximum ? record.maximum : record.minimum;
    ItemDescSetUiValue(context, control->item, current);
  }
  const std::u16string shown = Displayed(context, control, record, current);
  if (shown != ControlText(control->window)) SetWindowTextW(control->window, shown.c_str());
  return 0;
}

INT_PTR ControlNumberCommand(DriverContext* context, UiPage*, UiControl* control, WPARAM wparam, LPARAM) {
  if (!control->window || !control->item || ControlIsHidden(control)) return 0;
  const int code = HIWORD(wparam);
  const NumberRecord record = RecordOf(context, control);
  if (code == EN_UPDATE) {
    if (!record.present || record.suffix.empty()) return 0;
    const std::u16string text = ControlText(control->window);
    const bool suffixed = text.size() >= record.suffix.size() &&
                          text.compare(text.size() - record.suffix.size(), record.suffix.size(), record.suffix) == 0;
    const int limit = DigitLimit(context, control, record) + (suffixed ? static_cast<int>(record.suffix.size()) : 0);
    SendMessageW(control->window, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
    return 0;
  }
  if (code != EN_CHANGE) return 0;
  const std::uint32_t kind = ItemKind(*control->item);
  if (kind < kKindInt8 || kind > kKindUInt32) return 1;
  const SignedEditMark mark(context, control);
  const std::u16string text = ControlText(control->window);
  const std::int32_t value = Stored(context, control, record, text);
  const std::int32_t raw = ControlIsMeasure(control) ? ControlParseNumber(text.c_str(), UserScale(context), context) : value;
  if (ControlIsMeasure(control)) {
    const std::int32_t whole = ControlParseNumber(text.c_str(), 0, context);
    bool refused = whole > (ItemIsMetric(context) ? kMostMillimetres : kMostInches);
    if (ItemGetSignedEdit(context))
      refused |= (kind == kKindInt16 && value > 0x7FFF) || (kind == kKindUInt16 && value > 0xFFFF);
    else
      refused |= value < 0;
    if (refused) {
      // The character that made the number impossible goes again.
      PostMessageW(control->window, WM_CHAR, 8, 0);
      return 0;
    }
    if (raw == ItemGetUserUnits(context, 0, ItemGetUiValueOfControl(context, control))) return 0;
  }
  std::int32_t minimum = 0, maximum = 0;
  if (StoredRange(context, control, record, &minimum, &maximum) && (value < minimum || value > maximum)) return 0;
  if (value == ItemGetUiValueOfControl(context, control)) return 0;
  ControlValueEvent typed{control, raw};
  ModuleBroadcastEvent(context, kEventNumberTyped, &typed);
  ItemDescSetUiValue(context, control->item, value);
  return 1;
}

INT_PTR ControlNumberMessage(DriverContext* context, UiPage* page, UiControl* control, UINT message, WPARAM,
                             LPARAM) {
  if (message != WM_KILLFOCUS || !control->window || !control->item) return 0;
  const SignedEditMark mark(context, control);
  const NumberRecord record = RecordOf(context, control);
  const std::int32_t held = ItemGetUiValueOfControl(context, control);
  if (record.present || ControlIsMeasure(control)) {
    const std::u16string text = ControlText(control->window);
    std::int32_t value = held;
    if (!ControlIsMeasure(control) || text != Shown(context, control, record, held))
      value = Stored(context, control, record, text);
    if (text.empty()) value = held;
    std::int32_t low = 0, high = 0;
    if (StoredRange(context, control, record, &low, &high)) value = value < low ? low : value > high ? high : value;
    ControlValueEvent lost{control, 0};
    ModuleBroadcastEvent(context, kEventNumberFocusLost, &lost);
    const std::int32_t compared = lost.value ? ItemSetUserUnits(context, 0, lost.value) : held;
    if (compared != value) {
      if (lost.value) {
        ControlValueEvent committed{control, value};
        ModuleBroadcastEvent(context, kEventNumberCommitted, &committed);
      }
      ItemDescSetUiValue(context, control->item, value);
    }
  }
  ControlChangeValue(context, page, control, 0, 0);
  std::int32_t low = 0, high = 0;
  if (page && (page->page_id == kCustomSizePage || page->page_id == kCustomSizeSubPage) &&
      UserRange(context, control, &low, &high)) {
    const std::int32_t user = ItemGetUserUnits(context, 0, ItemGetUiValueOfControl(context, control));
    if (user < low || user > high) {
      ControlValueEvent committed{control, ItemSetUserUnits(context, 0, user < low ? low : high)};
      ModuleBroadcastEvent(context, kEventNumberCommitted, &committed);
      ItemDescSetUiValue(context, control->item, committed.value);
    }
  }
  // The custom-size dialogs keep what a field holds as its focus leaves, which the field's
  // notice told them before the value was bounded: told again once it is, the named size keeps
  // the bounded value rather than the one before the typing.
  if (page && (page->page_id == kCustomSizePage || page->page_id == kCustomSizeSubPage) &&
      ItemGetUiValueOfControl(context, control) != held)
    ModuleDispatchControlMessage(context, page->page_id, control->control_id, WM_COMMAND,
                                 MAKEWPARAM(control->control_id, EN_KILLFOCUS),
                                 reinterpret_cast<LPARAM>(control->window));
  // The box shows the bounded value again: answering 1 has the page run its layout pass.
  ItemMarkChanged(context, control->item);
  InvalidateRect(control->window, nullptr, TRUE);
  return 1;
}

}  // namespace zema::ui
