// The drawing the control kinds do themselves: a raised or pressed 3-D button face with its
// caption, and the driver's own slider (minus and plus buttons at the ends, a flat thumb, an
// optional picture as the track) with the pressed-button overlay shown while an arrow is held.
#pragma once

#include "controls/control_types.h"

namespace zema::ui {

// The system's horizontal scroll-arrow width; a slider's buttons and thumb are that wide.
int ControlArrowWidth();

// A 3-D button face over `box`: raised, or sunken when pressed; a focus rectangle inside it
// when focused; the caption centred with word breaks (grey and embossed when disabled), where
// a caption of the single character "<" or ">" is a black triangle pointing that way.
void ControlDrawButtonFace(HDC dc, const RECT& box, bool pressed, bool focus, const char16_t* caption, bool disabled);

// Whether a feature module says the slider runs backwards (module event 58).
bool ControlSliderReversed(DriverContext* context, const UiControl* control);

// Paints a slider over the system's drawing: its buttons, its thumb and, on a display that needs
// no palette, its track picture fitted into the track. `dc` is the DC to draw on (null: the
// window's own). A slider whose range is empty paints nothing.
void ControlPaintSlider(DriverContext* context, UiPage* page, UiControl* control, int reversed, HDC dc = nullptr);

// A press at `lparam` on a slider: on one of its buttons a pressed copy of that button is shown
// over it, which the caller destroys when the press ends; null for a press elsewhere.
HWND ControlPressSliderArrow(DriverContext* context, UiPage* page, UiControl* control, LPARAM lparam);

}  // namespace zema::ui
