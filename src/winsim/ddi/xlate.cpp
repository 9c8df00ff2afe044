// Translation objects and their services.
#include "ddi/xlate.h"

#include <atomic>
#include <cstring>

#include "winsim/errors.h"

namespace winsim::ddi {
namespace {

XlateObject* XlateFromObj(XLATEOBJ* xo) {
  auto* object = reinterpret_cast<XlateObject*>(xo);
  return IsLive(xo, kXlateTag) ? object : nullptr;
}

}  // namespace

std::unique_ptr<XlateObject> MakeXlate(std::shared_ptr<Palette> source, std::shared_ptr<Palette> target) {
  // Atomic, so objects made on several threads at once still draw different numbers.
  static std::atomic<ULONG> uniq{1};
  auto object = std::make_unique<XlateObject>();
  object->xo.iUniq = uniq++;
  object->source = source;
  object->target = target;
  // Compares the palette objects, not their colours: two separate palettes with equal entries
  // still get a full translation. The early return leaves the table empty and the source and
  // destination types at zero.
  if (source == target) {
    object->xo.flXlate = XO_TRIVIAL;
    return object;
  }
  if (source->mode() == PAL_INDEXED) {
    // The top byte of a palette entry is no part of its colour and is masked off before the target
    // is searched.
    for (ULONG c : source->colors()) object->table.push_back(target->FromRgb(c & 0xFFFFFF));
    object->xo.flXlate = XO_TABLE;
    object->xo.cEntries = static_cast<ULONG>(object->table.size());
    // This points into the vector's own storage, so the table must not grow or be replaced while
    // the XLATEOBJ is in use.
    object->xo.pulXlate = object->table.data();
  }
  // Added with |= because XO_TABLE may be set already and both flags must hold together.
  if (target->mode() == PAL_INDEXED && target->colors().size() == 2) object->xo.flXlate |= XO_TO_MONO;
  object->xo.iSrcType = static_cast<USHORT>(source->mode());
  object->xo.iDstType = static_cast<USHORT>(target->mode());
  return object;
}

// The lookup gives null for an XLATEOBJ that is not a live engine object. Such a translation still
// works through its flags and table, and same_order_ stays false.
Translator::Translator(XLATEOBJ* xo) : xo_(xo), object_(XlateFromObj(xo)) {
  if (!object_ || !object_->source || !object_->target) return;
  const ULONG mode = object_->source->mode();
  same_order_ = (mode == PAL_RGB || mode == PAL_BGR) && object_->target->mode() == mode;
}

Translator::Translator(std::nullptr_t, XLATEOBJ* xo) : xo_(xo), object_(nullptr) {}

void Translator::Span(ULONG* pixels, size_t count) const {
  if (trivial()) return;
  // The kind of translation is chosen once for the run, not for every pixel.
  if (xo_->flXlate & XO_TABLE) {
    const ULONG entries = xo_->cEntries;
    const ULONG* table = xo_->pulXlate;
    // An index past the table gives 0 and never reads beyond it: with 16 entries, pixel 20 becomes
    // 0.
    for (size_t i = 0; i < count; ++i) pixels[i] = pixels[i] < entries ? table[pixels[i]] : 0;
    return;
  }
  if (same_order_) {
    // Only the top byte is cleared, as in the single-pixel form: 0xFF123456 becomes 0x123456.
    for (size_t i = 0; i < count; ++i) pixels[i] &= 0xFFFFFF;
    return;
  }
  if (!object_) return;
  const Palette& source = *object_->source;
  const Palette& target = *object_->target;
  // Runs of one colour (the usual case in drawn pictures) are converted once.
  ULONG last_in = 0, last_out = target.FromRgb(source.ToRgb(0));
  // The remembered pair starts as the real translation of pixel 0, so the first comparison needs
  // no special case. For pixels 5, 5, 7 the conversion runs twice in the loop.
  for (size_t i = 0; i < count; ++i) {
    if (pixels[i] != last_in) {
      last_in = pixels[i];
      last_out = target.FromRgb(source.ToRgb(last_in));
    }
    pixels[i] = last_out;
  }
}

ULONG Translate(XLATEOBJ* xo, ULONG pixel) {
  // A trivial or table translation needs no engine object: no lookup for it.
  if (!xo || (xo->flXlate & (XO_TRIVIAL | XO_TABLE))) return Translator(nullptr, xo)(pixel);
  return Translator(xo)(pixel);
}

COLORREF SourceColour(XLATEOBJ* xlo, ULONG pixel, const Palette& target) { return Translator(xlo).Colour(pixel, target); }

}  // namespace winsim::ddi

using namespace winsim::ddi;

WINSIM_API ULONG APIENTRY XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor) {
  if (!pxlo) return iColor;
  XlateObject* object = XlateFromObj(pxlo);
  // Range checks come before Translate, which would turn an index outside the table into 0, a
  // valid-looking pixel. The second check also covers a trivial translation between indexed
  // palettes, which has no table.
  if ((pxlo->flXlate & XO_TABLE) && iColor >= pxlo->cEntries) return DDI_ERROR;
  if (object && object->source->mode() == PAL_INDEXED && iColor >= object->source->colors().size()) return DDI_ERROR;
  return Translate(pxlo, iColor);
}

WINSIM_API ULONG APIENTRY XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal) {
  XlateObject* object = XlateFromObj(pxlo);
  if (!object) return 0;
  const Palette* palette = nullptr;
  if (iPal == XO_SRCPALETTE || iPal == XO_SRCBITFIELDS) palette = object->source.get();
  if (iPal == XO_DESTPALETTE || iPal == XO_DESTBITFIELDS || iPal == XO_DESTDCPALETTE) palette = object->target.get();
  if (!palette || palette->mode() != PAL_INDEXED) return 0;
  const ULONG count = static_cast<ULONG>(palette->colors().size());
  // Without a buffer the answer is the full entry count, whatever cPal says. With one, the copy
  // stops at the smaller count: 256 entries and a cPal of 16 copy and return 16.
  if (!pPal) return count;
  const ULONG n = std::min(count, cPal);
  std::memcpy(pPal, palette->colors().data(), n * sizeof(ULONG));
  return n;
}
