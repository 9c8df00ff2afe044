// The device form of GDI's line attributes: width, dash mask and cell, phase, cap, join and
// miter limit, and the line state records that carry them onto the page.
#pragma once

#include <cstdint>

#include "winsim/ddi.h"

namespace zema::gr {

struct Pdev;

struct LineState {
  std::uint16_t reserved;
  std::uint16_t dash_unit;  // device pixels per bit of the dash mask, 1..255
  std::uint16_t join;       // 0 round, 1 bevel, 2 miter
  std::uint16_t cap;        // 0 round, 1 butt, 2 square
  std::uint16_t width;      // device pixels, at least 1
  std::uint16_t phase;      // 1/32 of the pattern
  std::uint32_t miter;      // miter limit x 256
  std::uint32_t dash_mask;  // first bit the most significant; all ones for a solid line
  std::uint32_t color;
};

// The transform's scale x 256: -1 for the identity, 0 when a scaling is not uniform.
std::int32_t GrXformScale(XFORMOBJ* xform);

// 1, or 0 when the line cannot be drawn as a device line (the caller hands it back).
int GrLineAttrsToState(Pdev* pdev, const LINEATTRS* line, std::uint32_t color, XFORMOBJ* xform, LineState* out,
                       bool* geometric);

// Writes 0x33 to 0x36 for what differs from the page's last line state; 0 when a record failed.
int GrSendLineAttrs(Pdev* pdev, const LineState& line);

}  // namespace zema::gr
