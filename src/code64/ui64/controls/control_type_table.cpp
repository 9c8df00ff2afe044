// The 34 rows of the control-type table, in their fixed order. Types 21 and 24 are subclassed
// with the push buttons' own procedure, which hands messages on to the common one; every other
// type gets the common subclass procedure. There is no type 103.
#include "controls/control_kinds.h"

namespace zema::ui {
namespace {

// Ties each numeric control type to the handlers that serve it and finds a type's row by its id.
// The rows are compile-time constants, so the pointers both functions hand out stay valid for the
// whole run and nothing here needs setting up or locking. One function gives the whole array for
// walking; the other scans it for a single id.
constexpr WNDPROC kCommon = ControlSubclassProc;

// Slots are positional: type, click, init, refresh, command, message, window procedure. Init and
// refresh have the same signature, so swapping them still compiles. Too many rows fail to compile,
// but too few leave zeroed rows at the end, and a lookup of type 0 would then find one with no
// window procedure. Type 22, for example, has click, refresh and command handlers but null init
// and message slots.
constexpr ControlTypeEntry kTable[kControlTypeCount] = {
    {1, nullptr, nullptr, ControlFormatCaption, nullptr, nullptr, kCommon},
    {2, ControlSelectNextOption, nullptr, ControlPictureRefresh, nullptr, nullptr, kCommon},
    {3, ControlSelectNextOption, nullptr, ControlIconRefresh, nullptr, nullptr, kCommon},
    {4, nullptr, nullptr, ControlFormatCaption, nullptr, nullptr, kCommon},
    {5, nullptr, nullptr, ControlFormatCaption, nullptr, nullptr, kCommon},
    {6, nullptr, nullptr, ControlFormatCaption, nullptr, nullptr, kCommon},
    {21, nullptr, ControlButtonInit, ControlFormatCaption, ControlButtonCommand, ControlButtonMessage,
     ControlButtonWndProc},
    {24, nullptr, ControlTwoLineButtonInit, ControlFormatCaption, ControlButtonCommand, ControlButtonMessage,
     ControlButtonWndProc},
    {22, ControlCheckClick, nullptr, ControlCheckRefresh, ControlCheckCommand, nullptr, kCommon},
    {41, ControlRadioClick, nullptr, ControlRadioRefresh, ControlRadioCommand, nullptr, kCommon},
    {42, nullptr, ControlListInit, ControlSyncListSelection, ControlListCommand, nullptr, kCommon},
    {43, nullptr, ControlComboInit, ControlSyncComboSelection, ControlComboCommand, nullptr, kCommon},
    {44, nullptr, nullptr, ControlFormatCaption, nullptr, nullptr, kCommon},
    {45, nullptr, nullptr, ControlFormatCaption, nullptr, nullptr, kCommon},
    {46, nullptr, nullptr, ControlFormatCaption, nullptr, nullptr, kCommon},
    {47, nullptr, ControlPictureListInit, nullptr, ControlListCommand, ControlPictureListMessage, kCommon},
    {48, nullptr, ControlComboInit, ControlOwnerComboRefresh, ControlComboCommand, ControlOwnerComboMessage, kCommon},
    {49, nullptr, ControlPictureListInit, nullptr, ControlListCommand, ControlCheckListMessage, kCommon},
    {50, nullptr, ControlPresetListInit, nullptr, ControlPresetListCommand, ControlPresetListMessage, kCommon},
    {61, nullptr, ControlTextInit, ControlTextRefresh, ControlTextCommand, nullptr, kCommon},
    {62, nullptr, ControlTextInit, ControlTextRefresh, ControlTextCommand, nullptr, kCommon},
    {63, nullptr, ControlNumberInit, ControlNumberRefresh, ControlNumberCommand, ControlNumberMessage, kCommon},
    {23, nullptr, ControlSpinInit, ControlSpinRefresh, nullptr, ControlSpinMessage, kCommon},
    {64, nullptr, nullptr, ControlFormatCaption, nullptr, nullptr, kCommon},
    {65, nullptr, nullptr, ControlFormatCaption, nullptr, nullptr, kCommon},
    {81, nullptr, ControlSpinInit, ControlSpinRefresh, nullptr, ControlSpinMessage, kCommon},
    {82, nullptr, ControlScrollInit, ControlScrollRefresh, nullptr, ControlScrollMessage, kCommon},
    {83, nullptr, nullptr, ControlFormatCaption, nullptr, nullptr, kCommon},
    {84, nullptr, ControlScrollInit, ControlSliderRefresh, nullptr, ControlScrollMessage, kCommon},
    {85, nullptr, ControlTrackbarInit, ControlTrackbarRefresh, nullptr, ControlTrackbarMessage, kCommon},
    {101, nullptr, nullptr, ControlFormatCaption, nullptr, nullptr, kCommon},
    {102, nullptr, nullptr, ControlFormatCaption, nullptr, nullptr, kCommon},
    {104, nullptr, ControlTabInit, nullptr, nullptr, ControlTabMessage, kCommon},
    {105, nullptr, ControlTreeInit, nullptr, nullptr, ControlTreeMessage, kCommon},
};

}  // namespace

// The count is optional: a caller that wants only the rows may pass null.
const ControlTypeEntry* ControlTypeTable(int* count) {
  if (count) *count = kControlTypeCount;
  return kTable;
}

const ControlTypeEntry* ControlFindType(unsigned type) {
  // Cutting to 16 bits drops anything packed above the id: 0x10016 becomes 0x16 and finds the row
  // of type 22.
  const std::uint16_t id = static_cast<std::uint16_t>(type);
  // The ids are not in ascending order (24 comes before 22, and 23 follows 63), so the scan is
  // linear. Each id occurs once; with a duplicate, the first row would win.
  for (const ControlTypeEntry& row : kTable)
    if (row.type == id) return &row;
  // Ids without a row, such as 0 or 103, end here, so callers must check for null.
  return nullptr;
}

}  // namespace zema::ui
