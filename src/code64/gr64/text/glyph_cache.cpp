// The glyph cache and the packing of glyph bitmaps and outlines into pool buffers.
#include "text/glyph_cache.h"

#include <cstring>

#include "devmode/byte_fields.h"
#include "draw/path_record.h"
#include "pdev/pdev.h"
#include "pdev/pdev_pool.h"
#include "text/glyph_compress.h"

namespace zema::gr {

// The mask stands for a remainder, which needs a bucket count that is a power of two. Different
// keys may share a bucket, since GlyphCacheFind compares every field; glyph_mode is not hashed, so
// the modes of one character share a chain.
std::uint32_t GlyphCacheHash(std::uint32_t font_id, std::uint16_t generation, std::uint16_t character) {
  return (font_id + generation + character) & (kGlyphCacheBuckets - 1);
}

bool GlyphCacheFind(const Pdev* pdev, std::uint32_t bucket, std::uint32_t font_id, std::uint16_t generation,
                    std::uint16_t character, std::uint8_t glyph_mode) {
  if (bucket >= kGlyphCacheBuckets) return false;
  for (const GlyphCacheEntry* e = pdev->glyph_cache[bucket]; e; e = e->next)
    if (e->font_id == font_id && e->generation == generation && e->character == character && e->glyph_mode == glyph_mode)
      return true;
  return false;
}

// Does not look for an equal entry, so callers ask GlyphCacheFind first.
GlyphCacheEntry* GlyphCacheAdd(Pdev* pdev, std::uint32_t bucket, std::uint32_t font_id, std::uint16_t generation,
                               std::uint16_t character, std::uint8_t glyph_mode) {
  if (bucket >= kGlyphCacheBuckets) return nullptr;
  // Asks the pool directly and not through GlyphPoolAlloc: a flush at this point would raise the
  // generation and leave the one passed in out of date.
  auto* entry = static_cast<GlyphCacheEntry*>(PdevPoolAllocZero(pdev->pool, sizeof(GlyphCacheEntry)));
  if (!entry) return nullptr;
  *entry = GlyphCacheEntry{font_id, generation, character, nullptr, glyph_mode};
  // Walking the links themselves lets an empty bucket and a longer chain be handled alike.
  GlyphCacheEntry** tail = &pdev->glyph_cache[bucket];
  while (*tail) tail = &(*tail)->next;
  *tail = entry;
  return entry;
}

void GlyphCacheFlush(Pdev* pdev) {
  for (GlyphCacheEntry*& head : pdev->glyph_cache) {
    for (GlyphCacheEntry* e = head; e;) {
      // Read before the entry is freed, as the link lies inside it.
      GlyphCacheEntry* next = e->next;
      PdevPoolFree(pdev->pool, e);
      e = next;
    }
    head = nullptr;
  }
  // Wraps from 65535 to 0; no entry of an older generation is left by then to be mistaken for a
  // new one.
  pdev->text_state = static_cast<std::uint16_t>(pdev->text_state + 1);
}

// The retry may succeed on the memory of the freed entries. After such a flush, an earlier answer
// of GlyphCacheFind no longer holds.
void* GlyphPoolAlloc(Pdev* pdev, std::size_t size) {
  void* p = PdevPoolAllocZero(pdev->pool, size);
  if (p) return p;
  GlyphCacheFlush(pdev);
  return PdevPoolAllocZero(pdev->pool, size);
}

bool GlyphPackBitmap(Pdev* pdev, const std::uint8_t* bits, SIZEL size, PackedBits* packed) {
  *packed = PackedBits{};
  if (size.cx <= 0 || size.cy <= 0) return false;
  // Rows are whole bytes: 10 x 5 pixels take 2 bytes a row and 10 in all, in a buffer of 12. The
  // 64-bit arithmetic keeps the size check below from being passed by a wrapped product.
  const std::uint64_t row = (static_cast<std::uint64_t>(size.cx) + 7) / 8;
  const std::uint64_t raw = row * static_cast<std::uint64_t>(size.cy);
  if (raw > 0x1000000) return false;
  const auto room = static_cast<std::uint32_t>((raw + 3) & ~std::uint64_t{3});
  auto* buffer = static_cast<std::uint8_t*>(GlyphPoolAlloc(pdev, room));
  if (!buffer) return false;
  const std::uint32_t compressed =
      GlyphBitsCompressRows(bits, buffer, room, static_cast<std::uint32_t>(size.cy), static_cast<std::uint32_t>(row));
  // The length is rounded up to four, 7 bytes to 8. The padding is zero, because the buffer came
  // zeroed and the compressor writes nothing past its form.
  if (compressed != 0) {
    *packed = PackedBits{(compressed + 3) & ~3u, compressed, buffer, 2};
  } else {
    // Nothing but zeros, or a form no shorter than the buffer: the bitmap travels as it is.
    std::memset(buffer, 0, room);
    // The clearing before this copy removes runs that a failed compression may have left, so the
    // padding is zero here too.
    std::memcpy(buffer, bits, static_cast<std::size_t>(raw));
    *packed = PackedBits{room, static_cast<std::uint32_t>(raw), buffer, 0};
  }
  return true;
}

// Resetting the record makes a second call do nothing.
void GlyphFreeBitmap(Pdev* pdev, PackedBits* packed) {
  if (packed->data) PdevPoolFree(pdev->pool, packed->data);
  *packed = PackedBits{};
}

bool GlyphPackOutline(Pdev* pdev, PATHOBJ* path, const RECTFX& bounds, std::uint8_t** block, std::uint32_t* length) {
  *block = nullptr;
  *length = 0;
  if (!path) return false;
  const std::uint32_t size = GrPathBlockSize(pdev, path->cCurves);
  if (size == 0) return false;
  auto* buffer = static_cast<std::uint8_t*>(GlyphPoolAlloc(pdev, size));
  if (!buffer) return false;
  bool closed = false;
  // The negated bounds move the top-left corner to the origin: bounds starting at (-32, 160) shift
  // the path by (32, -160). On success the buffer passes to the caller, and on failure it is freed
  // here.
  const std::uint32_t used = GrPathToBlock(pdev, path, &closed, buffer, size, -bounds.xLeft, -bounds.yTop);
  if (used == 0) {
    PdevPoolFree(pdev->pool, buffer);
    return false;
  }
  *block = buffer;
  *length = used;
  return true;
}

// Null also when the pool refuses twice, so a caller that needs to tell the cases apart must check
// the length itself. The block is the caller's to free.
std::uint8_t* GlyphOutlineBox(Pdev* pdev, const RECTL& box, std::uint32_t length) {
  if (length == 0) return nullptr;
  auto* block = static_cast<std::uint8_t*>(GlyphPoolAlloc(pdev, 24));
  if (!block) return nullptr;
  WriteField<std::uint32_t>(block, 0, 3);
  WriteField<std::uint32_t>(block, 4, length);
  WriteField<std::int32_t>(block, 8, box.left);
  WriteField<std::int32_t>(block, 12, box.top);
  WriteField<std::int32_t>(block, 16, box.right - box.left);
  WriteField<std::int32_t>(block, 20, box.bottom - box.top);
  return block;
}

}  // namespace zema::gr
