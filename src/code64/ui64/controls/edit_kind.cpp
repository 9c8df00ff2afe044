// Text and numeric edits. A text edit stores what is typed into its string item as it changes;
// a numeric edit shows its item as a number (a size field in the user's unit), stores each typed
// number that lies within the item's range, and on losing the focus bounds the value to that
// range and runs the item's rule.
#include <string>

#include "controls/control_kinds.h"
#include "controls/control_values.h"
#include "controls/value_change.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_units.h"
#include "resources/numbers.h"

namespace zema::ui {
namespace {

constexpr std::uint32_t kSizeField = 0x80000000;
constexpr std::uint32_t kPathText = 0x400000;
constexpr int kPathChars = 260;
constexpr int kNumberChars = 6;  // without a numeric record

bool IsText(const ModelItem* item) {
  if (!item) return false;
  const std::uint32_t kind = ItemKind(*item);
  return kind >= kKindAnsiPassword && kind <= kKindWideRegistry2;
}

bool IsSecret(const UiControl* control) {
  return control->type == 62 || (control->item && ItemKind(*control->item) == kKindAnsiPassword);
}

bool IsChangedMark(const ModelItem* item) { return item && (item->state & 3) == 1; }

int UserScale(DriverContext* context) { return ItemIsMetric(context) ? 10 : 100; }

// The number a numeric edit shows for a stored value.
std::u16string NumberText(DriverContext* context, const UiControl* control, std::int32_t value) {
  char16_t text[32] = {};
  if (control->flags & kSizeField) {
    ResFormatFixedPoint(text, 32, UserScale(context), ItemGetUserUnits(context, 0, value), context);
  } else {
    const std::string digits = std::to_string(value);
    std::copy(digits.begin(), digits.end(), text);
  }
  return text;
}

// The stored value of a numeric edit's text.
std::int32_t TypedValue(DriverContext* context, const UiControl* control, const std::u16string& text) {
  if (!(control->flags & kSizeField)) return ControlParseNumber(text.c_str(), 0, context);
  return ItemSetUserUnits(context, 0, ControlParseNumber(text.c_str(), UserScale(context), context));
}

bool HasDigit(const std::u16string& text) {
  for (char16_t c : text)
    if (c >= u'0' && c <= u'9') return true;
  return false;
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

INT_PTR ControlTextInit(DriverContext* context, UiPage*, UiControl* control) {
  if (!control->window || !control->item) return 0;
  ImageRecord node = ControlOptionNode(context, control);
  int limit = 0;
  if (node && ModelMaskedType(node.U16(image_node::kUiType)) == kUiString)
    limit = node.Follow(image_node::kValues).I16(image_string::kMaxLength);
  if (limit <= 0) {
    const std::uint32_t kind = ItemKind(*control->item);
    const int size = static_cast<int>(ItemSize(*control->item));
    limit = (kind == kKindWide || kind == kKindWideName) ? size / 2 - 1 : size - 1;
  }
  if ((control->flags & kPathText) && limit > kPathChars) limit = kPathChars;
  if (limit > 0) SendMessageW(control->window, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
  if (IsSecret(control)) SendMessageW(control->window, EM_SETPASSWORDCHAR, u'*', 0);
  return 0;
}

INT_PTR ControlTextRefresh(DriverContext* context, UiPage*, UiControl* control) {
  if (!control->window || !IsText(control->item) || ItemArea(*control->item) == 0) return 0;
  if (ControlGetParams(control, 4)) return 0;
  // A secret is stored but never shown back.
  if (IsSecret(control)) return 0;
  char16_t* text = context->work->text_buffer;
  ItemDescGetString(context, control->item, text, kTextChars);
  if (ControlText(control->window) != text) SetWindowTextW(control->window, text);
  return 0;
}

INT_PTR ControlTextCommand(DriverContext* context, UiPage*, UiControl* control, WPARAM wparam, LPARAM) {
  if (!control->window || !IsText(control->item) || ItemArea(*control->item) == 0) return 0;
  const int code = HIWORD(wparam);
  if (code != EN_CHANGE && code != EN_UPDATE) return 0;
  std::u16string typed = ControlText(control->window);
  if ((control->flags & kPathText) && typed.size() > kPathChars) typed.resize(kPathChars);
  char16_t* current = context->work->text_buffer;
  ItemDescGetString(context, control->item, current, kTextChars);
  if (typed == current) return 0;
  ItemDescSetString(context, control->item, typed.c_str());
  return 1;
}

INT_PTR ControlNumberInit(DriverContext*, UiPage*, UiControl* control) {
  if (control->window) SendMessageW(control->window, EM_LIMITTEXT, kNumberChars, 0);
  return 0;
}

INT_PTR ControlNumberRefresh(DriverContext* context, UiPage*, UiControl* control) {
  if (!control->window || !control->item) return 0;
  const std::u16string text = ControlText(control->window);
  const bool focused = GetFocus() == control->window;
  const std::int32_t value = ItemGetUiValueOfControl(context, control);
  // What a person is typing stays as it is typed (a number outside the range waits there for
  // the focus to leave, which bounds it); otherwise the box follows the item.
  if (focused) return 0;
  const bool rewrite = !HasDigit(text) || IsChangedMark(control->item) || TypedValue(context, control, text) != value;
  if (!rewrite) return 0;
  const std::u16string shown = NumberText(context, control, value);
  if (shown != text) SetWindowTextW(control->window, shown.c_str());
  return 0;
}

INT_PTR ControlNumberCommand(DriverContext* context, UiPage*, UiControl* control, WPARAM wparam, LPARAM) {
  if (HIWORD(wparam) != EN_CHANGE || !control->window || !control->item || (control->state & 3) == 1) return 0;
  const std::uint32_t kind = ItemKind(*control->item);
  if (kind < kKindInt8 || kind > kKindUInt32) return 1;
  const std::u16string text = ControlText(control->window);
  if (!HasDigit(text)) return 0;
  const std::int32_t value = TypedValue(context, control, text);
  // A number outside the item's range waits for the focus to leave, which bounds it.
  std::int32_t minimum = 0, maximum = 0;
  if (ControlNumberLimits(context, control, &minimum, &maximum) && (value < minimum || value > maximum)) return 0;
  if (value == ItemGetUiValueOfControl(context, control)) return 0;
  ItemDescSetUiValue(context, control->item, value);
  return 1;
}

INT_PTR ControlNumberMessage(DriverContext* context, UiPage* page, UiControl* control, UINT message, WPARAM,
                             LPARAM) {
  if (message != WM_KILLFOCUS || !control->window || !control->item) return 0;
  const std::u16string text = ControlText(control->window);
  std::int32_t value = HasDigit(text) ? TypedValue(context, control, text) : ItemGetUiValueOfControl(context, control);
  std::int32_t minimum = 0, maximum = 0;
  if (ControlNumberLimits(context, control, &minimum, &maximum)) value = value < minimum ? minimum : value > maximum ? maximum : value;
  if (value != ItemGetUiValueOfControl(context, control)) ItemDescSetUiValue(context, control->item, value);
  ControlChangeValue(context, page, control, 0, 0);
  // The box shows the bounded value again: answering 1 has the page run its layout pass.
  ItemMarkChanged(context, control->item);
  InvalidateRect(control->window, nullptr, TRUE);
  return 1;
}

}  // namespace zema::ui
