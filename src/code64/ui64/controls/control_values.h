// What the control kinds share: the node a control shows the options of, the walk over the
// node's visible options, an option's text, a caption with its value filled in, and the
// numbers of a numeric item's record.
#pragma once

#include <cstdint>
#include <string>

#include "context/driver_context.h"
#include "controls/control_numbers.h"
#include "model/control_state.h"
#include "model/model_lookup.h"
#include "model/rule_eval.h"
#include "tables/model_tables.h"

namespace zema::ui {

inline constexpr int kTextChars = 1025;

// Whether a control shows a length in the user's unit (millimetres or inches).
inline bool ControlIsMeasure(const UiControl* control) { return (control->flags & kSizeField) != 0; }

// The control's own node, else (a control whose symbol has no node in this model) its item's.
ImageRecord ControlOptionNode(DriverContext* context, const UiControl* control);

// The visible options of a node in order: the option id and its record.
template <class Visit>
void ForEachVisibleOption(DriverContext* context, ImageRecord node, Visit visit) {
  for (ImageRecord option = node.Follow(image_node::kValues); option; option = ModelNodeNextOption(node, option)) {
    ImageRecord conditions;
    const std::uint16_t id = ModelNodeGetOptionId(node, option, &conditions);
    if (id == 0) break;
    if (conditions && RuleIsOptionHidden(node, id, context)) continue;
    visit(id, option);
  }
}

// An option's text: its string of the UI resource library, else the text the model gives it.
void LoadOptionText(DriverContext* context, std::uint16_t id, ImageRecord option, char16_t* text);

// A caption's format with its one integer directive filled in; every other character stays as
// it stands, so a text with other directives cannot read arguments that are not there.
std::u16string FormatWithValue(const char16_t* format, std::int32_t value);

// The limits of a numeric item's record; false when the node has none (or an empty range).
bool ControlNumberLimits(DriverContext* context, const UiControl* control, std::int32_t* minimum,
                         std::int32_t* maximum);

// The window text of a control, at most kTextChars characters.
std::u16string ControlText(HWND window);

// The user-unit limits a feature module gives a size field (the custom sizes the tray and
// orientation of the field's page take); false when no module answers.
bool ControlFieldLimits(DriverContext* context, const UiControl* control, std::int32_t* minimum,
                        std::int32_t* maximum);

// The user-unit range of a size control: a custom width or length field's limits, else its
// numeric record's limits in whole user units inside them (the minimum raised and the maximum
// lowered where the conversion crosses them). False, and nothing stored, without either.
bool ItemGetControlRange(DriverContext* context, const UiControl* control, std::int32_t* minimum,
                         std::int32_t* maximum);

}  // namespace zema::ui
