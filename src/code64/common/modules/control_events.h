// Argument records of the control events that the property-sheet framework sends to the feature
// modules about a field's value and limits. The modules that answer them are built into every
// library, so the records live beside the module registry.
#pragma once

#include <cstdint>

namespace zema {

struct UiControl;

// Events 38-41, 43, 51 and 55: a field (or spin) and a value in user units or stored units, or
// the module's answer.
struct ControlValueEvent {
  UiControl* control;
  std::int32_t value;
};

// Module events of the numeric edits, each with a ControlValueEvent: a module may supply the
// value to show (refresh) or to compare with (focus lost), hears a typed or stepped value, and
// hears a committed value that replaces its own; event 51 asks whether a field's inch text is
// compared in 0.01-inch units.
inline constexpr int kEventNumberShow = 38;
inline constexpr int kEventNumberTyped = 39;
inline constexpr int kEventNumberFocusLost = 40;
inline constexpr int kEventNumberCommitted = 41;
inline constexpr int kEventNumberInchText = 51;
inline constexpr int kEventNumberStepped = 55;

// Event 46: the user-unit limits of a field; a module that knows them sets `answered`.
struct FieldLimitsEvent {
  UiControl* control;
  std::int32_t maximum;
  std::int32_t minimum;
  std::int32_t answered;
};

// Event 45: the devmode being filled with a custom size; a module that fills its paper length
// and width itself sets `handled`. (Event 44's argument is the devmode whose size was taken.)
struct CustomSizeShownEvent {
  std::uint8_t* devmode;
  std::int64_t handled;
};

inline constexpr int kEventValueSettled = 42;
inline constexpr int kEventSpinMoved = 43;
inline constexpr int kEventSizeTakenOver = 44;
inline constexpr int kEventSizeFilled = 45;
inline constexpr int kEventFieldLimits = 46;

}  // namespace zema
