// Line attributes to the device's line state: the width through the transform, cap and join of
// geometric lines, and a style array folded into a 32-cell dash mask; then the line state
// records, each written only when its part of the state changed on the page.
#include "draw/line_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dlist/records.h"
#include "pdev/pdev.h"
#include "pdev/pdev_pool.h"

namespace zema::gr {
namespace {

constexpr std::uint32_t kSolid = 0xFFFFFFFF;

// A float to an integer without the undefined conversions: NaN gives 0, anything out of range
// the nearest 32-bit value.
std::int32_t ToInt(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483520.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

std::int32_t Scaled(std::int64_t value, std::int32_t scale) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value * scale >> 8, INT32_MIN, INT32_MAX));
}

// The width a geometric line asks for. A float that converts to 0 may be a whole number stored
// where the float belongs: its bits are taken as the number only when they are not a float's
// (exponent bits zero), so a width of 0.5 stays below one pixel.
std::int32_t GeometricWidth(const FLOAT_LONG& width) {
  const std::int32_t w = ToInt(width.e);
  if (w != 0) return w;
  std::uint32_t bits;
  std::memcpy(&bits, &width, sizeof bits);
  return (bits & 0x7F800000u) == 0 ? static_cast<std::int32_t>(bits & 0x7FFFFFu) : 0;
}

// The dash mask of a style array; false when a geometric line cannot be dashed as asked.
struct Dashes {
  std::uint32_t mask = kSolid;
  std::uint16_t unit = 1;
  std::uint16_t phase = 0;
};

bool BuildDashes(Pdev* pdev, const LINEATTRS& line, bool geometric, std::int32_t scale, Dashes* out) {
  const auto fail = [&] { return !geometric; };  // a cosmetic line is drawn solid instead
  std::uint32_t first = 0, n = line.cstyle;
  if (n < 2) return true;
  const std::int32_t unit = std::max(1, pdev->resolution / 50);
  auto value_of = [&](std::uint32_t i) -> std::int64_t {
    const FLOAT_LONG& entry = line.pstyle[i];
    if (!geometric) return std::int64_t{entry.l} * unit;
    const std::int32_t v = ToInt(entry.e);
    return scale > 0 ? Scaled(v, scale) : v;
  };
  std::int64_t phase_start = 0;
  if (line.fl & LA_STARTGAP) {
    phase_start = (geometric ? ToInt(line.pstyle[0].e) : line.pstyle[0].l) & 0xFF;
    first = 1;
    n -= 1;
    if (n < 2) return true;
  }
  // Style arrays longer than the mask has cells cannot be drawn as given.
  if (n > 32) return fail();
  auto* entries = static_cast<std::int64_t*>(PdevPoolAlloc(pdev->pool, (std::size_t{n} * 32 + 1) * sizeof(std::int64_t)));
  if (!entries) return fail();
  struct Release {
    Pdev* pdev;
    void* block;
    ~Release() { PdevPoolFree(pdev->pool, block); }
  } release{pdev, entries};
  std::int64_t sum = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    entries[i] = std::max<std::int64_t>(0, value_of(first + i));
    sum += entries[i];
  }
  if (sum == 0) return true;
  out->phase = static_cast<std::uint16_t>(phase_start * 32 / sum);
  for (std::uint32_t i = 0; i < n; ++i)
    if (entries[i] == 0) entries[i] = i + 1 < n ? entries[i + 1] : entries[i - 1];
  std::int64_t g = 0;
  for (std::uint32_t i = 0; i < n; ++i) g += entries[i];
  if (g == 0) return true;
  if (g <= 32) {
    out->unit = 1;
  } else {
    std::int64_t cell = g / 32;
    if (cell > 255) {
      if (geometric) return false;
      cell = 255;
    }
    out->unit = static_cast<std::uint16_t>(cell);
    std::int64_t total = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
      entries[i] = std::max<std::int64_t>(1, (entries[i] * 32 / g) & 0xFF);
      total += entries[i];
    }
    if (total > 32) return fail();
    for (std::int64_t i = 0; i < 32 - total; ++i) entries[i % n] += 1;
    std::int64_t others = 0;
    for (std::uint32_t i = 0; i + 1 < n; ++i) others += entries[i];
    entries[n - 1] = 32 - others;
    g = 32;
  }
  std::int64_t repeat = 32 / g, rest = 32 % g;
  if (repeat > 1) {
    // The pattern written out repeat times, the rest spread over its entries.
    for (std::int64_t r = 1; r < repeat; ++r)
      for (std::uint32_t i = 0; i < n; ++i) entries[r * n + i] = entries[i];
    n = static_cast<std::uint32_t>(n * repeat);
    repeat = 1;
    for (std::uint32_t i = 0; i < n; ++i) entries[i] += rest / n + (i < rest % n ? 1 : 0);
    rest = 0;
  }
  std::uint32_t mask = 0;
  int bits = 0;
  auto push = [&](std::uint32_t bit, std::int64_t count) {
    for (std::int64_t i = 0; i < count && bits < 32; ++i, ++bits) mask = mask << 1 | bit;
  };
  for (std::uint32_t i = 0; i < n; i += 2) {
    push(1, entries[i] * repeat + (rest > 0 ? 1 : 0));
    if (rest > 0) --rest;
    if (i + 1 < n) {
      push(0, entries[i + 1] * repeat + (rest > 0 ? 1 : 0));
      if (rest > 0) --rest;
    }
  }
  while (rest-- > 0 && bits < 32) push(mask & 1, 1);
  // Cells the pattern did not reach repeat its last cell.
  while (bits < 32) push(mask & 1, 1);
  out->mask = mask;
  return true;
}

}  // namespace

