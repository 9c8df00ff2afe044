// Lays a parse tree out as the stored model image. One writer does both jobs: run without a
// block it only counts, so an area's size is by construction what its writer writes. The few
// records that are sized but never written (rules of a model without any rule section, records
// of a node whose type is none of the UI types) are added to the counts and stay zero.
#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <new>

#include "model/model_image.h"

namespace zema {
namespace {

using namespace image_header;

class ImageWriter {
 public:
  ImageWriter(std::vector<uint8_t>* block, const ModelParseState& state) : block_(block), state_(state) {}

  uint64_t pos = kImageHeaderSize;

  // The rule area; fills the Judge program offsets and each rule's offset.
  void WriteRules();
  void WriteNodes();
  void WriteCommands();

  // Records that the sizes count although nothing writes them.
  uint64_t UnwrittenRuleBytes() const;
  uint64_t UnwrittenNodeBytes() const;

 private:
  template <class T>
  void Put(uint64_t offset, T value) {
    if (block_ != nullptr) WriteField(block_->data(), static_cast<size_t>(offset), value);
  }
  void PutRef(uint64_t offset, uint64_t ref) { Put<uint64_t>(offset, ref); }
  uint64_t Take(uint64_t bytes) {
    uint64_t at = pos;
    pos += bytes;
    return at;
  }
  uint64_t Text(const ModelText& text);
  uint64_t WideText(const std::optional<std::u16string>& text);

  uint64_t JudgeTag(uint16_t number) const;
  template <class Row>
  static uint64_t SectionTag(const std::vector<RuleSection<Row>>& sections, const std::vector<uint64_t>& tags,
                             uint16_t number);
  template <class Row, class Fill>
  void WriteSections(const std::vector<RuleSection<Row>>& sections, std::vector<uint64_t>& tags, uint32_t row_size,
                     Fill fill);

  uint64_t WriteValues(const ModelNode& node);
  uint64_t WritePageValue(const PageValueRecord& record, uint64_t next);
  uint64_t WriteOptionList(const ModelNode& node);
  uint64_t WriteEntries(const std::vector<CommandEntry>& entries);
  uint64_t WriteBlock(const CommandBlock& block);
  void WriteFonts(const std::vector<FontListEntry>& fonts, uint32_t list_field, uint32_t count_field);

