// Where a picture of the picture-part table goes: its row's offsets and flags added to the caller's,
// the anchor taken from the rectangle it is placed in, the background a kind-3 row asks for, and
// the second picture a row lays under the first.
#pragma once

#include <cstdint>

#include "controls/ui_records.h"
#include "pages/picture_drawing.h"
#include "pages/picture_resources.h"
#include "tables/fixed_tables.h"

namespace zema::ui {

inline constexpr std::uint32_t kPictureNaturalSize = 0x2;

// The drawing of one placed picture: the anchor point and flags of the main picture, the
// background behind it, and the second picture (0 none) with its own flags, drawn first.
struct PicturePlacement {
  int x = 0, y = 0;
  std::uint32_t flags = 0;
  COLORREF background = 0;
  unsigned second = 0;
  std::uint32_t second_flags = 0;
};

// The first picture-part row of the picture, or null.
const PicturePartRow* ResPicturePartOf(unsigned picture_id);

// The placement by `row` (null: none) in `rectangle`, the point in the rectangle's coordinates
// (in natural-size mode the rectangle is the picture's own `width` × `height` at the origin),
// with the caller's flags and background.
PicturePlacement ResPlacementOf(const PicturePartRow* row, std::uint32_t flags, RECT rectangle, int width, int height,
                                COLORREF background);

// What a placed picture is drawn with beyond its flags: the preview adjustments of natural-size
// mode (null: neutral), and where the size a natural-size picture was drawn at goes (null: nowhere).
struct PictureExtras {
  const PreviewAdjust* adjust = nullptr;
  SIZE* natural = nullptr;
};

// Draws the picture placed by its row (a picture without a row at the top-left corner) into the
// window's client area, or without a window into `rectangle` centred; `dc` is the DC to
// draw on (null: the window's own). The themed pane shows through its key areas where the page
// allows; a row's second picture goes under it first, a kind-3 row's colour behind it. In
// natural-size mode the picture is drawn at its own size from the origin in the preview's
// colours. 1 when drawn; a picture no library holds draws nothing.
int ResPlacePicture(DriverContext* context, UiPage* page, HWND control, HWND window, HDC dc, const RECT* rectangle,
                    unsigned picture_id, std::uint32_t flags, int variant, const PictureExtras& extras = {});

}  // namespace zema::ui
