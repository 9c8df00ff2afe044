// Translation objects: GDI makes one for every call that moves pixels between palettes.
#pragma once

#include <memory>
#include <vector>

#include "ddi/engine.h"
#include "ddi/object_table.h"

namespace winsim::ddi {

inline constexpr ULONG kXlateTag = 0x54414C58;  // 'XLAT'

struct XlateObject {
  XLATEOBJ xo{};
  LiveMark live{this, kXlateTag};
  std::shared_ptr<Palette> source;
  std::shared_ptr<Palette> target;
  std::vector<ULONG> table;  // for an indexed source: the target value of each entry
};

// The translation from one palette to another; trivial when they are the same object.
WINSIM_API std::unique_ptr<XlateObject> MakeXlate(std::shared_ptr<Palette> source, std::shared_ptr<Palette> target);

// The colour a source pixel stands for: through the translation's source palette when it is the
// engine's; otherwise as translated into the target (no translation: the pixel is the target's).
WINSIM_API COLORREF SourceColour(XLATEOBJ* xlo, ULONG pixel, const Palette& target);

}  // namespace winsim::ddi
