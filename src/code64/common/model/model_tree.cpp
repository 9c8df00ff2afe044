/*
 * Searches a model's parse state and adds options, Judges and section names to it. Nodes are found
 * by walking them in declaration order, with the slot array as a shortcut for item ids, while
 * Judges and section names go through indexes. A name leads to a number and the number to a Judge,
 * so JudgeByName succeeds only once both AddJudge and AddSectionName have run.
 */
#include "model/model_tree.h"

#include <algorithm>

namespace zema {

uint32_t ModelOptionRecordSize(uint16_t type) {
  // The flag bits are masked off first, so an Identity list of papers, 0x1101, still counts as
  // 0x0101 and takes 40 bytes.
  switch (ModelMaskedType(type)) {
    case kUiString:
      return 8;
    case kUiPickPage:
    case kUiPickSlot:
      return 40;
    case kUiFontTbl:
      return 48;
    default:
      return 24;
  }
}

ModelOptionRecord* ModelNodeValues::FindOption(uint16_t option_id) {
  for (auto& option : options) {
    if (option.option_id == option_id) return &option;
  }
  return nullptr;
}

void ModelNodeValues::AppendOption(ModelOptionRecord record) {
  if (FindOption(record.option_id) != nullptr) return;
  options.push_back(std::move(record));
}

int ModelItemSlot(uint16_t item_id) {
  // The two id ranges lie back to back: 1630 gets slot 1629, 10001 gets 1630 and 10442 gets 2071,
  // the last one.
  if (item_id >= 1 && item_id <= 1630) return item_id - 1;
  if (item_id >= 10001 && item_id <= 10442) return 1630 + (item_id - 10001);
  return -1;
}

ModelNode* ModelParseState::NodeBySymbol(uint16_t symbol) {
  for (auto& node : nodes) {
    if (node->symbol == symbol) return node.get();
  }
  return nullptr;
}

ModelNode* ModelParseState::NodeBySymbolVariant(uint16_t symbol, uint16_t variant) {
  for (auto& node : nodes) {
    if (node->symbol == symbol && node->variant == variant) return node.get();
  }
  return nullptr;
}

ModelNode* ModelParseState::NodeByItem(uint16_t item_id) {
  int slot = ModelItemSlot(item_id);
  // An empty slot does not prove the node absent, so the search goes on through the list, as it
  // does for ids without a slot.
  if (slot >= 0 && item_slots[slot] != nullptr) return item_slots[slot];
  for (auto& node : nodes) {
    if (node->item_id == item_id) return node.get();
  }
  return nullptr;
}

const JudgeRecord* ModelParseState::FindJudge(uint32_t number) const {
  // Numbers count by their low 16 bits, so 65537 finds Judge 1.
  const size_t* index = judge_index.Find(static_cast<uint16_t>(number));
  return index == nullptr ? nullptr : &judges[*index];
}

void ModelParseState::AddJudge(JudgeRecord judge) {
  if (judges.empty()) {
    judges.reserve(section_names_expected);
    judge_index.Reserve(section_names_expected);
  }
  judge_records += judge.program.size();
  // The size before the push is the position the new record will take; number and program are read
  // before the record is moved away.
  judge_index.Add(static_cast<uint16_t>(judge.number), judges.size());
  judges.push_back(std::move(judge));
}

const JudgeRecord* ModelParseState::JudgeByName(std::string_view name) const {
  uint16_t number = LookupSectionName(name, kListJudge);
  return number == 0 ? nullptr : FindJudge(number);
}

void ModelParseState::AddSectionName(std::string_view name, uint32_t number, RuleListKind list) {
  if (name.empty()) return;
  FirstNameIndex<uint16_t>& names = section_names[list];
  if (names.empty()) names.Reserve(section_names_expected, 16);
  names.Add(name, static_cast<uint16_t>(number));
}

uint16_t ModelParseState::LookupSectionName(std::string_view name, RuleListKind list) const {
  const uint16_t* number = section_names[list].Find(name);
  return number == nullptr ? 0 : *number;
}

}  // namespace zema
