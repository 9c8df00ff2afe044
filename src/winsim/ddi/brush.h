// Brush objects: the logical brush of a drawing call, realised for the engine (pattern pixels in
// the target's values) and, on demand, for the driver through its DrvRealizeBrush.
#pragma once

#include <memory>
#include <vector>

#include "ddi/engine.h"
#include "ddi/object_table.h"

namespace winsim::ddi {

struct LogicalBrush {
  UINT style = BS_SOLID;  // BS_SOLID, BS_NULL, BS_HATCHED, BS_DIBPATTERNPT
  COLORREF color = 0;
  ULONG hatch = 0;
  COLORREF background = RGB(255, 255, 255);  // the DC's background colour, behind a hatch
  LONG width = 0;
  LONG height = 0;
  std::vector<COLORREF> pixels;  // a pattern, top row first
};

inline constexpr ULONG kBrushTag = 0x48535242;  // 'BRSH'

struct BrushObject {
  BRUSHOBJ bo{};
  LiveMark live{this, kBrushTag};
  LogicalBrush brush;
  SURFOBJ* target = nullptr;
  std::vector<ULONG> pattern;  // the engine's realisation, in target pixel values
  std::vector<BYTE> realized;  // what BRUSHOBJ_pvAllocRbrush handed the driver
  bool realize_tried = false;
};

WINSIM_API std::unique_ptr<BrushObject> MakeBrush(const LogicalBrush& brush, SURFOBJ* target);

// The 8x8 hatch: true where the hatch draws a line.
WINSIM_API bool HatchBit(ULONG hatch, LONG x, LONG y);

}  // namespace winsim::ddi
