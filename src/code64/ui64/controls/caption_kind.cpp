// Captions, group boxes and the pictures of a setting: a caption shows the last visible option
// of its node that has a string, formatted with the control's value; a click on a picture of a
// setting moves the setting to its next visible option.
#include "controls/control_kinds.h"
#include "controls/control_values.h"
#include "items/item_access.h"
#include "pages/picture_resources.h"
#include "texts/strings.h"

namespace zema::ui {

INT_PTR ControlFormatCaption(DriverContext* context, UiPage*, UiControl* control) {
  ImageRecord node = ControlNode(context, control);
  if (!node || !control->window) return 0;
  const std::int32_t value = ItemGetUiValueOfControl(context, control);
  char16_t* text = context->work->text_buffer;
  std::u16string caption;
  ForEachVisibleOption(context, node, [&](std::uint16_t id, ImageRecord) {
    if (ResLoadString(context, id, text, kTextChars) > 0) caption = FormatWithValue(text, value);
  });
  if (!caption.empty() && caption != ControlText(control->window)) SetWindowTextW(control->window, caption.c_str());
  return 0;
}

// The picture of a setting follows the setting: it is drawn again when the value changes.
INT_PTR ControlPictureRefresh(DriverContext*, UiPage*, UiControl* control) {
  if (control->window) InvalidateRect(control->window, nullptr, FALSE);
  return 0;
}

// The icons of a setting's options: of a one-of-many setting without a link only the current
// option's, else every visible option's, each at the control's corner.
void ControlDrawIcons(DriverContext* context, UiControl* control) {
  ImageRecord node = ControlNode(context, control);
  if (!node || !control->window || !node.Follow(image_node::kValues)) return;
  const bool pick_one = ModelMaskedType(node.U16(image_node::kUiType)) == kUiPickOne;
  const bool only_current = pick_one && !control->linked_control;
  const std::int32_t value = control->item ? ItemGetUiValueOfControl(context, control) : -1;
  bool drawn = false;
  ForEachVisibleOption(context, node, [&](std::uint16_t id, ImageRecord) {
    if ((pick_one && drawn) || (only_current && id != value)) return;
    ResDrawIconOnWindow(context, control->window, id);
    drawn = true;
  });
}

// The icons follow the setting. They are drawn when the control is painted again, over its
// background: drawn straight onto the last ones, the icon of an option the rules have just hidden
// would stay beneath the new one wherever the new one lets the background show.
INT_PTR ControlIconRefresh(DriverContext*, UiPage*, UiControl* control) {
  if (control->window) InvalidateRect(control->window, nullptr, TRUE);
  return 0;
}

int ControlSelectNextOption(DriverContext* context, UiPage*, UiControl* control, UINT, WPARAM, LPARAM) {
  ImageRecord node = ControlNode(context, control);
  if (!node || !control->item) return 0;
  const std::uint16_t value = static_cast<std::uint16_t>(ItemGetUiValueOfControl(context, control));
  // The options in order, each with whether it may be picked; the current one must be listed.
  std::uint16_t ids[512];
  bool usable[512];
  int count = 0, current = -1;
  for (ImageRecord option = node.Follow(image_node::kValues); option && count < 512;
       option = ModelNodeNextOption(node, option)) {
    ImageRecord conditions;
    const std::uint16_t id = ModelNodeGetOptionId(node, option, &conditions);
    if (id == value && current < 0) current = count;
    ids[count] = id;
    usable[count] = id != 0 && !(conditions && RuleIsOptionHidden(node, id, context));
    ++count;
  }
  if (current < 0) return 0;
  for (int step = 1; step <= count; ++step) {
    const int at = (current + step) % count;
    if (!usable[at] || at == current) continue;
    ItemDescSetUiValue(context, control->item, ids[at]);
    return 1;
  }
  return 0;
}

}  // namespace zema::ui
