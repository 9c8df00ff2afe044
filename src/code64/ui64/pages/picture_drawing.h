// Drawing a picture of the UI resource libraries with its colour key: the areas of a picture
// in the key colour (kPictureKey; a 4-bit picture takes the colour of its first pixel instead)
// show either what the target already holds (plain transparency) or a solid colour, the
// background of the page behind the picture. Pictures of more than 8 bits per pixel have no key
// and are copied as they are.
#pragma once

#include <cstddef>
#include <cstdint>

#include "controls/ui_records.h"
#include "pages/picture_palette.h"
#include "pages/picture_resources.h"

namespace zema::ui {

// Flags of the drawing operations.
inline constexpr std::uint32_t kPicturePlain = 0x1;    // key areas show the target's own pixels
inline constexpr std::uint32_t kPictureOpaque = 0x4;   // no key at all
inline constexpr std::uint32_t kPictureCentreX = 0x10, kPictureRightX = 0x20;
inline constexpr std::uint32_t kPictureMiddleY = 0x40, kPictureBottomY = 0x80;
// The final raster operation of a picture laid with another (a row's second picture): with no
// mask of its own it is ORed on (SRCPAINT) unless ANDed (SRCAND) or merged inverted (MERGEPAINT).
inline constexpr std::uint32_t kPictureNoMask = 0x1000, kPictureAnd = 0x2000, kPictureMergePaint = 0x4000;

// The top-left corner of a picture of this size whose anchor point is x, y.
void ResAnchorPicture(std::uint32_t flags, int width, int height, int* x, int* y);

// The key colour of a packed DIB (info header, palette, bits): for a 4-bit picture the palette
// colour of its first pixel, for a compressed one of the pixel (0, height - 1) — the colour at
// the start of its bits' last row; else kPictureKey.
COLORREF ResPictureKey(const std::uint8_t* dib, std::size_t size);

// Draws a packed DIB at the anchor x, y of `dc`; 1 when drawn, 0 for a DIB that is not one.
int ResDrawDib(HDC dc, int x, int y, const std::uint8_t* dib, std::size_t size, std::uint32_t flags,
               COLORREF background);

// Draws a packed DIB at its own size from the origin of `dc`, each palette colour as `adjust`
// shows it (`grey`: a monochrome device); a picture of more than 8 bits per pixel keeps its
// colours. On a display that needs a palette the colours go into `palette` (null: the
// process's), which is realised in `dc` for the drawing and taken out again after it. The size
// drawn, 0 × 0 for a DIB that is not one.
SIZE ResDrawDibNaturalSize(HDC dc, const std::uint8_t* dib, std::size_t size, const PreviewAdjust& adjust, bool grey,
                           PicturePalette* palette = nullptr);

// The bitmap `id` of the resource libraries drawn as ResDrawDib draws; 0 when no library holds it.
int ResDrawResourcePicture(DriverContext* context, HDC dc, int x, int y, unsigned id, std::uint32_t flags,
                           COLORREF background);

}  // namespace zema::ui
