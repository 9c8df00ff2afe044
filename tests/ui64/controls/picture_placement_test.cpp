// Pictures placed by their picture-part row: the row's offsets and flags join the caller's, the
// anchor comes from the rectangle (the picture's own size in natural-size mode), a kind-3 row
// brings its background, and a second picture goes under the main one with the raster
// operations its mask flag asks for.
#include <gtest/gtest.h>

#include "pages/picture_drawing.h"
#include "pages/picture_placement.h"

namespace zema::testing {
namespace {

using ui::kPictureAnd;
using ui::kPictureCentreX;
using ui::kPictureMergePaint;
using ui::kPictureMiddleY;
using ui::kPictureNaturalSize;
using ui::kPictureNoMask;
using ui::kPicturePlain;
using ui::kPictureRightX;
using ui::kPictureBottomY;

// The background the caller passes in. The cases expect it back unchanged unless the row is of
// kind 3, which puts its own colour in its place.
constexpr COLORREF kFace = RGB(240, 240, 240);

TEST(PicturePlacement, EachPictureRowPlacesItsPicture) {
  struct Case {
    const char* what;
    // A row left empty has picture_id 0, which the loop turns into a null row.
    PicturePartRow row;
    std::uint32_t flags;
    RECT rectangle;
    // The anchor point, not the picture's top left corner: right and bottom with offsets 4, 4 give
    // 110 + 4 = 114 and 80 + 4 = 84, with no picture width or height taken off.
    int x, y;
    std::uint32_t placed_flags;
    COLORREF background;
    unsigned second;
    std::uint32_t second_flags;
  };
  // Its centre is ((10 + 110) / 2, (20 + 80) / 2) = (60, 50), the point the centre and middle case
  // expects.
  const RECT box{10, 20, 110, 80};  // 100 × 60
  const Case cases[] = {
      {"no row: the rectangle's corner", {}, 0, box, 10, 20, 0, kFace, 0, 0},
      {"the row's offsets", {6001, 0, 7, -3, 0, 0, 0, 0, 0}, 0, box, 17, 17, 0, kFace, 0, 0},
      {"centre and middle", {6001, 0, 0, 0, kPictureCentreX | kPictureMiddleY, 0, 0, 0, 0}, 0, box, 60, 50,
       kPictureCentreX | kPictureMiddleY, kFace, 0, 0},
      {"right and bottom from the caller", {6001, 0, 4, 4, 0, 0, 0, 0, 0}, kPictureRightX | kPictureBottomY, box, 114,
       84, kPictureRightX | kPictureBottomY, kFace, 0, 0},
      {"natural size: the picture's own size at the origin", {6001, 0, 0, 0, kPictureNaturalSize, 0, 0, 0, 0},
       kPictureCentreX, box, 20, 0, kPictureNaturalSize | kPictureCentreX, kFace, 0, 0},
      {"kind 3 brings its background", {6001, 0, 0, 0, 0, 0, 0, 3, static_cast<std::int32_t>(RGB(1, 2, 3))}, 0, box,
       10, 20, 0, RGB(1, 2, 3), 0, 0},
      {"another kind keeps the caller's", {6001, 0, 0, 0, 0, 0, 0, 2, 77}, 0, box, 10, 20, 0, kFace, 0, 0},
      {"a second picture merged under", {6001, 6002, 0, 0, 0, 0, 0, 0, 0}, 0, box, 10, 20,
       kPictureAnd | kPicturePlain, kFace, 6002, kPictureMergePaint},
      {"a second picture ANDed under without a mask", {6001, 6002, 0, 0, kPictureNoMask, 0, 0, 0, 0}, 0, box, 10,
       20, kPictureNoMask | kPicturePlain, kFace, 6002, kPictureNoMask | kPictureAnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PicturePartRow* row = c.row.picture_id ? &c.row : nullptr;
    // The 40 by 30 picture size matters only in natural-size mode, where the box is ignored:
    // centring then gives x = 40 / 2 = 20 and y = 0.
    const ui::PicturePlacement placed = ui::ResPlacementOf(row, c.flags, c.rectangle, 40, 30, kFace);
    EXPECT_EQ(placed.x, c.x);
    EXPECT_EQ(placed.y, c.y);
    // Row and caller flags are joined. A second picture also adds kPicturePlain, and kPictureAnd
    // unless the row has kPictureNoMask.
    EXPECT_EQ(placed.flags, c.placed_flags);
    EXPECT_EQ(placed.background, c.background);
    EXPECT_EQ(placed.second, c.second);
    EXPECT_EQ(placed.second_flags, c.second_flags);
  }
}

TEST(PicturePlacement, APictureOfTheTableFindsItsRow) {
  // Stops the test here on a null row, since the next line dereferences the result.
  ASSERT_NE(ui::ResPicturePartOf(6003), nullptr);
  EXPECT_EQ(ui::ResPicturePartOf(6003)->picture_id, 6003);
  EXPECT_EQ(ui::ResPicturePartOf(100), nullptr);
}

}  // namespace
}  // namespace zema::testing
