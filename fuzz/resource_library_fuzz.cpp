// The pictures and printer fonts a resource library carries, as the system and the rendering
// library read them: a library's resources are outside input to their readers (a damaged or
// foreign file in the driver folder). The input's resources are put into a resource table the
// program itself carries, which the system reads as any library's, so whatever they hold:
// - a bitmap is made exactly when its header, colours and rows fit its bytes (the info header
//   or the older core header, one plane, a depth of 1, 4, 8, 16, 24 or 32, sides of 1 to 32,768),
//   and holds the resource's bytes with the header's width, height and depth, and the same
//   bitmap one byte short of what its header claims is refused;
// - an icon is shown only from a group of type 1 that lists its images inside its bytes;
// - the printer-font table is made only when each of the four descriptors holds its metrics and
//   code-set name, and holds copies of the resources byte for byte (and not when a descriptor's
//   metrics claim a byte more than it holds);
// - a glyph set is taken exactly when its runs and their glyph handles fit its bytes, and each
//   run's handles lie inside the copy, one after the other.
//
// Input: byte 0 picks the kind (modulo 4: bitmap, icon, font table, glyph set); the rest is the
// resources, split at each "\n--\n": the bitmap; the icon group, then its images (ids 1 up); the
// four font descriptors; the glyph set.
#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "fonts/device_fonts.h"
#include "fuzz_check.h"
#include "internal/images.h"
#include "internal/resource_table.h"
#include "pdev/pdev.h"
#include "pdev/pdev_pool.h"
#include "winsim/resources.h"

// The program's own resource table, which the system looks up by these names as in any library.
constexpr std::size_t kMostTable = 1 << 20;
extern "C" {
__attribute__((visibility("default"), aligned(8))) unsigned char winsim_resource_table[kMostTable] = {};
__attribute__((visibility("default"))) unsigned long long winsim_resource_table_size = 0;
}

namespace {

using zema::fuzzing::Check;

HMODULE Program() {
  static void* program = dlopen(nullptr, RTLD_LAZY);
  return static_cast<HMODULE>(program);
}

struct Resource {
  std::uint16_t type, name;
  std::vector<std::uint8_t> bytes;
};

void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Writes the resources as the program's table (header, entries, then each resource four-byte
// aligned) and makes the system read it afresh; false when they do not fit.
bool Publish(const std::vector<Resource>& resources) {
  const std::size_t first = winsim::internal::kResourceHeaderSize;
  std::vector<std::uint8_t> table(first + resources.size() * winsim::internal::kResourceEntrySize);
  std::memcpy(table.data(), "ZRSC", 4);
  Put32(table, 4, winsim::internal::kResourceTableVersion);
  Put32(table, 12, static_cast<std::uint32_t>(resources.size()));
  Put32(table, 16, static_cast<std::uint32_t>(first));
  for (std::size_t i = 0; i < resources.size(); ++i) {
    table.resize((table.size() + 3) & ~std::size_t{3});
    const std::size_t entry = first + i * winsim::internal::kResourceEntrySize;
    Put32(table, entry, resources[i].type);
    Put32(table, entry + 4, resources[i].name);
    Put32(table, entry + 12, static_cast<std::uint32_t>(table.size()));
    Put32(table, entry + 16, static_cast<std::uint32_t>(resources[i].bytes.size()));
    table.insert(table.end(), resources[i].bytes.begin(), resources[i].bytes.end());
  }
  if (table.size() > kMostTable) return false;
  Put32(table, 8, static_cast<std::uint32_t>(table.size()));
  std::memcpy(winsim_resource_table, table.data(), table.size());
  winsim_resource_table_size = table.size();
  winsim::internal::ForgetModuleResources(Program());
  return true;
}

std::vector<std::vector<std::uint8_t>> Split(const std::uint8_t* data, std::size_t size) {
  constexpr std::string_view kMark = "\n--\n";
  std::vector<std::vector<std::uint8_t>> parts(1);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  for (std::size_t found; (found = text.find(kMark, at)) != std::string_view::npos; at = found + kMark.size()) {
    parts.back().assign(data + at, data + found);
    parts.emplace_back();
  }
  parts.back().assign(data + at, data + size);
  return parts;
}

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
         std::uint32_t{b[at + 3]} << 24;
}
std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

struct Shape {
  std::int32_t width = 0, height = 0;
  std::uint16_t bits = 0;
};

