// The bitmap blit: conversion of the source into a depth, size and orientation the display list
// carries, masks as a 1-bit record under the image, and the bitmap record itself.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "dlist/records.h"
#include "draw/blit.h"
#include "draw/blit_cut.h"
#include "draw/state_send.h"
#include "output/stream_format.h"
#include "pdev/pdev.h"

namespace zema::gr {
namespace {

// Tells how a source depth travels: `code` goes into the low bits of the record's format word, and
// `bmf` must describe the same pixel layout, since work bitmaps are created with it and then sent
// under `code`.
struct Format {
  std::uint32_t code;  // record format code
  ULONG bmf;           // engine format of a work bitmap of that code
  bool convert;        // the depth itself needs conversion to 24 bits
};

Format FormatOf(ULONG bmf) {
  switch (bmf) {
    case BMF_1BPP: return {0, BMF_1BPP, false};
    case BMF_4BPP: return {1, BMF_4BPP, false};
    case BMF_8BPP: return {2, BMF_8BPP, false};
    case BMF_24BPP: return {4, BMF_24BPP, false};
    default: return {4, BMF_24BPP, true};
  }
}

// The low byte of a ROP4 applies where the mask is 1, the high byte where it is 0. 0xAACC draws
// the source under the ones and 0xCCAA under the zeros; both leave the rest of the destination
// alone.
bool IsMasked(ROP4 rop4, SURFOBJ* mask) { return rop4 == 0xAACC || (rop4 == 0xCCAA && mask); }

// 2, 16 or 256 entries of three bytes from the translation table; none for a plain grey ramp.
bool BuildPalette(XLATEOBJ* xlate, std::uint32_t code, std::uint8_t* palette, bool* has_palette) {
  *has_palette = false;
  const std::uint32_t entries = code == 0 ? 2 : code == 1 ? 16 : code == 2 ? 256 : 0;
  if (entries == 0 || !xlate || !xlate->pulXlate) return true;
  // A table shorter than the depth needs is filled up with black and can no longer count as a grey
  // ramp.
  const ULONG count = std::min<ULONG>(xlate->cEntries, entries);
  bool ramp = count == entries;
  for (std::uint32_t i = 0; i < entries; ++i) {
    const ULONG entry = i < count ? xlate->pulXlate[i] : 0;
    palette[3 * i] = static_cast<std::uint8_t>(entry);
    palette[3 * i + 1] = static_cast<std::uint8_t>(entry >> 8);
    palette[3 * i + 2] = static_cast<std::uint8_t>(entry >> 16);
    // The ramp spreads 0 to 255 evenly over the entries: with 16 of them, entry 1 must be 255 / 15
    // = 17, that is 0x111111.
    if (ramp && (entry & 0xFFFFFF) != (i * 255 / (entries - 1)) * 0x010101u) ramp = false;
  }
  *has_palette = !ramp;
  return true;
}

// Owns one work bitmap and releases it on each return path. It must not be copied, or the same
// surface would be released twice.
struct Work {
  SURFOBJ* so = nullptr;
  HSURF handle = nullptr;
  ~Work() { GrDeleteWorkBitmap(so, handle); }
};

// Draws the mask into a 1-bit bitmap of the source size and writes it under the image.
bool SendMask(Pdev* pdev, SURFOBJ* mask, POINTL* mask_point, ROP4 rop4, LONG width, LONG height, LONG dest_x,
              LONG dest_y, LONG dest_width, LONG dest_height) {
  Work work;
  work.so = GrCreateWorkBitmap(pdev, &work.handle, width, height, BMF_1BPP);
  if (!work.so) return false;
  RECTL all{0, 0, width, height};
  // Work bitmaps are created without clearing, so this fill is needed; its ones also stand for a
  // fully drawn area when there is no mask.
  EngEraseSurface(work.so, &all, 0xFFFFFF);
  POINTL origin = mask_point ? *mask_point : POINTL{0, 0};
  // For 0xAACC the mask is copied; otherwise 0x6666 XORs it onto the ones, which inverts it.
  // Either way a 1 ends up where the image is to appear.
  if (mask && !EngBitBlt(work.so, mask, nullptr, nullptr, nullptr, &all, &origin, nullptr, nullptr, nullptr,
                         rop4 == 0xAACC ? 0xCCCC : 0x6666))
    return false;
  // 0xEE ORs the bits into the page, so the ones turn white and the zeros change nothing. The
  // image is then ANDed onto that white. The rop has to precede the bitmap record it governs.
  if (!GrSendRop(pdev, 0xEE)) return false;
  BitmapSource record{dest_x, dest_y, dest_width, dest_height, 0, 0, width, height, 0,
                      static_cast<const std::uint8_t*>(work.so->pvScan0), work.so->lDelta, nullptr};
  return DListPutBitmap(pdev, record) != nullptr;
}

}  // namespace

// Indexed by the BMF_ constants from 1 to 6; other formats are counted as 32 bits. The 64-bit
// product cannot wrap, and a negative width gives 0. Ten pixels at 24 bits are 30 bytes, rounded
// to 32.
std::uint32_t GrBitmapRowBytes(ULONG format, LONG width) {
  static constexpr std::uint32_t kBits[] = {0, 1, 4, 8, 16, 24, 32};
  const std::uint32_t bits = format < std::size(kBits) ? kBits[format] : 32;
  const std::uint64_t bytes = (std::uint64_t(std::max<LONG>(width, 0)) * bits + 7) / 8;
  return static_cast<std::uint32_t>((bytes + 3) & ~std::uint64_t{3});
}

SURFOBJ* GrCreateWorkBitmap(Pdev* pdev, HSURF* handle, LONG width, LONG height, ULONG format) {
  *handle = nullptr;
  if (width <= 0 || height <= 0) return nullptr;
  const LONG stride = static_cast<LONG>(GrBitmapRowBytes(format, width));
  // BMF_NOZEROINIT leaves the pixels undefined: the caller must erase the bitmap or cover it
  // completely before sending it.
  HSURF surface =
      reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{width, height}, stride, format, BMF_TOPDOWN | BMF_NOZEROINIT, nullptr));
  if (!surface) return nullptr;
  EngAssociateSurface(surface, pdev->engine_device, 0);
  SURFOBJ* so = EngLockSurface(surface);
  // The handle is handed out only once the lock succeeds, so after a failure the caller has
  // nothing to release.
  if (!so) {
    EngDeleteSurface(surface);
    return nullptr;
  }
  *handle = surface;
  return so;
}

