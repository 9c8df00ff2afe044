// The stored image comes back from a file that anyone may have changed, so before it is used
// every reference is checked to lie inside the block with its whole record, every text to end
// inside the block, every program to be a well-formed condition program, and every list to be
// finite: a writer always links a list in one direction (towards records written earlier for
// nodes, options, page values and command entries; towards later records for rule rows), and a
// list that breaks that direction is refused. Relocation then only has to turn tagged offsets
// into plain ones.
#include <cstring>
#include <set>

#include "model/model_condition.h"
#include "model/model_image.h"

namespace zema {
namespace {

using namespace image_header;

// Command blocks nest through conditional entries; no model nests deeper than this.
constexpr int kMaxCheckedBlockDepth = 64;

enum RowKind { kItemRows, kActionRows, kTransactRows, kAlertRows, kAlertActionRows, kRowKinds };

class ImageChecker {
 public:
  explicit ImageChecker(const std::vector<uint8_t>& block) : block_(block), size_(block.size()) {}

  bool Check() {
    if (size_ <= kImageHeaderSize || size_ > 0xFFFFFFFFu) return false;
    if (U32(kTotalSize) != size_) return false;
    if (!HasWideEnd(kFileVersion, kFileVersionChars - 1)) return false;
    return CheckRules() && CheckNodes() && CheckCommands();
  }

 private:
  uint64_t U64(uint64_t at) const { return ReadField<uint64_t>(block_.data(), at); }
  uint32_t U32(uint64_t at) const { return ReadField<uint32_t>(block_.data(), at); }
  uint16_t U16(uint64_t at) const { return ReadField<uint16_t>(block_.data(), at); }

  // A record of `bytes` at `offset` lies after the header and inside the block.
  bool Fits(uint64_t offset, uint64_t bytes) const {
    return offset >= kImageHeaderSize && offset <= size_ && size_ - offset >= bytes;
  }
  // A plain reference field: 0, or a record that fits. `target` receives the offset.
  bool Plain(uint64_t field, uint64_t bytes, uint64_t& target) const {
    target = U64(field);
    return target == 0 || Fits(target, bytes);
  }
  // A tagged reference field: 0, or offset * 16 + 1 of a 4-byte aligned record that fits.
  bool Tagged(uint64_t field, uint64_t bytes, uint64_t& target) const {
    uint64_t value = U64(field);
    target = 0;
    if (value == 0) return true;
    if ((value & 0xF) != 1) return false;
    target = value >> 4;
    return (target & 3) == 0 && Fits(target, bytes);
  }
  bool HasWideEnd(uint64_t offset, uint64_t max_chars) const {
    for (uint64_t i = 0; i < max_chars && offset + 2 * i + 2 <= size_; ++i) {
      if (U16(offset + 2 * i) == 0) return true;
    }
    return false;
  }
  bool Text(uint64_t field) const {
    uint64_t at = 0;
    if (!Plain(field, 1, at)) return false;
    return at == 0 || std::memchr(block_.data() + at, 0, size_ - at) != nullptr;
  }
  bool WideText(uint64_t field) const {
    uint64_t at = 0;
    if (!Plain(field, 2, at)) return false;
    return at == 0 || HasWideEnd(at, (size_ - at) / 2);
  }

  bool Program(uint64_t field) {
    uint64_t at = 0;
    if (!Tagged(field, 4, at)) return false;
    if (at == 0 || programs_.count(at) != 0) return true;
    RuleProgram program;
    for (uint64_t p = at;; p += 4) {
      if (!Fits(p, 4) || program.size() >= kMaxProgramRecords) return false;
      program.push_back({U16(p), U16(p + 2)});
      if (program.back() == ProgramRecord{kProgramOperator, kOpEnd}) break;
    }
    if (!ModelCheckProgram(program)) return false;
    programs_.insert(at);
    return true;
  }

  // A list of rule rows from a tagged head: each Next lies further on; each row's own fields
  // pass `row`.
  template <class Row>
  bool Rows(uint64_t field, RowKind kind, uint32_t row_size, Row row) {
    uint64_t at = 0;
    if (!Tagged(field, row_size, at)) return false;
    while (at != 0) {
      if (!rows_[kind].insert(at).second) return true;  // checked from there on already
      if (!row(at)) return false;
      uint64_t next = 0;
      if (!Tagged(at, row_size, next) || (next != 0 && next <= at)) return false;
      at = next;
    }
    return true;
  }

