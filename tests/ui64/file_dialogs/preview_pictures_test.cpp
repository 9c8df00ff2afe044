// The watermark and copy-guard previews drawn into a picture of a page: they change when their
// settings change, stay away when their function is off or the control is not theirs, and the
// printed copy-guard page is a plain tint. Also the rotation tables and the font height rule.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "../modules/feature_dialogs.h"
#include "file_dialogs/preview_pictures.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "tables/model_tables.h"

namespace zema::testing {
namespace {

// The page area is 68 by 50 pixels. Placed at (16, 15) in the 100 by 80 bitmap, it leaves white
// margins of 16 pixels at the sides and 15 above and below.
constexpr int kPageWidth = 68, kPageHeight = 50;

// A page picture in a memory DC: white, the page rectangle in the middle.
class Picture {
 public:
  // The bitmap is made compatible with the screen DC, not with the new memory DC: that one starts
  // with a monochrome bitmap selected, and a bitmap matched to it would lose the colours the tests
  // compare. The whole bitmap is then painted white, so two untouched pictures have equal pixels.
  Picture() {
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, 100, 80);
    ReleaseDC(nullptr, screen);
    old_ = SelectObject(dc_, bitmap_);
    PatBlt(dc_, 0, 0, 100, 80, WHITENESS);
  }
  ~Picture() {
    // A bitmap can't be deleted properly while it is selected into a DC, so the old one goes back
    // in first, then the bitmap and the DC are deleted.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  // Reads all 8000 pixels row by row, so two results are equal exactly when each position has the
  // same colour, margins included.
  std::vector<COLORREF> Pixels() const {
    std::vector<COLORREF> out;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 100; ++x) out.push_back(GetPixel(dc_, x, y));
    return out;
  }
  // The colours inside the page rectangle's area, less its frame.
  std::set<COLORREF> AreaColours() const {
    // Samples x 19 to 80 and y 16 to 61, which is 3 pixels inside the page at the left, right and
    // bottom and 1 at the top. As a set drops repeats, an evenly tinted page gives a single entry.
    std::set<COLORREF> out;
    for (int y = 16; y < 62; ++y)
      for (int x = 19; x < 81; ++x) out.insert(GetPixel(dc_, x, y));
    return out;
  }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

// The right and bottom edges are exclusive, as usual for a RECT: 84 and 65, so the last page pixel
// is (83, 64).
constexpr RECT kPage{16, 15, 16 + kPageWidth, 15 + kPageHeight};

class PreviewPictures : public FeatureDialogTest {
 protected:
  void SetUp() override {
    // The base class has to run first, since the settings below are written through its context.
    FeatureDialogTest::SetUp();
    // Text, face, style, decoration, colour, density, angle, points, image, scale, position,
    // repeat, opaque.
    block_ = {8,
              item::wdmWmChar,
              item::wdmWmFontName,
              item::wdmWmFontStyle,
              0,
              item::wdmWmColor,
              item::wdmWmDensity,
              item::wdmWmAngle,
              item::wdmWmFontPoint,
              item::wdmWmImage,
              0,
              item::wdmWmPosi,
              item::wdmWmPosiTile,
              item::wdmWmOpaque};
    // The control only points into the vector, so block_ must keep its size and outlive each draw
    // that uses control_.
    control_.params = block_.data();
    Set(item::zdmFuncSelectWaterMark, 1);
    Set(item::zdmWmKind, 1);
    ItemDescSetString(context_, ItemFind(context_, item::wdmWmChar), u"DRAFT");
    Set(item::wdmWmFontPoint, 150);
    Set(item::wdmWmDensity, 60);
    Set(item::wdmWmPosi, 0);
    Set(item::wdmWmPosiTile, 0);
    Set(item::wdmWmOpaque, 0);
  }
  void Set(int id, std::int32_t value) { ItemSetValue(context_, id, value); }
  // Draws on a fresh white picture at each call, so the pixels returned depend on the current
  // settings and not on an earlier drawing. A draw that reports anything but 1 fails the test
  // here.
  std::vector<COLORREF> Watermark() {
    Picture picture;
    EXPECT_EQ(ui::PreviewDrawWatermark(context_, &control_, picture.dc(), kPageWidth, kPageHeight, &kPage), 1);
    return picture.Pixels();
  }