std::int32_t GrXformScale(XFORMOBJ* xform) {
  XFORML m{};
  const ULONG kind = XFORMOBJ_iGetXform(xform, &m);
  if (kind == GX_IDENTITY) return -1;
  const std::int32_t x = ToInt(m.eM11 * 256), y = ToInt(m.eM22 * 256);
  if (kind == GX_SCALE && ToInt(m.eM11 * 8) != ToInt(m.eM22 * 8)) return 0;
  return static_cast<std::int32_t>((std::llabs(x) + std::llabs(y)) / 2);
}

int GrLineAttrsToState(Pdev* pdev, const LINEATTRS* line, std::uint32_t color, XFORMOBJ* xform, LineState* out,
                       bool* geometric) {
  *out = LineState{};
  out->dash_mask = kSolid;
  out->dash_unit = 1;
  out->color = color;
  *geometric = line && (line->fl & LA_GEOMETRIC);
  if (!line) {
    out->width = 1;
    out->miter = 2560;
    return 1;
  }
  std::int32_t width = 1, scale = -1;
  if (*geometric) {
    width = std::max(1, GeometricWidth(line->elWidth));
    scale = GrXformScale(xform);
    if (scale == 0) return 0;
    if (scale > 0) width = std::max(1, Scaled(width, scale));
    out->join = line->iJoin == JOIN_BEVEL ? 1 : line->iJoin == JOIN_MITER ? 2 : 0;
    out->cap = line->iEndCap == ENDCAP_SQUARE ? 2 : line->iEndCap == ENDCAP_BUTT ? 1 : 0;
  }
  out->width = static_cast<std::uint16_t>(std::min(width, 0xFFFF));
  const bool styled = line->fl & LA_STYLED;
  if (*geometric || styled) {
    const float limit = std::isnan(line->eMiterLimit) ? 1.0f : std::clamp(line->eMiterLimit, 1.0f, 32767.0f);
    out->miter = static_cast<std::uint32_t>(limit * 256);
  } else {
    out->miter = 2560;
  }
  if ((*geometric || styled) && line->cstyle >= 1 && line->pstyle) {
    if (out->width != 1) return 0;
    Dashes dashes;
    if (!BuildDashes(pdev, *line, *geometric, scale, &dashes)) {
      if (*geometric) return 0;
      dashes = Dashes{};
    }
    out->dash_mask = dashes.mask;
    out->dash_unit = dashes.unit;
    out->phase = dashes.phase;
  }
  return 1;
}

int GrSendLineAttrs(Pdev* pdev, const LineState& line) {
  StateCache& cache = pdev->state_cache;
  const auto unit = static_cast<std::uint8_t>(line.dash_unit);
  const auto phase = static_cast<std::uint8_t>(line.phase);
  const auto cap = static_cast<std::uint8_t>(line.cap), join = static_cast<std::uint8_t>(line.join);
  const bool all = !cache.line_valid;
  if (all || cache.line_width != line.width || cache.line_mask != line.dash_mask || cache.line_unit != unit) {
    if (!DListPutLineAttr(&pdev->channel, unit, line.width, line.dash_mask)) return 0;
    cache.line_width = line.width;
    cache.line_mask = line.dash_mask;
    cache.line_unit = unit;
  }
  if (all || cache.line_phase != phase) {
    if (!DListPutDashPhase(&pdev->channel, phase)) return 0;
    cache.line_phase = phase;
  }
  if (all || cache.line_cap != cap) {
    if (!DListPutEndCap(&pdev->channel, cap)) return 0;
    cache.line_cap = cap;
  }
  if (all || cache.line_join != join || cache.line_miter != line.miter) {
    if (!DListPutJoin(&pdev->channel, join, line.miter)) return 0;
    cache.line_join = join;
    cache.line_miter = line.miter;
  }
  cache.line_valid = true;
  return 1;
}

}  // namespace zema::gr
