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
// selected and taken. Where the administrator locked the defaults, the header/footer dialog
// (1024) keeps the header/footer face and the copy-guard dialog (4017) the copy-guard face; a
// lock of the header/footer alone keeps the header/footer face.
void WatermarkResetFont(DriverContext* context, UiPage* page, int face_item, int list_id);

// A font list (`list_id`) and its default button: the list is filled when it starts and takes the
// face the person picks; the button runs its own change before the face goes back to the
// default. 1 when the message was one of theirs.
INT_PTR WatermarkFontListMessage(DriverContext* context, UiPage* page, UiControl* control, UINT message, WPARAM wparam,
                                 int list_id, int default_id, int face_item);

}  // namespace zema::ui
