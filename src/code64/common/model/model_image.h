// The compiled model image: one block that begins with the fixed header and holds every item
// node, option record, rule, condition program, command template and text of a parsed model
// description. The block is also the content of the binary cache file, byte for byte.
//
// In the stored form every reference is an offset from the block's start (0 = none); on the
// rule side, and for a command block's condition, it is a tagged offset (offset * 16 + 1).
// Relocation turns each tagged offset into the plain offset, so that after it every reference
// of the block is a plain offset. The block never holds an address: it stays position-free and
// every reference stays checkable against the block's size.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "devmode/byte_fields.h"
#include "model/image_bytes.h"
#include "model/model_tree.h"

namespace zema {

// Header fields.
namespace image_header {
inline constexpr uint32_t kFileVersion = 0;  // 16 UTF-16 characters
inline constexpr uint32_t kFileVersionChars = 16;
inline constexpr uint32_t kTotalSize = 32;
inline constexpr uint32_t kNodeList = 40;
inline constexpr uint32_t kUiResDllName = 16624;
inline constexpr uint32_t kExcDepDllName = 16632;
inline constexpr uint32_t kCommandGroups = 16640;  // five refs, in CommandEvent order
inline constexpr uint32_t kDeviceFonts = 16680;
inline constexpr uint32_t kFontCartridges = 16688;
inline constexpr uint32_t kRuleList = 16696;
inline constexpr uint32_t kDeviceFontCount = 16704;
inline constexpr uint32_t kFontCartridgeCount = 16708;
}  // namespace image_header
inline constexpr uint32_t kImageHeaderSize = 16712;

// Record sizes and field offsets.
namespace image_node {
inline constexpr uint32_t kNext = 0, kCommand = 8, kRule = 16, kValues = 24, kSymbol = 32, kVariant = 34,
                          kItemId = 36, kUiType = 38, kDefaultIndex = 40, kSize = 48;
}
namespace image_option {  // ListOption, PageOption, SlotOption and FontTableOption share the first fields
inline constexpr uint32_t kNext = 0, kOptionId = 8, kText = 16, kListSize = 24;
inline constexpr uint32_t kMmWidth = 24, kMmLength = 28, kPageValues = 32, kPageSize = 40;
inline constexpr uint32_t kPaperCount = 24, kPapers = 32, kSlotSize = 40;
inline constexpr uint32_t kPairCount = 24, kFirstTexts = 32, kSecondTexts = 40, kFontSize = 48;
}  // namespace image_option
namespace image_boolean {
inline constexpr uint32_t kDefault = 0, kTrueText = 8, kFalseText = 16, kSize = 24;
}
namespace image_numeric {
inline constexpr uint32_t kLead = 0, kDefault = 12, kMinimum = 16, kMaximum = 20, kSize = 24;
}
namespace image_string {
inline constexpr uint32_t kDefault = 0, kMaxLength = 2, kKind = 4, kShow = 6, kSize = 8;
}
namespace image_page_value {
inline constexpr uint32_t kNext = 0, kResolution = 8, kOrientation = 10, kCondSymbol = 12, kCondValue = 14,
                          kLeft = 16, kTop = 20, kWidth = 24, kHeight = 28, kPaperWidth = 32, kPaperLength = 36,
                          kSize = 40;
}
namespace image_node_command {
inline constexpr uint32_t kFirstText = 0, kSecondText = 8, kSize = 16;
}
namespace image_rule {
inline constexpr uint32_t kNext = 0, kHiddenProgram = 8, kDisabledProgram = 16, kItemRules = 24, kAlerts = 32,
                          kTransacts = 40, kSecondTransacts = 48, kLockProgram = 56, kSymbol = 64, kSize = 72;
}
namespace image_item_rule {
inline constexpr uint32_t kNext = 0, kHiddenProgram = 8, kDisabledProgram = 16, kLockProgram = 24, kOptionId = 32,
                          kSize = 40;
}
namespace image_action {
inline constexpr uint32_t kNext = 0, kTarget = 8, kTargetIsPage = 10, kValue = 16, kSize = 24;
}
namespace image_transact {
inline constexpr uint32_t kNext = 0, kProgram = 8, kActions = 16, kSize = 24;
}
namespace image_alert {
inline constexpr uint32_t kNext = 0, kProgram = 8, kMessageId = 16, kIcon = 18, kButtons = 20, kTiming = 22,
                          kAlertActions = 24, kSize = 32;
}
namespace image_alert_action {
inline constexpr uint32_t kNext = 0, kButtonId = 8, kTransacts = 16, kPageId = 24, kControlId = 26, kSize = 32;
}
namespace image_block {
inline constexpr uint32_t kProgram = 0, kThenEntries = 8, kElseEntries = 16, kSize = 24;
}
namespace image_entry {
inline constexpr uint32_t kNext = 0, kKind = 8, kSymbol = 16, kNumber = 18, kLength = 16, kText = 24, kBlock = 16;
inline constexpr uint32_t kItemSize = 24, kStringSize = 32, kBlockSize = 24, kFontsSize = 16;
}
namespace image_font {
inline constexpr uint32_t kNumber = 0, kName = 8, kSize = 16;
}

// Where the rule area's tables lie in a stored image. The writer lays the rule area out as seven
// tables back to back from the header's end: the Judges' programs, then the rows of the Item,
// Action, Transact, AlertAction and Alert sections, then the rules. The header records none of
// their bounds (only where the rules start), so the writer hands them over beside the image and
// the cache file keeps them in its trailer; the check then takes every table as one run of
// records of its kind, and a reference into the rule area as valid only where it meets the start
// of a record of the kind it names.
enum ImageRuleTable { kRuleTablePrograms, kRuleTableItemRows, kRuleTableActionRows, kRuleTableTransactRows,
                      kRuleTableAlertActionRows, kRuleTableAlertRows, kRuleTableRules, kRuleTableCount };
struct ImageRuleTables {
  // The start of each table, then the end of the last (the rule area's end).
  uint32_t bounds[kRuleTableCount + 1] = {kImageHeaderSize, kImageHeaderSize, kImageHeaderSize, kImageHeaderSize,
                                          kImageHeaderSize, kImageHeaderSize, kImageHeaderSize, kImageHeaderSize};
  bool operator==(const ImageRuleTables&) const = default;
};

// A tagged offset of the stored rule side.
constexpr uint64_t ImageTag(uint32_t offset) { return offset == 0 ? 0 : (static_cast<uint64_t>(offset) << 4) | 1; }

// Bytes a text takes: ANSI with its NUL, or UTF-16 with its NUL, rounded up to 8.
constexpr uint32_t ImageTextSize(size_t length) { return static_cast<uint32_t>((length + 1 + 7) & ~size_t{7}); }
constexpr uint32_t ImageWideTextSize(size_t length) { return static_cast<uint32_t>((2 * length + 2 + 7) & ~size_t{7}); }

// The header slot of an item's node; 0 for an id outside the three tables.
constexpr uint32_t ImageItemSlotOffset(uint32_t item_id) {
  if (item_id >= 1 && item_id <= 719) return 40 + 8 * item_id;
  if (item_id >= 720 && item_id <= 1630) return 8 * (item_id + 447);
  if (item_id >= 10001 && item_id <= 10442) return 8 * (item_id - 9276);
  return 0;
}

struct ImageItemIndex;

// One image. Reads are bounded by the block: a field that does not lie inside it reads as 0.
struct ModelImage {
 public:
  explicit ModelImage(ImageBytes bytes) : bytes_(std::move(bytes)) {}
  // A copy of plain bytes.
  explicit ModelImage(std::span<const uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}
  ~ModelImage();
  ModelImage(const ModelImage&) = delete;
  ModelImage& operator=(const ModelImage&) = delete;

