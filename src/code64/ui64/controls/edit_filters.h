// What an edit bound to a setting lets in before its own procedure sees it: the characters a
// numeric edit accepts, the letters, digits and byte room of a text edit, a paste that passes
// the same checks one character at a time, and the arrow-key steps of a numeric edit. The
// common subclass procedure applies them; the edit kinds share the module events of a value.
#pragma once

#include <cstdint>
#include <string>

#include "controls/ui_records.h"
#include "modules/control_events.h"

namespace zema::ui {


// A clipboard text is read only this far: a paste can add no more than an edit holds.
inline constexpr int kPasteChars = 1025;
inline constexpr int kPathBytes = 260;

// 1 when a numeric edit takes the character (its low 8 bits): digits, backspace, the decimal
// separator of the language, and the minus sign while a signed adjustment is being edited.
int ControlIsNumericChar(DriverContext* context, unsigned character);

// Whether a text edit takes `character` when `kept` is the text that stays beside it (the box's
// text without the selection it replaces): the item's letters-and-digits rule and its room in
// ANSI bytes (the item's size less its terminator, 260 for a path).
bool ControlTextTakesChar(DriverContext* context, const UiControl* control, char16_t character,
                          const std::u16string& kept);

// The part of `pasted` that the edit takes, character by character as if typed; text edits
// count each character's bytes against the room left. Characters of two UTF-16 units go whole.
std::u16string ControlFilterPaste(DriverContext* context, const UiControl* control, const std::u16string& kept,
                                  const std::u16string& pasted);

// The clipboard's text, at most kPasteChars characters of it, whichever text format holds it;
// empty when the clipboard cannot be opened or holds no text.
std::u16string ControlClipboardText(HWND owner);

// One arrow-key step of a numeric edit (up: +1, down: -1) within the record's range: a size
// field steps one unit of the user's display unit. 0 when the value already sits at the limit.
int ControlStepNumber(DriverContext* context, UiPage* page, UiControl* control, int direction);

}  // namespace zema::ui
