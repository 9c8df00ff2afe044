// The font lists of the watermark dialogs: the TrueType faces the display offers, each row
// carrying its row number, and the face name a text setting keeps beside the row its list shows.
#pragma once

#include "controls/ui_records.h"

namespace zema::ui {

// Fills `list` with the faces and selects the one `face_item` names; a face that is not
// installed gives way to the default watermark font, then to the first face, which the
// setting then names.
void WatermarkFillFontList(DriverContext* context, UiPage* page, UiControl* list, int face_item);

// The person picked a row: the list's setting takes the row and `face_item` its face name.
void WatermarkTakeFont(DriverContext* context, UiPage* page, UiControl* list, int face_item);

// The default button: the default watermark font (the first face when it is not installed) is
// selected and taken.
void WatermarkResetFont(DriverContext* context, UiPage* page, int face_item, int list_id);

}  // namespace zema::ui
