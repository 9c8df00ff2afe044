// The node area of the stored model image: item nodes, their value records and command texts.
#include <map>

#include "model/image_writer.h"

namespace zema::image_writing {

// Expects a type already passed through ModelMaskedType. The types listed here are the same ones
// WriteValues has a case for, so a node that fails this test gets no value records from the
// writer. UnwrittenNodeBytes relies on that match: a type added to one list has to be added to the
// other, or the measured size and the written bytes drift apart.
bool IsUiType(uint16_t masked) {
  switch (masked) {
    case kUiPickOne: case kUiPickMany: case kUiBoolean: case kUiNumeric:
    case kUiString: case kUiPickPage: case kUiPickSlot: case kUiFontTbl:
      return true;
    default:
      return false;
  }
}

// Sums the option records and texts of variant-0 nodes whose type WriteValues does not handle.
// MeasureAreas adds the sum to the node area without moving its position, so the later areas are
// not shifted and the surplus ends up as zero bytes at the end of the block. A node with two
// options, one with a 5-character text and one without text, adds 2 * kListSize +
// ImageTextSize(5).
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

// `next` is the offset of a record already written, or 0 for the end of the chain. The returned
// offset is what the caller passes as `next` for the record before this one.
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
  // The masked type picks the side data, the record size and the type-specific fields below, so
  // the three have to be changed together.
  const uint16_t type = ModelMaskedType(node.ui_type);
  uint64_t next = 0;
  const auto& options = node.values->options;
  for (auto it = options.rbegin(); it != options.rend(); ++it) {
    // Reset for each option, so an option without side data stores 0 in those references.
    uint64_t first_value = 0, papers = 0, first_texts = 0, second_texts = 0;
    if (type == kUiPickPage) {
      // For values A, B, C the loop writes C with next 0, then B naming C, then A naming B, and
      // first_value ends as the offset of A.
      for (auto pv = it->page_values.rbegin(); pv != it->page_values.rend(); ++pv) {
        first_value = WritePageValue(*pv, first_value);
      }
    } else if (type == kUiPickSlot && !it->papers.empty()) {
      // Two bytes for each paper. An empty list takes no space and leaves `papers` at 0, while the
      // count field still stores 0.
      papers = Take(2 * it->papers.size());
      for (size_t i = 0; i < it->papers.size(); ++i) Put<uint16_t>(papers + 2 * i, it->papers[i]);
    } else if (type == kUiFontTbl) {
      size_t pairs = it->first_texts.size();
      // The number of first texts sets the pair count. With three first texts and two second
      // texts, seconds[2] is 0; second texts beyond the count are not stored.
      std::vector<uint64_t> firsts(pairs), seconds(pairs);
      for (size_t i = 0; i < pairs; ++i) {
        firsts[i] = Text(it->first_texts[i]);
        seconds[i] = i < it->second_texts.size() ? Text(it->second_texts[i]) : 0;
      }
      // Both arrays have the same length, because the record holds a single pair count for them.
      // They are taken after all texts, since each Take moves the position on and an array has to
      // be one unbroken run of 8-byte references.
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

// Returns the offset to store in the node's values field: the first option for list types, a
// single record for the others, or 0 when there is nothing to store. WriteNodes calls it for
// variant-0 nodes; variant nodes borrow the result.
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
      // The array order is the stored order: six 16-bit fields back to back, from kLead + 0 to
      // kLead + 10.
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

// The order list is walked backwards so that each node can name the one written before it. That
// also puts the variant-0 nodes first in time, which the sharing needs: their values must exist
// before a variant node looks them up. With A and B of variant 0 declared as A, V1, B, V2, the
// order is V2, V1, A, B; the writing goes B, A, V1, V2, and the list head is V2.
void ImageWriter::WriteNodes() {
  // The stored order: variant and Identity nodes first, the later declared first, then the
  // other nodes in declaration order. The keys are the symbols whose values those nodes share;
  // each holds the values written for the first node of the symbol that had any, and that node's
  // type, which tells what records they are.
  struct Shared {
    uint64_t values = 0;
    uint16_t type = 0;
  };
  std::vector<const ModelNode*> order;
  std::map<uint16_t, Shared> shared_values;
  for (auto it = state_.nodes.rbegin(); it != state_.nodes.rend(); ++it) {
    const ModelNode& node = **it;
    if (node.variant == 0) continue;
    order.push_back(&node);
    // An Identity node is keyed by its variant, which here is the symbol of the item it names;
    // other variant nodes are keyed by their own symbol.
    uint16_t key = (node.ui_type & kUiIdentity) != 0 ? node.variant : node.symbol;
    shared_values.emplace(key, Shared{});
  }
  for (const auto& node : state_.nodes) {
    if (node->variant == 0) order.push_back(node.get());
  }
  // One flag more than there are slots, so that an index equal to kItemSlotCount is still in
  // range.
  std::vector<bool> slot_set(kItemSlotCount + 1, false);
  uint64_t previous = 0;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const ModelNode& node = **it;
    using namespace image_node;
    uint64_t values = 0;
    if (node.variant == 0) {
      values = WriteValues(node);
      // The entry is replaced while its values are 0, so a node without values does not block a
      // later one. Because of the backward walk, if two variant-0 nodes with symbol 7 both have
      // values, those of the later declared node are shared.
      if (auto key = shared_values.find(node.symbol); key != shared_values.end() && key->second.values == 0) {
        key->second = {values, ModelMaskedType(node.ui_type)};
      }
    } else if (!node.values->empty()) {
      // The key is formed exactly as in the first loop, so the lookup below finds an entry made
      // there and inserts none.
      uint16_t key = (node.ui_type & kUiIdentity) != 0 ? node.variant : node.symbol;
      // Values of another type would be read as records they are not: an Identity node declared
      // before the item it names has no type of its own to share them under.
      if (const Shared& shared = shared_values[key]; shared.type == ModelMaskedType(node.ui_type)) values = shared.values;
    }
    uint64_t command = 0;
    if (node.command) {
      uint64_t first = Text(node.command->first);
      uint64_t second = Text(node.command->second);
      command = Take(image_node_command::kSize);
      PutRef(command + image_node_command::kFirstText, first);
      PutRef(command + image_node_command::kSecondText, second);
    }
    // The index is filled by WriteRules, and only when writing. In a counting run the rule is
    // therefore 0, which does not change any size.
    const uint64_t* found = rule_by_symbol_.Find(node.symbol);
    uint64_t rule = found == nullptr ? 0 : *found;
    uint64_t at = Take(kSize);
    PutRef(at + kNext, previous);
    PutRef(at + kCommand, command);
    PutRef(at + kRule, rule);
    PutRef(at + kValues, values);
    Put<uint16_t>(at + kSymbol, node.symbol);
    Put<uint16_t>(at + kVariant, node.variant);
    Put<uint16_t>(at + kItemId, node.item_id);
    Put<uint16_t>(at + kUiType, node.ui_type);
    // The default index has a meaning for list types only; for the others the field is stored as
    // 0.
    Put<uint16_t>(at + kDefaultIndex, ModelIsListType(node.ui_type) ? node.default_index : 0);
    if (uint32_t slot = ImageItemSlotOffset(node.item_id); slot != 0) {
      int index = ModelItemSlot(node.item_id);
      // A variant-0 node takes the slot even if it is set, while a variant node takes it only if
      // it is still free. Of two variant-0 nodes with the same item id, the earlier declared is
      // written last and keeps the slot.
      if (node.variant == 0 || !slot_set[index]) {
        PutRef(slot, at);
        slot_set[index] = true;
      }
    }
    previous = at;
  }
  // The node written last is the list head. Without nodes this stays 0.
  PutRef(image_header::kNodeList, previous);
}

}  // namespace zema::image_writing
