// Where a picture of the picture-part table goes: its row's offsets and flags added to the caller's,
// the anchor taken from the rectangle it is placed in, the background a kind-3 row asks for, and
// the second picture a row lays under the first.
#pragma once

#include <cstdint>

#include "controls/ui_records.h"
#include "tables/fixed_tables.h"

namespace zema::ui {

inline constexpr std::uint32_t kPictureNaturalSize = 0x2;
inline constexpr std::uint32_t kPictureNoMask = 0x1000, kPictureAnd = 0x2000, kPictureMergePaint = 0x4000;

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

// Draws the picture placed by its row into the window's client area, or without a window into
// `rectangle` of `dc` centred; the themed pane shows through its key areas where the page allows.
// 1 when drawn; a picture no library holds draws nothing.
int ResPlacePicture(DriverContext* context, UiPage* page, HWND control, HWND window, HDC dc, const RECT* rectangle,
                    unsigned picture_id, std::uint32_t flags, int variant);

}  // namespace zema::ui
