// The first page of a raster job as a picture: its band records laid into a page bitmap, saved
// as PNG, so a person can see what the device would print.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "job_stream.h"
#include "winsim/ddi.h"
#include "winsim/testing_gdi.h"

namespace zemahost {
namespace {

using zema::stream::StreamRecord;

// Bounds both page and bitmap sides, so the 32-bit stride sum stays small: 32768 * 24 is 786432
// bits.
constexpr LONG kMaxSide = 0x8000;

struct PageSize {
  LONG width = 0, height = 0;
};

// The first page's records: the 0xF5 frames between the first page start and page end.
std::vector<StreamRecord> FirstPage(const std::vector<std::uint8_t>& stream, bool* ok) {
  // The payloads are joined before parsing, so a record that runs over from one 0xF5 frame into
  // the next is still read whole.
  std::vector<std::uint8_t> bytes;
  bool in_page = false;
  for (const auto& frame : zema::stream::ReadFrames(stream, ok)) {
    if (frame.type == 0xF4) in_page = true;
    if (frame.type == 0xF5 && in_page) bytes.insert(bytes.end(), frame.bytes.begin(), frame.bytes.end());
    if (frame.type == 0xF1 && in_page) break;
  }
  // A failed frame read discards even the frames gathered so far; the caller sees it through `ok`.
  if (!*ok) return {};
  return zema::stream::ReadRecords(bytes, ok);
}

// Lays one bitmap record's rows (1-bit with its palette, 8-bit grey or 24-bit) into the page.
void PutBitmap(const StreamRecord& record, SURFOBJ* page) {
  const std::uint8_t format = record.bytes[2];
  const int code = format & 0x0F;
  const LONG x0 = record.I32(40), y0 = record.I32(44), width = record.I32(32), rows = record.I32(36);
  const int bits = code == 0 ? 1 : code == 1 ? 4 : code == 2 ? 8 : 24;
  if (width <= 0 || rows <= 0 || width > kMaxSide || rows > kMaxSide || code == 1) return;
  // Bit 0x20 of the format says no palette follows. Otherwise it takes 3 bytes an entry: 6 for two
  // colours, 768 for 256.
  const std::uint32_t palette_bytes = (format & 0x20) ? 0 : code == 0 ? 6 : code == 2 ? 768 : 0;
  // Rows start at the next multiple of 4 after the 56 fixed bytes and the palette: 56 + 6 = 62
  // gives 64.
  const std::size_t header = (56 + palette_bytes + 3) & ~std::size_t{3};
  // Rows are padded to 32 bits: 10 pixels take 4 bytes at 1 bit and 32 bytes at 24 bits.
  const std::size_t row_bytes = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
  if (record.bytes.size() < header + row_bytes * rows) return;
  const std::uint8_t* palette = palette_bytes ? record.bytes.data() + 56 : nullptr;
  for (LONG y = 0; y < rows; ++y) {
    const LONG py = y0 + y;
    // A band may hang over any page edge; rows and pixels outside are skipped, which keeps the
    // writes below inside the bitmap.
    if (py < 0 || py >= page->sizlBitmap.cy) continue;
    const std::uint8_t* row = record.bytes.data() + header + row_bytes * y;
    auto* out = static_cast<std::uint8_t*>(page->pvScan0) + static_cast<std::ptrdiff_t>(py) * page->lDelta;
    for (LONG x = 0; x < width; ++x) {
      const LONG px = x0 + x;
      if (px < 0 || px >= page->sizlBitmap.cx) continue;
      std::uint8_t* pixel = out + 3 * px;
      if (bits == 24) {
        std::memcpy(pixel, row + 3 * x, 3);
      } else if (bits == 8) {
        const std::uint8_t v = row[x];
        // Bit 0x10 makes the values plain grey even when a palette is present; its bytes still
        // count in the header.
        if (palette && !(format & 0x10)) {
          std::memcpy(pixel, palette + 3 * v, 3);
        } else {
          pixel[0] = pixel[1] = pixel[2] = v;
        }
      } else {
        // The leftmost pixel is the highest bit: x = 10 reads bit 5 of row[1].
        const int bit = (row[x / 8] >> (7 - x % 8)) & 1;
        const std::uint8_t grey = bit ? 0xFF : 0x00;
        if (palette) {
          std::memcpy(pixel, palette + 3 * bit, 3);
        } else {
          pixel[0] = pixel[1] = pixel[2] = grey;
        }
      }
    }
  }
}

}  // namespace

int SaveRasterPagePng(const std::filesystem::path& job_file, const std::string& png) {
  bool ok = false;
  const auto records = FirstPage(zema::stream::ReadFileBytes(job_file), &ok);
  PageSize size;
  // The last 0x60 record wins; with none the size stays 0 x 0 and is refused below.
  for (const auto& record : records)
    if (record.op == 0x60) size = {record.I32(4), record.I32(8)};
  if (!ok || size.width <= 0 || size.height <= 0 || size.width > kMaxSide || size.height > kMaxSide) {
    std::fprintf(stderr, "zemahost: %s holds no page to draw\n", job_file.c_str());
    return 1;
  }
  const LONG stride = (size.width * 24 + 31) / 32 * 4;
  HSURF surface = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{size.width, size.height}, stride, BMF_24BPP, BMF_TOPDOWN, nullptr));
  SURFOBJ* page = surface ? EngLockSurface(surface) : nullptr;
  if (!page) {
    std::fprintf(stderr, "zemahost: no page bitmap of %d x %d\n", size.width, size.height);
    if (surface) EngDeleteSurface(surface);
    return 1;
  }
  // Whatever no band covers stays white, so this has to come before the bands.
  std::memset(page->pvBits, 0xFF, page->cjBits);
  int bitmaps = 0;
  // Bands are laid in stream order, a later one overwriting an earlier one where they overlap.
  for (const auto& record : records) {
    if (record.op != 0x20) continue;
    PutBitmap(record, page);
    ++bitmaps;
  }
  // The result is kept until the surface is unlocked and deleted, so a failed save releases it
  // too.
  const bool saved = winsim::testing::SaveSurfacePng(page, png);
  EngUnlockSurface(page);
  EngDeleteSurface(surface);
  if (!saved) {
    std::fprintf(stderr, "zemahost: cannot write %s\n", png.c_str());
    return 1;
  }
  std::printf("page 1 (%d x %d pixels, %d bitmap records) saved as %s\n", size.width, size.height, bitmaps, png.c_str());
  return 0;
}

}  // namespace zemahost
