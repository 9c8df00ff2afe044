// Translation objects: GDI makes one for every call that moves pixels between palettes.
#pragma once

#include <cstddef>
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

// A translation resolved once for a whole call: the engine object behind the XLATEOBJ is looked
// up in the list of live objects (a lock and a hash) here, not again for every pixel it moves.
class WINSIM_API Translator {
 public:
  explicit Translator(XLATEOBJ* xo);
  // The target value of a source pixel (what Translate gives).
  ULONG operator()(ULONG pixel) const {
    if (!xo_ || (xo_->flXlate & XO_TRIVIAL)) return pixel;
    if (xo_->flXlate & XO_TABLE) return pixel < xo_->cEntries ? xo_->pulXlate[pixel] : 0;
    if (same_order_) return pixel & 0xFFFFFF;
    return object_ ? object_->target->FromRgb(object_->source->ToRgb(pixel)) : pixel;
  }
  // Translates `count` source pixels in place.
  void Span(ULONG* pixels, size_t count) const;
  // The colour a source pixel stands for (what SourceColour gives).
  COLORREF Colour(ULONG pixel, const Palette& target) const {
    return object_ ? object_->source->ToRgb(pixel) : target.ToRgb((*this)(pixel));
  }
  // The same without the engine object, for a trivial or table translation.
  Translator(std::nullptr_t, XLATEOBJ* xo);
  bool trivial() const { return !xo_ || (xo_->flXlate & XO_TRIVIAL); }

 private:
  XLATEOBJ* xo_;
  XlateObject* object_;
  // Both palettes are the same 8-bit-a-colour order (RGB or BGR): a pixel's colour bytes pass as
  // they are, and the conversion through RGB that gives the same is skipped.
  bool same_order_ = false;
};

// The colour a source pixel stands for: through the translation's source palette when it is the
// engine's; otherwise as translated into the target (no translation: the pixel is the target's).
WINSIM_API COLORREF SourceColour(XLATEOBJ* xlo, ULONG pixel, const Palette& target);

}  // namespace winsim::ddi
