// The hidden and disabled state of the property sheets' controls as the model's rules decide
// it. A control is bound to its item's node by the node's address inside the context's image.
#pragma once

#include <cstdint>

#include "model/model_image.h"

namespace zema {

struct DriverContext;
struct UiControl;
struct UiPage;

// Event 3: a feature module may answer a control's disabled state itself by setting `answer`.
inline constexpr int kEventControlDisabled = 3;
struct ControlDisabledQuery {
  UiControl* control;
  UiPage* page;
  int answer;
};

// The address a control keeps for a node, and back; a pointer outside the image is no node.
const void* ModelNodeAddress(ImageRecord node);
ImageRecord ControlNode(DriverContext* context, const UiControl* control);

// The disabled state for bits 2-3 of the control's state.
int ControlEvalDisabled(DriverContext* context, UiPage* page, UiControl* control);
// True when the state kept in the control may be out of date: the rules answer otherwise now,
// or one of their programs reads an item that changed.
bool ControlDisabledChanged(DriverContext* context, UiPage* page, UiControl* control);
bool ControlHiddenChanged(DriverContext* context, UiControl* control);

}  // namespace zema
