// Pictures placed by the picture-part table (see picture_placement.h).
#include "pages/picture_placement.h"

#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "pages/picture_drawing.h"
#include "pages/picture_resources.h"
#include "pages/picture_theme.h"
#include "tables/fixed_tables.h"

namespace zema::ui {
namespace {

constexpr int kBackgroundKind = 3;

}  // namespace

const PicturePartRow* ResPicturePartOf(unsigned picture_id) {
  for (const PicturePartRow* row = PageGetPicturePartTable(); row && row->picture_id; ++row)
    if (row->picture_id == picture_id) return row;
  return nullptr;
}

PicturePlacement ResPlacementOf(const PicturePartRow* row, std::uint32_t flags, RECT rectangle, int width, int height,
                                COLORREF background) {
  PicturePlacement placed;
  placed.background = background;
  if (row) {
    flags |= row->flags;
    placed.x = row->x;
    placed.y = row->y;
  }
  // A natural-size picture is drawn at its own size from the origin.
  if (flags & kPictureNaturalSize) rectangle = {0, 0, width, height};
  const int w = rectangle.right - rectangle.left, h = rectangle.bottom - rectangle.top;
  if (flags & kPictureRightX) placed.x += w;
  else if (flags & kPictureCentreX) placed.x += w / 2;
  if (flags & kPictureBottomY) placed.y += h;
  else if (flags & kPictureMiddleY) placed.y += h / 2;
  placed.x += rectangle.left;
  placed.y += rectangle.top;
  if (row && row->kind == kBackgroundKind) placed.background = static_cast<COLORREF>(row->extra);
  if (row && row->draw) {
    // The second picture lies under the first: with no mask the first is ANDed on and the main
    // picture keeps the target's pixels in its key areas; else it is merged and the main picture
    // follows with the same plain transparency.
    placed.second = row->draw;
    if (row->flags & kPictureNoMask) {
      placed.second_flags = flags | kPictureAnd;
      flags |= kPicturePlain;
    } else {
      placed.second_flags = flags | kPictureMergePaint;
      flags |= kPictureAnd | kPicturePlain;
    }
  }
  placed.flags = flags;
  return placed;
}

int ResPlacePicture(DriverContext* context, UiPage* page, HWND control, HWND window, HDC dc, const RECT* rectangle,
                    unsigned picture_id, std::uint32_t flags, int variant, const PictureExtras& extras) {
  if (extras.natural) *extras.natural = {};
  if (!context || !context->work) return 0;
  std::size_t size = 0;
  const std::uint8_t* dib = ResBitmapBytes(context, picture_id, &size);
  if (!dib) return 0;
  const PicturePartRow* row = ResPicturePartOf(picture_id);
  RECT place{};
  if (window) {
    // In a window the table alone places the picture: a picture without a row sits at the
    // window's top-left corner.
    GetClientRect(window, &place);
  } else if (rectangle) {
    place = *rectangle;
    flags |= kPictureCentreX | kPictureMiddleY;
  } else {
    return 0;
  }
  // Only a natural-size picture needs its own size to be placed.
  const std::uint32_t row_flags = row ? row->flags : 0;
  const SIZE natural = (flags | row_flags) & kPictureNaturalSize ? ResBitmapSize(context, picture_id) : SIZE{};
  const PicturePlacement placed =
      ResPlacementOf(row, flags, place, natural.cx, natural.cy, context->work->picture_background);
  HDC target = dc ? dc : window ? GetDC(window) : nullptr;
  if (!target) return 0;
  const int x = placed.x, y = placed.y;
  if (placed.second) {
    std::size_t second_size = 0;
    if (const std::uint8_t* second = ResBitmapBytes(context, placed.second, &second_size))
      ResDrawThemedDib(page, control, target, x, y, second, second_size, placed.second_flags, variant,
                       placed.background);
  }
  int drawn = 0;
  if (placed.flags & kPictureNaturalSize) {
    // The preview of a setting's colours: its own pixels in the colours the settings make of them
    // (grey on a monochrome device).
    ModelItem* colour_item = nullptr;
    const bool grey = ItemGetUiValue(context, item::zdmMachineTypeColor, &colour_item) == 0 && colour_item;
    const SIZE at = ResDrawDibNaturalSize(target, dib, size, extras.adjust ? *extras.adjust : PreviewAdjust{}, grey);
    if (extras.natural) *extras.natural = at;
    drawn = at.cx > 0;
  } else {
    drawn = ResDrawThemedDib(page, control, target, x, y, dib, size, placed.flags, variant, placed.background);
  }
  if (!dc) ReleaseDC(window, target);
  return drawn;
}

}  // namespace zema::ui
