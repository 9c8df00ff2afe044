// The model defaults of area 3: the block of an image's fixed rows, made once, and the pass that
// writes it into a working devmode with the other rows between its runs.
#include "devmode/area_defaults.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "context/open_memo.h"
#include "devmode/byte_fields.h"
#include "devmode/private_devmode.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "model/model_cache.h"
#include "model/model_lookup.h"
#include "texts/strings.h"

namespace zema {
namespace {

// Area 3 begins at this row of the item table.
constexpr int kFirstArea3Row = 744;
// An area 3 that begins past the header fields giving the areas' bases is never written over
// them, so each of its rows lands where the bases the pass started with put it.
constexpr std::uint32_t kAreaBasesEnd = kDevmodeAreaBaseOffset[3] + 2;
// The scratch images reach this far past the working devmode: a row that begins inside it ends
// inside them, however long it is.
constexpr std::uint32_t kLongestRow = 0x10000;
// The blocks of this many images are kept; a process seldom uses more than a model or two.
constexpr std::size_t kKeptBlocks = 8;

const ItemValueEntry* ValuesOf(const ModelItem& row) { return row.side ? row.side->values : nullptr; }

bool IsArea3Row(const ModelItem& row) { return row.id != 0 && ItemArea(row) == 3; }

// What the block takes of a template row: its bytes and its value list.
struct Shape {
  std::uint32_t type;
  std::uint32_t offset;
  const ItemValueEntry* values;
};

// Consecutive steps whose writes the block holds: `length` bytes from `at` past the area's base,
// written as the bits of `bits` under `mask` (from `bytes_at` in both).
struct StepRun {
  std::size_t first_step;
  std::size_t end_step;
  std::uint32_t at;
  std::uint32_t length;
  std::size_t bytes_at;
};

// The steps are the template's area-3 rows in table order. A block holds for one image of the
// process's image list, told by its number there, which no later image takes.
struct Area3Block {
  const ModelImage* image = nullptr;
  std::uint64_t serial = 0;
  std::vector<std::uint16_t> positions;
  std::vector<std::uint16_t> ids;
  std::vector<Shape> shapes;
  std::vector<StepRun> runs;
  std::vector<std::uint8_t> bits;
  std::vector<std::uint8_t> mask;
};

// Builds the block from two scratch images of the working devmode's layout, one of clear bits
// and one of set bits: after the writes of a run, the bits in which both agree are the run's.
class BlockMaker {
 public:
  BlockMaker(DriverContext* context, Area3Block& block)
      : context_(context),
        block_(block),
        size_(DevmodeGetWorkSize()),
        clear_(size_ + kLongestRow, 0),
        set_(size_ + kLongestRow, 0xFF),
        low_(clear_.size()) {
    DevmodeStampAreaOffsets(clear_.data());
    DevmodeStampAreaOffsets(set_.data());
    base_ = ReadU16(clear_.data(), kDevmodeAreaBaseOffset[3]);
  }

  void Make() {
    const ItemTable* table = ModelGetTemplate()->items;
    if (!table || !table->rows || base_ < kAreaBasesEnd || base_ >= size_) return;
    const ModelItemDefaults defaults(context_);
    for (int position = kFirstArea3Row; position < table->count; ++position) {
      const ModelItem& row = table->rows[position];
      if (!IsArea3Row(row)) continue;
      const std::int32_t model_default = defaults.Of(row.id);
      const bool fixed = Write(row, model_default);
      if (!fixed) CloseRun();
      block_.positions.push_back(static_cast<std::uint16_t>(position));
      block_.ids.push_back(row.id);
      block_.shapes.push_back({row.type, row.offset, ValuesOf(row)});
      if (fixed && !open_) {
        open_ = true;
        first_ = block_.ids.size() - 1;
      }
    }
    CloseRun();
  }

 private:
  // Writes the row's default into both images when the write is the same for every context of
  // the image: a number through a value list that follows no setting, into the row's own bytes,
  // from a default the image alone gives (that of the free-size width and length follows the
  // context's settings).
  bool Write(const ModelItem& row, std::int32_t model_default) {
    if (ItemDescTakesText(&row) || !ItemUiToValueIsFixed(&row)) return false;
    if (row.id == item::zdmPaperFreeSizeWidth || row.id == item::zdmPaperFreeSizeLength) return false;
    const ItemValue value = ItemUiToValue(context_, &row, model_default);
    const std::uint8_t* at = ItemDescGetValuePtrIn(clear_.data(), &row);
    const std::size_t start = at ? static_cast<std::size_t>(at - clear_.data()) : size_;
    if (start >= size_ || !ItemDescWritesOwnBytesOnly(&row, value)) return false;
    if (!ItemDescSetValueIn(clear_.data(), &row, value) || !ItemDescSetValueIn(set_.data(), &row, value)) return false;
    // A number takes at most 4 bytes, a text or block its size.
    low_ = std::min(low_, start);
    high_ = std::max(high_, start + std::max<std::size_t>(ItemSize(row), 4));
    return true;
  }

  void CloseRun() {
    if (!open_) return;
    open_ = false;
    std::size_t low = clear_.size(), high = 0;
    for (std::size_t i = low_; i < high_; ++i) {
      if ((clear_[i] ^ set_[i]) != 0xFF) {
        low = std::min(low, i);
        high = i + 1;
      }
    }
    low_ = clear_.size();
    high_ = 0;
    StepRun run{first_, block_.ids.size(), 0, 0, block_.bits.size()};
    if (low < high) {
      run.at = static_cast<std::uint32_t>(low - base_);
      run.length = static_cast<std::uint32_t>(high - low);
      for (std::size_t i = low; i < high; ++i) {
        const auto mask = static_cast<std::uint8_t>(~(clear_[i] ^ set_[i]));
        block_.mask.push_back(mask);
        block_.bits.push_back(clear_[i] & mask);
        clear_[i] = 0;
        set_[i] = 0xFF;
      }
    }
    block_.runs.push_back(run);
  }

