// The handlers the control-type table names, one block per control kind; each block is the
// interface of the one file that drives that kind. A new kind is its file, its block here and
// its row of the table.
#pragma once

#include "controls/control_types.h"

namespace zema::ui {

// The common subclass procedure of the page controls (control_subclass.cpp).
LRESULT CALLBACK ControlSubclassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Captions, group boxes and pictures of a setting (caption_kind.cpp).
INT_PTR ControlFormatCaption(DriverContext* context, UiPage* page, UiControl* control);
INT_PTR ControlPictureRefresh(DriverContext* context, UiPage* page, UiControl* control);
INT_PTR ControlIconRefresh(DriverContext* context, UiPage* page, UiControl* control);
// Draws the icons of the options of `control`'s setting that its refresh shows (on WM_PAINT).
void ControlDrawIcons(DriverContext* context, UiControl* control);
int ControlSelectNextOption(DriverContext* context, UiPage* page, UiControl* control, UINT message, WPARAM wparam,
                            LPARAM lparam);

// Check boxes and radio buttons (check_kind.cpp).
int ControlCheckClick(DriverContext* context, UiPage* page, UiControl* control, UINT message, WPARAM wparam,
                      LPARAM lparam);
INT_PTR ControlCheckRefresh(DriverContext* context, UiPage* page, UiControl* control);
INT_PTR ControlCheckCommand(DriverContext* context, UiPage* page, UiControl* control, WPARAM wparam, LPARAM lparam);
int ControlRadioClick(DriverContext* context, UiPage* page, UiControl* control, UINT message, WPARAM wparam,
                      LPARAM lparam);
INT_PTR ControlRadioRefresh(DriverContext* context, UiPage* page, UiControl* control);
INT_PTR ControlRadioCommand(DriverContext* context, UiPage* page, UiControl* control, WPARAM wparam, LPARAM lparam);

// Push buttons (button_kind.cpp).
INT_PTR ControlButtonInit(DriverContext* context, UiPage* page, UiControl* control);
INT_PTR ControlTwoLineButtonInit(DriverContext* context, UiPage* page, UiControl* control);
INT_PTR ControlButtonCommand(DriverContext* context, UiPage* page, UiControl* control, WPARAM wparam, LPARAM lparam);
INT_PTR ControlButtonMessage(DriverContext* context, UiPage* page, UiControl* control, UINT message, WPARAM wparam,
                             LPARAM lparam);
LRESULT CALLBACK ControlButtonWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The parameter block of a step button (kind 5): each entry moves a control of the page by its
// delta, within the control's numeric range, each step while the button is held.
struct ControlStepEntry {
  std::int16_t control_id;
  std::int16_t delta;
};
struct ControlStepBlock {
  std::uint16_t kind;  // 5
  std::int16_t count;
  const ControlStepEntry* entries;
};
// One step of a step button; 1.
int ControlApplyStepDeltas(DriverContext* context, UiPage* page, UiControl* button);

// Lists and combo boxes (list_kind.cpp).
INT_PTR ControlListInit(DriverContext* context, UiPage* page, UiControl* control);
INT_PTR ControlSyncListSelection(DriverContext* context, UiPage* page, UiControl* control);
INT_PTR ControlListCommand(DriverContext* context, UiPage* page, UiControl* control, WPARAM wparam, LPARAM lparam);
INT_PTR ControlComboInit(DriverContext* context, UiPage* page, UiControl* control);
INT_PTR ControlSyncComboSelection(DriverContext* context, UiPage* page, UiControl* control);
INT_PTR ControlComboCommand(DriverContext* context, UiPage* page, UiControl* control, WPARAM wparam, LPARAM lparam);
INT_PTR ControlPictureListInit(DriverContext* context, UiPage* page, UiControl* control);
INT_PTR ControlPictureListMessage(DriverContext* context, UiPage* page, UiControl* control, UINT message,
                                  WPARAM wparam, LPARAM lparam);
INT_PTR ControlOwnerComboRefresh(DriverContext* context, UiPage* page, UiControl* control);
INT_PTR ControlOwnerComboMessage(DriverContext* context, UiPage* page, UiControl* control, UINT message,
                                 WPARAM wparam, LPARAM lparam);
INT_PTR ControlCheckListMessage(DriverContext* context, UiPage* page, UiControl* control, UINT message,
                                WPARAM wparam, LPARAM lparam);
INT_PTR ControlPresetListInit(DriverContext* context, UiPage* page, UiControl* control);
INT_PTR ControlPresetListCommand(DriverContext* context, UiPage* page, UiControl* control, WPARAM wparam,
                                 LPARAM lparam);
INT_PTR ControlPresetListMessage(DriverContext* context, UiPage* page, UiControl* control, UINT message,
                                 WPARAM wparam, LPARAM lparam);

// Text and numeric edits (edit_kind.cpp).
INT_PTR ControlTextInit(DriverContext* context, UiPage* page, UiControl* control);
INT_PTR ControlTextRefresh(DriverContext* context, UiPage* page, UiControl* control);
INT_PTR ControlTextCommand(DriverContext* context, UiPage* page, UiControl* control, WPARAM wparam, LPARAM lparam);
INT_PTR ControlNumberInit(DriverContext* context, UiPage* page, UiControl* control);
INT_PTR ControlNumberRefresh(DriverContext* context, UiPage* page, UiControl* control);
INT_PTR ControlNumberCommand(DriverContext* context, UiPage* page, UiControl* control, WPARAM wparam, LPARAM lparam);
INT_PTR ControlNumberMessage(DriverContext* context, UiPage* page, UiControl* control, UINT message, WPARAM wparam,
                             LPARAM lparam);

// Spin bars, scroll bars, sliders and trackbars (scroll_kind.cpp).
INT_PTR ControlSpinInit(DriverContext* context, UiPage* page, UiControl* control);
INT_PTR ControlSpinRefresh(DriverContext* context, UiPage* page, UiControl* control);
INT_PTR ControlSpinMessage(DriverContext* context, UiPage* page, UiControl* control, UINT message, WPARAM wparam,
                           LPARAM lparam);
INT_PTR ControlScrollInit(DriverContext* context, UiPage* page, UiControl* control);
INT_PTR ControlScrollRefresh(DriverContext* context, UiPage* page, UiControl* control);
INT_PTR ControlSliderRefresh(DriverContext* context, UiPage* page, UiControl* control);
INT_PTR ControlScrollMessage(DriverContext* context, UiPage* page, UiControl* control, UINT message, WPARAM wparam,
                             LPARAM lparam);
INT_PTR ControlTrackbarInit(DriverContext* context, UiPage* page, UiControl* control);
INT_PTR ControlTrackbarRefresh(DriverContext* context, UiPage* page, UiControl* control);
INT_PTR ControlTrackbarMessage(DriverContext* context, UiPage* page, UiControl* control, UINT message,
                               WPARAM wparam, LPARAM lparam);

// Tab controls and tree views (tab_tree_kind.cpp). A tab control's parameter block (kind 6)
// lists its tabs: each a caption string and the controls of the page it shows.
struct ControlTabEntry {
  std::uint16_t caption;
  std::int16_t count;
  const std::uint16_t* controls;
};
struct ControlTabBlock {
  std::uint16_t kind;  // 6
  std::int16_t count;
  const ControlTabEntry* tabs;
};
// Shows the controls of tab `index` and hides those of the other tabs: the control count of the
// shown tab, or the kind of a block that is not a tab block (and nothing is done).
int ControlShowTabPage(UiPage* page, UiControl* control, int index);
INT_PTR ControlTabInit(DriverContext* context, UiPage* page, UiControl* control);
INT_PTR ControlTabMessage(DriverContext* context, UiPage* page, UiControl* control, UINT message, WPARAM wparam,
                          LPARAM lparam);
INT_PTR ControlTreeInit(DriverContext* context, UiPage* page, UiControl* control);
INT_PTR ControlTreeMessage(DriverContext* context, UiPage* page, UiControl* control, UINT message, WPARAM wparam,
                           LPARAM lparam);

}  // namespace zema::ui

namespace zema::ui {
// A typed number as a fixed-point integer with as many decimals as the scale has tens (10: one,
// 100: two; 0 or 1: none); the decimal comma where the language writes one. 0 without digits or
// on overflow.
std::int32_t ControlParseNumber(const char16_t* text, int scale, DriverContext* context);
}  // namespace zema::ui
