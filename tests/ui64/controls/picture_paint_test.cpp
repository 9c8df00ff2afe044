// The paint of a control the driver draws itself (a picture, a slider) leaves out the windows
// above it that overlap it: dialog controls do not clip their siblings, so without that the
// control would paint over a label lying on it.
#include <gtest/gtest.h>

#include <vector>

#include "page_fixture.h"
#include "winsim/testing.h"

namespace zema::testing {
namespace {

constexpr COLORREF kMarker = RGB(1, 2, 3);
// Where the control is put for the test: away from the page's other controls.
constexpr RECT kPlace{600, 400, 675, 439};

// A control that paints itself: the tray picture of the basic page, and the brightness slider
// of the colour-balance page with its track picture.
struct Painter {
  const char* what;
  int page;
  int control;
  std::uint16_t type;  // 0: as the page has it
  const std::uint16_t* params;
};
constexpr std::uint16_t kSliderBlock[] = {3, 1, 10, 6162};
const Painter kPainters[] = {
    {"picture", 1002, 2067, 0, nullptr},
    {"slider", 1038, 2264, 84, kSliderBlock},
};

struct Sibling {
  RECT rect;  // page client coordinates
  bool above;
  bool visible;
};
struct Case {
  const char* what;
  std::vector<Sibling> siblings;
  std::vector<POINT> kept, painted;  // control client coordinates
};
const Case kCases[] = {
    {"no sibling", {}, {}, {{5, 5}, {70, 30}}},
    {"a label above over the left part", {{{590, 395, 620, 445}, true, true}}, {{0, 0}, {19, 38}}, {{20, 0}, {70, 30}}},
    {"a label above over a corner inside", {{{660, 430, 700, 460}, true, true}}, {{60, 30}, {74, 38}}, {{59, 30}, {60, 29}}},
    {"the same label below the control", {{{590, 395, 620, 445}, false, true}}, {}, {{0, 0}, {19, 38}, {70, 30}}},
    {"a hidden label above", {{{590, 395, 620, 445}, true, false}}, {}, {{0, 0}, {19, 38}}},
    {"a frame above round the whole control", {{{590, 390, 690, 450}, true, true}}, {}, {{0, 0}, {74, 38}}},
    {"two labels above", {{{590, 395, 610, 445}, true, true}, {{665, 395, 690, 445}, true, true}},
     {{0, 0}, {9, 38}, {65, 0}, {74, 38}}, {{10, 10}, {64, 10}}},
};

class ControlPaint : public PageTest {
 protected:
  // Builds the painter's page with the control at kPlace, shown.
  HWND Place(const Painter& painter) {
    if (painter.type) {
      UiControl* control = ui::ControlFindOnPage(PageFind(context_, painter.page), painter.control);
      if (!control) return nullptr;
      control->type = painter.type;
      control->params = painter.params;
    }
    BuildPage(painter.page, true);
    HWND window = Control(painter.control)->window;
    if (!window) return nullptr;
    if (painter.params) SendMessageW(window, SBM_SETRANGE, 0, 100);
    MoveWindow(window, kPlace.left, kPlace.top, kPlace.right - kPlace.left, kPlace.bottom - kPlace.top, FALSE);
    ShowWindow(page_->window, SW_SHOW);
    ShowWindow(window, SW_SHOW);
    return window;
  }
  // Paints the control over its pixels filled with the marker, with the case's siblings made.
  void Check(HWND window, const Case& c) {
    std::vector<HWND> made;
    for (const Sibling& s : c.siblings) {
      HWND sibling = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | (s.visible ? WS_VISIBLE : 0), s.rect.left,
                                     s.rect.top, s.rect.right - s.rect.left, s.rect.bottom - s.rect.top,
                                     page_->window, nullptr, nullptr, nullptr);
      ASSERT_NE(sibling, nullptr);
      SetWindowPos(sibling, s.above ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      made.push_back(sibling);
    }
    HDC dc = GetDC(window);
    RECT all{0, 0, kPlace.right - kPlace.left, kPlace.bottom - kPlace.top};
    HBRUSH marker = CreateSolidBrush(kMarker);
    FillRect(dc, &all, marker);
    DeleteObject(marker);
    ReleaseDC(window, dc);
    SendMessageW(window, WM_PAINT, 0, 0);
    dc = GetDC(window);
    for (const POINT& p : c.kept) EXPECT_EQ(GetPixel(dc, p.x, p.y), kMarker) << "kept " << p.x << "," << p.y;
    for (const POINT& p : c.painted) EXPECT_NE(GetPixel(dc, p.x, p.y), kMarker) << "painted " << p.x << "," << p.y;
    ReleaseDC(window, dc);
    for (HWND sibling : made) DestroyWindow(sibling);
  }
};

TEST_F(ControlPaint, SiblingsAboveThatOverlapTheControlKeepTheirPart) {
  for (const Painter& painter : kPainters) {
    SCOPED_TRACE(painter.what);
    HWND window = Place(painter);
    ASSERT_NE(window, nullptr);
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.what);
      Check(window, c);
    }
    DestroyPageWindows(page_);
  }
}

}  // namespace
}  // namespace zema::testing
