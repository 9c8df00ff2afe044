// The key, paste and arrow-key filters of edits bound to a setting (see edit_filters.h). A
// paste is filtered as typing is: the characters the edit refuses are dropped and the rest go
// in while the item has room, so a paste cannot put in what typing could not.
#include "controls/edit_filters.h"

#include <algorithm>

#include "context/driver_context.h"
#include "controls/control_numbers.h"
#include "controls/control_types.h"
#include "controls/control_values.h"
#include "items/binding_margins.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_units.h"
#include "items/model_item.h"
#include "modules/module_registry.h"

namespace zema::ui {
namespace {

constexpr std::uint16_t kLettersAndDigits = 0x2;  // string record kind bit

bool IsLetterOrDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// ANSI bytes of a text in the code page of the system.
int AnsiBytes(const char16_t* text, int length) {
  if (length <= 0) return 0;
  return WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
}

// The string record of a text edit's node, or an empty record.
ImageRecord TextRecord(DriverContext* context, const UiControl* control) {
  ImageRecord node = ControlOptionNode(context, control);
  if (!node || ModelMaskedType(node.U16(image_node::kUiType)) != kUiString) return {};
  return node.Follow(image_node::kValues);
}

// The ANSI bytes a text edit's item holds, without its terminator.
int TextRoom(const UiControl* control) {
  if (control->flags & kPathText) return kPathBytes;
  return static_cast<int>(ItemSize(*control->item)) - 1;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

int ControlIsNumericChar(DriverContext* context, unsigned character) {
  const unsigned c = character & 0xFF;
  // A character outside the 8-bit range is never a digit, whatever its low byte says.
  if (character > 0xFF) return 0;
  if ((c >= '0' && c <= '9') || c == 8) return 1;
  if (c == (ItemUsesDecimalComma(context) ? ',' : '.')) return 1;
  return c == '-' && ItemGetSignedEdit(context) ? 1 : 0;
}

bool ControlTextTakesChar(DriverContext* context, const UiControl* control, char16_t character,
                          const std::u16string& kept) {
  if (!control->item) return true;
  ImageRecord record = TextRecord(context, control);
  if (record && (record.U16(image_string::kKind) & kLettersAndDigits) && character != 8 &&
      !IsLetterOrDigit(character))
    return false;
  if (character == 8) return true;
  const int used = AnsiBytes(kept.data(), static_cast<int>(kept.size()));
  const int adds = AnsiBytes(&character, 1);
  return used + adds <= TextRoom(control);
}

std::u16string ControlFilterPaste(DriverContext* context, const UiControl* control, const std::u16string& kept,
                                  const std::u16string& pasted) {
  std::u16string taken;
  if (control->type == kNumberEdit) {
    ItemNoteSignedEdit(context, control);
    for (char16_t c : pasted)
      if (c != 8 && ControlIsNumericChar(context, c)) taken += c;
    ItemClearSignedEdit(context);
    return taken;
  }
  if (control->type != kTextEdit || !control->item) return pasted;
  ImageRecord record = TextRecord(context, control);
  const bool letters_only = record && (record.U16(image_string::kKind) & kLettersAndDigits);
  int used = AnsiBytes(kept.data(), static_cast<int>(kept.size()));
  const int room = TextRoom(control);
  for (std::size_t i = 0; i < pasted.size(); ++i) {
    const char16_t c = pasted[i];
    if (c < 0x20 || (letters_only && !IsLetterOrDigit(c))) continue;
    if (IsLowSurrogate(c)) continue;  // half of a pair without its first half
    const int units = IsHighSurrogate(c) && i + 1 < pasted.size() && IsLowSurrogate(pasted[i + 1]) ? 2 : 1;
    if (units == 1 && IsHighSurrogate(c)) continue;
    const int adds = AnsiBytes(pasted.data() + i, units);
    if (used + adds > room) break;
    used += adds;
    taken.append(pasted, i, static_cast<std::size_t>(units));
    i += static_cast<std::size_t>(units - 1);
  }
  return taken;
}

std::u16string ControlClipboardText(HWND owner) {
  std::u16string text;
  if (!OpenClipboard(owner)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    // The block's own size bounds the read as much as the cap does: a text without its
    // terminator ends where the block ends.
    const SIZE_T units = GlobalSize(data) / sizeof(char16_t);
    if (const auto* p = static_cast<const char16_t*>(GlobalLock(data))) {
      for (SIZE_T i = 0; i < units && i < static_cast<SIZE_T>(kPasteChars) && p[i]; ++i) text += p[i];
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

int ControlStepNumber(DriverContext* context, UiPage* page, UiControl* control, int direction) {
  if (!control->item) return 0;
  std::int32_t minimum = 0, maximum = 0;
  bool known = ControlNumberLimits(context, control, &minimum, &maximum);
  const std::int32_t value = ItemGetUiValueOfControl(context, control);
  std::int64_t next = static_cast<std::int64_t>(value) + direction;
  if (control->flags & kSizeField) {
    // One step is one unit the user sees (0.1 mm or 0.01 inch), counted from the shown value,
    // and a size stays within the sizes the device takes, a binding margin within the paper.
    std::int32_t low = 0, high = 0;
    if (ItemGetPaperBoundLimits(context, control->item->id, &low, &high)) {
      low = ItemSetUserUnits(context, 0, low);
      high = ItemSetUserUnits(context, 0, high);
      minimum = known ? std::max(minimum, low) : low;
      maximum = known ? std::min(maximum, high) : high;
      known = true;
    }
    next = ItemSetUserUnits(context, 0, ItemGetUserUnits(context, 0, value) + direction);
  }
  if (!known) return 0;
  if (direction > 0 && next > maximum) {
    if (value >= maximum) return 0;
    next = maximum;
  } else if (direction < 0 && next < minimum) {
    if (value <= minimum) return 0;
    next = minimum;
  }
  ControlValueEvent event{control, static_cast<std::int32_t>(next)};
  ModuleBroadcastEvent(context, kEventNumberStepped, &event);
  // The rules run when the box loses the focus, as for a typed number.
  ItemDescSetUiValue(context, control->item, event.value);
  if (control->window) PostMessageW(control->window, WM_PAINT, 0, 0);
  if (page && page->window) PostMessageW(page->window, WM_PAINT, 0, 0);
  return 1;
}

}  // namespace zema::ui