  DriverContext* context_;
  Area3Block& block_;
  std::uint32_t size_;
  std::vector<std::uint8_t> clear_;
  std::vector<std::uint8_t> set_;
  // The bytes the open run's writes may have reached.
  std::size_t low_;
  std::size_t high_ = 0;
  std::uint32_t base_ = 0;
  bool open_ = false;
  std::size_t first_ = 0;
};

// The process's blocks, by image and its number in the image list: an image made where a freed
// one was has another number. An image the list does not hold gets none.
class Blocks {
 public:
  std::shared_ptr<const Area3Block> For(DriverContext* context) {
    const std::uint64_t serial = ModelCacheSerialOf(context->image);
    if (serial == 0) return nullptr;
    std::lock_guard hold(lock_);
    for (const auto& block : kept_)
      if (block->image == context->image && block->serial == serial) return block;
    try {
      auto made = std::make_shared<Area3Block>();
      made->image = context->image;
      made->serial = serial;
      BlockMaker(context, *made).Make();
      if (kept_.size() >= kKeptBlocks) kept_.erase(kept_.begin());
      kept_.push_back(made);
      return made;
    } catch (const std::bad_alloc&) {
      return nullptr;  // every row is written item by item
    }
  }

 private:
  std::mutex lock_;
  std::vector<std::shared_ptr<const Area3Block>> kept_;
};

// Process-wide, as the image list is, and gone with the library.
Blocks& ProcessBlocks() {
  static Blocks blocks;
  return blocks;
}

// The bits of `bits` under `mask` into `length` bytes at `to`; the others stay as they are.
void Merge(std::uint8_t* to, const std::uint8_t* bits, const std::uint8_t* mask, std::uint32_t length) {
  std::uint32_t i = 0;
  for (; i + 8 <= length; i += 8) {
    const auto word = ReadField<std::uint64_t>(to, i);
    WriteField<std::uint64_t>(to, i, (word & ~ReadField<std::uint64_t>(mask, i)) | ReadField<std::uint64_t>(bits, i));
  }
  for (; i < length; ++i) to[i] = static_cast<std::uint8_t>((to[i] & ~mask[i]) | bits[i]);
}

// Writes one row as the item-by-item pass does.
void WriteRow(DriverContext* context, ModelItem& row, const ModelItemDefaults& defaults, ResTextMemo& texts) {
  if (IsArea3Row(row)) ItemDescSetUiValueOrString(context, &row, defaults.Of(row.id), &texts);
}

// Whether the context's rows of the run are still the template's (known when they are as an open
// copied them).
bool RowsHold(const Area3Block& block, const StepRun& run, const ItemTable& table, bool rows_as_copied) {
  if (rows_as_copied) return true;
  for (std::size_t s = run.first_step; s < run.end_step; ++s) {
    const ModelItem& row = table.rows[block.positions[s]];
    const Shape& shape = block.shapes[s];
    if (row.id != block.ids[s] || row.type != shape.type || row.offset != shape.offset || ValuesOf(row) != shape.values)
      return false;
  }
  return true;
}

}  // namespace

int DevmodeWriteArea3Defaults(DriverContext* context) {
  if (!context || !context->items) return 0;
  ItemTable& table = *context->items;
  const ModelItemDefaults defaults(context);
  ResTextMemo texts;
  // Within an open the texts of the string rows may come from what earlier opens loaded; the pass
  // writes area-3 rows only, never the display language, so its library stays the same.
  const ContextOpenMemo* open = ContextOpenMemo::Of(context);
  if (open && open->watch_counted) texts.UseKeptTexts(open->watch_generation);
  std::uint8_t* w = ContextGetDevmode(context);
  const ItemTable* template_rows = ModelGetTemplate()->items;
  const std::shared_ptr<const Area3Block> block =
      w && context->image && template_rows && table.count == template_rows->count ? ProcessBlocks().For(context)
                                                                                  : nullptr;
  // The rows from `from` on are written item by item.
  int from = kFirstArea3Row;
  int taken = 0;
  if (block) {
    const bool rows_as_copied = open && open->items_as_copied == &table;
    const std::uint32_t base = ReadU16(w, kDevmodeAreaBaseOffset[3]);
    const std::uint32_t size = DevmodeGetWorkSize();
    std::size_t next = 0;
    for (const StepRun& run : block->runs) {
      if (base < kAreaBasesEnd || base + run.at + run.length > size) break;
      if (!RowsHold(*block, run, table, rows_as_copied)) break;
      for (; next < run.first_step; ++next) WriteRow(context, table.rows[block->positions[next]], defaults, texts);
      Merge(w + base + run.at, block->bits.data() + run.bytes_at, block->mask.data() + run.bytes_at, run.length);
      ItemMarkRowsWritten(context, block->positions.data() + run.first_step, run.end_step - run.first_step);
      taken += static_cast<int>(run.end_step - run.first_step);
      next = run.end_step;
    }
    if (next > 0) from = next < block->positions.size() ? block->positions[next] : table.count;
  }
  for (int position = from; position < table.count; ++position) WriteRow(context, table.rows[position], defaults, texts);
  return taken;
}

}  // namespace zema
