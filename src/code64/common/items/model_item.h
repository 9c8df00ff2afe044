// The descriptor of one setting item and the value lists that map its stored values to the
// option ids the user interface shows.
#pragma once

#include <cstdint>

namespace zema {

// One entry of an item's value list. An entry with option id 0 ends the list (or its first
// half); option id 0xFFFF marks a stored value that has no option.
struct ItemValueEntry {
  std::int32_t value;
  std::uint16_t option;
  std::uint16_t zero;
};

inline constexpr std::uint16_t kItemNoOption = 0xFFFF;

// Per-item record beside the descriptor: a context may give an item another value list (the
// preset list does) without touching the shared template.
struct ItemSide {
  const ItemValueEntry* values;
  const char16_t* name;
};

// The type word: bits 0-15 size, bits 24-29 value kind, bits 30-31 area.
struct ModelItem {
  std::uint16_t id;
  std::uint16_t symbol;  // model-description symbol bound to the item, 0 = none
  std::uint32_t type;
  std::uint32_t offset;   // byte offset inside the item's area
  std::uint32_t storage;  // 0 not persisted, 1 kept with its area, 2 settings INI
  const char16_t* section;     // INI section, null = the printer name
  const char16_t* value_name;  // printer-data value name or INI key
  std::uint32_t special_command;  // the command templates' special command for the item, 0 = none
  std::uint64_t state;  // five 2-bit fields: change state, preset, quality, watermark, spare
  ItemSide* side;
  std::uint32_t runtime_flags;  // bit 31 measurement, bit 30 signed, 0x11F0000 change categories
};

struct ItemTable {
  std::int16_t count;
  ModelItem* rows;
};

// Value kinds (bits 24-29 of the type word).
enum ItemValueKind : std::uint32_t {
  kKindNone = 0,
  kKindInt8 = 1,
  kKindInt16 = 2,
  kKindInt32 = 3,
  kKindUInt8 = 4,
  kKindUInt16 = 5,
  kKindUInt32 = 6,
  kKindAnsiPassword = 7,
  kKindWide = 8,
  kKindBlock = 9,
  kKindAnsi = 10,
  kKindWideName = 11,
  kKindBlock2 = 12,
  kKindWideRegistry = 13,
  kKindAnsiRegistry = 14,
  kKindWideRegistry2 = 15,
  kKindFirstBit = 16,
  kKindLastBit = 47,
};

// State-word fields.
inline constexpr std::uint64_t kItemStateChangedMask = 0x3;
inline constexpr std::uint64_t kItemStatePreset = 0x1 << 2;
inline constexpr std::uint64_t kItemStateQuality = 0x1 << 4;
inline constexpr std::uint64_t kItemStateWatermark = 0x1 << 6;
inline constexpr std::uint64_t kItemStateFieldsMask = 0x3FF;

inline constexpr std::uint32_t kItemChangeCategoryMask = 0x11F0000;

// The rows of a context's item table whose change state was set since the change states were
// last cleared, kept so that the clear after a reverted dialog touches those rows only. While
// `exact` is set every row with a change state is listed (a listed row may have lost it since);
// zero-filled, or once more rows were marked than it holds, or after the rows were written
// whole, it is not, and the next clear goes through every row. A change state is set only
// through `ItemMarkChanged`, which keeps this record.
inline constexpr int kItemChangeRecordRows = 128;
struct ItemChangeRecord {
  std::uint16_t exact;
  std::uint16_t count;
  std::uint16_t rows[kItemChangeRecordRows];  // row indices in the item table
};

constexpr std::uint32_t ItemTypeWord(std::uint32_t size, std::uint32_t kind, std::uint32_t area) {
  return (size & 0xFFFF) | ((kind & 0x3F) << 24) | ((area & 0x3) << 30);
}
constexpr std::uint32_t ItemSize(const ModelItem& item) { return item.type & 0xFFFF; }
constexpr std::uint32_t ItemKind(const ModelItem& item) { return (item.type >> 24) & 0x3F; }
constexpr std::uint32_t ItemArea(const ModelItem& item) { return item.type >> 30; }
constexpr bool ItemIsBitKind(std::uint32_t kind) { return kind >= kKindFirstBit && kind <= kKindLastBit; }

}  // namespace zema
