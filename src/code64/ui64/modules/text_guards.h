// What may be typed or pasted into the text fields of the job, authentication, preset,
// watermark, colour-profile and chapter dialogs. A guard only refuses a key or a paste (the
// message is consumed); it never changes text. The framework's own edit handling, which keeps a
// field to its item's length and character kinds, runs after it. Texts are ANSI bytes.
#pragma once

#include <string>

#include "winsim/win32.h"

namespace zema {
struct DriverContext;
}  // namespace zema

namespace zema::ui {

// A field is named by its page, its control id and the item it is bound to (0 for none): the
// password and authentication fields are known by their items, whatever their control ids.
struct GuardedField {
  int page;
  int control;
  int item;
};

// Whether a typed character is refused.
bool TextGuardRefusesChar(const GuardedField& field, unsigned character);

// The paste rule of a field: `limit` the clipboard bytes looked at (0: every paste is refused);
// false when the field has no paste guard.
bool TextGuardPasteLimit(const GuardedField& field, int* limit);

// Whether pasting `clip` (the clipboard's first bytes, at most the limit) is refused, with the
// field holding `field_bytes` bytes of text and its item `item_size` bytes (0: no item).
bool TextGuardRefusesPaste(const GuardedField& field, const std::string& clip, int field_bytes, int item_size);

// The hook's part: WM_CHAR and WM_PASTE of the guarded fields; 1 refuses (consumes) the message.
INT_PTR TextGuardMessage(DriverContext* context, int page, int control, UINT message, WPARAM wparam);

}  // namespace zema::ui