  std::span<const uint8_t> bytes() const { return bytes_; }
  uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }

  template <class T>
  T Read(uint32_t offset) const {
    if (offset == 0 || offset > bytes_.size() || bytes_.size() - offset < sizeof(T)) return T{};
    return ReadField<T>(bytes_.data(), offset);
  }
  uint16_t U16(uint32_t offset) const { return Read<uint16_t>(offset); }
  int16_t I16(uint32_t offset) const { return Read<int16_t>(offset); }
  uint32_t U32(uint32_t offset) const { return Read<uint32_t>(offset); }
  int32_t I32(uint32_t offset) const { return Read<int32_t>(offset); }
  // A reference field of the relocated image: the offset it holds (0 = none). Read in place:
  // every walk of the image's lists takes one step through it per record.
  uint32_t Ref(uint32_t offset) const {
    const uint64_t value = Read<uint64_t>(offset);
    return value < bytes_.size() ? static_cast<uint32_t>(value) : 0;
  }
  // An ANSI or UTF-16 text at an offset (empty for 0).
  std::string_view Text(uint32_t offset) const;
  std::u16string WideText(uint32_t offset) const;
  std::u16string FileVersion() const;

  // Header fields are read at their own offsets; the header's first field is at 0.
  uint32_t HeaderRef(uint32_t field) const { return ReadField<uint64_t>(bytes_.data(), field) & 0xFFFFFFFFu; }
  uint32_t HeaderU32(uint32_t field) const { return ReadField<uint32_t>(bytes_.data(), field); }