  std::vector<uint8_t>* block_;
  const ModelParseState& state_;
  std::vector<uint64_t> judge_tags_;
  std::vector<uint64_t> item_tags_, action_tags_, transact_tags_, alert_action_tags_, alert_tags_;
  std::vector<uint64_t> rule_offsets_;
  std::vector<uint64_t> command_text_offsets_;
};

uint64_t ImageWriter::Text(const ModelText& text) {
  if (!text || text->empty()) return 0;
  uint64_t at = Take(ImageTextSize(text->size()));
  if (block_ != nullptr) std::memcpy(block_->data() + at, text->data(), text->size());
  return at;
}

uint64_t ImageWriter::WideText(const std::optional<std::u16string>& text) {
  if (!text || text->empty()) return 0;
  uint64_t at = Take(ImageWideTextSize(text->size()));
  for (size_t i = 0; i < text->size(); ++i) Put<uint16_t>(at + 2 * i, static_cast<uint16_t>((*text)[i]));
  return at;
}

uint64_t ImageWriter::JudgeTag(uint16_t number) const {
  if (number == 0) return 0;
  for (size_t i = 0; i < state_.judges.size(); ++i) {
    if ((state_.judges[i].number & 0xFFFF) == number) return judge_tags_[i];
  }
  return 0;
}

template <class Row>
uint64_t ImageWriter::SectionTag(const std::vector<RuleSection<Row>>& sections, const std::vector<uint64_t>& tags,
                                 uint16_t number) {
  if (number == 0) return 0;
  for (size_t i = 0; i < sections.size(); ++i) {
    if ((sections[i].number & 0xFFFF) == number) return tags[i];
  }
  return 0;
}

// Rows of a section follow each other; each row's Next names the row right after it.
template <class Row, class Fill>
void ImageWriter::WriteSections(const std::vector<RuleSection<Row>>& sections, std::vector<uint64_t>& tags,
                                uint32_t row_size, Fill fill) {
  for (const auto& section : sections) {
    tags.push_back(section.rows.empty() ? 0 : ImageTag(static_cast<uint32_t>(pos)));
    for (size_t i = 0; i < section.rows.size(); ++i) {
      uint64_t at = Take(row_size);
      if (i + 1 < section.rows.size()) PutRef(at, ImageTag(static_cast<uint32_t>(at + row_size)));
      fill(at, section.rows[i]);
    }
  }
}

void ImageWriter::WriteRules() {
  uint64_t start = pos;
  for (const auto& judge : state_.judges) {
    judge_tags_.push_back(ImageTag(static_cast<uint32_t>(pos)));
    for (const auto& record : judge.program) {
      uint64_t at = Take(4);
      Put<uint16_t>(at, record.kind);
      Put<uint16_t>(at + 2, record.value);
    }
  }
  WriteSections(state_.items, item_tags_, image_item_rule::kSize, [&](uint64_t at, const ItemRuleRow& row) {
    using namespace image_item_rule;
    PutRef(at + kHiddenProgram, JudgeTag(row.hidden_judge));
    PutRef(at + kDisabledProgram, JudgeTag(row.disabled_judge));
    PutRef(at + kLockProgram, JudgeTag(row.lock_judge));
    Put<uint16_t>(at + kOptionId, row.option_id);
  });
  WriteSections(state_.actions, action_tags_, image_action::kSize, [&](uint64_t at, const ActionRow& row) {
    Put<uint16_t>(at + image_action::kTarget, row.target);
    Put<uint16_t>(at + image_action::kTargetIsPage, row.target_is_page);
    Put<int32_t>(at + image_action::kValue, row.value);
  });
  WriteSections(state_.transacts, transact_tags_, image_transact::kSize, [&](uint64_t at, const TransactRow& row) {
    PutRef(at + image_transact::kProgram, JudgeTag(row.judge));
    PutRef(at + image_transact::kActions, SectionTag(state_.actions, action_tags_, row.action));
  });
  WriteSections(state_.alert_actions, alert_action_tags_, image_alert_action::kSize,
                [&](uint64_t at, const AlertActionRow& row) {
                  Put<uint16_t>(at + image_alert_action::kButtonId, row.button_id);
                  PutRef(at + image_alert_action::kTransacts, SectionTag(state_.transacts, transact_tags_, row.transact));
                  Put<uint16_t>(at + image_alert_action::kPageId, row.page_id);
                  Put<uint16_t>(at + image_alert_action::kControlId, row.control_id);
                });
  WriteSections(state_.alerts, alert_tags_, image_alert::kSize, [&](uint64_t at, const AlertRow& row) {
    using namespace image_alert;
    PutRef(at + kProgram, JudgeTag(row.judge));
    Put<uint16_t>(at + kMessageId, row.message_id);
    Put<int16_t>(at + kIcon, row.icon);
    Put<int16_t>(at + kButtons, row.buttons);
    Put<int16_t>(at + kTiming, row.timing);
    PutRef(at + kAlertActions, SectionTag(state_.alert_actions, alert_action_tags_, row.alert_action));
  });
  // Without any section the rules name nothing, so none is stored. A model that declares
  // sections but no rule keeps RuleList 0 as well, so that RuleList never names a record that
  // is no rule.
  if (pos == start || state_.rules.empty()) return;
  PutRef(kRuleList, pos);
  for (size_t i = 0; i < state_.rules.size(); ++i) {
    const ExclusiveRule& rule = state_.rules[i];
    using namespace image_rule;
    uint64_t at = Take(kSize);
    rule_offsets_.push_back(at);
    if (i + 1 < state_.rules.size()) PutRef(at + kNext, at + kSize);
    PutRef(at + kHiddenProgram, JudgeTag(rule.hidden_judge));
    PutRef(at + kDisabledProgram, JudgeTag(rule.disabled_judge));
    PutRef(at + kLockProgram, JudgeTag(rule.lock_judge));
    PutRef(at + kItemRules, SectionTag(state_.items, item_tags_, rule.item_section));
    PutRef(at + kAlerts, SectionTag(state_.alerts, alert_tags_, rule.alert_section));
    PutRef(at + kTransacts, SectionTag(state_.transacts, transact_tags_, rule.transact_section));
    PutRef(at + kSecondTransacts, SectionTag(state_.transacts, transact_tags_, rule.second_transact_section));
    Put<uint16_t>(at + kSymbol, rule.symbol);
  }
}

uint64_t ImageWriter::UnwrittenRuleBytes() const {
  return rule_offsets_.empty() ? uint64_t{image_rule::kSize} * state_.rules.size() : 0;
}

bool IsUiType(uint16_t masked) {
  switch (masked) {
    case kUiPickOne: case kUiPickMany: case kUiBoolean: case kUiNumeric:
    case kUiString: case kUiPickPage: case kUiPickSlot: case kUiFontTbl:
      return true;
    default:
      return false;
  }
}

uint64_t ImageWriter::UnwrittenNodeBytes() const {
  uint64_t bytes = 0;
  for (const auto& node : state_.nodes) {
    if (node->variant != 0 || IsUiType(ModelMaskedType(node->ui_type))) continue;
    for (const auto& option : node->values->options) {
      bytes += image_option::kListSize + (option.text && !option.text->empty() ? ImageTextSize(option.text->size()) : 0);
    }
  }
  return bytes;
}

uint64_t ImageWriter::WritePageValue(const PageValueRecord& pv, uint64_t next) {
  using namespace image_page_value;
  uint64_t at = Take(kSize);
  PutRef(at + kNext, next);
  Put<uint16_t>(at + kResolution, pv.resolution);
  Put<uint16_t>(at + kOrientation, pv.orientation);
  Put<uint16_t>(at + kCondSymbol, pv.cond_symbol);
  Put<uint16_t>(at + kCondValue, pv.cond_value);
  Put<int32_t>(at + kLeft, pv.left);
  Put<int32_t>(at + kTop, pv.top);
  Put<int32_t>(at + kWidth, pv.width);
  Put<int32_t>(at + kHeight, pv.height);
  Put<int32_t>(at + kPaperWidth, pv.paper_width);
  Put<int32_t>(at + kPaperLength, pv.paper_length);
  return at;
}

// Options are written from the last to the first, each naming the one written before it; the
// head is the first option.
uint64_t ImageWriter::WriteOptionList(const ModelNode& node) {
  using namespace image_option;
  const uint16_t type = ModelMaskedType(node.ui_type);
  uint64_t next = 0;
  const auto& options = node.values->options;
  for (auto it = options.rbegin(); it != options.rend(); ++it) {
    uint64_t first_value = 0, papers = 0, first_texts = 0, second_texts = 0;
    if (type == kUiPickPage) {
      for (auto pv = it->page_values.rbegin(); pv != it->page_values.rend(); ++pv) {
        first_value = WritePageValue(*pv, first_value);
      }
    } else if (type == kUiPickSlot && !it->papers.empty()) {
      papers = Take(2 * it->papers.size());
      for (size_t i = 0; i < it->papers.size(); ++i) Put<uint16_t>(papers + 2 * i, it->papers[i]);
    } else if (type == kUiFontTbl) {
      size_t pairs = it->first_texts.size();
      std::vector<uint64_t> firsts(pairs), seconds(pairs);
      for (size_t i = 0; i < pairs; ++i) {
        firsts[i] = Text(it->first_texts[i]);
        seconds[i] = i < it->second_texts.size() ? Text(it->second_texts[i]) : 0;
      }
      first_texts = pairs == 0 ? 0 : Take(8 * pairs);
      second_texts = pairs == 0 ? 0 : Take(8 * pairs);
      for (size_t i = 0; i < pairs; ++i) {
        PutRef(first_texts + 8 * i, firsts[i]);
        PutRef(second_texts + 8 * i, seconds[i]);
      }
    }
    uint64_t text = Text(it->text);
    uint64_t at = Take(ModelOptionRecordSize(type));
    PutRef(at + kNext, next);
    Put<uint16_t>(at + kOptionId, it->option_id);
    PutRef(at + kText, text);
    if (type == kUiPickPage) {
      Put<int32_t>(at + kMmWidth, it->mm_width);
      Put<int32_t>(at + kMmLength, it->mm_length);
      PutRef(at + kPageValues, first_value);
    } else if (type == kUiPickSlot) {
      Put<uint32_t>(at + kPaperCount, static_cast<uint32_t>(it->papers.size()));
      PutRef(at + kPapers, papers);
    } else if (type == kUiFontTbl) {
      Put<uint32_t>(at + kPairCount, static_cast<uint32_t>(it->first_texts.size()));
      PutRef(at + kFirstTexts, first_texts);
      PutRef(at + kSecondTexts, second_texts);
    }
    next = at;
  }
  return next;
}

uint64_t ImageWriter::WriteValues(const ModelNode& node) {
  const ModelNodeValues& values = *node.values;
  switch (ModelMaskedType(node.ui_type)) {
    case kUiPickOne: case kUiPickMany: case kUiPickPage: case kUiPickSlot: case kUiFontTbl:
      return WriteOptionList(node);
    case kUiBoolean: {
      if (!values.boolean) return 0;
      uint64_t true_text = Text(values.boolean->true_text);
      uint64_t false_text = Text(values.boolean->false_text);
      uint64_t at = Take(image_boolean::kSize);
      Put<int64_t>(at + image_boolean::kDefault, values.boolean->default_value);
      PutRef(at + image_boolean::kTrueText, true_text);
      PutRef(at + image_boolean::kFalseText, false_text);
      return at;
    }
    case kUiNumeric: {
      if (!values.numeric) return 0;
      const NumericRecord& n = *values.numeric;
      uint64_t at = Take(image_numeric::kSize);
      const int16_t leads[6] = {n.lead, n.first, n.fifth, n.sixth, n.seventh, n.eighth};
      for (int i = 0; i < 6; ++i) Put<int16_t>(at + image_numeric::kLead + 2 * i, leads[i]);
      Put<int32_t>(at + image_numeric::kDefault, n.default_value);
      Put<int32_t>(at + image_numeric::kMinimum, n.minimum);
      Put<int32_t>(at + image_numeric::kMaximum, n.maximum);
      return at;
    }
    case kUiString: {
      if (!values.string) return 0;
      uint64_t at = Take(image_string::kSize);
      Put<uint16_t>(at + image_string::kDefault, values.string->default_value);
      Put<int16_t>(at + image_string::kMaxLength, values.string->max_length);
      Put<uint16_t>(at + image_string::kKind, values.string->kind);
      Put<uint16_t>(at + image_string::kShow, values.string->show);
      return at;
    }
    default:
      return 0;
  }
}

void ImageWriter::WriteNodes() {
  // The stored order: variant and Identity nodes first, the later declared first, then the
  // other nodes in declaration order. The keys are the symbols whose values those nodes share.
  std::vector<const ModelNode*> order;
  std::map<uint16_t, uint64_t> shared_values;
  for (auto it = state_.nodes.rbegin(); it != state_.nodes.rend(); ++it) {
    const ModelNode& node = **it;
    if (node.variant == 0) continue;
    order.push_back(&node);
    uint16_t key = (node.ui_type & kUiIdentity) != 0 ? node.variant : node.symbol;
    shared_values.emplace(key, 0);
  }
  for (const auto& node : state_.nodes) {
    if (node->variant == 0) order.push_back(node.get());
  }
  std::vector<bool> slot_set(kItemSlotCount + 1, false);
  uint64_t previous = 0;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const ModelNode& node = **it;
    using namespace image_node;
    uint64_t values = 0;
    if (node.variant == 0) {
      values = WriteValues(node);
      if (auto key = shared_values.find(node.symbol); key != shared_values.end() && key->second == 0) {
        key->second = values;
      }
    } else if (!node.values->empty()) {
      uint16_t key = (node.ui_type & kUiIdentity) != 0 ? node.variant : node.symbol;
      values = shared_values[key];
    }
    uint64_t command = 0;
    if (node.command) {
      uint64_t first = Text(node.command->first);
      uint64_t second = Text(node.command->second);
      command = Take(image_node_command::kSize);
      PutRef(command + image_node_command::kFirstText, first);
      PutRef(command + image_node_command::kSecondText, second);
    }
    uint64_t rule = 0;
    for (size_t i = 0; i < rule_offsets_.size(); ++i) {
      if (state_.rules[i].symbol == node.symbol) {
        rule = rule_offsets_[i];
        break;
      }
    }
    uint64_t at = Take(kSize);
    PutRef(at + kNext, previous);
    PutRef(at + kCommand, command);
    PutRef(at + kRule, rule);
    PutRef(at + kValues, values);
    Put<uint16_t>(at + kSymbol, node.symbol);
    Put<uint16_t>(at + kVariant, node.variant);
    Put<uint16_t>(at + kItemId, node.item_id);
    Put<uint16_t>(at + kUiType, node.ui_type);
    Put<uint16_t>(at + kDefaultIndex, ModelIsListType(node.ui_type) ? node.default_index : 0);
    if (uint32_t slot = ImageItemSlotOffset(node.item_id); slot != 0) {
      int index = ModelItemSlot(node.item_id);
      if (node.variant == 0 || !slot_set[index]) {
        PutRef(slot, at);
        slot_set[index] = true;
      }
    }
    previous = at;
  }
  PutRef(kNodeList, previous);
}

// Entries are written from the last to the first; the head is the first entry.
uint64_t ImageWriter::WriteEntries(const std::vector<CommandEntry>& entries) {
  using namespace image_entry;
  uint64_t next = 0;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    uint64_t at = 0;
    switch (it->kind) {
      case kEntryItem:
        at = Take(kItemSize);
        Put<uint16_t>(at + kSymbol, it->symbol);
        Put<int16_t>(at + kNumber, it->number);
        break;
      case kEntryString: {
        at = Take(kStringSize);
        uint64_t length = static_cast<uint32_t>(it->string_number), text = 0;
        for (size_t i = 0; i < state_.command_strings.size(); ++i) {
          if (state_.command_strings[i].number == it->string_number) {
            length = state_.command_strings[i].size;
            text = command_text_offsets_[i];
            break;
          }
        }
        Put<uint64_t>(at + kLength, length);
        PutRef(at + kText, text);
        break;
      }
      case kEntryBlock: {
        if (!it->block) continue;
        uint64_t block = WriteBlock(*it->block);
        at = Take(kBlockSize);
        PutRef(at + kBlock, block);
        break;
      }
      case kEntryFonts:
        at = Take(kFontsSize);
        break;
      default:
        continue;
    }
    PutRef(at + kNext, next);
    Put<uint64_t>(at + kKind, it->kind);
    next = at;
  }
  return next;
}

