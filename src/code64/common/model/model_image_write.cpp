// Lays a parse tree out as the stored model image: the rule area, the command area and the
// whole. The few records that are sized but never written (rules of a model without any rule section, records
// of a node whose type is none of the UI types) are added to the counts and stay zero.
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "model/image_writer.h"

namespace zema {
namespace image_writing {

// Space is taken in both runs, and only the copy depends on having a block, so counting and
// writing advance equally. An empty text takes no space and gives 0, which no stored text can have
// as its offset because the header comes first.
uint64_t ImageWriter::TextBytes(std::string_view text) {
  if (text.empty()) return 0;
  uint64_t at = Take(ImageTextSize(text.size()));
  if (block_ != nullptr) std::memcpy(block_->data() + at, text.data(), text.size());
  return at;
}

// Absent and empty texts both give 0 and take no space. Units are stored as two bytes each, so
// unit i lies at at + 2 * i.
uint64_t ImageWriter::WideText(const std::optional<std::u16string>& text) {
  if (!text || text->empty()) return 0;
  uint64_t at = Take(ImageWideTextSize(text->size()));
  for (size_t i = 0; i < text->size(); ++i) Put<uint16_t>(at + 2 * i, static_cast<uint16_t>((*text)[i]));
  return at;
}

// Gives 0 for number 0 and for a number no judge has. The writing() test has to come before the
// lookup: a counting run leaves judge_tags_ empty, so indexing it would read past its end.
uint64_t ImageWriter::JudgeTag(uint16_t number) const {
  if (number == 0 || !writing()) return 0;
  const size_t* index = state_.judge_index.Find(number);
  return index == nullptr ? 0 : judge_tags_[*index];
}

// Knows only sections already passed to WriteSections. The result is 0 for number 0, for an
// unknown number and for a section without rows.
uint64_t ImageWriter::SectionTag(const TagIndex& tags, uint16_t number) {
  if (number == 0) return 0;
  const uint64_t* tag = tags.Find(number);
  return tag == nullptr ? 0 : *tag;
}

// Rows of a section follow each other; each row's Next names the row right after it.
template <class Row, class Fill>
void ImageWriter::WriteSections(const std::vector<RuleSection<Row>>& sections, TagIndex& tags, uint32_t row_size,
                                Fill fill) {
  if (writing()) tags.Reserve(sections.size());
  for (const auto& section : sections) {
    if (!writing()) {
      // The counting run takes all rows in one step; the total has to equal what the row loop
      // below takes when writing.
      Take(uint64_t{row_size} * section.rows.size());
      continue;
    }
    // The tag is formed before any row is taken, so it names the first row. A section without rows
    // gets 0, as the current position belongs to whatever follows it.
    tags.Add(static_cast<uint16_t>(section.number), section.rows.empty() ? 0 : ImageTag(static_cast<uint32_t>(pos)));
    for (size_t i = 0; i < section.rows.size(); ++i) {
      uint64_t at = Take(row_size);
      // Next is the first field of every row type, hence the write at the row's own offset. In a
      // section of three rows starting at p, the rows at p and p + row_size name their successors
      // and the one at p + 2 * row_size keeps 0, which ends the section.
      if (i + 1 < section.rows.size()) PutRef(at, ImageTag(static_cast<uint32_t>(at + row_size)));
      fill(at, section.rows[i]);
    }
  }
}

// The tables are written in the order they refer to each other: programs, item rows, actions,
// transacts, alert actions, alerts, rules. JudgeTag and SectionTag find only what earlier steps
// recorded, so a table moved ahead of one it names would store 0 for those references.
void ImageWriter::WriteRules() {
  uint64_t start = pos;
  // Each table starts where the one before it ended (the bounds of a count past 4 GB are never
  // used: such an image is refused as too large).
  auto mark = [&](int table) { tables.bounds[table] = static_cast<uint32_t>(pos); };
  mark(kRuleTablePrograms);
  judge_tags_.reserve(state_.judges.size());
  for (const auto& judge : state_.judges) {
    if (!writing()) {
      // Four bytes for each record, a 16-bit kind and a 16-bit value, matching the loop below.
      Take(4 * judge.program.size());
      continue;
    }
    // One tag is added for each judge, in order, because JudgeTag uses the judge's position as the
    // index into this list.
    judge_tags_.push_back(ImageTag(static_cast<uint32_t>(pos)));
    for (const auto& record : judge.program) {
      uint64_t at = Take(4);
      Put<uint16_t>(at, record.kind);
      Put<uint16_t>(at + 2, record.value);
    }
  }
  mark(kRuleTableItemRows);
  WriteSections(state_.items, item_tags_, image_item_rule::kSize, [&](uint64_t at, const ItemRuleRow& row) {
    using namespace image_item_rule;
    PutRef(at + kHiddenProgram, JudgeTag(row.hidden_judge));
    PutRef(at + kDisabledProgram, JudgeTag(row.disabled_judge));
    PutRef(at + kLockProgram, JudgeTag(row.lock_judge));
    Put<uint16_t>(at + kOptionId, row.option_id);
  });
  mark(kRuleTableActionRows);
  WriteSections(state_.actions, action_tags_, image_action::kSize, [&](uint64_t at, const ActionRow& row) {
    Put<uint16_t>(at + image_action::kTarget, row.target);
    Put<uint16_t>(at + image_action::kTargetIsPage, row.target_is_page);
    Put<int32_t>(at + image_action::kValue, row.value);
  });
  mark(kRuleTableTransactRows);
  WriteSections(state_.transacts, transact_tags_, image_transact::kSize, [&](uint64_t at, const TransactRow& row) {
    PutRef(at + image_transact::kProgram, JudgeTag(row.judge));
    PutRef(at + image_transact::kActions, SectionTag(action_tags_, row.action));
  });
  mark(kRuleTableAlertActionRows);
  WriteSections(state_.alert_actions, alert_action_tags_, image_alert_action::kSize,
                [&](uint64_t at, const AlertActionRow& row) {
                  Put<uint16_t>(at + image_alert_action::kButtonId, row.button_id);
                  PutRef(at + image_alert_action::kTransacts, SectionTag(transact_tags_, row.transact));
                  Put<uint16_t>(at + image_alert_action::kPageId, row.page_id);
                  Put<uint16_t>(at + image_alert_action::kControlId, row.control_id);
                });
  mark(kRuleTableAlertRows);
  WriteSections(state_.alerts, alert_tags_, image_alert::kSize, [&](uint64_t at, const AlertRow& row) {
    using namespace image_alert;
    PutRef(at + kProgram, JudgeTag(row.judge));
    Put<uint16_t>(at + kMessageId, row.message_id);
    Put<int16_t>(at + kIcon, row.icon);
    Put<int16_t>(at + kButtons, row.buttons);
    Put<int16_t>(at + kTiming, row.timing);
    PutRef(at + kAlertActions, SectionTag(alert_action_tags_, row.alert_action));
  });
  // Without any section the rules name nothing, so none is stored. A model that declares
  // sections but no rule keeps RuleList 0 as well, so that RuleList never names a record that
  // is no rule.
  mark(kRuleTableRules);
  // The end bound is set here as well, so that the return below leaves an empty rule table. When
  // rules are written, the last mark moves the end past them.
  mark(kRuleTableCount);
  if (pos == start || state_.rules.empty()) return;
  PutRef(image_header::kRuleList, pos);
  rule_offsets_.reserve(state_.rules.size());
  // Not reserved: a model's rules name far fewer items than it has rules.
  for (size_t i = 0; i < state_.rules.size(); ++i) {
    const ExclusiveRule& rule = state_.rules[i];
    using namespace image_rule;
    uint64_t at = Take(kSize);
    // Recorded in the counting run too, ahead of the `continue`, because UnwrittenRuleBytes tells
    // from this list whether the rules were laid out.
    rule_offsets_.push_back(at);
    if (!writing()) continue;
    rule_by_symbol_.Add(rule.symbol, at);
    // Rules lie back to back, so the next one is at + kSize before it has been taken. Nothing else
    // may be taken inside this loop, or the links would point at the wrong place.
    if (i + 1 < state_.rules.size()) PutRef(at + kNext, at + kSize);
    PutRef(at + kHiddenProgram, JudgeTag(rule.hidden_judge));
    PutRef(at + kDisabledProgram, JudgeTag(rule.disabled_judge));
    PutRef(at + kLockProgram, JudgeTag(rule.lock_judge));
    PutRef(at + kItemRules, SectionTag(item_tags_, rule.item_section));
    PutRef(at + kAlerts, SectionTag(alert_tags_, rule.alert_section));
    PutRef(at + kTransacts, SectionTag(transact_tags_, rule.transact_section));
    PutRef(at + kSecondTransacts, SectionTag(transact_tags_, rule.second_transact_section));
    Put<uint16_t>(at + kSymbol, rule.symbol);
  }
  mark(kRuleTableCount);
}

// Meaningful only after WriteRules. Three rules in a model where no program or row took space give
// 3 * kSize; once the rules have been laid out, or if there are none, the result is 0.
uint64_t ImageWriter::UnwrittenRuleBytes() const {
  return rule_offsets_.empty() ? uint64_t{image_rule::kSize} * state_.rules.size() : 0;
}

// Entries are written from the last to the first; the head is the first entry.
uint64_t ImageWriter::WriteEntries(const std::vector<CommandEntry>& entries) {
  using namespace image_entry;
  // Stays 0 for an empty list and marks the end of the chain for the last entry.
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
        // A number without a stored string is itself kept in the length field, with text 0. Going
        // through uint32_t leaves the upper 32 bits of the 64-bit field zero.
        uint64_t length = static_cast<uint32_t>(it->string_number), text = 0;
        // The string index is filled only when writing. The record has a fixed size, so the
        // counting run needs no lookup.
        const size_t* string = writing() ? command_string_index_.Find(it->string_number) : nullptr;
        if (string != nullptr) {
          length = state_.command_strings[*string].size;
          text = command_text_offsets_[*string];
        }
        Put<uint64_t>(at + kLength, length);
        PutRef(at + kText, text);
        break;
      }
      case kEntryBlock: {
        // Skipping leaves `next` as it was, so the chain closes over the entry. For A, a block
        // entry without a block, and C, the record of A names C directly. An unknown kind below is
        // skipped the same way.
        if (!it->block) continue;
        // The nested block is written completely before its entry is taken, so its records do not
        // fall inside the entry.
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
    // Link and kind are common to all entry kinds, so they are written once here, after the switch
    // has chosen the record size.
    PutRef(at + kNext, next);
    Put<uint64_t>(at + kKind, it->kind);
    next = at;
  }
  return next;
}

// Calls WriteEntries, which calls back here for nested blocks, so the recursion goes as deep as
// the blocks are nested. An empty branch stores 0.
uint64_t ImageWriter::WriteBlock(const CommandBlock& block) {
  uint64_t then_entries = WriteEntries(block.then_entries);
  uint64_t else_entries = WriteEntries(block.else_entries);
  uint64_t at = Take(image_block::kSize);
  PutRef(at + image_block::kProgram, JudgeTag(block.judge));
  PutRef(at + image_block::kThenEntries, then_entries);
  PutRef(at + image_block::kElseEntries, else_entries);
  return at;
}

// The two field arguments are header offsets; without fonts both fields stay zero. Names and
// records come first and their offsets are collected, since the reference array has to be one
// unbroken run. Three fonts give a 24-byte array and a count of 3.
void ImageWriter::WriteFonts(const std::vector<FontListEntry>& fonts, uint32_t list_field, uint32_t count_field) {
  if (fonts.empty()) return;
  std::vector<uint64_t> entries;
  for (const auto& font : fonts) {
    uint64_t name = TextBytes(font.name);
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

// The strings go first because WriteEntries looks them up by number while the event groups are
// written; an entry written earlier would find no string and store its bare number.
void ImageWriter::WriteCommands() {
  if (writing()) command_string_index_.Reserve(state_.command_strings.size());
  command_text_offsets_.reserve(state_.command_strings.size());
  for (size_t i = 0; i < state_.command_strings.size(); ++i) {
    // An empty string still adds its 0 here, which keeps the offsets in step with the positions
    // held in the index.
    command_text_offsets_.push_back(TextBytes(state_.command_strings[i].text));
    if (writing()) command_string_index_.Add(state_.command_strings[i].number, i);
  }
  PutRef(image_header::kUiResDllName, WideText(state_.ui_res_dll_name));
  PutRef(image_header::kExcDepDllName, WideText(state_.exc_dep_dll_name));
  for (int event = 0; event < kEventCount; ++event) {
    // An event without a group leaves its 8-byte header slot zero.
    if (state_.command_groups[event]) PutRef(image_header::kCommandGroups + 8 * event, WriteBlock(*state_.command_groups[event]));
  }
  WriteFonts(state_.device_fonts, image_header::kDeviceFonts, image_header::kDeviceFontCount);
  WriteFonts(state_.font_cartridges, image_header::kFontCartridges, image_header::kFontCartridgeCount);
}

// Counts of the three areas, each run after the areas before it as the writer runs them.
struct AreaSizes {
  // Held in 64 bits so that a size beyond 4 GB can be seen and refused instead of wrapping.
  uint64_t rules = 0, nodes = 0, commands = 0;
};

// One counter without a block runs through all areas, and each size is the distance it moved. If
// the position goes from the header size H to H + 100 and then to H + 160, the rules take 100 and
// the nodes 60, plus the bytes that are sized but not written.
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

// A size of 4294967296 would wrap to 0 in a plain cast; here it becomes 4294967295.
uint32_t Clamp32(uint64_t value) {
  return static_cast<uint32_t>(std::min<uint64_t>(value, std::numeric_limits<uint32_t>::max()));
}

}  // namespace image_writing

using image_writing::AreaSizes;
using image_writing::Clamp32;
using image_writing::ImageWriter;
using image_writing::MeasureAreas;

// This and the two functions below each measure all three areas to return one of them.
uint32_t ModelSizeRules(const ModelParseState& state) { return Clamp32(MeasureAreas(state).rules); }
uint32_t ModelSizeNodes(const ModelParseState& state) { return Clamp32(MeasureAreas(state).nodes); }
uint32_t ModelSizeCommands(const ModelParseState& state) { return Clamp32(MeasureAreas(state).commands); }

namespace {

// Lays out the stored image of `state` into `block` (zeroed, of the total size): the rule area,
// the node area, the command area, then the header.
ImageRuleTables BuildImage(ImageBytes& block, const ModelParseState& state) {
  // The same writer has to run all three steps in this order: WriteNodes reads the rule index, and
  // the blocks in WriteCommands read the judge tags, both filled by WriteRules.
  ImageWriter writer(&block, state);
  writer.WriteRules();
  writer.WriteNodes();
  writer.WriteCommands();
  // Copies at most kFileVersionChars - 2 characters, so a longer version is cut and the last two
  // places keep the zeros of the block.
  for (size_t i = 0; i < state.file_version.size() && i < image_header::kFileVersionChars - 2; ++i) {
    WriteField<uint16_t>(block.data(), image_header::kFileVersion + 2 * i, static_cast<uint16_t>(state.file_version[i]));
  }
  WriteField<uint32_t>(block.data(), image_header::kTotalSize, static_cast<uint32_t>(block.size()));
  return writer.tables;
}

}  // namespace

// Takes over the state, which is freed on return. A null state, an image over the limit and a
// failed allocation all give an empty result; `too_large` is set to true only for the second, and
// `tables` is left untouched in all three.
ImageBytes ModelBuildImageBytes(std::unique_ptr<ModelParseState> state, ImageRuleTables* tables, bool* too_large) {
  if (too_large != nullptr) *too_large = false;
  if (!state) return {};
  try {
    // The layout runs twice, first to count and then to write. Every Take has to happen
    // identically in both runs, as the block is allocated from the first one's total.
    AreaSizes sizes = MeasureAreas(*state);
    uint64_t total = kImageHeaderSize + sizes.rules + sizes.nodes + sizes.commands;
    // Compared as a 64-bit value, before the cast to size_t and before any memory is requested for
    // the block.
    if (total > kMaxModelImageSize) {
      if (too_large != nullptr) *too_large = true;
      return {};
    }
    // The zero fill is part of the format: chain ends, absent references and records that are only
    // sized are never written explicitly.
    ImageBytes block(static_cast<size_t>(total), uint8_t{0});
    const ImageRuleTables written = BuildImage(block, *state);
    if (tables != nullptr) *tables = written;
    return block;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

// Copies the finished block into a plain vector, so both are in memory until the return.
std::vector<uint8_t> ModelBuildStoredImage(std::unique_ptr<ModelParseState> state, ImageRuleTables* tables,
                                           bool* too_large) {
  const ImageBytes block = ModelBuildImageBytes(std::move(state), tables, too_large);
  return std::vector<uint8_t>(block.begin(), block.end());
}

// Does not ask for the too-large flag, so a caller sees nullptr for an oversized model just as for
// a null state or a failed allocation.
std::unique_ptr<ModelImage> ModelBuildImage(std::unique_ptr<ModelParseState> state) {
  ImageRuleTables tables;
  ImageBytes block = ModelBuildImageBytes(std::move(state), &tables);
  return block.empty() ? nullptr : ModelImageFromStored(std::move(block), tables);
}

}  // namespace zema
