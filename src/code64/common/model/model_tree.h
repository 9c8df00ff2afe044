// The parse tree of a model description: the records that the compiled model image holds, in
// memory, as the statements build them. Everything hangs off one ModelParseState and is freed
// with it; the value records that several item nodes share are held through shared ownership,
// so no two nodes ever free the same records.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/first_index.h"
#include "model/model_values.h"
#include "model/model_vocabulary.h"

namespace zema {

// UI types of an item node (the value of OpenUI).
enum ModelUiType : uint16_t {
  kUiPickOne = 0x0001,
  kUiPickMany = 0x0002,
  kUiBoolean = 0x0004,
  kUiNumeric = 0x0008,
  kUiString = 0x0010,
  kUiPickPage = 0x0101,
  kUiPickSlot = 0x0201,
  kUiFontTbl = 0x0401,
  kUiIdentity = 0x1000,
  kUiTypeUnknown = 0x2000,
};
// Every test of a node's type looks at it without the Identity and TypeUnknown flags.
constexpr uint16_t ModelMaskedType(uint16_t type) { return type & 0xCFFF; }
constexpr bool ModelIsListType(uint16_t type) { return (ModelMaskedType(type) & 0x3) != 0; }
// Size of one option record in the compiled image by type: 8, 24, 40 or 48 bytes.
uint32_t ModelOptionRecordSize(uint16_t type);

// One record of a paper's page values, chosen by resolution, orientation and an optional item
// condition.
struct PageValueRecord {
  uint16_t resolution = 0;
  uint16_t orientation = 0;
  uint16_t cond_symbol = 0;
  uint16_t cond_value = 0;
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t paper_width = 0;
  int32_t paper_length = 0;
};

// One option of a list item. The fields past `text` belong to the paper (PickPage), slot
// (PickSlot) and font-table (FontTbl) kinds of list.
struct ModelOptionRecord {
  uint16_t option_id = 0;
  ModelText text;
  int32_t mm_width = 0;
  int32_t mm_length = 0;
  std::vector<PageValueRecord> page_values;
  std::vector<uint16_t> papers;
  std::vector<ModelText> first_texts;
  std::vector<ModelText> second_texts;
};

struct BooleanRecord {
  int64_t default_value = 0;  // 1 True, 0 False
  ModelText true_text;
  ModelText false_text;
};

struct NumericRecord {
  int16_t lead = 0;
  int16_t first = 0;
  int16_t fifth = 0;
  int16_t sixth = 0;
  int16_t seventh = 0;
  int16_t eighth = 0;
  int32_t default_value = 0;
  int32_t minimum = 0;
  int32_t maximum = 0;
};

struct StringRecord {
  uint16_t default_value = 0;  // option id
  int16_t max_length = 0;
  uint16_t kind = 0;
  uint16_t show = 0;
};

// What an item offers: its option list, or its one value record. Shared by the variant and
// Identity nodes of the item.
struct ModelNodeValues {
  std::vector<ModelOptionRecord> options;
  std::optional<BooleanRecord> boolean;
  std::optional<NumericRecord> numeric;
  std::optional<StringRecord> string;
  bool empty() const { return options.empty() && !boolean && !numeric && !string; }
  ModelOptionRecord* FindOption(uint16_t option_id);
  // Appends unless an option with that id is listed already (the later one is dropped).
  void AppendOption(ModelOptionRecord record);
};

// The command texts written before and after an item's value in a settings line.
struct NodeCommand {
  ModelText first;
  ModelText second;
};

struct ModelNode {
  uint16_t symbol = 0;
  uint16_t variant = 0;  // variant number, or the source item's symbol of an Identity node
  uint16_t item_id = 0;
  uint16_t ui_type = 0;
  // For list types: the default's option id while the block is open, its index after CloseUI.
  uint16_t default_index = 0;
  std::shared_ptr<ModelNodeValues> values = std::make_shared<ModelNodeValues>();
  std::shared_ptr<NodeCommand> command;
};

// A postfix condition program: 4-byte records {kind, value}, ending with End {3, 10}.
struct ProgramRecord {
  uint16_t kind = 0;
  uint16_t value = 0;
  bool operator==(const ProgramRecord&) const = default;
};
using RuleProgram = std::vector<ProgramRecord>;
enum : uint16_t {
  kProgramItem = 1,
  kProgramConstant = 2,
  kProgramOperator = 3,
  kOpEqual = 1,
  kOpNotEqual = 2,
  kOpAnd = 3,
  kOpOr = 4,
  kOpNot = 5,
  kOpGreater = 6,
  kOpLess = 7,
  kOpGreaterEqual = 8,
  kOpLessEqual = 9,
  kOpEnd = 10,
};

struct JudgeRecord {
  uint32_t number = 0;
  RuleProgram program;
};

// Rows of the five rule sections. References to other sections and Judges hold the referred
// section's number (low 16 bits) until the image is built.
struct ItemRuleRow {
  uint16_t option_id = 0;
  uint16_t hidden_judge = 0;
  uint16_t disabled_judge = 0;
  uint16_t lock_judge = 0;
};
struct ActionRow {
  uint16_t target = 0;
  uint16_t target_is_page = 0;
  int32_t value = 0;
};
struct TransactRow {
  uint16_t judge = 0;
  uint16_t action = 0;
};
struct AlertRow {
  uint16_t judge = 0;
  uint16_t message_id = 0;
  int16_t icon = 0;
  int16_t buttons = 0;
  int16_t timing = 0;
  uint16_t alert_action = 0;
};
struct AlertActionRow {
  uint16_t button_id = 0;
  uint16_t transact = 0;
  uint16_t page_id = 0;
  uint16_t control_id = 0;
};

template <typename Row>
struct RuleSection {
  uint32_t number = 0;
  std::vector<Row> rows;
};

// One row of an Exclusive statement: the rules of one item.
struct ExclusiveRule {
  uint16_t symbol = 0;
  uint16_t hidden_judge = 0;
  uint16_t disabled_judge = 0;
  uint16_t item_section = 0;
  uint16_t alert_section = 0;
  uint16_t transact_section = 0;
  uint16_t second_transact_section = 0;
  uint16_t lock_judge = 0;
};

// Section kinds in the order of their name lists.
enum RuleListKind { kListJudge = 0, kListItem, kListAction, kListTransact, kListAlertAction, kListAlert, kListCount };

struct CommandString {
  int32_t number = 0;
  std::string text;  // decoded, without the NUL
  uint32_t size = 0;  // bytes up to the first NUL, plus 1
};

struct CommandBlock;

// Entry kinds of a command block.
enum : uint16_t { kEntryItem = 1, kEntryString = 2, kEntryBlock = 3, kEntryFonts = 4 };

struct CommandEntry {
  uint16_t kind = 0;
  uint16_t symbol = 0;         // kind 1: the item's symbol number
  int16_t number = 0;          // kind 1: the number after the item
  int32_t string_number = 0;   // kind 2: the CommandString number
  std::unique_ptr<CommandBlock> block;  // kind 3
};

struct CommandBlock {
  uint16_t judge = 0;  // the condition's Judge number; 0 for none
  std::vector<CommandEntry> then_entries;
  std::vector<CommandEntry> else_entries;
};

enum CommandEvent { kJobStart = 0, kJobEnd, kDocReset, kPageStart, kPageEnd, kEventCount };

struct FontListEntry {
  int32_t number = 0;
  std::string name;
};

// The item-node slots: ids 1-719, 720-1630 and 10001-10442. -1 for an id without a slot.
int ModelItemSlot(uint16_t item_id);
constexpr int kItemSlotCount = 1630 + 442;

// One parse of a model description.
struct ModelParseState {
  // Header fields.
  std::u16string file_version;  // at most 14 characters
  std::optional<std::u16string> ui_res_dll_name;
  std::optional<std::u16string> exc_dep_dll_name;
  std::array<std::unique_ptr<CommandBlock>, kEventCount> command_groups;
  std::vector<FontListEntry> device_fonts;
  std::vector<FontListEntry> font_cartridges;
  std::array<ModelNode*, kItemSlotCount> item_slots{};

