// Helpers the control kinds share (see control_values.h).
#include "controls/control_values.h"

#include "texts/strings.h"
#include "system/services.h"
#include "items/binding_margins.h"
#include "items/item_units.h"
#include "items/model_item.h"
#include "modules/control_events.h"
#include "modules/module_registry.h"

namespace zema::ui {

// Gives the control kinds their option node, texts and numeric ranges. Ranges come from the
// feature modules, the paper bounds or the model's numeric record, and only the last is converted
// to user units here. The functions keep no state of their own between calls.
ImageRecord ControlOptionNode(DriverContext* context, const UiControl* control) {
  ImageRecord node = ControlNode(context, control);
  if (!node && control->item) node = ModelGetItemNode(control->item->id, context);
  return node;
}

void LoadOptionText(DriverContext* context, std::uint16_t id, ImageRecord option, char16_t* text) {
  // The buffer must hold kTextChars characters; the fallback below copies at most 1024 and ends
  // them with a terminator.
  if (ResLoadString(context, id, text, kTextChars) > 0) return;
  const std::u16string own = SysAnsiToWideText(option.Text(image_option::kText));
  text[own.copy(text, kTextChars - 1)] = u'\0';
}

std::u16string FormatWithValue(const char16_t* format, std::int32_t value) {
  std::u16string out;
  bool filled = false;
  for (const char16_t* c = format; *c; ++c) {
    // Testing the doubled percent first keeps "%%d" as a literal "%d". With 50, "%d%% of %d"
    // becomes "50% of %d", since only the first directive is filled.
    if (c[0] == u'%' && c[1] == u'%') {
      out += u'%';
      ++c;
    } else if (!filled && c[0] == u'%' && c[1] == u'd') {
      for (char digit : std::to_string(value)) out += static_cast<char16_t>(digit);
      filled = true;
      ++c;
    } else {
      out += *c;
    }
  }
  return out;
}

bool ControlNumberLimits(DriverContext* context, const UiControl* control, std::int32_t* minimum,
                         std::int32_t* maximum) {
  ImageRecord node = ControlOptionNode(context, control);
  if (!node || ModelMaskedType(node.U16(image_node::kUiType)) != kUiNumeric) return false;
  ImageRecord numeric = node.Follow(image_node::kValues);
  if (!numeric) return false;
  *minimum = numeric.I32(image_numeric::kMinimum);
  *maximum = numeric.I32(image_numeric::kMaximum);
  // Both outputs are already written when an empty range answers false.
  return *minimum < *maximum;
}

bool ControlFieldLimits(DriverContext* context, const UiControl* control, std::int32_t* minimum,
                        std::int32_t* maximum) {
  FieldLimitsEvent limits{const_cast<UiControl*>(control), 0, 0, 0};
  // The modules answer by filling the event in place; the outputs stay untouched unless one sets
  // its answered flag.
  ModuleBroadcastEvent(context, kEventFieldLimits, &limits);
  if (!limits.answered) return false;
  *minimum = limits.minimum;
  *maximum = limits.maximum;
  return true;
}

bool ItemGetControlRange(DriverContext* context, const UiControl* control, std::int32_t* minimum,
                         std::int32_t* maximum) {
  // The tray and orientation a size field's page edits bound it more closely than the model's
  // custom sizes.
  if (ControlFieldLimits(context, control, minimum, maximum)) return true;
  if (control->item && ItemGetPaperBoundLimits(context, control->item->id, minimum, maximum)) return true;
  // Locals take the record's limits, so a failure leaves the caller's values alone.
  std::int32_t low = 0, high = 0;
  if (!ControlNumberLimits(context, control, &low, &high)) return false;
  // Converting to user units can round outward. If a minimum of 1000 became 39 units and 39
  // converted back to 991, the minimum would be raised to 40; the maximum is lowered likewise.
  std::int32_t user_low = ItemGetUserUnits(context, 0, low);
  if (ItemSetUserUnits(context, 0, user_low) < low) ++user_low;
  std::int32_t user_high = ItemGetUserUnits(context, 0, high);
  if (ItemSetUserUnits(context, 0, user_high) > high) --user_high;
  *minimum = user_low;
  *maximum = user_high;
  return true;
}

std::u16string ControlText(HWND window) {
  // The extra element holds the terminator, and zero filling yields an empty string if the read
  // fails.
  char16_t text[kTextChars + 1] = {};
  GetWindowTextW(window, text, kTextChars + 1);
  return text;
}

}  // namespace zema::ui