// Whether a packed device-independent bitmap fits its bytes, and its shape and the bytes its
// header, colours and rows take.
bool DibFits(const std::vector<std::uint8_t>& d, Shape& shape, std::uint64_t* takes = nullptr) {
  if (d.size() < 12) return false;
  const std::uint32_t header = U32(d, 0);
  std::uint64_t colours = 0, colour_size = 4;
  std::int64_t width, height;
  if (header == 12) {
    width = U16(d, 4);
    height = U16(d, 6);
    shape.bits = U16(d, 10);
    colour_size = 3;
  } else if (header >= 40 && header <= d.size()) {
    width = static_cast<std::int32_t>(U32(d, 4));
    height = static_cast<std::int32_t>(U32(d, 8));
    shape.bits = U16(d, 14);
    if (U16(d, 12) != 1) return false;
    colours = U32(d, 32);
    if (U32(d, 16) == 3 && header == 40) colours = 3;  // three bit-field masks
  } else {
    return false;
  }
  if (height < 0) height = -height;
  if (width < 1 || height < 1 || width > 0x8000 || height > 0x8000) return false;
  switch (shape.bits) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
  }
  if (colours == 0 && shape.bits <= 8) colours = 1ull << shape.bits;
  const std::uint64_t row = (static_cast<std::uint64_t>(width) * shape.bits + 31) / 32 * 4;
  shape.width = static_cast<std::int32_t>(width);
  shape.height = static_cast<std::int32_t>(height);
  const std::uint64_t needed = header + colours * colour_size + row * static_cast<std::uint64_t>(height);
  if (takes) *takes = needed;
  return needed <= d.size();
}

void Bitmap(const std::vector<std::vector<std::uint8_t>>& parts) {
  if (!Publish({{2, 1, parts[0]}})) return;
  Shape shape;
  std::uint64_t takes = 0;
  const bool fits = DibFits(parts[0], shape, &takes);
  HBITMAP bitmap = LoadBitmapW(Program(), MAKEINTRESOURCEW(1));
  // A bitmap is made only of bytes that hold it whole; the system may still refuse one that fits
  // when GDI cannot draw its form (compressed pixels, a header form it does not take).
  Check(bitmap == nullptr || fits, "a bitmap resource is made only when it fits its bytes");
  if (!bitmap) return;
  BITMAP object{};
  Check(GetObjectW(bitmap, sizeof object, &object) == sizeof object && object.bmWidth == shape.width &&
            object.bmHeight == shape.height,
        "a bitmap made is a bitmap of its header's width and height");
  DeleteObject(bitmap);
  // The same bitmap one byte short of what its header claims.
  if (takes == 0) return;
  const std::vector<std::uint8_t> short_one(parts[0].begin(), parts[0].begin() + static_cast<std::ptrdiff_t>(takes - 1));
  if (!Publish({{2, 1, short_one}})) return;
  HBITMAP cut = LoadBitmapW(Program(), MAKEINTRESOURCEW(1));
  Check(cut == nullptr, "a bitmap resource one byte short of its header's claim is refused");
}

void Icon(const std::vector<std::vector<std::uint8_t>>& parts) {
  std::vector<Resource> resources{{14, 1, parts[0]}};
  for (std::size_t i = 1; i < parts.size(); ++i) resources.push_back({3, static_cast<std::uint16_t>(i), parts[i]});
  if (!Publish(resources)) return;
  const std::vector<std::uint8_t>& group = parts[0];
  const bool listed = group.size() >= 6 && U16(group, 2) == 1 && U16(group, 4) >= 1 &&
                      6 + 14 * std::size_t{U16(group, 4)} <= group.size();
  // Icons are shared by the resource they come from, and the table's bytes are reused by every
  // input: only whether one is shown is the input's own.
  if (LoadIconW(Program(), MAKEINTRESOURCEW(1))) Check(listed, "an icon is shown only from a group that lists it");
}

zema::gr::Pdev* Device() {
  static zema::gr::Pdev* pdev = zema::gr::PdevCreate();
  if (!pdev) __builtin_trap();
  return pdev;
}