uint64_t ImageWriter::WriteBlock(const CommandBlock& block) {
  uint64_t then_entries = WriteEntries(block.then_entries);
  uint64_t else_entries = WriteEntries(block.else_entries);
  uint64_t at = Take(image_block::kSize);
  PutRef(at + image_block::kProgram, JudgeTag(block.judge));
  PutRef(at + image_block::kThenEntries, then_entries);
  PutRef(at + image_block::kElseEntries, else_entries);
  return at;
}

void ImageWriter::WriteFonts(const std::vector<FontListEntry>& fonts, uint32_t list_field, uint32_t count_field) {
  if (fonts.empty()) return;
  std::vector<uint64_t> entries;
  for (const auto& font : fonts) {
    uint64_t name = Text(font.name);
    uint64_t at = Take(image_font::kSize);
    Put<int32_t>(at + image_font::kNumber, font.number);
    PutRef(at + image_font::kName, name);
    entries.push_back(at);
  }
  uint64_t array = Take(8 * entries.size());
  for (size_t i = 0; i < entries.size(); ++i) PutRef(array + 8 * i, entries[i]);
  PutRef(list_field, array);
  Put<uint32_t>(count_field, static_cast<uint32_t>(entries.size()));
}

void ImageWriter::WriteCommands() {
  for (const auto& command : state_.command_strings) command_text_offsets_.push_back(Text(command.text));
  PutRef(kUiResDllName, WideText(state_.ui_res_dll_name));
  PutRef(kExcDepDllName, WideText(state_.exc_dep_dll_name));
  for (int event = 0; event < kEventCount; ++event) {
    if (state_.command_groups[event]) PutRef(kCommandGroups + 8 * event, WriteBlock(*state_.command_groups[event]));
  }
  WriteFonts(state_.device_fonts, kDeviceFonts, kDeviceFontCount);
  WriteFonts(state_.font_cartridges, kFontCartridges, kFontCartridgeCount);
}

