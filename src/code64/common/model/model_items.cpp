// Item blocks: OpenUI, CloseUI, the default line and the option lines of the open item.
#include <cstring>

#include "model/model_statements.h"
#include "model/model_values.h"
#include "model/model_vocabulary.h"

namespace zema {
namespace {

// The node of the open block itself.
ModelNode* OpenBlockNode(ModelParseState& state) {
  return state.open_name ? state.NodeBySymbolVariant(state.open_symbol, state.open_variant) : nullptr;
}

// An option list in braces: bare option names, or groups of a name and its quoted text. Reading
// stops at the list's closing brace, at the end of the value, or at the first name that is no
// named constant.
void ReadIdListOptions(ModelParseState& state, TokenBuffer& buffer, ModelNodeValues& values) {
  for (size_t n = 0; n < kMaxListEntries; ++n) {
    ModelSkipSpace(buffer);
    unsigned char c = buffer.peek();
    if (c == 0 || c == '}') return;
    ModelOptionRecord record;
    bool group = c == '{';
    if (group) ++buffer.pos;
    auto id = state.vocabulary.Option(ModelReadWord(buffer));
    if (!id) return;
    record.option_id = *id;
    if (group) {
      record.text = ModelTakeQuotedHere(buffer);
      ModelSkipPast(buffer, '}');
    }
    values.AppendOption(std::move(record));
  }
}

}  // namespace

int ModelOpenUi(ModelParseState& state, ModelStatement& statement) {
  if (state.open_name) return kRejected;
  std::string_view option = statement.option.view();
  if (option.empty() || option[0] != '*') return kRejected;
  std::string_view name = option.substr(1);
  auto symbol = state.vocabulary.Symbol(name);
  if (!symbol) return kRejected;

  auto node = std::make_unique<ModelNode>();
  ModelNode* first = statement.option2.empty() ? nullptr : state.NodeBySymbol(symbol->symbol);
  if (first != nullptr) {
    // A variant block: the same item under a variant number, sharing the first node's options,
    // command and default.
    *node = *first;
    node->variant = static_cast<uint16_t>(ModelParseInt(statement.option2.c_str()));
  } else {
    node->symbol = symbol->symbol;
    node->item_id = symbol->item_id;
    node->ui_type = ModelParseUiType(statement.value.view(), *node);
    if (node->variant != 0) {
      // The Identity form: this item offers what the named item offers.
      if (ModelNode* source = state.NodeBySymbol(node->variant)) {
        node->ui_type |= source->ui_type;
        node->default_index = source->default_index;
        node->values = source->values;
      }
    }
    int slot = ModelItemSlot(node->item_id);
    if (slot >= 0) state.item_slots[slot] = node.get();
  }
  state.open_name = std::string(name);
  state.open_symbol = node->symbol;
  state.open_variant = node->variant;
  state.nodes.push_back(std::move(node));
  return kAccepted;
}

int ModelCloseUi(ModelParseState& state, ModelStatement&) {
  if (ModelNode* node = OpenBlockNode(state); node != nullptr && (node->ui_type & 1) != 0) {
    // The default named by option id becomes the index of that option.
    const auto& options = node->values->options;
    size_t index = 0;
    while (index < options.size() && options[index].option_id != node->default_index) ++index;
    if (index < options.size()) {
      node->default_index = static_cast<uint16_t>(index);
    } else if (!(node->variant != 0 && node->default_index < options.size())) {
      node->default_index = 0;
    }
  }
  state.open_name.reset();
  state.open_symbol = 0;
  state.open_variant = 0;
  return kAccepted;
}

int ModelDefaultLine(ModelParseState& state, ModelStatement& statement) {
  ModelNode* node = OpenBlockNode(state);
  if (node == nullptr) return kAccepted;
  std::string_view value = statement.value.view();
  std::string_view word = value.substr(0, value.find_first_of(" \t"));
  uint16_t masked = ModelMaskedType(node->ui_type);
  if ((node->ui_type & 1) != 0) {
    if (auto id = state.vocabulary.Option(word)) node->default_index = *id;
  } else if (masked == kUiBoolean) {
    auto& record = node->values->boolean;
    if (!record) record.emplace();
    record->default_value = word == "True" ? 1 : 0;
  } else if (masked == kUiString) {
    auto& record = node->values->string;
    if (!record) record.emplace();
    if (auto id = state.vocabulary.Option(word)) record->default_value = *id;
  }
  return kAccepted;
}

int ModelOptionLine(ModelParseState& state, ModelStatement& statement) {
  ModelNode* node = ModelOpenItemNode(state);
  if (node == nullptr) return kAccepted;
  ModelNodeValues& values = *node->values;
  TokenBuffer& value = statement.value;
  if (!statement.option.empty()) {
    if (ModelIsListType(node->ui_type)) {
      if (auto id = state.vocabulary.Option(statement.option.view())) {
        ModelOptionRecord record;
        record.option_id = *id;
        record.text = ModelTakeQuoted(value);
        values.AppendOption(std::move(record));
      }
    } else if (ModelMaskedType(node->ui_type) == kUiBoolean) {
      auto& record = values.boolean;
      if (!record) record.emplace();
      (statement.option.view() == "True" ? record->true_text : record->false_text) = ModelTakeQuoted(value);
    }
    return kAccepted;
  }
  if (ModelIsListType(node->ui_type) && ModelOpenIdList(value)) ReadIdListOptions(state, value, values);
  return kAccepted;
}

}  // namespace zema
