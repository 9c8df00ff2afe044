// The writer that lays a parse tree out as the stored model image, shared by the files of its
// three areas. Run without a block it only counts, so an area's size is by construction what its
// writer writes; counting skips what only the written values need (the lookups of the
// references), so the count costs a fraction of the write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/first_index.h"
#include "model/model_image.h"

namespace zema::image_writing {

class ImageWriter {
 public:
  ImageWriter(ImageBytes* block, const ModelParseState& state) : block_(block), state_(state) {}

  uint64_t pos = kImageHeaderSize;
  // Where WriteRules put the rule area's tables.
  ImageRuleTables tables;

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
  bool writing() const { return block_ != nullptr; }
  uint64_t Take(uint64_t bytes) {
    uint64_t at = pos;
    pos += bytes;
    return at;
  }
  // A text's bytes (0 for none or empty); a plain string goes to the bytes overload, as a
  // ModelText made from it would be a copy.
  uint64_t Text(const ModelText& text) { return text ? TextBytes(*text) : 0; }
  uint64_t TextBytes(std::string_view text);
  uint64_t WideText(const std::optional<std::u16string>& text);

  // The tagged offset of the first Judge or section of a number (0 for none). Every lookup goes
  // through an index: a model may hold many thousands of sections and references.
  using TagIndex = FirstIndex<uint16_t, uint64_t>;
  uint64_t JudgeTag(uint16_t number) const;
  static uint64_t SectionTag(const TagIndex& tags, uint16_t number);
  template <class Row, class Fill>
  void WriteSections(const std::vector<RuleSection<Row>>& sections, TagIndex& tags, uint32_t row_size, Fill fill);

  uint64_t WriteValues(const ModelNode& node);
  uint64_t WritePageValue(const PageValueRecord& record, uint64_t next);
  uint64_t WriteOptionList(const ModelNode& node);
  uint64_t WriteEntries(const std::vector<CommandEntry>& entries);
  uint64_t WriteBlock(const CommandBlock& block);
  void WriteFonts(const std::vector<FontListEntry>& fonts, uint32_t list_field, uint32_t count_field);

  ImageBytes* block_;
  const ModelParseState& state_;
  std::vector<uint64_t> judge_tags_;
  TagIndex item_tags_, action_tags_, transact_tags_, alert_action_tags_, alert_tags_;
  std::vector<uint64_t> rule_offsets_;
  FirstIndex<uint16_t, uint64_t> rule_by_symbol_;  // the first rule of each symbol
  std::vector<uint64_t> command_text_offsets_;
  FirstIndex<int32_t, size_t> command_string_index_;  // the first string of each number
};

// The eight UI types that store value records.
bool IsUiType(uint16_t masked);

}  // namespace zema::image_writing
