// The DDI entry points of the rendering library, as the DDI table hands them to GDI.
#pragma once

#include "winsim/ddi.h"

namespace zema::gr {

// The 35 rows of the table, in the order GDI receives them.
inline constexpr ULONG kDdiTableRows = 35;
const DRVFN* GrDdiTable();

// Device instance.
DHPDEV APIENTRY DrvEnablePDEV(DEVMODEW* devmode, LPWSTR logical_address, ULONG pattern_count, HSURF* patterns,
                              ULONG gdiinfo_size, ULONG* gdiinfo, ULONG devinfo_size, DEVINFO* devinfo, HDEV hdev,
                              LPWSTR device_name, HANDLE printer);
void APIENTRY DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev);
void APIENTRY DrvDisablePDEV(DHPDEV dhpdev);
BOOL APIENTRY DrvResetPDEV(DHPDEV old_dhpdev, DHPDEV new_dhpdev);

// Surfaces and banding.
HSURF APIENTRY DrvEnableSurface(DHPDEV dhpdev);
void APIENTRY DrvDisableSurface(DHPDEV dhpdev);
BOOL APIENTRY DrvStartBanding(SURFOBJ* so, POINTL* origin);
BOOL APIENTRY DrvNextBand(SURFOBJ* so, POINTL* origin);

// Documents and pages.
BOOL APIENTRY DrvStartDoc(SURFOBJ* so, LPWSTR document_name, DWORD job_id);
BOOL APIENTRY DrvEndDoc(SURFOBJ* so, FLONG flags);
BOOL APIENTRY DrvStartPage(SURFOBJ* so);
BOOL APIENTRY DrvSendPage(SURFOBJ* so);

// Blits and the answers given without drawing.
BOOL APIENTRY DrvBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                        RECTL* target_rect, POINTL* source_point, POINTL* mask_point, BRUSHOBJ* brush,
                        POINTL* brush_origin, ROP4 rop4);
BOOL APIENTRY DrvStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                            COLORADJUSTMENT* adjustment, POINTL* halftone_origin, RECTL* target_rect,
                            RECTL* source_rect, POINTL* mask_point, ULONG mode);
BOOL APIENTRY DrvStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                               COLORADJUSTMENT* adjustment, POINTL* halftone_origin, RECTL* target_rect,
                               RECTL* source_rect, POINTL* mask_point, ULONG mode, BRUSHOBJ* brush, DWORD rop4);
BOOL APIENTRY DrvCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* target_rect,
                          POINTL* source_point);
ULONG APIENTRY DrvDitherColor(DHPDEV dhpdev, ULONG mode, ULONG rgb, ULONG* dither);
BOOL APIENTRY DrvQueryDeviceSupport(SURFOBJ* so, XLATEOBJ* xlate, XFORMOBJ* xform, ULONG type, ULONG in_size,
                                    PVOID in, ULONG out_size, PVOID out);
// PlgBlt, AlphaBlend, GradientFill and TransparentBlt: nothing is drawn.
BOOL APIENTRY DrvDrawNothing();

// Text (vector mode: font, character and glyph records), paths (path records) and brush
// realization (the 32 x 32 pattern of a hatch or a pattern bitmap); the escape entry; the font
// entries of the printer's own fonts; colour transforms.
BOOL APIENTRY DrvTextOut(SURFOBJ* so, STROBJ* string, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                         BRUSHOBJ* fore, BRUSHOBJ* opaque_brush, POINTL* origin, MIX mix);
BOOL APIENTRY DrvStrokePath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                            POINTL* brush_origin, LINEATTRS* line, MIX mix);
BOOL APIENTRY DrvFillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brush_origin, MIX mix,
                          FLONG options);
BOOL APIENTRY DrvStrokeAndFillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                                   LINEATTRS* line, BRUSHOBJ* fill, POINTL* brush_origin, MIX mix, FLONG options);
BOOL APIENTRY DrvRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                              ULONG hatch);
ULONG APIENTRY DrvEscape(SURFOBJ* so, ULONG escape, ULONG in_size, PVOID in, ULONG out_size, PVOID out);
ULONG APIENTRY DrvGetGlyphMode(DHPDEV dhpdev, FONTOBJ* font);
PVOID APIENTRY DrvQueryFont(DHPDEV dhpdev, ULONG_PTR file, ULONG face, ULONG_PTR* id);
LONG APIENTRY DrvQueryFontData(DHPDEV dhpdev, FONTOBJ* font, ULONG mode, HGLYPH glyph, GLYPHDATA* data, PVOID out,
                               ULONG size);
PVOID APIENTRY DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR file, ULONG face, ULONG mode, ULONG_PTR* id);
BOOL APIENTRY DrvQueryAdvanceWidths(DHPDEV dhpdev, FONTOBJ* font, ULONG mode, HGLYPH* glyphs, PVOID widths,
                                    ULONG count);
HANDLE APIENTRY DrvIcmCreateColorTransform(DHPDEV dhpdev, LPVOID color_space, PVOID source_profile,
                                           ULONG source_size, PVOID dest_profile, ULONG dest_size,
                                           PVOID target_profile, ULONG target_size, DWORD reserved);
BOOL APIENTRY DrvIcmDeleteColorTransform(DHPDEV dhpdev, HANDLE transform);

}  // namespace zema::gr
