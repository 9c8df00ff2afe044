// The statements of the model description: the dispatcher and the handlers of each keyword.
// A handler answers kAccepted or kRejected; a rejected statement is dropped and the parse goes
// on.
#pragma once

#include <string_view>

#include "model/model_reader.h"
#include "model/model_tree.h"

namespace zema {

enum StatementAnswer : int { kAccepted = 0, kRejected = 3 };

using StatementHandler = int (*)(ModelParseState& state, ModelStatement& statement);

// Hands a statement to its handler: the option and default lines of the open item block, else
// the keyword table. An unknown keyword is rejected.
int ModelDispatchStatement(ModelParseState& state, ModelStatement& statement);

// Looks up a name among {name, value} rows; the last row (name null) holds the value of every
// unknown name.
struct ModelNameValue {
  const char* name;
  int32_t value;
};
int32_t ModelLookupName(const ModelNameValue* table, std::string_view name);

// UI type of an OpenUI value; the Identity form also sets the node's Variant.
uint16_t ModelParseUiType(std::string_view value, ModelNode& node);

// The statements that add options or values name the first node declared for the open item,
// so the options of a variant block go to the item's first node.
inline ModelNode* ModelOpenItemNode(ModelParseState& state) {
  return state.open_name ? state.NodeBySymbol(state.open_symbol) : nullptr;
}

// Item blocks and their value statements (model_items.cpp, model_item_values.cpp).
int ModelOpenUi(ModelParseState& state, ModelStatement& statement);
int ModelCloseUi(ModelParseState& state, ModelStatement& statement);
int ModelDefaultLine(ModelParseState& state, ModelStatement& statement);
int ModelOptionLine(ModelParseState& state, ModelStatement& statement);
int ModelNumericValue(ModelParseState& state, ModelStatement& statement);
int ModelStringValue(ModelParseState& state, ModelStatement& statement);
int ModelPageValue(ModelParseState& state, ModelStatement& statement);
int ModelPageMmValue(ModelParseState& state, ModelStatement& statement);
int ModelSlotPaper(ModelParseState& state, ModelStatement& statement);
int ModelOptionCommand(ModelParseState& state, ModelStatement& statement);
int ModelTtfs(ModelParseState& state, ModelStatement& statement);

// Job commands, fonts and header texts (model_commands.cpp).
int ModelFileVersionStatement(ModelParseState& state, ModelStatement& statement);
int ModelUiResDllName(ModelParseState& state, ModelStatement& statement);
int ModelExcDepDllName(ModelParseState& state, ModelStatement& statement);
int ModelCommandStringStatement(ModelParseState& state, ModelStatement& statement);
int ModelCommandGroup(ModelParseState& state, ModelStatement& statement);
int ModelDeviceFonts(ModelParseState& state, ModelStatement& statement);
int ModelFontCartridge(ModelParseState& state, ModelStatement& statement);
std::unique_ptr<CommandBlock> ModelParseCommandBlock(ModelParseState& state, TokenBuffer& buffer, bool conditional);

// Rule sections (model_rules.cpp).
int ModelJudgeStatement(ModelParseState& state, ModelStatement& statement);
int ModelItemStatement(ModelParseState& state, ModelStatement& statement);
int ModelActionStatement(ModelParseState& state, ModelStatement& statement);
int ModelTransactStatement(ModelParseState& state, ModelStatement& statement);
int ModelAlertStatement(ModelParseState& state, ModelStatement& statement);
int ModelAlertActionStatement(ModelParseState& state, ModelStatement& statement);
int ModelExclusiveStatement(ModelParseState& state, ModelStatement& statement);

// Section references: kind (1 Judge, 2 Item, 3 Action, 4 Transact, 5 Alert, 6 AlertAction,
// 0 the word NULL, 7 any other word) in the upper half, the number in the lower 16 bits.
uint32_t ModelParseSectionRef(std::string_view word);
// A reference word of a column that expects `list`: its number, a name of that list, or 0.
uint16_t ModelResolveSectionRef(const ModelParseState& state, std::string_view word, RuleListKind list);

// The default of a node as the parse tree declares it: the option id at the default index of a
// single-choice list, the default of a Boolean, Numeric or String value, else 0.
int32_t ModelNodeDefaultValue(const ModelNode& node);

// Values of the alert names; -1 for an unknown name.
int32_t ModelLookupAlertIcon(std::string_view name);
int32_t ModelLookupAlertButtons(std::string_view name);
int32_t ModelLookupAlertTiming(std::string_view name);

// Reads an "IDList" word and the opening brace of its list; false when the value does not
// begin that way.
bool ModelOpenIdList(TokenBuffer& buffer);

// Bounds on the lists a statement may build, so a hostile file cannot claim unbounded memory.
constexpr size_t kMaxListEntries = 4096;

}  // namespace zema
