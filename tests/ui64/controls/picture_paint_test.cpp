// A picture control's paint leaves out the windows above it that overlap it: dialog controls do
// not clip their siblings, so without that the picture would paint over a label lying on it.
#include <gtest/gtest.h>

#include <vector>

#include "page_fixture.h"
#include "winsim/testing.h"

namespace zema::testing {
namespace {

constexpr int kPicture = 2067;
constexpr COLORREF kMarker = RGB(1, 2, 3);
// Where the picture is put for the test: away from the page's other controls.
constexpr RECT kPlace{600, 400, 675, 439};

using PicturePaint = PageTest;

TEST_F(PicturePaint, SiblingsAboveThatOverlapThePictureKeepTheirPart) {
  struct Sibling {
    RECT rect;  // page client coordinates
    bool above;
    bool visible;
  };
  struct Case {
    const char* what;
    std::vector<Sibling> siblings;
    std::vector<POINT> kept, painted;  // picture client coordinates
  };
  const Case cases[] = {
      {"no sibling", {}, {}, {{5, 5}, {70, 30}}},
      {"a label above over the left part", {{{590, 395, 620, 445}, true, true}}, {{0, 0}, {19, 38}}, {{20, 0}, {70, 30}}},
      {"a label above over a corner inside", {{{660, 430, 700, 460}, true, true}}, {{60, 30}, {74, 38}}, {{59, 30}, {60, 29}}},
      {"the same label below the picture", {{{590, 395, 620, 445}, false, true}}, {}, {{0, 0}, {19, 38}, {70, 30}}},
      {"a hidden label above", {{{590, 395, 620, 445}, true, false}}, {}, {{0, 0}, {19, 38}}},
      {"a frame above round the whole picture", {{{590, 390, 690, 450}, true, true}}, {}, {{0, 0}, {74, 38}}},
      {"two labels above", {{{590, 395, 610, 445}, true, true}, {{665, 395, 690, 445}, true, true}},
       {{0, 0}, {9, 38}, {65, 0}, {74, 38}}, {{10, 10}, {64, 10}}},
  };
  BuildPage(1002, true);
  HWND picture = Control(kPicture)->window;
  ASSERT_NE(picture, nullptr);
  MoveWindow(picture, kPlace.left, kPlace.top, kPlace.right - kPlace.left, kPlace.bottom - kPlace.top, FALSE);
  ShowWindow(page_->window, SW_SHOW);
  ShowWindow(picture, SW_SHOW);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<HWND> made;
    for (const Sibling& s : c.siblings) {
      HWND sibling = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | (s.visible ? WS_VISIBLE : 0), s.rect.left,
                                     s.rect.top, s.rect.right - s.rect.left, s.rect.bottom - s.rect.top,
                                     page_->window, nullptr, nullptr, nullptr);
      ASSERT_NE(sibling, nullptr);
      SetWindowPos(sibling, s.above ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      made.push_back(sibling);
    }
    // What the picture's pixels held before its paint.
    HDC dc = GetDC(picture);
    RECT all{0, 0, kPlace.right - kPlace.left, kPlace.bottom - kPlace.top};
    HBRUSH marker = CreateSolidBrush(kMarker);
    FillRect(dc, &all, marker);
    DeleteObject(marker);
    ReleaseDC(picture, dc);
    SendMessageW(picture, WM_PAINT, 0, 0);
    dc = GetDC(picture);
    for (const POINT& p : c.kept) EXPECT_EQ(GetPixel(dc, p.x, p.y), kMarker) << "kept " << p.x << "," << p.y;
    for (const POINT& p : c.painted) EXPECT_NE(GetPixel(dc, p.x, p.y), kMarker) << "painted " << p.x << "," << p.y;
    ReleaseDC(picture, dc);
    for (HWND sibling : made) DestroyWindow(sibling);
  }
}

}  // namespace
}  // namespace zema::testing