  bool Actions(uint64_t field) {
    return Rows(field, kActionRows, image_action::kSize, [](uint64_t) { return true; });
  }
  bool Transacts(uint64_t field) {
    return Rows(field, kTransactRows, image_transact::kSize, [&](uint64_t at) {
      return Program(at + image_transact::kProgram) && Actions(at + image_transact::kActions);
    });
  }
  bool Alerts(uint64_t field) {
    return Rows(field, kAlertRows, image_alert::kSize, [&](uint64_t at) {
      if (!Program(at + image_alert::kProgram)) return false;
      return Rows(at + image_alert::kAlertActions, kAlertActionRows, image_alert_action::kSize,
                  [&](uint64_t row) { return Transacts(row + image_alert_action::kTransacts); });
    });
  }
  bool ItemRules(uint64_t field) {
    return Rows(field, kItemRows, image_item_rule::kSize, [&](uint64_t at) {
      using namespace image_item_rule;
      return Program(at + kHiddenProgram) && Program(at + kDisabledProgram) && Program(at + kLockProgram);
    });
  }

  // Rules lie back to back from RuleList; the last has Next 0.
  bool CheckRules() {
    uint64_t at = 0;
    if (!Plain(kRuleList, image_rule::kSize, at)) return false;
    while (at != 0) {
      using namespace image_rule;
      if (!Fits(at, kSize)) return false;
      rules_.insert(at);
      if (!Program(at + kHiddenProgram) || !Program(at + kDisabledProgram) || !Program(at + kLockProgram) ||
          !ItemRules(at + kItemRules) || !Alerts(at + kAlerts) || !Transacts(at + kTransacts) ||
          !Transacts(at + kSecondTransacts)) {
        return false;
      }
      uint64_t next = U64(at + kNext);
      if (next != 0 && next != at + kSize) return false;
      at = next;
    }
    return true;
  }

  // A list linked towards records written earlier: every Next is smaller than its record.
  template <class Each>
  bool BackwardList(uint64_t head, uint32_t record_size, Each each) const {
    for (uint64_t at = head; at != 0;) {
      if (!Fits(at, record_size) || !each(at)) return false;
      uint64_t next = U64(at);
      if (next >= at) return next == 0;
      at = next;
    }
    return true;
  }

  bool Options(uint64_t head, uint16_t type) const {
    using namespace image_option;
    return BackwardList(head, ModelOptionRecordSize(type), [&](uint64_t at) {
      if (!Text(at + kText)) return false;
      uint64_t target = 0;
      switch (type) {
        case kUiPickPage:
          return BackwardList(U64(at + kPageValues), image_page_value::kSize, [](uint64_t) { return true; });
        case kUiPickSlot:
          return Plain(at + kPapers, 2ull * U32(at + kPaperCount), target) &&
                 (target != 0 || U32(at + kPaperCount) == 0);
        case kUiFontTbl: {
          uint64_t pairs = U32(at + kPairCount), firsts = 0, seconds = 0;
          if (!Plain(at + kFirstTexts, 8 * pairs, firsts) || !Plain(at + kSecondTexts, 8 * pairs, seconds)) return false;
          if (pairs != 0 && (firsts == 0 || seconds == 0)) return false;
          for (uint64_t i = 0; i < pairs; ++i) {
            if (!Text(firsts + 8 * i) || !Text(seconds + 8 * i)) return false;
          }
          return true;
        }
        default:
          return true;
      }
    });
  }

  bool Values(uint64_t node) const {
    uint64_t values = U64(node + image_node::kValues);
    if (values == 0) return true;
    uint16_t type = ModelMaskedType(U16(node + image_node::kUiType));
    switch (type) {
      case kUiPickOne: case kUiPickMany: case kUiPickPage: case kUiPickSlot: case kUiFontTbl:
        return Options(values, type);
      case kUiBoolean:
        return Fits(values, image_boolean::kSize) && Text(values + image_boolean::kTrueText) &&
               Text(values + image_boolean::kFalseText);
      case kUiNumeric:
        return Fits(values, image_numeric::kSize);
      case kUiString:
        return Fits(values, image_string::kSize);
      default:
        return false;  // a type without records never names any
    }
  }