// The lock is given up before the surface is deleted. Null arguments are skipped, so an unused
// Work can be destroyed.
void GrDeleteWorkBitmap(SURFOBJ* so, HSURF handle) {
  if (so) EngUnlockSurface(so);
  if (handle) EngDeleteSurface(handle);
}

BOOL GrBitmapBlit(Pdev* pdev, XLATEOBJ* xlate, SURFOBJ* source, COLORADJUSTMENT* adjustment, POINTL* halftone_origin,
                  RECTL* target, RECTL* source_rect, SURFOBJ* mask, POINTL* mask_point, ROP4 rop4,
                  std::uint32_t extra_flags, RowSpan* drawn) {
  // Set before the first return, so an early exit or a failure reports all rows as possibly drawn.
  if (drawn) *drawn = {0, source ? source->sizlBitmap.cy : 0};
  if (!source || !target || !source_rect || !source->pvScan0) return FALSE;
  // The source inside its bitmap and well ordered, the destination inside the device space:
  // what lies outside draws nothing, and no extent below can overflow.
  RECTL cut_target = *target, cut_source = *source_rect;
  if (!GrCutBlit(source, &cut_target, &cut_source)) return TRUE;
  POINTL cut_mask = mask_point ? *mask_point : POINTL{0, 0};
  if (mask_point) {
    auto shifted = [](LONG at, std::int64_t by) {
      return static_cast<LONG>(std::clamp<std::int64_t>(std::int64_t{at} + by, INT32_MIN, INT32_MAX));
    };
    // The mask origin moves by as much as the cut moved the source's left edge: a source starting
    // at -5 is cut to 0, and a mask x of 10 becomes 15. std::min finds that edge in an inverted
    // rectangle too.
    cut_mask.x = shifted(cut_mask.x, std::int64_t{cut_source.left} - std::min(source_rect->left, source_rect->right));
    cut_mask.y = shifted(cut_mask.y, std::int64_t{cut_source.top} - std::min(source_rect->top, source_rect->bottom));
    mask_point = &cut_mask;
  }
  target = &cut_target;
  source_rect = &cut_source;
  // After the cut the source is in order, but the target may still be inverted. The sign of its
  // extents carries the mirroring; the record gets the lesser corner and the absolute sizes.
  const LONG dest_x = std::min(target->left, target->right), dest_y = std::min(target->top, target->bottom);
  const LONG dest_width = target->right - target->left, dest_height = target->bottom - target->top;
  LONG source_width = source_rect->right - source_rect->left, source_height = source_rect->bottom - source_rect->top;
  // Nothing to draw, and no extent may reach a division below.
  if (dest_width == 0 || dest_height == 0 || source_width <= 0 || source_height <= 0) return TRUE;
  const LONG abs_width = std::abs(dest_width), abs_height = std::abs(dest_height);

  Format format = FormatOf(source->iBitmapFormat);
  const bool masked = IsMasked(rop4, mask);
  const bool deep = source->iBitmapFormat == BMF_24BPP || source->iBitmapFormat == BMF_32BPP;
  // Without conversion the source's own memory goes into the record, which requires a supported
  // depth and the whole bitmap, unmirrored and unmasked.
  bool convert = format.convert || source_width != source->sizlBitmap.cx || source_height != source->sizlBitmap.cy ||
                 dest_width < 0 || dest_height < 0 || masked ||
                 // A source rectangle that does not start at the bitmap's origin would read past it.
                 source_rect->left != 0 || source_rect->top != 0 ||
                 (pdev->split_bitmaps && pdev->state_cache.rop_valid && pdev->state_cache.rop == 0xCC && deep &&
                  abs_width < source_width && abs_height < source_height);
  if (masked) format = {4, BMF_24BPP, true};
  std::uint32_t flags = format.code | extra_flags;

  if (masked && !SendMask(pdev, mask, mask_point, rop4, source_width, source_height, dest_x, dest_y, abs_width,
                          abs_height))
    return FALSE;

  // Declared outside the conversion block because `bits` may point to this bitmap until the record
  // is written.
  Work work;
  SURFOBJ* bits = source;
  LONG origin_x = source_rect->left, origin_y = source_rect->top;
  if (convert) {
    LONG factor = 1;
    if (source_width > 30 && source_height > 30 && source_width > abs_width && source_height > abs_height) {
      // The smaller ratio of the two axes is taken so that neither falls below the destination:
      // 100 x 100 shown at 30 x 45 gives min(3, 2) = 2, a 50 x 50 bitmap.
      factor = std::min((source_width * 16 + 8) / (abs_width * 16), (source_height * 16 + 8) / (abs_height * 16));
      factor = std::clamp<LONG>(factor, 1, 5);
    }
    bool dest_size = false;
    LONG work_width = 0, work_height = 0;
    // If the bitmap cannot be created, the next factor tries a smaller one. The loop leaves
    // `factor` at the value that worked, which the stretch mode and the reduced flag read later.
    for (; factor <= 5; ++factor) {
      work_width = source_width / factor;
      work_height = source_height / factor;
      // If the reduced size still exceeds the destination on both axes, the destination size
      // itself is used: 50 x 50 becomes 30 x 45 in the case above.
      dest_size = abs_width < work_width && abs_height < work_height;
      if (dest_size) {
        work_width = abs_width;
        work_height = abs_height;
      }
      if (work_width == 0 || work_height == 0) break;
      work.so = GrCreateWorkBitmap(pdev, &work.handle, work_width, work_height, format.bmf);
      if (work.so) break;
    }
    if (!work.so) return FALSE;
    RECTL all{0, 0, work_width, work_height};
    // Pixels the mask leaves out stay white, which changes nothing when the image is ANDed onto
    // the page.
    if (masked) EngEraseSurface(work.so, &all, 0xFFFFFF);
    // An inverted rectangle makes the stretch mirror that axis: a width of 50 runs from 50 to 0.
    // The record itself then needs no mirroring.
    RECTL into{dest_width < 0 ? work_width : 0, dest_height < 0 ? work_height : 0, dest_width < 0 ? 0 : work_width,
               dest_height < 0 ? 0 : work_height};
    const ULONG mode = (factor > 1 || dest_size) ? HALFTONE : COLORONCOLOR;
    // With equal formats the pixel values are copied as they are, and the table stays available
    // for the record's palette. A change of depth has to translate the colours during the stretch.
    XLATEOBJ* through = format.bmf == source->iBitmapFormat ? nullptr : xlate;
    if (!EngStretchBltROP(work.so, source, masked ? mask : nullptr, nullptr, through, adjustment, halftone_origin,
                          &into, source_rect, masked ? mask_point : nullptr, mode, nullptr, masked ? rop4 : 0xCCCC))
      return FALSE;
    bits = work.so;
    origin_x = origin_y = 0;
    source_width = work_width;
    source_height = work_height;
    if (factor > 1) flags |= kBitmapReduced;
    if (through) xlate = nullptr;  // the stretch applied it
  }

  std::uint8_t palette[768];
  bool has_palette = false;
  BuildPalette(xlate, flags & kBitmapFormatMask, palette, &has_palette);
  if (xlate && (xlate->flXlate & XO_HOST_ICM)) flags |= kBitmapMatched;
  // 0x88 is the AND that completes the mask drawing; it must come after SendMask has used its own
  // rop and before the image record.
  if (masked && !GrSendRop(pdev, 0x88)) return FALSE;
  BitmapSource record{dest_x,        dest_y,     abs_width, abs_height, origin_x, origin_y, source_width, source_height,
                      flags,         static_cast<const std::uint8_t*>(bits->pvScan0), bits->lDelta,
                      has_palette ? palette : nullptr};
  // Only the source's own rows, from its first on, tell which of them are drawn; rows below
  // those written out are taken as drawn.
  RowSpan read{0, source->sizlBitmap.cy};
  // Rows of a work bitmap do not correspond to source rows, so after a conversion `drawn` keeps
  // the full range set at the start.
  const bool own_rows = drawn && bits == source && origin_x == 0 && origin_y == 0;
  const bool written = (own_rows ? DListPutDrawnRows(pdev, record, &read) : DListPutBitmap(pdev, record)) != nullptr;
  if (own_rows && written) {
    *drawn = read;
    if (source_height < source->sizlBitmap.cy) {
      drawn->first = std::min(drawn->first, source_height);
      drawn->last = source->sizlBitmap.cy;
    }
  }
  return written ? TRUE : FALSE;
}

}  // namespace zema::gr