  std::vector<std::uint16_t> block_;
  UiControl control_{};
};

TEST(PreviewRotation, TablesHoldRoundedHundredths) {
  // Values are hundredths rounded to the nearest whole: the cosine of 30 degrees, 0.866, becomes
  // 87. A negative angle is accepted too, and -90 gives the same pair as 270.
  struct Case {
    int degrees, sine, cosine;
  } cases[] = {{0, 0, 100}, {30, 50, 87}, {45, 71, 71}, {90, 100, 0}, {210, -50, -87}, {270, -100, 0}, {-90, -100, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(ui::PreviewSine(c.degrees), c.sine) << c.degrees;
    EXPECT_EQ(ui::PreviewCosine(c.degrees), c.cosine) << c.degrees;
  }
}

// A4 at 600 dpi has a shorter side of 4961 dots, 8 whole inches.
TEST(PreviewRotation, SmallFontsKeepAHeightThatShows) {
  // Upright text keeps a height of at least 2 even at 0 points, while the small turned samples get
  // 3. At 72 points the height is 6, above that minimum.
  struct Case {
    int points, angle, height;
  } cases[] = {{10, 0, 2}, {10, 45, 3}, {72, 0, 6}, {30, 90, 3}, {0, 0, 2}};
  for (const Case& c : cases)
    EXPECT_EQ(ui::PreviewFontHeight(c.points, 4961, 600, c.angle), c.height) << c.points << " " << c.angle;
}

TEST_F(PreviewPictures, TheWatermarkFollowsItsSettings) {
  const std::vector<COLORREF> upright = Watermark();
  Picture blank;
  EXPECT_NE(upright, blank.Pixels());
  Set(item::wdmWmAngle, 45);
  const std::vector<COLORREF> turned = Watermark();
  EXPECT_NE(turned, upright);
  // The angle goes back before the colour changes, so the next difference can come from the colour
  // alone.
  Set(item::wdmWmAngle, 0);
  Set(item::wdmWmColor, 1);
  EXPECT_NE(Watermark(), upright);
  Set(item::wdmWmColor, 0);
  // With both settings back at 0 the first picture must return exactly. SetUp sets neither, so
  // this also relies on the context starting with an angle and colour that draw like 0.
  EXPECT_EQ(Watermark(), upright);
}

TEST_F(PreviewPictures, NothingIsDrawnWithoutTheWatermarkOrItsItems) {
  Picture picture;
  const std::vector<COLORREF> before = picture.Pixels();
  Set(item::zdmFuncSelectWaterMark, 0);
  EXPECT_EQ(ui::PreviewDrawWatermark(context_, &control_, picture.dc(), kPageWidth, kPageHeight, &kPage), 0);
  // Switched on again so that the next refusal is due to the control, whose params pointer is
  // null.
  Set(item::zdmFuncSelectWaterMark, 1);
  UiControl bare{};
  EXPECT_EQ(ui::PreviewDrawWatermark(context_, &bare, picture.dc(), kPageWidth, kPageHeight, &kPage), 0);
  // Both refused calls share one picture, so a stray pixel from either would show here.
  EXPECT_EQ(picture.Pixels(), before);
}

TEST_F(PreviewPictures, TheCopyGuardTintsThePrintedPageAndWritesTheCopiedOne) {
  Set(item::zdmFuncSelectCopyProtect, 1);
  Set(item::zdmCopyProtectFuncSelectCopyGuard, 0);
  Set(item::zdmCopyProtectDensity, 3);
  Set(item::zdmCopyProtectColor, 0);
  ItemDescSetString(context_, ItemFind(context_, item::zdmCopyProtectChar), u"COPY");
  Set(item::zdmCopyProtectFontPoint, 200);
  Set(item::zdmCopyProtectFuncSelectRepeat, 1);

  // No params are given: the control's id alone decides which copy-guard preview is drawn, 2931
  // for the printed page and 2943 for the copied one.
  UiControl printed{};
  printed.control_id = 2931;
  Picture tint;
  EXPECT_EQ(ui::PreviewDrawCopyGuard(context_, &printed, tint.dc(), kPageWidth, kPageHeight, &kPage), 1);
  // One colour over the whole inner area means that neither text nor white paper shows through. At
  // density 3 with colour 0 it is a grey of 102 in each channel.
  EXPECT_EQ(tint.AreaColours(), std::set<COLORREF>{RGB(102, 102, 102)});

  UiControl copied{};
  copied.control_id = 2943;
  Picture copy;
  EXPECT_EQ(ui::PreviewDrawCopyGuard(context_, &copied, copy.dc(), kPageWidth, kPageHeight, &kPage), 1);
  EXPECT_GT(copy.AreaColours().size(), 1u);

  UiControl other{};
  other.control_id = 2039;
  Picture untouched;
  const std::vector<COLORREF> before = untouched.Pixels();
  EXPECT_EQ(ui::PreviewDrawCopyGuard(context_, &other, untouched.dc(), kPageWidth, kPageHeight, &kPage), 0);
  // The printed control drew with the function on, so its refusal now can only come from the
  // switch.
  Set(item::zdmFuncSelectCopyProtect, 0);
  EXPECT_EQ(ui::PreviewDrawCopyGuard(context_, &printed, untouched.dc(), kPageWidth, kPageHeight, &kPage), 0);
  EXPECT_EQ(untouched.Pixels(), before);
}

}  // namespace
}  // namespace zema::testing