  bool CheckNodes() {
    uint64_t head = 0;
    if (!Plain(kNodeList, image_node::kSize, head)) return false;
    std::set<uint64_t> nodes;
    bool ok = BackwardList(head, image_node::kSize, [&](uint64_t at) {
      using namespace image_node;
      nodes.insert(at);
      uint64_t command = 0, rule = U64(at + kRule);
      if (rule != 0 && rules_.count(rule) == 0) return false;
      if (!Plain(at + kCommand, image_node_command::kSize, command)) return false;
      if (command != 0 && (!Text(command + image_node_command::kFirstText) ||
                           !Text(command + image_node_command::kSecondText))) {
        return false;
      }
      return Values(at);
    });
    if (!ok) return false;
    // Every slot names a node of the list that belongs to the slot's item.
    for (uint32_t slot = kNodeList + 8; slot < kUiResDllName; slot += 8) {
      uint64_t node = U64(slot);
      if (node == 0) continue;
      if (nodes.count(node) == 0 || ImageItemSlotOffset(U16(node + image_node::kItemId)) != slot) return false;
    }
    return true;
  }

  bool Entries(uint64_t head, int depth) {
    using namespace image_entry;
    for (uint64_t at = head; at != 0;) {
      if (!Fits(at, kFontsSize)) return false;
      uint64_t target = 0;
      switch (U64(at + kKind)) {
        case kEntryItem:
          if (!Fits(at, kItemSize)) return false;
          break;
        case kEntryString:
          if (!Fits(at, kStringSize) || !Text(at + kText)) return false;
          break;
        case kEntryBlock:
          if (!Fits(at, kBlockSize) || !Plain(at + kBlock, image_block::kSize, target)) return false;
          if (target != 0 && (target >= at || !Block(target, depth + 1))) return false;
          break;
        case kEntryFonts:
          break;
        default:
          return false;
      }
      uint64_t next = U64(at + kNext);
      if (next >= at && next != 0) return false;
      at = next;
    }
    return true;
  }

  bool Block(uint64_t at, int depth) {
    if (depth > kMaxCheckedBlockDepth || !Fits(at, image_block::kSize)) return false;
    uint64_t then_entries = U64(at + image_block::kThenEntries), else_entries = U64(at + image_block::kElseEntries);
    if (then_entries >= at || else_entries >= at) return false;
    return Program(at + image_block::kProgram) && Entries(then_entries, depth) && Entries(else_entries, depth);
  }

  bool Fonts(uint32_t list_field, uint32_t count_field) const {
    uint64_t count = U32(count_field), array = 0;
    if (!Plain(list_field, 8 * count, array)) return false;
    if (count == 0 || array == 0) return true;
    for (uint64_t i = 0; i < count; ++i) {
      uint64_t entry = 0;
      if (!Plain(array + 8 * i, image_font::kSize, entry)) return false;
      if (entry == 0) break;
      if (!Text(entry + image_font::kName)) return false;
    }
    return true;
  }

  bool CheckCommands() {
    if (!WideText(kUiResDllName) || !WideText(kExcDepDllName)) return false;
    for (int event = 0; event < kEventCount; ++event) {
      uint64_t block = 0;
      if (!Plain(kCommandGroups + 8 * event, image_block::kSize, block)) return false;
      if (block != 0 && !Block(block, 0)) return false;
    }
    return Fonts(kDeviceFonts, kDeviceFontCount) && Fonts(kFontCartridges, kFontCartridgeCount);
  }

  const std::vector<uint8_t>& block_;
  uint64_t size_;
  std::set<uint64_t> programs_;
  std::set<uint64_t> rules_;
  std::set<uint64_t> rows_[kRowKinds];
};

// Relocation of a checked image: every tagged field becomes its plain offset. A field already
// converted has bit 0 clear (rule-side offsets are multiples of 4), so a list that several
// rules share converts once and is left alone when it is reached again.
class ImageRelocator {
 public:
  explicit ImageRelocator(std::vector<uint8_t>& block) : block_(block) {}

