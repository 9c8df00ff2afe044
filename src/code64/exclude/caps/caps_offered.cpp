// Whether a setting, an option of it or a control is offered to the caller now.
#include "caps/caps_builders.h"
#include "tables/fixed_tables.h"
#include "tables/model_tables.h"
#include "items/control_lookup.h"
#include "items/item_helpers.h"
#include "model/model_lookup.h"
#include "model/rule_eval.h"

namespace zema {
namespace {

// Pages whose controls stand for their setting: flag bit 0 or 0x20.
constexpr std::uint16_t kPageBindsSetting = 0x0001 | 0x0020;

}  // namespace

// A setting counts as defined when the model has a node for it whose type lacks the kUiTypeUnknown
// bit; hiding and disabling rules play no part here.
int DrvApiIsOptionDefined(DriverContext* context, int setting) {
  ImageRecord node = ModelGetItemNode(setting, context);
  return node && (node.U16(image_node::kUiType) & kUiTypeUnknown) == 0 ? 1 : 0;
}

// Picks the node whose rules decide about the setting's options: that of its main control when the
// page binds settings and is not hidden, otherwise the setting's own. The result can still be
// empty, so callers test it.
ImageRecord DrvApiGetOptionNode(int setting, DriverContext* context) {
  if (const ItemControlRow* row = ItemFindMainControl(setting)) {
    UiPage* page = PageFind(context, row->page_id);
    UiControl* control = page ? ControlFind(context, page, row->control_id) : nullptr;
    // A model that describes the setting under another of its symbols keeps the setting's node.
    if (page && control && (page->flags & kPageBindsSetting) != 0 && !ItemIsHidden(context, page->symbol)) {
      if (ImageRecord node = ModelFindNodeBySymbol(control->symbol, context)) return node;
    }
  }
  return ModelGetItemNode(setting, context);
}

// The definition test reads the setting's own node, while the rules may be asked on its control's
// node. Each flag adds one test; with neither flag, a defined setting with a node answers 1
// whatever the option.
int DrvApiIsOptionOffered(DriverContext* context, int setting, int option, int flags) {
  if (!DrvApiIsOptionDefined(context, setting)) return 0;
  ImageRecord node = DrvApiGetOptionNode(setting, context);
  if (!node) return 0;
  if ((flags & kOfferedVisible) && RuleIsOptionHidden(node, option, context)) return 0;
  if ((flags & kOfferedEnabled) && RuleIsOptionDisabled(node, option, context)) return 0;
  return 1;
}

int DrvApiIsShownOnPage(DriverContext* context, int setting, int page_id) {
  ImageRecord node = ModelGetItemNode(setting, context);
  if (!node) return 0;
  UiPage* page = nullptr;
  // Page id 0 skips the lookup and searches with a null page; a nonzero id that finds no page
  // answers 0.
  if (page_id != 0 && !(page = PageFind(context, page_id))) return 0;
  if (!ControlFindBySymbol(context, page, node.U16(image_node::kSymbol))) return 0;
  return RuleIsOptionHidden(node, 0, context) ? 0 : 1;
}

int DrvApiIsControlOffered(DriverContext* context, int page_id, int control_id, int flags) {
  UiPage* page = PageFind(context, page_id);
  UiControl* control = page ? ControlFind(context, page, control_id) : nullptr;
  if (!control) return 0;
  // A control without a model node has no rules to ask, so it counts as offered whatever the
  // flags; in DrvApiIsOptionOffered a missing node answers 0.
  ImageRecord node = ModelFindNodeBySymbol(control->symbol, context);
  if ((flags & kOfferedVisible) && node && RuleIsOptionHidden(node, 0, context)) return 0;
  if ((flags & kOfferedEnabled) && node && RuleIsOptionDisabled(node, 0, context)) return 0;
  return 1;
}

}  // namespace zema
