// The colour module's row of the module table as every library carries it: the profile commands
// of the model's rules (add, delete, store and load profiles), the colour-matching values kept
// per object kind, the repair of profile references from the active user quality set, and the
// module's events (lists copied, profile names for decorated strings, density picture offsets,
// reversed scroll bars).
#pragma once

#include <cstdint>

#include "items/item_ids.h"

namespace zema {

struct DriverContext;

// What the dialogs add to the profile commands: the message that the list is full and the
// relayout of the current page. Null in the libraries without dialogs.
struct ColorDialogs {
  void (*list_full)(DriverContext* context);
  void (*relayout)(DriverContext* context);
};

// The colour-matching items of the general settings and of text, line art and images, in the
// order of the bits (1, 2, 4, 8) of the values kept in the work area.
inline constexpr int kColorMatchingItems[4] = {item::zdmColorMatchingMode, item::wdmColorMatchingText,
                                               item::wdmColorMatchingLine, item::wdmColorMatchingImage};

// Event 36: profile references of the active user quality set are repaired.
inline constexpr int kEventProfilesChanged = 36;
inline constexpr int kEventPictureOffset = 56;
inline constexpr int kEventScrollReversed = 58;

// Argument of event 56: a picture control asks for the vertical offset of one element.
struct PictureOffsetEvent {
  std::int32_t control;
  std::int32_t element;
  std::int32_t answer;
};
// Argument of event 58: whether a scroll bar runs reversed.
struct ScrollReversedEvent {
  std::int32_t control;
  std::int32_t answer;
};

// Profile commands 111-124; 1 for those codes, else 0.
int ColorRunProfileCommand(DriverContext* context, int code, const ColorDialogs* dialogs);
// The action hook of the libraries without dialogs: the profile commands only.
int ColorActionNoUi(DriverContext* context, int code, void* data);
// The module's event hook, the same in every library.
int ColorEventHook(DriverContext* context, int event, void* argument, void* data);

// Keeps the current colour-matching value of the object being adjusted (general, text, line or
// image) in the work area.
void ColorRememberObjectMode(DriverContext* context);
// With a user quality set active, each colour-matching item that names a profile past the list
// takes the set's value; no other setting changes. Answers 1.
int ColorFixProfileReferences(DriverContext* context);

}  // namespace zema