void FontTable(const std::vector<std::vector<std::uint8_t>>& parts) {
  if (parts.size() < zema::gr::kDevFontCount) return;
  std::vector<Resource> resources;
  for (std::uint16_t i = 0; i < zema::gr::kDevFontCount; ++i)
    resources.push_back({zema::gr::kDevFontDescriptorType, static_cast<std::uint16_t>(i + 1), parts[i]});
  if (!Publish(resources)) return;
  std::uint32_t count = 7;
  zema::gr::DevFontTable* table = zema::gr::DevFontTableLoad(Device(), Program(), &count);
  Check(table ? count == zema::gr::kDevFontCount : count == 0, "the font table answers its count");
  if (!table) return;
  for (std::uint32_t i = 0; i < zema::gr::kDevFontCount; ++i) {
    const std::vector<std::uint8_t>& stored = parts[i];
    const zema::gr::DevFontRow& row = table->fonts[i];
    Check(row.size == stored.size() && std::memcmp(row.descriptor, stored.data(), stored.size()) == 0,
          "a font descriptor taken is a copy of its resource");
    const std::uint32_t ifi = U32(stored, 4);
    const std::uint32_t name = U32(stored, zema::gr::kDevFontCodeSetNameAt);
    Check(ifi >= zema::gr::kDevFontHeadSize && ifi % 8 == 0 && ifi + std::uint64_t{sizeof(IFIMETRICS)} <= stored.size() &&
              U32(stored, ifi) >= sizeof(IFIMETRICS) && ifi + std::uint64_t{U32(stored, ifi)} <= stored.size() &&
              name < stored.size() && std::memchr(stored.data() + name, 0, stored.size() - name),
          "a font descriptor taken holds its metrics and code-set name");
  }
  zema::gr::DevFontTableFree(Device(), table);
  // The same descriptors with the first one's metrics claiming a byte more than it holds.
  std::vector<std::uint8_t> over = parts[0];
  Put32(over, U32(over, 4), static_cast<std::uint32_t>(over.size() - U32(over, 4) + 1));
  resources[0].bytes = over;
  if (!Publish(resources)) return;
  table = zema::gr::DevFontTableLoad(Device(), Program(), &count);
  Check(table == nullptr, "a font descriptor whose metrics claim a byte more than it holds is refused");
  zema::gr::DevFontTableFree(Device(), table);
}

void GlyphSet(const std::vector<std::vector<std::uint8_t>>& parts) {
  if (!Publish({{zema::gr::kDevFontGlyphSetType, 2, parts[0]}})) return;
  const std::vector<std::uint8_t>& stored = parts[0];
  bool fits = stored.size() >= 16 && U32(stored, 12) != 0;
  std::uint64_t handles_at = 0, glyphs = 0;
  if (fits) {
    handles_at = 16 + std::uint64_t{U32(stored, 12)} * 16;
    fits = handles_at <= stored.size();
  }
  for (std::uint32_t r = 0; fits && r < U32(stored, 12); ++r) glyphs += U16(stored, 16 + r * 16 + 2);
  fits = fits && handles_at + glyphs * sizeof(HGLYPH) <= stored.size();
  FD_GLYPHSET* set = zema::gr::DevFontLoadGlyphSet(Device(), Program(), 2);
  Check((set != nullptr) == fits, "a glyph set is taken exactly when its runs and handles fit");
  if (!set) return;
  const auto* copy = reinterpret_cast<const std::uint8_t*>(set);
  Check(std::memcmp(copy, stored.data(), 16) == 0, "a glyph set taken keeps its head");
  const auto* next = reinterpret_cast<const HGLYPH*>(copy + handles_at);
  for (std::uint32_t r = 0; r < U32(stored, 12); ++r) {
    Check(set->awcrun[r].phg == next && set->awcrun[r].cGlyphs == U16(stored, 16 + r * 16 + 2),
          "each run's glyph handles follow the last run's");
    next += set->awcrun[r].cGlyphs;
  }
  Check(reinterpret_cast<const std::uint8_t*>(next) <= copy + stored.size(), "a glyph set's handles end inside it");
  Check(std::memcmp(copy + handles_at, stored.data() + handles_at, stored.size() - handles_at) == 0,
        "a glyph set taken holds its resource's handles");
  zema::gr::PdevPoolFree(Device()->pool, set);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const auto parts = Split(data + 1, size - 1);
  switch (data[0] % 4) {
    case 0: Bitmap(parts); break;
    case 1: Icon(parts); break;
    case 2: FontTable(parts); break;
    case 3: GlyphSet(parts); break;
  }
  return 0;
}
