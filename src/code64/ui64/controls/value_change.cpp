// Value changes and rule conflicts (see value_change.h).
#include "controls/value_change.h"

#include <string>

#include "context/context_open.h"
#include "context/driver_context.h"
#include "controls/control_numbers.h"
#include "controls/control_values.h"
#include "tables/model_tables.h"
#include "texts/strings.h"
#include "controls/control_types.h"
#include "items/binding_margins.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "model/control_state.h"
#include "model/rule_eval.h"
#include "modules/module_registry.h"
#include "modules/undo.h"
#include "pages/hint_popup.h"
#include "pages/page_dialog.h"
#include "pages/page_refresh.h"
#include "storage/user_list_presets.h"

namespace zema::ui {
namespace {

constexpr std::int32_t kStoredPrint = 56, kPrintMethod13360 = 13360;
constexpr int kFollowUpMode = 4;
constexpr int kCancelled = 2;

ImageRecord NodeOf(DriverContext* context, const void* node) {
  UiControl carrier{};
  carrier.node = node;
  return ControlNode(context, &carrier);
}

// A rule changed the preset selection: the preset is applied, the preset list follows and the
// page shows every item again.
void FollowPreset(DriverContext* context, UiPage* page, std::int32_t before) {
  const std::int32_t now = ItemGetUiValue(context, item::zdmPresetNo, nullptr);
  if (now == before) return;
  const int index = now - kFirstPreset;
  PresetApply(context, index);
  ItemSetUiValue(context, item::zdmPresetNo, kFirstPreset + index);
  UiControl* list = ControlFindOnPage(page, kPresetListId);
  if (list && list->window) {
    SendMessageW(list->window, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    PageRefresh(context, page, 1);
  }
}

// A follow-up page named by a rule opens modal over the page; cancelled, the page shows again.
void OpenFollowUp(DriverContext* context, UiPage* page, const void* node, int page_id) {
  context->work->follow_up_open = 1;
  context->work->follow_up_node = node;
  if (PageOpenSubDialog(context, kFollowUpMode, page_id, page->window) == kCancelled) PageRefresh(context, page, 1);
}

bool IsPrintMethodException(DriverContext* context, std::uint16_t text_id) {
  const std::int32_t method = ItemGetUiValue(context, item::zdmPrnMethod, nullptr);
  if ((method == kStoredPrint || method == 0) && (text_id == 10011 || text_id == 10012)) return true;
  return method == kPrintMethod13360 && text_id == 12061;
}

}  // namespace

int ControlShowConflict(DriverContext* context, ImageRecord alert, HWND owner) {
  const ModelMessage* row = ModelFindMessage(context, alert.U16(image_alert::kMessageId));
  if (!row) return 0;
  char16_t* text = context->work->text_buffer;
  text[0] = u'\0';
  ResLoadString(context, row->string_id, text, kTextChars);
  const std::u16string message(text);
  const char16_t* caption = ContextGetPrinterName(context);
  if (owner) PostMessageW(owner, WM_PAINT, 0, 0);
  const UINT style = alert.U16(image_alert::kButtons) | alert.U16(image_alert::kIcon);
  return MessageBoxW(owner, message.c_str(), caption ? caption : u"", style);
}

int ControlSetValue(DriverContext* context, UiPage* page, UiControl* control, std::int32_t value) {
  return ControlChangeValue(context, page, control, value, 1);
}

int ControlChangeValue(DriverContext* context, UiPage* page, UiControl* control, std::int32_t value, int mode) {
  if (!page || !control || !context || !context->work) return 0;
  // The hint described the value as it was.
  PageUpdateHint(context, nullptr, page->window, 0, 0);
  std::int32_t before = 0;
  if (mode == 1) {
    before = ItemGetUiValueOfControl(context, control);
    ItemSetUiValueOfControl(context, control, value);
  }
  ImageRecord node = ControlNode(context, control);
  if (!node) return 0;
  const std::int32_t preset_before = ItemGetUiValue(context, item::zdmPresetNo, nullptr);

  int verdict = 0;
  if (context->work->apply_check) {
    // While the sheet applies, the rule is asked on a snapshot: asking leaves the items as they are.
    ItemTable* snapshot = ItemSnapshotTable(context);
    verdict = RuleGetItemAlert(node, context);
    ItemRestoreTable(context, snapshot);
  } else {
    verdict = RuleGetItemAlert(node, context);
  }
  if (verdict <= 0) {
    ControlApplyNode(context, page, control->node, control->action);
    FollowPreset(context, page, preset_before);
    return 0;
  }

  ImageRecord alerts = node.Follow(image_node::kRule).Follow(image_rule::kAlerts);
  ImageRecord alert = alerts ? RuleFindActiveAlert(alerts, context) : ImageRecord{};
  if (!alert) return 0;

  int answer = IDOK;
  if (control->type == kNumberEdit) {
    // An edit losing its focus must not be held by a box: the page shows it once the focus moved.
    // The alert travels as its place in the context's model image.
    PostMessageW(page->window, kMsgNumberAlert, control->control_id, static_cast<LPARAM>(alert.at));
  } else {
    answer = ControlShowConflict(context, alert, page->window);
  }

  const ModelMessage* row = ModelFindMessage(context, alert.U16(image_alert::kMessageId));
  const std::uint16_t text_id = row ? row->string_id : 0;
  if (IsPrintMethodException(context, text_id)) {
    RuleRunAlertAction(node, alert, answer, context);
    return 0;
  }
  const UINT buttons = alert.U16(image_alert::kButtons), icon = alert.U16(image_alert::kIcon);
  if ((buttons == MB_OKCANCEL && answer == IDOK) || (buttons == MB_OK && icon == MB_ICONINFORMATION)) {
    RuleRunAlertAction(node, alert, answer, context);
    FollowPreset(context, page, preset_before);
    return 0;
  }
  if (mode == 1) ItemSetUiValueOfControl(context, control, before);
  RuleRunAlertAction(node, alert, answer, context);
  ModuleBroadcastEvent(context, kEventChangeRefused, nullptr);
  FollowPreset(context, page, preset_before);
  ModuleDispatchControlMessage(context, page->page_id, 0, kMsgChangeRefused, alert.U16(image_alert::kMessageId), 0);
  return 1;
}

int ControlResolveNode(DriverContext* context, UiPage* page, const void* node_address) {
  ImageRecord node = NodeOf(context, node_address);
  if (!node || RuleGetItemAlert(node, context) <= 0) return 0;
  ImageRecord alerts = node.Follow(image_node::kRule).Follow(image_rule::kAlerts);
  ImageRecord alert = alerts ? RuleFindActiveAlert(alerts, context) : ImageRecord{};
  if (!alert) return 0;
  const int answer = ControlShowConflict(context, alert, page ? page->window : nullptr);
  const int page_id = RuleRunAlertAction(node, alert, answer, context) & 0xFFFF;
  if (page_id && page) OpenFollowUp(context, page, node_address, page_id);
  return answer;
}

int ControlApplyNode(DriverContext* context, UiPage* page, const void* node_address, int code) {
  if (!context || !context->work) return 0;
  ImageRecord node = NodeOf(context, node_address);
  if (!node) return 0;
  // A follow-up page that is showing does not open itself again.
  if (context->work->follow_up_open && context->work->follow_up_node == node_address) return 0;
  PageNodePair pair{page, node_address};
  ModuleBroadcastEvent(context, kEventApplyNode, &pair);
  const int page_id = RuleRunItemTransact(node, context);
  ControlRunAction(context, code);
  // A change of the paper, its orientation or the binding edge can leave a binding margin larger
  // than the page now takes; it comes down before the page shows it or the sheet hands it out.
  ItemHoldBindingMargins(context);
  if (!page_id || !page) return 0;
  OpenFollowUp(context, page, node_address, page_id);
  return 1;
}

}  // namespace zema::ui
