// The drawing state that precedes drawing records on the page: raster operation, background
// mode, colours, brush and clip, each written only when it differs from what the page last got.
#pragma once

#include <cstdint>

#include "winsim/ddi.h"

namespace zema::gr {

struct Pdev;
struct BrushState;

// The last clip sent on the page: kind 0 none, 1 rectangle, 3 region.
struct ClipCache {
  std::uint32_t valid;
  std::uint32_t unique_id;
  std::uint8_t* record;
  std::uint32_t kind;
  RECTL rect;
};

ClipCache* ClipCacheCreate(Pdev* pdev);
void ClipCacheFree(Pdev* pdev);
void ClipCacheClear(Pdev* pdev);

// The colours of one drawing call, in the engine's order (red in the low byte).
struct ColorState {
  std::uint8_t bk_mode;  // 1 transparent, 2 opaque
  std::uint32_t back;
  std::uint32_t fore;
  std::uint32_t third;
  std::uint8_t two_colors;
  std::uint8_t kind;  // 0 fill, 1 stroke, 2 text, 3 stroke and fill, 4 bitmap
  std::uint32_t host_icm;
};

// The background mode of a mix: transparent when its background operation leaves the page as
// it is (11), else opaque.
inline std::uint8_t GrBkModeOfMix(MIX mix) { return ((mix >> 8) & 0xFF) == 11 ? 1 : 2; }
// A brush that is a pattern rather than one solid colour.
inline bool GrIsPattern(const BRUSHOBJ* brush) { return brush && brush->iSolidColor == 0xFFFFFFFF; }

// 1, or 0 when the record could not be written.
int GrSendRop(Pdev* pdev, std::uint8_t rop3);
int GrSendBkMode(Pdev* pdev, std::uint8_t mode);
int GrSendColors(Pdev* pdev, const ColorState& colors);
int GrSendBrush(Pdev* pdev, const BrushState* brush);
// 0 when no clip record was needed, 1 when one was written or is already on the page, -1 on
// failure.
int GrSendClip(Pdev* pdev, CLIPOBJ* clip);
// The clip region as 0x13 span records for the target rectangle; false on failure.
bool GrPutClipSpans(Pdev* pdev, CLIPOBJ* clip, const RECTL& target);

// The brush's device form: the instance's solid brush for a solid colour, the realized brush of
// a pattern, or null.
BrushState* GrBrushToState(Pdev* pdev, BRUSHOBJ* brush, const POINTL* origin);

// Raster operations.
std::uint8_t GrRop2ToRop3(std::uint32_t rop2);
std::uint32_t GrRop4ToMix(ROP4 rop4);

}  // namespace zema::gr