  // The item index of the image (model_item_index.cpp): made by the first lookup that needs it,
  // whichever thread that is, and kept until the bytes are handed out for writing; null for a
  // block too short for a header, or when there was no memory to make it.
  const ImageItemIndex* ItemIndex() const {
    if (const ImageItemIndex* index = item_index_.load(std::memory_order_acquire)) return index;
    return MakeItemIndex();
  }

  // For a test that changes an image where it lies. Drops the item index, which the bytes may
  // no longer match.
  std::span<uint8_t> mutable_bytes();

 private:
  const ImageItemIndex* MakeItemIndex() const;

  ImageBytes bytes_;
  mutable std::atomic<ImageItemIndex*> item_index_{nullptr};
};

// The FileVersion text at the start of a stored or relocated image.
std::u16string ModelStoredFileVersion(std::span<const uint8_t> block);

// One record of an image: the image and the record's offset (0 = none). Fields of a missing
// record read as 0.
struct ImageRecord {
  const ModelImage* image = nullptr;
  uint32_t at = 0;

  explicit operator bool() const { return image != nullptr && at != 0; }
  bool operator==(const ImageRecord& other) const { return image == other.image && at == other.at; }
  template <class T>
  T Read(uint32_t field) const {
    return *this ? image->Read<T>(at + field) : T{};
  }
  uint16_t U16(uint32_t field) const { return Read<uint16_t>(field); }
  int16_t I16(uint32_t field) const { return Read<int16_t>(field); }
  uint32_t U32(uint32_t field) const { return Read<uint32_t>(field); }
  int32_t I32(uint32_t field) const { return Read<int32_t>(field); }
  // The record a reference field names.
  ImageRecord Follow(uint32_t field) const { return {image, *this ? image->Ref(at + field) : 0}; }
  std::string_view Text(uint32_t field) const { return *this ? image->Text(image->Ref(at + field)) : std::string_view{}; }
};

// No image may grow past this: compiling refuses a model whose image would, and the check
// refuses a stored image that does.
inline constexpr uint64_t kMaxModelImageSize = 16u * 1024u * 1024u;

// Sizes of the three areas of an image built from `state`.
uint32_t ModelSizeNodes(const ModelParseState& state);
uint32_t ModelSizeRules(const ModelParseState& state);
uint32_t ModelSizeCommands(const ModelParseState& state);

// The stored image of a parse state, not yet relocated, in bytes an image can keep as they are;
// empty when memory runs out or the image would be larger than kMaxModelImageSize (then
// `too_large` is set). Its layout: the rule area, the node area, the command area, then the
// header. `tables` receives where the rule area's tables lie.
ImageBytes ModelBuildImageBytes(std::unique_ptr<ModelParseState> state, ImageRuleTables* tables,
                                bool* too_large = nullptr);
// The same as a plain byte vector.
std::vector<uint8_t> ModelBuildStoredImage(std::unique_ptr<ModelParseState> state, ImageRuleTables* tables,
                                           bool* too_large = nullptr);

// Checks every offset, size, count, list and program of a stored image against the block and
// the bounds of its rule area's tables, and that no two of its records share a byte. An image
// that fails any check must not be relocated or used. `tagged_fields` receives the offset of
// every tagged field the check accepted.
bool ModelCheckStoredImage(std::span<const uint8_t> block, const ImageRuleTables& tables,
                           std::vector<uint32_t>* tagged_fields = nullptr);

// A stored image checked and relocated, or null when the check fails. The image keeps `block`;
// a compiler's or a test's plain byte vector is copied into bytes of its own.
std::unique_ptr<ModelImage> ModelImageFromStored(ImageBytes block, const ImageRuleTables& tables);
std::unique_ptr<ModelImage> ModelImageFromStored(const std::vector<uint8_t>& block, const ImageRuleTables& tables);
// The stored image of a parse state, checked and relocated as a cached one is; null when it
// cannot be built.
std::unique_ptr<ModelImage> ModelBuildImage(std::unique_ptr<ModelParseState> state);

}  // namespace zema
