// List boxes and combo boxes: the entries are the visible options of the control's node, each
// carrying its option id as item data; the selection follows the item's value, and picking an
// entry writes its option id through the value change. The owner-drawn and picture variants
// list and pick the same way; their drawing comes with their own handlers.
#include "controls/control_kinds.h"
#include "controls/control_values.h"
#include "controls/value_change.h"
#include "items/item_access.h"

namespace zema::ui {
namespace {

struct ListMessages {
  UINT reset, add, set_data, get_data, select, get_selection, count;
};
constexpr ListMessages kList{LB_RESETCONTENT, LB_ADDSTRING, LB_SETITEMDATA, LB_GETITEMDATA,
                             LB_SETCURSEL,    LB_GETCURSEL, LB_GETCOUNT};
constexpr ListMessages kCombo{CB_RESETCONTENT, CB_ADDSTRING, CB_SETITEMDATA, CB_GETITEMDATA,
                              CB_SETCURSEL,    CB_GETCURSEL, CB_GETCOUNT};
constexpr int kSelectionChanged = 1;  // LBN_SELCHANGE and CBN_SELCHANGE

INT_PTR Fill(DriverContext* context, UiControl* control, const ListMessages& m) {
  ImageRecord node = ControlOptionNode(context, control);
  if (!node || !control->window) return 0;
  SendMessageW(control->window, m.reset, 0, 0);
  char16_t* text = context->work->text_buffer;
  ForEachVisibleOption(context, node, [&](std::uint16_t id, ImageRecord option) {
    LoadOptionText(context, id, option, text);
    const LRESULT index = SendMessageW(control->window, m.add, 0, reinterpret_cast<LPARAM>(text));
    if (index >= 0) SendMessageW(control->window, m.set_data, static_cast<WPARAM>(index), id);
  });
  return 1;
}

INT_PTR Sync(DriverContext* context, UiControl* control, const ListMessages& m) {
  if (!control->window || !control->item) return 0;
  const LPARAM value = static_cast<std::uint16_t>(ItemGetUiValueOfControl(context, control));
  const LRESULT count = SendMessageW(control->window, m.count, 0, 0);
  LRESULT found = -1;
  for (LRESULT i = 0; i < count && found < 0; ++i)
    if (SendMessageW(control->window, m.get_data, static_cast<WPARAM>(i), 0) == value) found = i;
  if (SendMessageW(control->window, m.get_selection, 0, 0) != found)
    SendMessageW(control->window, m.select, static_cast<WPARAM>(found), 0);
  return 0;
}

INT_PTR Pick(DriverContext* context, UiPage* page, UiControl* control, WPARAM wparam, const ListMessages& m) {
  if (HIWORD(wparam) != kSelectionChanged || !control->window || !control->item) return 0;
  const LRESULT index = SendMessageW(control->window, m.get_selection, 0, 0);
  if (index < 0) return 0;
  const auto option = static_cast<std::int32_t>(SendMessageW(control->window, m.get_data, static_cast<WPARAM>(index), 0));
  if (option == static_cast<std::uint16_t>(ItemGetUiValueOfControl(context, control))) return 0;
  ControlSetValue(context, page, control, option);
  return 1;
}

}  // namespace

INT_PTR ControlListInit(DriverContext* context, UiPage*, UiControl* control) { return Fill(context, control, kList); }
INT_PTR ControlSyncListSelection(DriverContext* context, UiPage*, UiControl* control) {
  return Sync(context, control, kList);
}
INT_PTR ControlListCommand(DriverContext* context, UiPage* page, UiControl* control, WPARAM wparam, LPARAM) {
  return Pick(context, page, control, wparam, kList);
}

INT_PTR ControlComboInit(DriverContext* context, UiPage*, UiControl* control) { return Fill(context, control, kCombo); }
INT_PTR ControlSyncComboSelection(DriverContext* context, UiPage*, UiControl* control) {
  return Sync(context, control, kCombo);
}
INT_PTR ControlComboCommand(DriverContext* context, UiPage* page, UiControl* control, WPARAM wparam, LPARAM) {
  return Pick(context, page, control, wparam, kCombo);
}

// The picture and check lists are list boxes whose entries are drawn by their owner: they list
// like a list box, and their refresh is the selection of a list box.
INT_PTR ControlPictureListInit(DriverContext* context, UiPage*, UiControl* control) {
  const INT_PTR filled = Fill(context, control, kList);
  Sync(context, control, kList);
  return filled;
}
INT_PTR ControlPictureListMessage(DriverContext*, UiPage*, UiControl*, UINT, WPARAM, LPARAM) { return 0; }
INT_PTR ControlCheckListMessage(DriverContext*, UiPage*, UiControl*, UINT, WPARAM, LPARAM) { return 0; }

INT_PTR ControlOwnerComboRefresh(DriverContext* context, UiPage*, UiControl* control) {
  return Sync(context, control, kCombo);
}
INT_PTR ControlOwnerComboMessage(DriverContext*, UiPage*, UiControl*, UINT, WPARAM, LPARAM) { return 0; }

// The preset icon list shows the presets of the settings file; the preset module fills and
// answers it, so the framework's own handlers leave it alone.
INT_PTR ControlPresetListInit(DriverContext*, UiPage*, UiControl*) { return 0; }
INT_PTR ControlPresetListCommand(DriverContext*, UiPage*, UiControl*, WPARAM, LPARAM) { return 0; }
INT_PTR ControlPresetListMessage(DriverContext*, UiPage*, UiControl*, UINT, WPARAM, LPARAM) { return 0; }

}  // namespace zema::ui
