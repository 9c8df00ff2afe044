// The device-font table: descriptors and glyph sets copied from the library's resources into
// the instance's pool, each checked against its own size before it is used.
#include <cstring>

#include "devmode/byte_fields.h"
#include "fonts/device_fonts.h"
#include "pdev/pdev.h"
#include "pdev/pdev_pool.h"

namespace zema::gr {
namespace {

// A row's index here is what DevFontRow::code_set stores, so the order matters: DevFontCodeSet
// matches names against rows 0 to 3 only. The glyph pointers start null and are filled in the
// instance's copy of this table, not here.
constexpr DevFontCodeSetRow kCodeSets[kDevFontCodeSets] = {
    {"ROMA;J83;KATA", 128, nullptr}, {"ROMA;J83V;KATA", 128, nullptr}, {"IBML;IBM850", 0, nullptr},
    {"SYML;SYMR", 2, nullptr},       {"DNGL;DNGR", 2, nullptr},        {"", 0, nullptr},
};

// The descriptor's IFIMETRICS lies inside it, with room for its fixed part.
bool DescriptorIsSound(const std::uint8_t* d, std::uint32_t size) {
  // This comes first because the reads at offsets 4 and 572 below both lie inside the 592-byte
  // head.
  if (size < kDevFontHeadSize + sizeof(IFIMETRICS)) return false;
  const auto ifi_at = ReadField<std::uint32_t>(d, 4);
  // Testing ifi_at > size before the subtraction keeps size - ifi_at from wrapping. The offset
  // must be a multiple of 8 because DevFontMetrics later casts that address in place.
  if (ifi_at < kDevFontHeadSize || ifi_at > size || size - ifi_at < sizeof(IFIMETRICS) || ifi_at % 8) return false;
  const auto cj = ReadField<std::uint32_t>(d + ifi_at, 0);
  // The first field of IFIMETRICS is its own total size, which must cover the fixed part and end
  // within the resource.
  if (cj < sizeof(IFIMETRICS) || cj > size - ifi_at) return false;
  const auto name_at = ReadField<std::uint32_t>(d, kDevFontCodeSetNameAt);
  // The name's terminator must also lie inside the resource; name_at < size is tested first, so
  // memchr has at least one byte to search.
  return name_at < size && std::memchr(d + name_at, 0, size - name_at) != nullptr;
}

// The caller owns the copy and returns it with PdevPoolFree to the same pool; null means the pool
// had no room.
void* CopyToPool(Pdev* pdev, const void* data, std::uint32_t size) {
  void* copy = PdevPoolAlloc(pdev->pool, size);
  if (copy) std::memcpy(copy, data, size);
  return copy;
}

}  // namespace

// Length and bytes must both agree, so "SYML" alone does not match "SYML;SYMR" and ends as the
// default 2. The offset at 572 is read before size is looked at, so pass only a descriptor that
// DescriptorIsSound has accepted.
std::uint32_t DevFontCodeSet(const std::uint8_t* descriptor, std::uint32_t size) {
  const auto name_at = ReadField<std::uint32_t>(descriptor, kDevFontCodeSetNameAt);
  if (name_at >= size) return 2;
  const auto* name = reinterpret_cast<const char*>(descriptor + name_at);
  const std::size_t length = strnlen(name, size - name_at);
  for (std::uint32_t i = 0; i < 4; ++i)
    if (std::strlen(kCodeSets[i].name) == length && std::memcmp(kCodeSets[i].name, name, length) == 0) return i;
  return 2;
}

// All or nothing: one descriptor that is missing, malformed or not copied frees the whole table,
// and count stays 0.
DevFontTable* DevFontTableLoad(Pdev* pdev, HANDLE module, std::uint32_t* count) {
  *count = 0;
  // Zeroed memory lets DevFontTableFree run on a half-filled table: if the third descriptor fails,
  // rows 2 and 3 are still null and are skipped.
  auto* table = static_cast<DevFontTable*>(PdevPoolAllocZero(pdev->pool, sizeof(DevFontTable)));
  if (!table) return nullptr;
  table->count = kDevFontCount;
  table->module = module;
  std::memcpy(table->code_sets, kCodeSets, sizeof kCodeSets);
  for (std::uint32_t i = 0; i < kDevFontCount; ++i) {
    ULONG size = 0;
    // Resource ids run from 1 to 4, the same numbers DevFontGetDescriptor takes as font numbers.
    const void* found = EngFindResource(module, static_cast<int>(i + 1), kDevFontDescriptorType, &size);
    auto* copy = found && DescriptorIsSound(static_cast<const std::uint8_t*>(found), size)
                     ? static_cast<std::uint8_t*>(CopyToPool(pdev, found, size))
                     : nullptr;
    if (!copy) {
      DevFontTableFree(pdev, table);
      return nullptr;
    }
    table->fonts[i] = DevFontRow{DevFontCodeSet(copy, size), copy, size};
  }
  *count = table->count;
  return table;
}

void DevFontTableFree(Pdev* pdev, DevFontTable* table) {
  if (!table) return;
  for (std::uint32_t i = 0; i < kDevFontCodeSets; ++i) {
    FD_GLYPHSET* glyphs = table->code_sets[i].glyphs;
    if (!glyphs) continue;
    // Rows 0 and 1 can hold the same glyph set. Clearing later duplicates before the free keeps
    // the block from being freed twice.
    for (std::uint32_t j = i + 1; j < kDevFontCodeSets; ++j)
      if (table->code_sets[j].glyphs == glyphs) table->code_sets[j].glyphs = nullptr;
    PdevPoolFree(pdev->pool, glyphs);
    table->code_sets[i].glyphs = nullptr;
  }
  for (DevFontRow& row : table->fonts)
    if (row.descriptor) PdevPoolFree(pdev->pool, row.descriptor);
  PdevPoolFree(pdev->pool, table);
}

// Font numbers start at 1, so font 1 is row 0. The pointer leads into the table's own copy and
// ends with DevFontTableFree.
const std::uint8_t* DevFontGetDescriptor(const DevFontTable* table, std::uint32_t font) {
  if (!table || font < 1 || font > table->count) return nullptr;
  return table->fonts[font - 1].descriptor;
}

const IFIMETRICS* DevFontMetrics(const std::uint8_t* descriptor) {
  return reinterpret_cast<const IFIMETRICS*>(descriptor + ReadField<std::uint32_t>(descriptor, 4));
}

// The resource is a 16-byte head with the run count at 12, then 16 bytes a run, then the glyph
// handles of all runs in order. Two runs of 94 and 63 glyphs put the handles at 48 and need 48 +
// 157 * 4 = 676 bytes.
FD_GLYPHSET* DevFontLoadGlyphSet(Pdev* pdev, HANDLE module, int id) {
  ULONG size = 0;
  const auto* found = static_cast<const std::uint8_t*>(EngFindResource(module, id, kDevFontGlyphSetType, &size));
  if (!found || size < 16) return nullptr;
  const auto runs = ReadField<std::uint32_t>(found, 12);
  // Computed in 64 bits: 0x10000000 runs of 16 bytes would come out as 0 in 32 bits and pass the
  // size test.
  const std::uint64_t handles_at = 16 + std::uint64_t{runs} * sizeof(WCRUN);
  if (runs == 0 || handles_at > size) return nullptr;
  std::uint64_t glyphs = 0;
  for (std::uint32_t r = 0; r < runs; ++r) glyphs += ReadField<std::uint16_t>(found, 16 + r * 16 + 2);
  if (handles_at + glyphs * sizeof(HGLYPH) > size) return nullptr;
  auto* copy = static_cast<std::uint8_t*>(CopyToPool(pdev, found, size));
  if (!copy) return nullptr;
  auto* set = reinterpret_cast<FD_GLYPHSET*>(copy);
  auto* handles = reinterpret_cast<HGLYPH*>(copy + handles_at);
  // A resource can't hold addresses, so each run's phg is set to its place in the copy. Runs and
  // handles share one block, and a single PdevPoolFree releases both.
  for (std::uint32_t r = 0; r < runs; ++r) {
    set->awcrun[r].phg = handles;
    handles += set->awcrun[r].cGlyphs;
  }
  return set;
}

FD_GLYPHSET* DevFontGetGlyphSet(Pdev* pdev, DevFontTable* table, std::uint32_t font) {
  if (!table || font < 1 || font > table->count) return nullptr;
  const std::uint32_t index = table->fonts[font - 1].code_set;
  if (index >= 4) return nullptr;
  DevFontCodeSetRow* rows = table->code_sets;
  if (index <= 1) {
    // Horizontal and vertical Japanese share the Shift-JIS set, loaded into row 0.
    if (!rows[0].glyphs) rows[0].glyphs = DevFontLoadGlyphSet(pdev, table->module, 2);
    // After a failed load both rows stay null, so the next request tries again.
    if (index == 1) rows[1].glyphs = rows[0].glyphs;
    return rows[index].glyphs;
  }
  if (!rows[index].glyphs) rows[index].glyphs = DevFontLoadGlyphSet(pdev, table->module, 3);
  return rows[index].glyphs;
}

std::int32_t DevFontWidth(const std::uint8_t* descriptor, HGLYPH glyph) {
  const IFIMETRICS* ifi = DevFontMetrics(descriptor);
  // For example, 0x8541 >> 8 is 0x85 and gets the average width, while 0x889F gets the maximum.
  if (glyph < 256 || glyph == 0x8640 || (glyph >> 8) == 0x85) return ifi->fwdAveCharWidth;
  return ifi->fwdMaxCharInc;
}

void DevFontEnable(Pdev* pdev) {
  pdev->device_font_count = 0;
  // Leaving here keeps the count at 0 and does not touch device_fonts. A failed load below sets
  // device_fonts to null, also with count 0, and reports no error to the caller.
  if (!pdev->hidden2_func28 || pdev->raster_mode || pdev->driver_type1 || pdev->no_device_fonts) return;
  std::uint32_t count = 0;
  pdev->device_fonts = DevFontTableLoad(pdev, pdev->module, &count);
  pdev->device_font_count = count;
}

}  // namespace zema::gr
