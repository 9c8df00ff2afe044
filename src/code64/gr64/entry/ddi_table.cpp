// The DDI function table: 35 rows of {DDI index, entry point}, in the order GDI receives them.
#include "entry/gr_entries.h"

namespace zema::gr {
namespace {

// The casts drop the signature, so the compiler cannot notice an entry whose parameters differ
// from what GDI passes for its index.
template <class Fn>
PFN Entry(Fn fn) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(fn));  // one generic pointer type for all
}

// Each index must stand beside the function with its signature, as GDI calls by index. The array
// has a fixed size: a row too many does not compile, but a missing one leaves a zeroed row with a
// null function, so kDdiTableRows must change together with the rows. Plg, alpha, gradient and
// transparent blits share DrvDrawNothing.
const DRVFN kDdiTable[kDdiTableRows] = {
    {INDEX_DrvEnablePDEV, Entry(DrvEnablePDEV)},
    {INDEX_DrvDisablePDEV, Entry(DrvDisablePDEV)},
    {INDEX_DrvCompletePDEV, Entry(DrvCompletePDEV)},
    {INDEX_DrvResetPDEV, Entry(DrvResetPDEV)},
    {INDEX_DrvEnableSurface, Entry(DrvEnableSurface)},
    {INDEX_DrvDisableSurface, Entry(DrvDisableSurface)},
    {INDEX_DrvStartDoc, Entry(DrvStartDoc)},
    {INDEX_DrvEndDoc, Entry(DrvEndDoc)},
    {INDEX_DrvStartPage, Entry(DrvStartPage)},
    {INDEX_DrvSendPage, Entry(DrvSendPage)},
    {INDEX_DrvStartBanding, Entry(DrvStartBanding)},
    {INDEX_DrvNextBand, Entry(DrvNextBand)},
    {INDEX_DrvBitBlt, Entry(DrvBitBlt)},
    {INDEX_DrvStretchBlt, Entry(DrvStretchBlt)},
    {INDEX_DrvStretchBltROP, Entry(DrvStretchBltROP)},
    {INDEX_DrvCopyBits, Entry(DrvCopyBits)},
    {INDEX_DrvTextOut, Entry(DrvTextOut)},
    {INDEX_DrvStrokePath, Entry(DrvStrokePath)},
    {INDEX_DrvFillPath, Entry(DrvFillPath)},
    {INDEX_DrvStrokeAndFillPath, Entry(DrvStrokeAndFillPath)},
    {INDEX_DrvRealizeBrush, Entry(DrvRealizeBrush)},
    {INDEX_DrvDitherColor, Entry(DrvDitherColor)},
    {INDEX_DrvEscape, Entry(DrvEscape)},
    {INDEX_DrvGetGlyphMode, Entry(DrvGetGlyphMode)},
    {INDEX_DrvQueryFont, Entry(DrvQueryFont)},
    {INDEX_DrvQueryFontData, Entry(DrvQueryFontData)},
    {INDEX_DrvQueryFontTree, Entry(DrvQueryFontTree)},
    {INDEX_DrvQueryAdvanceWidths, Entry(DrvQueryAdvanceWidths)},
    {INDEX_DrvIcmCreateColorTransform, Entry(DrvIcmCreateColorTransform)},
    {INDEX_DrvIcmDeleteColorTransform, Entry(DrvIcmDeleteColorTransform)},
    {INDEX_DrvPlgBlt, Entry(DrvDrawNothing)},
    {INDEX_DrvAlphaBlend, Entry(DrvDrawNothing)},
    {INDEX_DrvGradientFill, Entry(DrvDrawNothing)},
    {INDEX_DrvTransparentBlt, Entry(DrvDrawNothing)},
    {INDEX_DrvQueryDeviceSupport, Entry(DrvQueryDeviceSupport)},
};

}  // namespace

// The table has static storage, so the pointer stays valid while the driver is loaded and the
// caller must not free it. The length is not returned; it is kDdiTableRows.
const DRVFN* GrDdiTable() { return kDdiTable; }

}  // namespace zema::gr
