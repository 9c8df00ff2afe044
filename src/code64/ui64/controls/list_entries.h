// What the list kinds share: the messages of a list box and of a combo box side by side, the
// fill of a list from the visible options of its node, and the drawing of one owner-drawn
// entry (its background, its text and the picture left of it).
#pragma once

#include "controls/control_types.h"

namespace zema::ui {

struct ListMessages {
  UINT reset, add, set_data, get_data, select, get_selection, count, get_text;
};
inline constexpr ListMessages kListMessages{LB_RESETCONTENT, LB_ADDSTRING, LB_SETITEMDATA, LB_GETITEMDATA,
                                            LB_SETCURSEL,    LB_GETCURSEL, LB_GETCOUNT,    LB_GETTEXT};
inline constexpr ListMessages kComboMessages{CB_RESETCONTENT, CB_ADDSTRING, CB_SETITEMDATA, CB_GETITEMDATA,
                                             CB_SETCURSEL,    CB_GETCURSEL, CB_GETCOUNT,    CB_GETLBTEXT};

// Empties the list and adds one entry per visible option (text and option id), at most `limit`
// entries when it is not negative; 0 without a node, item or window.
INT_PTR ControlFillList(DriverContext* context, UiControl* control, const ListMessages& m, int limit);

// One owner-drawn entry: the rectangle filled with `background`, the text in `text_colour`,
// vertically centred; with a picture the picture sits in the square of the entry's height at
// the left edge and the text starts right of it.
void ControlDrawEntry(DriverContext* context, HDC dc, const RECT& box, const char16_t* text, COLORREF text_colour,
                      COLORREF background, unsigned picture);

// The colours of an owner-drawn list entry (system colour indexes): a greyed list still marks its
// chosen entry, in grey, since a person reads from it what prints; the closed field of a
// drop-down list (`field`) is no list and marks nothing.
int ControlEntryBackground(bool disabled, bool selected, bool field = false);
int ControlEntryTextColour(bool disabled, bool selected, bool field = false);

// The check list's block is a plain array of item ids, one per entry, closed by 0: the list
// holds no more entries than the array names.
int ControlCheckListCount(const UiControl* control);

}  // namespace zema::ui
