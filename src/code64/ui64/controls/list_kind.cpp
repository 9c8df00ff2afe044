// List boxes and combo boxes: the entries are the visible options of the control's node, each
// carrying its option id as item data; the selection follows the item's value, and picking an
// entry writes its option id through the value change. An on/off node lists its two values, off
// then on, each carrying the value itself (0 or 1). A pick of an option the rules disable
// is explained and taken back when the control's kind-4 block asks for that; otherwise the
// rules decide. The owner-drawn variants list and pick the same way (their drawing is in
// list_drawing.cpp), and so does the check list, whose entries toggle items of their own.
#include "controls/control_kinds.h"
#include "controls/control_numbers.h"
#include "controls/control_values.h"
#include "controls/list_entries.h"
#include "controls/value_change.h"
#include "items/item_access.h"
#include "items/model_item.h"
#include "model/model_item_index.h"
#include "modules/module_registry.h"
#include "system/services.h"
#include "texts/strings.h"

namespace zema::ui {
namespace {

constexpr std::uint16_t kCheckListType = 49;
constexpr int kEventComboPicked = 67;
constexpr UINT kMsgComboOpened = 32773;
constexpr int kOnOffTextsBlock = 10;

// The value an entry's item data is compared with: a 16-bit item counts with its low word.
LPARAM EntryValue(DriverContext* context, const UiControl* control) {
  const std::int32_t value = ItemGetUiValueOfControl(context, control);
  const std::uint32_t kind = control->item ? ItemKind(*control->item) : 0;
  if (kind == kKindInt16 || kind == kKindUInt16) return static_cast<std::uint16_t>(value);
  return value;
}

LRESULT FindEntry(HWND window, const ListMessages& m, LPARAM data) {
  const LRESULT count = SendMessageW(window, m.count, 0, 0);
  for (LRESULT i = 0; i < count; ++i)
    if (SendMessageW(window, m.get_data, static_cast<WPARAM>(i), 0) == data) return i;
  return -1;
}

// `keep`: an owner-drawn drop-down list keeps its selection when no entry matches. A greyed list
// shows the value its setting holds as well: that value is what prints once its box is on.
INT_PTR Sync(DriverContext* context, UiControl* control, const ListMessages& m, bool keep) {
  if (!control->window || !control->item) return 0;
  const LRESULT found = FindEntry(control->window, m, EntryValue(context, control));
  if (found < 0 && keep) return 0;
  if (SendMessageW(control->window, m.get_selection, 0, 0) != found)
    SendMessageW(control->window, m.select, static_cast<WPARAM>(found), 0);
  return 0;
}

// A disabled option picked in a control whose kind-4 block shows why: the reason in an
// information box, and the entry of the value the item still holds selected again. False when
// the pick may go to the rules.
bool RefuseDisabled(DriverContext* context, UiPage* page, UiControl* control, const ListMessages& m,
                    std::int32_t option) {
  const std::uint16_t* block = ControlGetParams(control, 4);
  if (!block || !block[2] || !control->disabled_string) return false;
  ImageRecord node = ControlOptionNode(context, control);
  if (!node || !RuleIsOptionDisabled(node, option, context)) return false;
  char16_t reason[kTextChars] = {};
  ResLoadString(context, control->disabled_string, reason, kTextChars);
  MessageBoxW(page ? page->window : nullptr, reason, u"Information", MB_ICONINFORMATION);
  SendMessageW(control->window, m.select, static_cast<WPARAM>(FindEntry(control->window, m, EntryValue(context, control))), 0);
  return true;
}

bool OnCurrentPage(DriverContext* context, const UiPage* page) {
  return page && context->current_page == static_cast<std::int16_t>(page->page_id);
}

bool IsOnOffNode(ImageRecord node) { return ModelMaskedType(node.U16(image_node::kUiType)) == kUiBoolean; }

// The text of an on/off node's entry: the control's own string for it (a kind-10 block names
// the off string, then the on string), else the text the model gives that value, else "On" or
// "Off" as every on/off value reads elsewhere.
void LoadOnOffText(DriverContext* context, const UiControl* control, ImageRecord node, bool on, char16_t* text) {
  if (const std::uint16_t* block = ControlGetParams(control, kOnOffTextsBlock))
    if (ResLoadString(context, block[on ? 2 : 1], text, kTextChars) > 0) return;
  const std::string_view own =
      node.Follow(image_node::kValues).Text(on ? image_boolean::kTrueText : image_boolean::kFalseText);
  if (own.empty()) {
    ResLoadString(context, on ? kStringOn : kStringOff, text, kTextChars);
    return;
  }
  const std::u16string wide = SysAnsiToWideText(own);
  text[wide.copy(text, kTextChars - 1)] = u'\0';
}

}  // namespace

INT_PTR ControlFillList(DriverContext* context, UiControl* control, const ListMessages& m, int limit) {
  ImageRecord node = ControlOptionNode(context, control);
  if (!node || !control->window || !control->item) return 0;
  SendMessageW(control->window, m.reset, 0, 0);
  char16_t* text = context->work->text_buffer;
  int added = 0;
  auto add = [&](LPARAM data) {
    const LRESULT index = SendMessageW(control->window, m.add, 0, reinterpret_cast<LPARAM>(text));
    if (index < 0) return;
    SendMessageW(control->window, m.set_data, static_cast<WPARAM>(index), data);
    ++added;
  };
  if (IsOnOffNode(node)) {
    // The values themselves, with no value list between them and the item: the job text, the
    // settings API and the rules go on reading 0 and 1.
    for (const bool on : {false, true}) {
      if (limit >= 0 && added >= limit) break;
      LoadOnOffText(context, control, node, on, text);
      add(on ? 1 : 0);
    }
    return 1;
  }
  ForEachVisibleOption(context, node, [&](std::uint16_t id, ImageRecord option) {
    if (limit >= 0 && added >= limit) return;
    LoadOptionText(context, id, option, text);
    add(id);
  });
  return 1;
}

INT_PTR ControlListInit(DriverContext* context, UiPage*, UiControl* control) {
  return ControlFillList(context, control, kListMessages, -1);
}
INT_PTR ControlSyncListSelection(DriverContext* context, UiPage*, UiControl* control) {
  return Sync(context, control, kListMessages, false);
}

INT_PTR ControlListCommand(DriverContext* context, UiPage* page, UiControl* control, WPARAM wparam, LPARAM) {
  if (HIWORD(wparam) != kSelectionChanged || !control->window || !control->item) return 0;
  const LRESULT index = SendMessageW(control->window, LB_GETCURSEL, 0, 0);
  if (index < 0) return 0;
  const auto option = static_cast<std::int32_t>(SendMessageW(control->window, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
  if (option == EntryValue(context, control)) return 0;
  if (!RefuseDisabled(context, page, control, kListMessages, option)) ControlSetValue(context, page, control, option);
  return 1;
}

INT_PTR ControlComboInit(DriverContext* context, UiPage*, UiControl* control) {
  const INT_PTR filled = ControlFillList(context, control, kComboMessages, -1);
  Sync(context, control, kComboMessages, false);
  return filled;
}
INT_PTR ControlSyncComboSelection(DriverContext* context, UiPage*, UiControl* control) {
  return Sync(context, control, kComboMessages, false);
}

INT_PTR ControlComboCommand(DriverContext* context, UiPage* page, UiControl* control, WPARAM wparam, LPARAM) {
  if (!control->window || !control->item) return 0;
  if (HIWORD(wparam) == CBN_DROPDOWN) {
    const LRESULT at = SendMessageW(control->window, CB_GETCURSEL, 0, 0);
    if (at >= 1 && at <= 3) PostMessageW(control->window, kMsgComboOpened, 0, 0);
    return 0;
  }
  if (HIWORD(wparam) != kSelectionChanged || !OnCurrentPage(context, page)) return 0;
  const LRESULT index = SendMessageW(control->window, CB_GETCURSEL, 0, 0);
  if (index < 0) return 0;
  const std::int32_t old = ItemGetUiValueOfControl(context, control);
  const auto option = static_cast<std::int32_t>(SendMessageW(control->window, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
  if (RefuseDisabled(context, page, control, kComboMessages, option)) return 1;
  if (option == EntryValue(context, control)) {
    // The same option again: its rule runs once more, as a pick of it would run it.
    ControlChangeValue(context, page, control, option, 0);
    return 1;
  }
  ControlSetValue(context, page, control, option);
  if (ItemGetUiValueOfControl(context, control) != old) ModuleBroadcastEvent(context, kEventComboPicked, control);
  return 1;
}

// The picture and check lists are list boxes whose entries are drawn by their owner. Their
// entries keep the option's text too: an entry drawn without a picture shows it.
INT_PTR ControlPictureListInit(DriverContext* context, UiPage*, UiControl* control) {
  const int limit = control->type == kCheckListType ? ControlCheckListCount(control) : -1;
  const INT_PTR filled = ControlFillList(context, control, kListMessages, limit);
  Sync(context, control, kListMessages, false);
  return filled;
}

// An owner-drawn drop-down list follows its item only when the item changed, and keeps what it
// shows when no entry carries the value.
INT_PTR ControlOwnerComboRefresh(DriverContext* context, UiPage*, UiControl* control) {
  if (!control->item || (control->item->state & 3) == 0) return 0;
  return Sync(context, control, kComboMessages, true);
}

}  // namespace zema::ui
