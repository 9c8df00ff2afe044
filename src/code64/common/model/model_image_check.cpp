// The stored image comes back from a file that anyone may have changed, so before it is used
// every reference is checked to lie inside the block with its whole record, every text to end
// inside the block, every program to be a well-formed condition program, and every list to be
// finite. The rule area is checked as the seven tables the writer lays it out in (their bounds
// come beside the image): every record of a table is checked where it lies, in one pass, and a
// reference into the area must name the start of a record of the table it names; a row's Next
// names a later row of its own table. After the rule area, a writer links every list towards
// records written earlier (nodes, options, page values, command entries), and a list that
// breaks that direction is refused; every accepted record claims its bytes, so no two records
// overlap and a record that several parents share is checked once. The check also collects the
// tagged fields it accepted, or relocates each where it accepts it: relocation converts exactly
// those, each once, and follows no link of its own.
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "model/image_claims.h"
#include "model/model_condition.h"
#include "model/model_image.h"

namespace zema {
namespace {

using image_checking::Claim;

// Command blocks nest through conditional entries; no model nests deeper than this.
constexpr int kMaxCheckedBlockDepth = 64;

// Kinds of the records an image holds. Records whose size a parent's count gives (slot papers,
// font arrays) are never shared, so a second claim of them is refused.
enum RecordKind : uint8_t {
  kNodeRecord = 2, kNodeCommandRecord, kPageValueRecord, kSlotPapers, kFontTextArray, kBooleanRecord,
  kNumericRecord, kStringRecord, kTextBytes, kWideTextBytes, kBlockRecord, kFontArray, kFontEntry,
  kEntryRecord,           // + entry kind (1-4)
  kOptionRecord = 0x40,   // + one of the five list types
};

uint8_t OptionKind(uint16_t type) {
  switch (type) {
    case kUiPickMany: return kOptionRecord + 1;
    case kUiPickPage: return kOptionRecord + 2;
    case kUiPickSlot: return kOptionRecord + 3;
    case kUiFontTbl: return kOptionRecord + 4;
    default: return kOptionRecord;
  }
}

// Whether `value` is a multiple of the constant `kDivisor`, by one multiplication: the odd part
// of the divisor has an inverse modulo 2^64, and the multiples of it are exactly the values that
// the inverse maps to at most the largest quotient. (Written out, as a compiler that takes the
// row walks for rarely run code divides instead.)
template <uint64_t kDivisor>
[[gnu::always_inline]] inline bool IsMultipleOf(uint64_t value) {
  constexpr int kShift = std::countr_zero(kDivisor);
  constexpr uint64_t kOdd = kDivisor >> kShift;
  constexpr uint64_t kInverse = [] {
    uint64_t inverse = kOdd;  // right to 3 bits; each step doubles the bits that are right
    for (int i = 0; i < 5; ++i) inverse *= 2 - kOdd * inverse;
    return inverse;
  }();
  static_assert(kOdd * kInverse == 1);
  return (value & ((uint64_t{1} << kShift) - 1)) == 0 && (value >> kShift) * kInverse <= ~uint64_t{0} / kOdd;
}

// A table of the rule area as a tagged reference into it is tested. A tagged offset is
// offset * 16 + 1, so the tagged offsets of the records of a table, which start `kSize` bytes
// apart, are that of its start plus multiples of 16 * kSize: one subtraction gives what the tag,
// the range and the grid are tested on.
struct TaggedTable {
  TaggedTable(uint64_t from, uint64_t to) : first(from << 4 | 1), span((to - from) << 4) {}
  // Whether `value` is the tagged offset of a record of the table.
  template <uint64_t kSize>
  [[gnu::always_inline]] bool Holds(uint64_t value) const {
    const uint64_t past = value - first;
    return past < span && IsMultipleOf<16 * kSize>(past);
  }
  // The number of the record that a tagged offset the table holds names.
  template <uint64_t kSize>
  [[gnu::always_inline]] uint64_t Index(uint64_t value) const {
    return (value - first) / (16 * kSize);
  }
  uint64_t first, span;
};

class ImageChecker {
 public:
  ImageChecker(std::span<const uint8_t> block, std::vector<uint32_t>* tagged)
      : data_(block.data()), size_(block.size()), tagged_(tagged) {}
  // A check that relocates the block where it lies: each tagged field it accepts becomes its
  // plain offset at once. Every tagged field lies in a record claimed just before it is read,
  // and a claimed record is never read again, so no field is read after it was converted (and
  // a converted field would fail the tag test if it were). A block whose check fails is left
  // part converted, so only a caller that drops such a block asks for this.
  explicit ImageChecker(std::span<uint8_t> block)
      : data_(block.data()), size_(block.size()), tagged_(nullptr), relocate_(block.data()) {}