// Counts of the three areas, each run after the areas before it as the writer runs them.
struct AreaSizes {
  uint64_t rules = 0, nodes = 0, commands = 0;
};

AreaSizes MeasureAreas(const ModelParseState& state) {
  ImageWriter counter(nullptr, state);
  AreaSizes sizes;
  counter.WriteRules();
  sizes.rules = counter.pos - kImageHeaderSize + counter.UnwrittenRuleBytes();
  uint64_t mark = counter.pos;
  counter.WriteNodes();
  sizes.nodes = counter.pos - mark + counter.UnwrittenNodeBytes();
  mark = counter.pos;
  counter.WriteCommands();
  sizes.commands = counter.pos - mark;
  return sizes;
}

uint32_t Clamp32(uint64_t value) {
  return static_cast<uint32_t>(std::min<uint64_t>(value, std::numeric_limits<uint32_t>::max()));
}

}  // namespace

uint32_t ImageItemSlotOffset(uint32_t item_id) {
  if (item_id >= 1 && item_id <= 719) return 40 + 8 * item_id;
  if (item_id >= 720 && item_id <= 1630) return 8 * (item_id + 447);
  if (item_id >= 10001 && item_id <= 10442) return 8 * (item_id - 9276);
  return 0;
}

uint32_t ModelSizeRules(const ModelParseState& state) { return Clamp32(MeasureAreas(state).rules); }
uint32_t ModelSizeNodes(const ModelParseState& state) { return Clamp32(MeasureAreas(state).nodes); }
uint32_t ModelSizeCommands(const ModelParseState& state) { return Clamp32(MeasureAreas(state).commands); }

void ModelBuildImage(std::vector<uint8_t>& block, std::unique_ptr<ModelParseState> state) {
  ImageWriter writer(&block, *state);
  writer.WriteRules();
  writer.WriteNodes();
  writer.WriteCommands();
  for (size_t i = 0; i < state->file_version.size() && i < kFileVersionChars - 2; ++i) {
    WriteField<uint16_t>(block.data(), kFileVersion + 2 * i, static_cast<uint16_t>(state->file_version[i]));
  }
  WriteField<uint32_t>(block.data(), kTotalSize, static_cast<uint32_t>(block.size()));
}

std::vector<uint8_t> ModelBuildStoredImage(std::unique_ptr<ModelParseState> state) {
  if (!state) return {};
  AreaSizes sizes = MeasureAreas(*state);
  uint64_t total = kImageHeaderSize + sizes.rules + sizes.nodes + sizes.commands;
  if (total > std::numeric_limits<uint32_t>::max()) return {};
  std::vector<uint8_t> block;
  try {
    block.assign(static_cast<size_t>(total), 0);
  } catch (const std::bad_alloc&) {
    return {};
  }
  ModelBuildImage(block, std::move(state));
  return block;
}

}  // namespace zema