  // Item nodes in declaration order.
  std::vector<std::unique_ptr<ModelNode>> nodes;
  // The open OpenUI block.
  std::optional<std::string> open_name;
  uint16_t open_symbol = 0;
  uint16_t open_variant = 0;

  std::vector<CommandString> command_strings;

  std::vector<JudgeRecord> judges;
  // Program records of all Judges together; each Judge named in a condition copies its whole
  // program, so this is what bounds the growth a short text can cause.
  uint64_t judge_records = 0;
  std::vector<RuleSection<ItemRuleRow>> items;
  std::vector<RuleSection<ActionRow>> actions;
  std::vector<RuleSection<TransactRow>> transacts;
  std::vector<RuleSection<AlertActionRow>> alert_actions;
  std::vector<RuleSection<AlertRow>> alerts;
  std::vector<ExclusiveRule> rules;

  // Names given to sections, one list per section kind; they live for the one parse. The first
  // number given to a name, and the first Judge of a number, are what every lookup finds.
  std::array<FirstNameIndex<uint16_t>, kListCount> section_names;
  // The names each list, and the Judges, make room for when they take their first: a guess
  // from the text's size, so that a large model's lists do not grow (and move every entry) a
  // dozen times over.
  size_t section_names_expected = 0;
  FirstIndex<uint16_t, size_t> judge_index;
  // The vocabulary's answers for the names this parse met; asking is no change of the parse.
  mutable ModelVocabularyMemo vocabulary;

  ModelNode* NodeBySymbol(uint16_t symbol);
  ModelNode* NodeBySymbolVariant(uint16_t symbol, uint16_t variant);
  ModelNode* NodeByItem(uint16_t item_id);
  const JudgeRecord* FindJudge(uint32_t number) const;
  const JudgeRecord* JudgeByName(std::string_view name) const;
  void AddJudge(JudgeRecord judge);
  void AddSectionName(std::string_view name, uint32_t number, RuleListKind list);
  uint16_t LookupSectionName(std::string_view name, RuleListKind list) const;
};

}  // namespace zema