  void Run() {
    for (uint64_t at = U64(kRuleList); at != 0; at = U64(at + image_rule::kNext)) {
      using namespace image_rule;
      for (uint32_t field : {kHiddenProgram, kDisabledProgram, kLockProgram}) Convert(at + field);
      ItemRules(Convert(at + kItemRules));
      Alerts(Convert(at + kAlerts));
      Transacts(Convert(at + kTransacts));
      Transacts(Convert(at + kSecondTransacts));
    }
    for (int event = 0; event < kEventCount; ++event) Block(U64(kCommandGroups + 8 * event));
  }

 private:
  uint64_t U64(uint64_t at) const { return ReadField<uint64_t>(block_.data(), at); }
  // Converts a tagged field in place and answers the offset it names.
  uint64_t Convert(uint64_t field) {
    uint64_t value = U64(field);
    if ((value & 1) == 0) return value;
    WriteField<uint64_t>(block_.data(), field, value >> 4);
    return value >> 4;
  }
  // Walks a list whose head was just converted; a list met before is already plain.
  template <class Row>
  void Rows(uint64_t head, Row row) {
    for (uint64_t at = head; at != 0; at = Convert(at)) {
      if (!done_.insert(at).second) return;
      row(at);
    }
  }
  void Transacts(uint64_t head) {
    Rows(head, [&](uint64_t at) {
      Convert(at + image_transact::kProgram);
      Rows(Convert(at + image_transact::kActions), [](uint64_t) {});
    });
  }
  void Alerts(uint64_t head) {
    Rows(head, [&](uint64_t at) {
      Convert(at + image_alert::kProgram);
      Rows(Convert(at + image_alert::kAlertActions),
           [&](uint64_t row) { Transacts(Convert(row + image_alert_action::kTransacts)); });
    });
  }
  void ItemRules(uint64_t head) {
    Rows(head, [&](uint64_t at) {
      using namespace image_item_rule;
      for (uint32_t field : {kHiddenProgram, kDisabledProgram, kLockProgram}) Convert(at + field);
    });
  }
  void Block(uint64_t at) {
    if (at == 0) return;
    Convert(at + image_block::kProgram);
    for (uint32_t list : {image_block::kThenEntries, image_block::kElseEntries}) {
      for (uint64_t entry = U64(at + list); entry != 0; entry = U64(entry + image_entry::kNext)) {
        if (U64(entry + image_entry::kKind) == kEntryBlock) Block(U64(entry + image_entry::kBlock));
      }
    }
  }

  std::vector<uint8_t>& block_;
  std::set<uint64_t> done_;
};

}  // namespace

bool ModelCheckStoredImage(const std::vector<uint8_t>& block) { return ImageChecker(block).Check(); }

void ModelRelocateImage(ModelImage& image) { ImageRelocator(image.mutable_bytes()).Run(); }

std::unique_ptr<ModelImage> ModelImageFromStored(std::vector<uint8_t> block) {
  if (!ModelCheckStoredImage(block)) return nullptr;
  auto image = std::make_unique<ModelImage>(std::move(block));
  ModelRelocateImage(*image);
  return image;
}

uint32_t ModelImage::Ref(uint32_t offset) const {
  uint64_t value = Read<uint64_t>(offset);
  return value < bytes_.size() ? static_cast<uint32_t>(value) : 0;
}

std::string_view ModelImage::Text(uint32_t offset) const {
  if (offset == 0 || offset >= bytes_.size()) return {};
  const char* start = reinterpret_cast<const char*>(bytes_.data()) + offset;
  const void* end = std::memchr(start, 0, bytes_.size() - offset);
  return end == nullptr ? std::string_view{} : std::string_view(start, static_cast<const char*>(end) - start);
}

std::u16string ModelImage::WideText(uint32_t offset) const {
  std::u16string text;
  if (offset == 0) return text;
  for (uint64_t at = offset; at + 2 <= bytes_.size(); at += 2) {
    auto c = static_cast<char16_t>(ReadField<uint16_t>(bytes_.data(), at));
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

std::u16string ModelImage::FileVersion() const { return ModelStoredFileVersion(bytes_); }

std::u16string ModelStoredFileVersion(const std::vector<uint8_t>& block) {
  std::u16string text;
  for (uint32_t i = 0; i < image_header::kFileVersionChars && 2 * i + 2 <= block.size(); ++i) {
    auto c = static_cast<char16_t>(ReadField<uint16_t>(block.data(), 2 * i));
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

}  // namespace zema