  bool Check(const ImageRuleTables& tables) {
    // A model without any record has an image of the header alone; only the cache file refuses
    // that size.
    if (size_ < kImageHeaderSize || size_ > kMaxModelImageSize) return false;
    // Room for the tagged fields of a typical image (about one per 64 bytes of records), so
    // that collecting them seldom grows the list.
    if (tagged_ != nullptr) tagged_->reserve(tagged_->size() + (size_ - kImageHeaderSize) / 64);
    // Room for the entries of the command lists being walked at once in a typical model, so that
    // the walk stack is allocated once.
    walked_.reserve(64);
    if (U32(image_header::kTotalSize) != size_) return false;
    if (!HasWideEnd(image_header::kFileVersion, image_header::kFileVersionChars - 1)) return false;
    return CheckRules(tables) && CheckNodes() && CheckCommands();
  }

 private:
  uint64_t U64(uint64_t at) const { return ReadField<uint64_t>(data_, at); }
  uint32_t U32(uint64_t at) const { return ReadField<uint32_t>(data_, at); }
  uint16_t U16(uint64_t at) const { return ReadField<uint16_t>(data_, at); }

  // The tests every record goes through are kept inline at each of their many uses: left to
  // itself the compiler calls some of them, and a call per record costs more than the test.

  // A record of `bytes` at `offset` lies after the rule area and inside the block. (The rule
  // area ends inside the block, so an offset before it wraps round and fails the first test.)
  [[gnu::always_inline]] bool Fits(uint64_t offset, uint64_t bytes) const {
    return offset - records_from_ <= size_ - records_from_ && size_ - offset >= bytes;
  }
  // A record that fits and claims its bytes: kNew or kSeen; a conflict or a misfit is kConflict.
  // A record of no bytes claims nothing.
  [[gnu::always_inline]] Claim Take(uint64_t at, uint64_t bytes, uint8_t kind) {
    if (!Fits(at, bytes)) return Claim::kConflict;
    return bytes == 0 ? Claim::kSeen : claims_.Take(at, bytes, kind);
  }
  // A plain reference field: 0, or a record that fits. `target` receives the offset.
  [[gnu::always_inline]] bool Plain(uint64_t field, uint64_t bytes, uint64_t& target) const {
    target = U64(field);
    return target == 0 || Fits(target, bytes);
  }
  // A tagged reference field the check accepted, with the offset it names: relocation converts
  // it at once, or it is collected.
  [[gnu::always_inline]] void Accept(uint64_t field, uint64_t target) {
    if (relocate_ != nullptr) {
      WriteField<uint64_t>(relocate_, field, target);
    } else if (tagged_ != nullptr) {
      tagged_->push_back(static_cast<uint32_t>(field));
    }
  }
  bool HasWideEnd(uint64_t offset, uint64_t max_chars) const {
    for (uint64_t i = 0; i < max_chars && offset + 2 * i + 2 <= size_; ++i) {
      if (U16(offset + 2 * i) == 0) return true;
    }
    return false;
  }
  bool Text(uint64_t field) {
    uint64_t at = 0;
    if (!Plain(field, 1, at)) return false;
    if (at == 0) return true;
    // A text that ends inside the block fits: it is claimed without another test.
    uint64_t end = TextEnd(at);
    return end < size_ && claims_.Take(at, end - at + 1, kTextBytes) != Claim::kConflict;
  }
  // The offset of the first NUL from `at` on, or the block's size when there is none. Texts are
  // short and padded to 8 bytes: a word at a time finds the end in one or two steps.
  uint64_t TextEnd(uint64_t at) const {
    for (; at + 8 <= size_; at += 8) {
      const uint64_t word = U64(at);
      const uint64_t zeros = (word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull;
      if (zeros != 0) return at + (std::countr_zero(zeros) >> 3);
    }
    while (at < size_ && data_[at] != 0) ++at;
    return at;
  }
  bool WideText(uint64_t field) {
    uint64_t at = 0;
    if (!Plain(field, 2, at)) return false;
    if (at == 0) return true;
    uint64_t chars = 0;
    while (at + 2 * chars + 2 <= size_ && U16(at + 2 * chars) != 0) ++chars;
    if (at + 2 * chars + 2 > size_) return false;
    return Take(at, 2 * chars + 2, kWideTextBytes) != Claim::kConflict;
  }

  // The rule area is checked table by table, each in one pass from its start to its end: every
  // record of a table is of the table's kind, whether anything names it or not, and a reference
  // into the rule area is valid where it meets the start of a record of the table it names. So
  // no record of the area is checked twice or needs a claim of its own, and a check never
  // follows a reference to see what lies there.
  //
  // The walks keep what they test against in locals: relocation stores bytes into the block,
  // which the compiler must assume may change any field of the checker it can reach.

  // A tagged reference to the start of a program, or 0 (a command block names one too).
  [[gnu::always_inline]] bool Program(uint64_t field) {
    return ProgramRef(field, TaggedTable(bounds_[kRuleTablePrograms], bounds_[kRuleTablePrograms + 1]),
                      program_starts_.data());
  }
  [[gnu::always_inline]] bool ProgramRef(uint64_t field, TaggedTable programs, const uint64_t* starts) {
    const uint64_t value = U64(field);
    if (value == 0) return true;
    if (!programs.Holds<4>(value)) return false;
    const uint64_t record = programs.Index<4>(value);
    if ((starts[record / 64] >> (record % 64) & 1) == 0) return false;
    Accept(field, value >> 4);
    return true;
  }
  // A tagged reference to the first of a list of rows of a table, or 0.
  template <uint32_t kRowSize>
  [[gnu::always_inline]] bool RowList(uint64_t field, TaggedTable table) {
    const uint64_t value = U64(field);
    if (value == 0) return true;
    if (!table.Holds<kRowSize>(value)) return false;
    Accept(field, value >> 4);
    return true;
  }

  // The programs lie back to back, each up to its End, and fill their table.
  bool CheckPrograms() {
    const uint64_t from = bounds_[kRuleTablePrograms], to = bounds_[kRuleTablePrograms + 1];
    if (!IsMultipleOf<4>(to - from)) return false;
    program_starts_.assign((to - from) / 4 / 64 + 1, 0);
    uint64_t* const starts = program_starts_.data();
    const uint8_t* const first = data_ + from;
    const uint8_t* const end = data_ + to;
    for (const uint8_t* record = first; record != end;) {
      const uint64_t start = static_cast<uint64_t>(record - first) / 4;
      starts[start / 64] |= uint64_t{1} << (start % 64);
      const uint8_t* const limit =
          record + 4 * std::min<uint64_t>(static_cast<uint64_t>(end - record) / 4, kMaxProgramRecords);
      ProgramShape shape;
      ProgramShape::Step step;
      do {
        if (record == limit) return false;
        step = shape.Next(ReadField<uint16_t>(record, 0), ReadField<uint16_t>(record, 2));
        record += 4;
      } while (step == ProgramShape::kMore);
      if (step == ProgramShape::kBad) return false;
    }
    return true;
  }

  // Every row of a table passes `row`, and its Next names a later row of the table, so every
  // list ends. The sizes are constants, so that the tests on the grid are multiplications.
  template <uint32_t kRowSize, class Row>
  [[gnu::always_inline]] bool EachRow(ImageRuleTable table, Row row) {
    const uint64_t from = bounds_[table], to = bounds_[table + 1];
    if (!IsMultipleOf<kRowSize>(to - from)) return false;
    for (uint64_t at = from; at != to; at += kRowSize) {
      if (!RowList<kRowSize>(at, TaggedTable(at + kRowSize, to)) || !row(at)) return false;
    }
    return true;
  }

  bool CheckRules(const ImageRuleTables& tables) {
    // The tables follow each other from the header's end, inside the block; the rules start
    // where RuleList says (nowhere when there are none).
    bounds_[0] = kImageHeaderSize;
    if (tables.bounds[0] != kImageHeaderSize) return false;
    for (int table = 1; table <= kRuleTableCount; ++table) {
      bounds_[table] = tables.bounds[table];
      if (bounds_[table] < bounds_[table - 1] || bounds_[table] > size_) return false;
    }
    const uint64_t area_end = bounds_[kRuleTableCount];
    rules_ = bounds_[kRuleTableRules];
    rules_end_ = area_end;
    if (U64(image_header::kRuleList) != (rules_ == rules_end_ ? 0 : rules_)) return false;
    // Every other record lies after the area.
    records_from_ = area_end;
    claims_.Cover(records_from_, size_);
    if (!CheckPrograms()) return false;
    auto table = [&](ImageRuleTable which) { return TaggedTable(bounds_[which], bounds_[which + 1]); };
    const TaggedTable programs = table(kRuleTablePrograms), item_rows = table(kRuleTableItemRows),
                      action_rows = table(kRuleTableActionRows), transact_rows = table(kRuleTableTransactRows),
                      alert_action_rows = table(kRuleTableAlertActionRows), alert_rows = table(kRuleTableAlertRows);
    const uint64_t* const starts = program_starts_.data();
    auto program = [&](uint64_t field) __attribute__((always_inline)) { return ProgramRef(field, programs, starts); };
    const bool rows =
        EachRow<image_item_rule::kSize>(kRuleTableItemRows, [&](uint64_t at) {
          using namespace image_item_rule;
          return program(at + kHiddenProgram) && program(at + kDisabledProgram) && program(at + kLockProgram);
        }) &&
        EachRow<image_action::kSize>(kRuleTableActionRows, [](uint64_t) { return true; }) &&
        EachRow<image_transact::kSize>(kRuleTableTransactRows, [&](uint64_t at) {
          return program(at + image_transact::kProgram) &&
                 RowList<image_action::kSize>(at + image_transact::kActions, action_rows);
        }) &&
        EachRow<image_alert_action::kSize>(kRuleTableAlertActionRows, [&](uint64_t at) {
          return RowList<image_transact::kSize>(at + image_alert_action::kTransacts, transact_rows);
        }) &&
        EachRow<image_alert::kSize>(kRuleTableAlertRows, [&](uint64_t at) {
          return program(at + image_alert::kProgram) &&
                 RowList<image_alert_action::kSize>(at + image_alert::kAlertActions, alert_action_rows);
        });
    if (!rows) return false;
    // The rules lie back to back, each naming the next by its plain offset; the last names none.
    using namespace image_rule;
    const uint64_t first_rule = rules_, rules_end = rules_end_;
    if (!IsMultipleOf<kSize>(rules_end - first_rule)) return false;
    for (uint64_t at = first_rule; at != rules_end; at += kSize) {
      if (U64(at + kNext) != (at + kSize == rules_end ? 0 : at + kSize)) return false;
      if (!program(at + kHiddenProgram) || !program(at + kDisabledProgram) || !program(at + kLockProgram) ||
          !RowList<image_item_rule::kSize>(at + kItemRules, item_rows) ||
          !RowList<image_alert::kSize>(at + kAlerts, alert_rows) ||
          !RowList<image_transact::kSize>(at + kTransacts, transact_rows) ||
          !RowList<image_transact::kSize>(at + kSecondTransacts, transact_rows)) {
        return false;
      }
    }
    return true;
  }
  // Whether `at` is the start of a rule.
  bool IsRule(uint64_t at) const {
    return at - rules_ < rules_end_ - rules_ && IsMultipleOf<image_rule::kSize>(at - rules_);
  }

  // A list linked towards records written earlier, from the record at `head`: each record
  // claims `record_size` bytes as `kind` and passes `each`; its plain Next lies before it. A
  // record met before ends the walk: the list from there on was checked then.
  template <class Each>
  bool BackwardList(uint64_t head, uint32_t record_size, uint8_t kind, Each each) {
    for (uint64_t at = head; at != 0;) {
      Claim claim = Take(at, record_size, kind);
      if (claim == Claim::kSeen) return true;
      if (claim == Claim::kConflict || !each(at)) return false;
      // The next record is tested when it is claimed.
      const uint64_t next = U64(at);
      if (next >= at) return false;
      at = next;
    }
    return true;
  }

  bool Options(uint64_t head, uint16_t type) {
    using namespace image_option;
    return BackwardList(head, ModelOptionRecordSize(type), OptionKind(type), [&](uint64_t at) {
      if (!Text(at + kText)) return false;
      uint64_t target = 0;
      switch (type) {
        case kUiPickPage:
          return BackwardList(U64(at + kPageValues), image_page_value::kSize, kPageValueRecord,
                              [](uint64_t) { return true; });
        case kUiPickSlot: {
          uint64_t bytes = 2ull * U32(at + kPaperCount);
          return Plain(at + kPapers, bytes, target) && (target != 0 || bytes == 0) &&
                 (bytes == 0 || Take(target, bytes, kSlotPapers) == Claim::kNew);
        }
        case kUiFontTbl: {
          uint64_t pairs = U32(at + kPairCount), firsts = 0, seconds = 0;
          if (!Plain(at + kFirstTexts, 8 * pairs, firsts) || !Plain(at + kSecondTexts, 8 * pairs, seconds)) return false;
          if (pairs == 0) return true;
          if (firsts == 0 || seconds == 0 || Take(firsts, 8 * pairs, kFontTextArray) != Claim::kNew ||
              Take(seconds, 8 * pairs, kFontTextArray) != Claim::kNew) {
            return false;
          }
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

  // A value record that several nodes share is checked with the first of them.
  bool Values(uint64_t node) {
    uint64_t values = U64(node + image_node::kValues);
    if (values == 0) return true;
    uint16_t type = ModelMaskedType(U16(node + image_node::kUiType));
    auto single = [&](uint32_t bytes, uint8_t kind) {
      Claim claim = Take(values, bytes, kind);
      return claim == Claim::kNew ? 1 : claim == Claim::kSeen ? 0 : -1;
    };
    switch (type) {
      case kUiPickOne: case kUiPickMany: case kUiPickPage: case kUiPickSlot: case kUiFontTbl:
        return Options(values, type);
      case kUiBoolean:
        switch (single(image_boolean::kSize, kBooleanRecord)) {
          case 1: return Text(values + image_boolean::kTrueText) && Text(values + image_boolean::kFalseText);
          case 0: return true;
          default: return false;
        }
      case kUiNumeric:
        return single(image_numeric::kSize, kNumericRecord) >= 0;
      case kUiString:
        return single(image_string::kSize, kStringRecord) >= 0;
      default:
        return false;  // a type without records never names any
    }
  }

  bool CheckNodes() {
    uint64_t head = 0;
    if (!Plain(image_header::kNodeList, image_node::kSize, head)) return false;
    // Every item slot of the header must name a node of the list that belongs to the slot's
    // item: the nodes whose own slot names them are counted, and every non-empty slot must be
    // one of them.
    uint64_t named_nodes = 0;
    bool ok = BackwardList(head, image_node::kSize, kNodeRecord, [&](uint64_t at) {
      using namespace image_node;
      if (uint32_t slot = ImageItemSlotOffset(U16(at + kItemId)); slot != 0 && U64(slot) == at) ++named_nodes;
      uint64_t command = 0, rule = U64(at + kRule);
      if (rule != 0 && !IsRule(rule)) return false;
      if (!Plain(at + kCommand, image_node_command::kSize, command)) return false;
      if (command != 0 && (Take(command, image_node_command::kSize, kNodeCommandRecord) != Claim::kNew ||
                           !Text(command + image_node_command::kFirstText) ||
                           !Text(command + image_node_command::kSecondText))) {
        return false;
      }
      return Values(at);
    });
    if (!ok) return false;
    return FilledSlots() == named_nodes;
  }

  // The number of item slots of the header that are not empty. Most are: sixteen at a time are
  // passed over while all of them are, two slots to a vector word. (Kept out of line, so that
  // it leaves the walk of the records as the compiler lays it out alone.)
  [[gnu::noinline]] uint64_t FilledSlots() const {
    constexpr uint32_t kFirstSlot = image_header::kNodeList + 8;
    constexpr uint32_t kGroup = 16 * 8;
    static_assert((image_header::kUiResDllName - kFirstSlot) % 8 == 0);
    using SlotPair = uint64_t __attribute__((vector_size(16)));
    uint64_t filled_slots = 0;
    uint32_t slot = kFirstSlot;
    for (; slot + kGroup <= image_header::kUiResDllName; slot += kGroup) {
      SlotPair any{};
      for (uint32_t i = 0; i < kGroup; i += 16) any |= ReadField<SlotPair>(data_, slot + i);
      if ((any[0] | any[1]) == 0) continue;
      for (uint32_t i = 0; i < kGroup; i += 8) filled_slots += U64(slot + i) != 0;
    }
    for (; slot < image_header::kUiResDllName; slot += 8) filled_slots += U64(slot) != 0;
    return filled_slots;
  }

  // The deepest nesting of blocks below a list of entries (0 for none), or -1 when the list
  // fails. Each entry keeps that depth for the rest of its list, so an entry reached again
  // answers without a walk. `steps` gets the steps the command walk takes over the list (see
  // WalkSteps).
  int Entries(uint64_t head, int depth, uint64_t& steps) {
    using namespace image_entry;
    // The new entries of this list and the depth and steps of their own block, on the shared
    // stack above what the lists being walked further out left there.
    const size_t base = walked_.size();
    int rest = 0;
    steps = 0;
    for (uint64_t at = head; at != 0;) {
      if (!Fits(at, kFontsSize)) return -1;
      uint64_t kind = U64(at + kKind);
      uint32_t bytes = kind == kEntryItem ? kItemSize : kind == kEntryString ? kStringSize
                       : kind == kEntryBlock ? kBlockSize : kind == kEntryFonts ? kFontsSize : 0;
      if (bytes == 0) return -1;
      Claim claim = Take(at, bytes, static_cast<uint8_t>(kEntryRecord + kind));
      if (claim == Claim::kSeen) {
        rest = static_cast<int>(DepthAt(at));
        steps = StepsAt(at);
        break;
      }
      if (claim == Claim::kConflict) return -1;
      DepthAt(at) = KeptDepth(0);
      SetStepsAt(at, 0);
      int own = 0;
      uint64_t own_steps = 0;
      if (kind == kEntryString && !Text(at + kText)) return -1;
      if (kind == kEntryBlock) {
        uint64_t target = 0;
        if (!Plain(at + kBlock, image_block::kSize, target) || target >= at) return -1;
        if (target != 0 && (own = Block(target, depth + 1, own_steps)) < 0) return -1;
      }
      walked_.push_back({at, own, own_steps});
      uint64_t next = U64(at + kNext);
      if (next >= at && next != 0) return -1;
      at = next;
    }
    for (size_t i = walked_.size(); i > base; --i) {
      const Walked& entry = walked_[i - 1];
      rest = std::max(rest, entry.depth);
      DepthAt(entry.at) = KeptDepth(rest);
      steps = CappedSum(steps, CappedSum(1, entry.steps));
      SetStepsAt(entry.at, steps);
    }
    walked_.resize(base);
    return rest;
  }

  // The steps the command walk takes from a block or entry checked before (0 for one whose walk
  // is still open), kept in the claim map's word of the record: blocks and entries are all at
  // least sixteen bytes long.
  static_assert(image_block::kSize >= 16 && image_entry::kFontsSize >= 16);
  uint64_t StepsAt(uint64_t at) const { return claims_.Word(at); }
  void SetStepsAt(uint64_t at, uint64_t steps) { claims_.SetWord(at, steps); }
  uint64_t CappedSum(uint64_t a, uint64_t b) const { return std::min(a + b, StepLimit() + 1); }
  // The command walk visits a shared block once for every path to it, so a few records can
  // ask for any number of steps; the check takes no image whose walk of one command group
  // takes more steps than the image has bytes (a compiled image, which shares nothing, takes
  // at most one step per record). Sums past the limit stay just past it.
  uint64_t StepLimit() const { return size_; }

  // The nesting depth below each block and entry checked is kept in the claim map's note of the
  // record. A record's depth is set to 0 when it is claimed, so one reached again while its walk
  // is still open reads 0; only those records are ever read. Past the limit a depth is kept as
  // one more than the limit, which fails the check as the depth itself would.
  image_checking::Byte& DepthAt(uint64_t at) { return claims_.Note(at); }
  static image_checking::Byte KeptDepth(int depth) {
    return image_checking::Byte(std::min(depth, kMaxCheckedBlockDepth + 1));
  }

  // The nesting depth of a block (1 without inner blocks), or -1 when it fails. `steps` gets the
  // steps the command walk takes over it: one for the block and those of the longer of its two
  // lists, as the walk takes one of them.
  int Block(uint64_t at, int depth, uint64_t& steps) {
    steps = 0;
    if (depth > kMaxCheckedBlockDepth) return -1;
    Claim claim = Take(at, image_block::kSize, kBlockRecord);
    if (claim == Claim::kSeen) {
      steps = StepsAt(at);
      return static_cast<int>(DepthAt(at));
    }
    if (claim == Claim::kConflict) return -1;
    DepthAt(at) = KeptDepth(0);
    SetStepsAt(at, 0);
    uint64_t then_entries = U64(at + image_block::kThenEntries), else_entries = U64(at + image_block::kElseEntries);
    if (then_entries >= at || else_entries >= at || !Program(at + image_block::kProgram)) return -1;
    uint64_t then_steps = 0, else_steps = 0;
    int then_depth = Entries(then_entries, depth, then_steps);
    int else_depth = then_depth < 0 ? -1 : Entries(else_entries, depth, else_steps);
    if (else_depth < 0) return -1;
    const int own = 1 + std::max(then_depth, else_depth);
    DepthAt(at) = KeptDepth(own);
    steps = CappedSum(1, std::max(then_steps, else_steps));
    SetStepsAt(at, steps);
    return own;
  }

  bool Fonts(uint32_t list_field, uint32_t count_field) {
    uint64_t count = U32(count_field), array = 0;
    if (!Plain(list_field, 8 * count, array)) return false;
    if (count == 0 || array == 0) return true;
    if (Take(array, 8 * count, kFontArray) != Claim::kNew) return false;
    for (uint64_t i = 0; i < count; ++i) {
      uint64_t entry = 0;
      if (!Plain(array + 8 * i, image_font::kSize, entry)) return false;
      if (entry == 0) break;
      if (Take(entry, image_font::kSize, kFontEntry) != Claim::kNew || !Text(entry + image_font::kName)) return false;
    }
    return true;
  }

  bool CheckCommands() {
    if (!WideText(image_header::kUiResDllName) || !WideText(image_header::kExcDepDllName)) return false;
    for (int event = 0; event < kEventCount; ++event) {
      uint64_t block = 0;
      if (!Plain(image_header::kCommandGroups + 8 * event, image_block::kSize, block)) return false;
      // The depth of a block is known once it was checked, whatever parent reached it first, so
      // the limit is held here for every path below the group.
      if (block == 0) continue;
      uint64_t steps = 0;
      int depth = Block(block, 1, steps);
      if (depth < 0 || depth > kMaxCheckedBlockDepth || steps > StepLimit()) return false;
    }
    return Fonts(image_header::kDeviceFonts, image_header::kDeviceFontCount) && Fonts(image_header::kFontCartridges, image_header::kFontCartridgeCount);
  }

  const uint8_t* data_;
  uint64_t size_;
  // The records after the rule area; the tables of the rule area are checked as tables.
  image_checking::ClaimMap claims_;
  uint64_t records_from_ = kImageHeaderSize;
  std::vector<uint32_t>* tagged_;
  uint8_t* relocate_ = nullptr;
  // The bounds of the rule area's tables, as ImageRuleTables gives them.
  uint64_t bounds_[kRuleTableCount + 1] = {};
  // The rules: from the first to past the last.
  uint64_t rules_ = 0, rules_end_ = 0;
  // A bit for each record of the program table that starts a program.
  std::vector<uint64_t> program_starts_;
  struct Walked {
    uint64_t at;
    int depth;
    uint64_t steps;
  };
  std::vector<Walked> walked_;
};

}  // namespace

bool ModelCheckStoredImage(std::span<const uint8_t> block, const ImageRuleTables& tables,
                           std::vector<uint32_t>* tagged_fields) {
  return ImageChecker(block, tagged_fields).Check(tables);
}

// The check relocates the block as it goes, so the image's bytes are read once and no list of
// the accepted fields is kept. The check accepted each field once, as part of one record that
// no other overlaps.
std::unique_ptr<ModelImage> ModelImageFromStored(ImageBytes block, const ImageRuleTables& tables) {
  if (!ImageChecker(std::span<uint8_t>(block.data(), block.size())).Check(tables)) return nullptr;
  return std::make_unique<ModelImage>(std::move(block));
}

std::unique_ptr<ModelImage> ModelImageFromStored(const std::vector<uint8_t>& block, const ImageRuleTables& tables) {
  return ModelImageFromStored(ImageBytes(block.begin(), block.end()), tables);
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

std::u16string ModelStoredFileVersion(std::span<const uint8_t> block) {
  std::u16string text;
  for (uint32_t i = 0; i < image_header::kFileVersionChars && 2 * i + 2 <= block.size(); ++i) {
    auto c = static_cast<char16_t>(ReadField<uint16_t>(block.data(), 2 * i));
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

}  // namespace zema
