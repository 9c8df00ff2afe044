/*
 * Turns mixes, brushes and clips into state records and remembers the last one written, so that a
 * repeated state can be skipped. The colour, brush, raster operation and background mode senders
 * share pdev->state_cache, while the clip has its own cache in pdev->draw_state, which must exist
 * before GrSendClip is called. A cache changes only after its record was written, so a failed send
 * is tried again by the next call. GrPutClipSpans stands apart: it caches nothing and writes a
 * region as rows of spans.
 */
#include "draw/state_send.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "dlist/records.h"
#include "draw/path_record.h"
#include "pdev/pdev.h"
#include "pdev/pdev_pool.h"

namespace zema::gr {
namespace {

constexpr std::uint32_t kSpansPerRecord = 2000;

// Record order: the lowest and the third byte exchanged.
std::uint32_t RecordOrder(std::uint32_t color) {
  // 0x112233 becomes 0x332211; the top byte is dropped.
  return (color & 0x00FF00) | ((color & 0xFF) << 16) | ((color >> 16) & 0xFF);
}

}  // namespace

ClipCache* ClipCacheCreate(Pdev* pdev) {
  // Zeroed memory means kind 0, no clip on the page. If the allocation fails, draw_state stays
  // null and GrSendClip answers -1.
  pdev->draw_state = static_cast<ClipCache*>(PdevPoolAllocZero(pdev->pool, sizeof(ClipCache)));
  return pdev->draw_state;
}

void ClipCacheFree(Pdev* pdev) {
  PdevPoolFree(pdev->pool, pdev->draw_state);
  pdev->draw_state = nullptr;
}

void ClipCacheClear(Pdev* pdev) {
  // After this a trivial clip writes no reset, so it fits only where no clip is in force in the
  // display list.
  if (pdev->draw_state) *pdev->draw_state = ClipCache{};
}

// Each step of the ROP2 code adds 0x11: 13 (copy pen) gives 0x11 x 12 = 0xCC, 7 (xor) gives 0x66.
// A code outside 1..16 falls back to 0xCC as well.
std::uint8_t GrRop2ToRop3(std::uint32_t rop2) {
  if (rop2 == 0 || rop2 > 16) return 0xCC;
  if (rop2 == 1) return 0xFF;
  if (rop2 == 16) return 0x00;
  return static_cast<std::uint8_t>(0x11 * (rop2 - 1));
}

// The foreground's ROP3 is the low byte, the background's the next. 0xF0 stands at index 12, so
// 0xF0F0 gives 0x0D0D.
std::uint32_t GrRop4ToMix(ROP4 rop4) {
  // The ROP3 codes that use only pattern and destination, in ROP2 order.
  static constexpr std::uint8_t kPatternRops[16] = {0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                                                    0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};
  auto to_rop2 = [](std::uint8_t rop3) -> std::uint32_t {
    for (std::uint32_t i = 0; i < 16; ++i)
      if (kPatternRops[i] == rop3) return i + 1;
    // 0 is no ROP2 code; it marks a ROP3 outside the table, such as 0xCC, which needs a source.
    return 0;
  };
  return (to_rop2(static_cast<std::uint8_t>(rop4 >> 8)) << 8) | to_rop2(static_cast<std::uint8_t>(rop4));
}

int GrSendRop(Pdev* pdev, std::uint8_t rop3) {
  StateCache& cache = pdev->state_cache;
  if (cache.rop_valid && cache.rop == rop3) return 1;
  if (!DListPutRop(&pdev->channel, rop3)) return 0;
  cache.rop_valid = true;
  cache.rop = rop3;
  return 1;
}

int GrSendBkMode(Pdev* pdev, std::uint8_t mode) {
  StateCache& cache = pdev->state_cache;
  if (cache.bk_mode_valid && cache.bk_mode == mode) return 1;
  if (!DListPutBackgroundMode(&pdev->channel, mode)) return 0;
  cache.bk_mode_valid = true;
  cache.bk_mode = mode;
  return 1;
}

int GrSendColors(Pdev* pdev, const ColorState& colors) {
  StateCache& cache = pdev->state_cache;
  const std::uint32_t fore = RecordOrder(colors.fore), back = RecordOrder(colors.back),
                      third = RecordOrder(colors.third);
  // The cached colours are in record order, so they are compared after the exchange. The third
  // colour counts only when the record carries it. A change of kind or background mode alone also
  // writes a new record.
  if (cache.colors_valid && cache.color_kind == colors.kind && cache.color_bk_mode == colors.bk_mode &&
      cache.color_two == colors.two_colors && cache.color_fore == fore && cache.color_back == back &&
      (!colors.two_colors || cache.color_third == third))
    return 1;
  ColorRecord record{0x01 | 0x08, fore, back, 0};
  if (colors.two_colors) {
    record.flags |= 0x10;
    record.extra = third;
  }
  if (colors.kind == 2) record.flags |= 0x40;
  if (!DListPutColor(pdev, record)) return 0;
  cache.colors_valid = true;
  cache.color_kind = colors.kind;
  cache.color_bk_mode = colors.bk_mode;
  cache.color_two = colors.two_colors;
  cache.color_fore = fore;
  cache.color_back = back;
  cache.color_third = third;
  return 1;
}

// Two solid brushes in a row write one record even if their colours differ; the path entries send
// the colour itself through GrSendColors.
int GrSendBrush(Pdev* pdev, const BrushState* brush) {
  if (!brush) return 0;
  StateCache& cache = pdev->state_cache;
  // A pattern goes out at every use; a solid brush only after another kind of brush.
  if (cache.brush_valid && brush->kind == 0 && cache.brush_kind == 0) return 1;
  if (!DListPutPattern(pdev, brush)) return 0;
  cache.brush_valid = true;
  cache.brush_kind = brush->kind;
  cache.brush_origin_x = brush->origin_x;
  cache.brush_origin_y = brush->origin_y;
  return 1;
}

// The caller does not own the result. All solid colours share pdev->solid_brush, so the next solid
// call overwrites the state returned here.
BrushState* GrBrushToState(Pdev* pdev, BRUSHOBJ* brush, const POINTL* origin) {
  if (!brush) return nullptr;
  if (brush->iSolidColor == 0xFFFFFFFF) {
    auto* realized = static_cast<BrushState*>(BRUSHOBJ_pvGetRbrush(brush));
    if (!realized) return nullptr;
    // Set at every use, since one realized brush can serve several origins. Only the low byte is
    // kept: 260 becomes 4, and -1 becomes 255.
    realized->origin_x = origin ? static_cast<std::uint16_t>(origin->x & 0xFF) : 0;
    realized->origin_y = origin ? static_cast<std::uint16_t>(origin->y & 0xFF) : 0;
    realized->host_icm = (brush->flColorType & BR_HOST_ICM) ? 1 : 0;
    return realized;
  }
  BrushState& solid = pdev->solid_brush;
  solid = BrushState{};
  solid.fore = brush->iSolidColor;
  solid.back = 0xFFFFFF;
  solid.host_icm = (brush->flColorType & BR_HOST_ICM) ? 1 : 0;
  return &solid;
}

int GrSendClip(Pdev* pdev, CLIPOBJ* clip) {
  ClipCache* cache = pdev->draw_state;
  if (!cache) return -1;
  if (!clip || clip->iDComplexity == DC_TRIVIAL) {
    if (cache->kind == 0) return 0;
    if (!DListPutClipReset(&pdev->channel)) return -1;
    cache->kind = 0;
    cache->record = nullptr;
    return 0;
  }
  if (clip->iDComplexity == DC_RECT) {
    const RECTL& r = clip->rclBounds;
    // Rectangles are compared by their edges, so another clip object with the same bounds needs no
    // new record.
    if (cache->kind == 1 && cache->rect.left == r.left && cache->rect.top == r.top && cache->rect.right == r.right &&
        cache->rect.bottom == r.bottom)
      return 1;
    std::uint8_t* record = DListPutRectFill(&pdev->channel, r, r, 5);
    if (!record) return -1;
    *cache = ClipCache{1, clip->iUniq, record, 1, r};
    return 1;
  }
  // GDI gives iUniq 0 to a region that must not be cached, so such a region is sent every time.
  if (clip->iUniq != 0 && cache->kind == 3 && cache->unique_id == clip->iUniq) return 1;
  // A region clip goes out as its outline, a path record of the clip kind; a region too complex
  // for a record fails the call, which the engine then draws.
  PATHOBJ* path = CLIPOBJ_ppoGetPath(clip);
  if (!path) return -1;
  std::uint8_t* record = DListPutPath(pdev, path, kPathClip);
  // The path belongs to the driver once GDI hands it over, so it is deleted before the result is
  // tested, on success and failure alike.
  EngDeletePath(path);
  if (!record) return -1;
  *cache = ClipCache{1, clip->iUniq, record, 3, clip->rclBounds};
  return 1;
}

bool GrPutClipSpans(Pdev* pdev, CLIPOBJ* clip, const RECTL& target) {
  // A target edge above 32767 switches the spans from three 16-bit to three 32-bit values.
  const bool wide = std::max({target.left, target.top, target.right, target.bottom}) > 0x7FFF;
  const std::uint32_t span_bytes = wide ? 12 : 6;
  auto* spans = static_cast<std::uint8_t*>(PdevPoolAlloc(pdev->pool, kSpansPerRecord * span_bytes));
  if (!spans) return false;
  std::uint32_t count = 0, records = 0;
  bool ok = true;
  auto flush = [&](bool last) {
    // 4,500 spans go out as 0x02, 0x04 and 0x0C with 2,000, 2,000 and 500 spans; a single record
    // has 0x0A.
    const std::uint8_t flags =
        static_cast<std::uint8_t>((last ? (records == 0 ? 0x0A : 0x0C) : (records == 0 ? 0x02 : 0x04)) | (wide ? 0x10 : 0));
    if (count && !DListPutClipRects(&pdev->channel, count * span_bytes, flags, target, spans)) ok = false;
    ++records;
    count = 0;
  };
  auto put = [&](std::int32_t row, std::int32_t first, std::int32_t last) {
    // Flushing only when another span arrives keeps the last record from being empty: exactly
    // 2,000 spans make one 0x0A record.
    if (count == kSpansPerRecord) flush(false);
    std::uint8_t* at = spans + count * span_bytes;
    if (wide) {
      const std::int32_t values[3] = {row, first, last};
      std::memcpy(at, values, sizeof values);
    } else {
      const std::uint16_t values[3] = {static_cast<std::uint16_t>(row), static_cast<std::uint16_t>(first),
                                       static_cast<std::uint16_t>(last)};
      std::memcpy(at, values, sizeof values);
    }
    ++count;
  };
  CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, 0);
  struct {
    ULONG c;
    RECTL rects[20];
  } batch;
  for (BOOL more = TRUE; more && ok;) {
    more = CLIPOBJ_bEnum(clip, sizeof batch, reinterpret_cast<ULONG*>(&batch));
    for (ULONG i = 0; i < std::min<ULONG>(batch.c, 20); ++i) {
      RECTL r = batch.rects[i];
      if (r.left > r.right) std::swap(r.left, r.right);
      if (r.top > r.bottom) std::swap(r.top, r.bottom);
      // Right and bottom are exclusive in GDI but the spans are inclusive: columns 10 to 20 and
      // rows 5 to 7 give rows 5 and 6, each 10..19.
      const std::int32_t last_col = std::max(0, r.right - 1), last_row = std::max(0, r.bottom - 1);
      // The second test matters when bottom is 0 or less, where last_row is held at 0 and would
      // add a row outside the rectangle.
      for (std::int32_t row = r.top; row <= last_row && row < r.bottom; ++row) put(row, r.left, last_col);
    }
  }
  if (ok) flush(true);
  PdevPoolFree(pdev->pool, spans);
  return ok;
}

}  // namespace zema::gr
