// Whether the stored value of an item suits the installed model, and its repair when it does
// not. The model judges through the item's node (type, options or range, hidden and disabled
// conditions); items the model cannot name are left to the built-in table of the fallback pass.
#pragma once

#include <cstdint>

#include "model/model_image.h"

namespace zema {

struct DriverContext;
struct ModelItem;

enum ItemCheckResult : int {
  kCheckInvalid = 0,
  kCheckValid = 1,     // for the validating checks also: repaired
  kCheckNoSymbol = 2,  // no descriptor, or the model vocabulary has no name for the item
  kCheckNoNode = 3,    // no node, or a node of unknown type
  kCheckHidden = 4,    // a listed value whose option is hidden
  kCheckDisabled = 5,  // a listed value whose option is disabled
};

// Merge flags read by the checks.
inline constexpr std::uint32_t kMergeKeepHidden = 0x80000;
inline constexpr std::uint32_t kMergeCommonImported = 0x40000000;

std::int32_t ItemCheckValue(int id, std::int32_t value, DriverContext* context);
std::int32_t ItemValidateValue(int id, std::int32_t value, DriverContext* context);
// ItemValidateValue of the value `item` holds, for a pass that has found the item of `id` (null
// when it has none): the value is only read when the item has a symbol.
std::int32_t ItemValidateRow(ModelItem* item, int id, DriverContext* context);
// The same for a pass that has also found the item's node in the context's image.
std::int32_t ItemValidateRowByNode(ModelItem* item, int id, ImageRecord node, DriverContext* context);
// What a validation answers without asking the model: kCheckNoSymbol for a row without a symbol
// (or none), kCheckNoNode for one whose node is missing or of unknown type; 0 when the model
// judges the value.
std::int32_t ItemJudgedWithoutModel(const ModelItem* item, ImageRecord node);
// Which judgements the rule of an item's node can give: a rule with no hidden (disabled) program
// of its own nor of any option row finds no option hidden (disabled), so a check need not ask.
struct NodeJudgements {
  bool hidden = true;
  bool disabled = true;
};
NodeJudgements ItemNodeJudgements(ImageRecord node);
// ItemValidateRowByNode for an item with a symbol and a node of known type, whose rule gives the
// judgements said.
std::int32_t ItemValidateDescribedRow(ModelItem* item, int id, ImageRecord node, NodeJudgements judgements,
                                      DriverContext* context);
std::int32_t ItemCheckValueByNode(ModelItem* item, int id, std::int32_t value, DriverContext* context,
                                  ImageRecord node, NodeJudgements judgements = {});
std::int32_t ItemCheckFieldValue(int id, std::int32_t value, DriverContext* context);
std::int32_t ItemValidateFieldValue(int id, std::int32_t value, DriverContext* context);
std::int32_t ItemCheckFieldByNode(ModelItem* item, int id, std::int32_t value, DriverContext* context);
void ItemRepairValue(DriverContext* context, ModelItem* item, int id, std::int32_t value);

bool ModelIsInOptionList(ImageRecord list, std::int32_t value);
bool ModelIsBooleanValue(std::int32_t value);
bool ModelIsInNumericRange(ImageRecord numeric, std::int32_t value);
int ItemNupKindOfLayout(std::int32_t layout);

std::uint32_t ItemGetMergeFlags(DriverContext* context);
void ItemSetMergeFlags(DriverContext* context, std::uint32_t flags);

}  // namespace zema
