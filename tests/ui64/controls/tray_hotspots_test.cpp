// The trays of the Basic page's tray pictures: the row lookup over show-if, condition and offset
// settings, the hint that names the tray under the pointer, and the click that picks that tray in
// its list.
#include <gtest/gtest.h>

#include <string>

#include "controls/picture_hotspots.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "page_fixture.h"
#include "pages/hint_popup.h"
#include "winsim/testing.h"

namespace zema::testing {
namespace {

// A setting that is on or off: the upper output tray installed.
constexpr int kDuplex = item::zdmOutputOptionTypeUpperBin;

class TrayHotspots : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    winsim::testing::FreezeClock(100000);
    BuildPage(1002, true);
    // The pictures at the size the Basic page gives them.
    for (int id : {ui::kSourcePicture, ui::kOutputPicture}) {
      RECT r{};
      GetWindowRect(Control(id)->window, &r);
      POINT at{r.left, r.top};
      ScreenToClient(page_->window, &at);
      MoveWindow(Control(id)->window, at.x, at.y, 75, 39, FALSE);
    }
  }
  void TearDown() override {
    ui::PageRemoveHint(context_);
    winsim::testing::ThawClock();
    PageTest::TearDown();
  }
  // The pointer arriving over a point of a picture, as the system delivers it: the hit test in
  // screen coordinates, then the move; a click adds the press and release.
  void Point(int id, POINT at) {
    HWND window = Control(id)->window;
    POINT screen = at;
    ClientToScreen(window, &screen);
    SetCursorPos(screen.x, screen.y);
    SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    PumpPageMessages();
  }
  void Click(int id, POINT at) {
    Point(id, at);
    PostMessageW(Control(id)->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    PostMessageW(Control(id)->window, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    PumpPageMessages();
  }
  // The text the picture's hint shows: its string id, which is the tray's option id (this
  // context has no resource library to load the text itself).
  int HintOf(int id) { return Control(id)->hint_string; }
  std::u16string Selected(int list) {
    HWND window = Control(list)->window;
    const LRESULT row = SendMessageW(window, CB_GETCURSEL, 0, 0);
    char16_t text[128] = {};
    if (row >= 0) SendMessageW(window, CB_GETLBTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
    return text;
  }
};

TEST_F(TrayHotspots, RowsCountByTheirSettingsAndMoveByTheirOffsets) {
  static constexpr HotspotOffset kShift[] = {{kDuplex, 5, 7}, {0, 0, 0}};
  static constexpr HotspotRow kRows[] = {
      {1, 0, 0, 10, 10, kDuplex, 100, 0, 0, nullptr},        // only while duplex is on
      {2, 0, 0, 10, 10, 0, 101, kDuplex, 0, nullptr},        // only while duplex is off
      {3, 20, 0, 30, 10, 0, 102, 0, 0, kShift},              // moved while duplex is on
      {4, 0, 20, -10, 30, 0, 103, 0, 0, nullptr},            // measured from the right edge
      {5, 40, 0, 50, 10, 0, 0, 0, 0, nullptr},               // after the end: never found
  };
  struct Case {
    int duplex;
    POINT point;
    int value;  // 0 = none
    RECT spot;
  };
  const Case cases[] = {
      {1, {0, 0}, 100, {0, 0, 10, 10}},     {0, {9, 9}, 101, {0, 0, 10, 10}},
      {0, {10, 5}, 0, {}},                  {0, {20, 0}, 102, {20, 0, 30, 10}},
      {1, {20, 0}, 0, {}},                  {1, {25, 7}, 102, {25, 7, 35, 17}},
      {1, {-1, 20}, 103, {0, 20, -10, 30}}, {1, {-10, 29}, 103, {0, 20, -10, 30}},
      {1, {-11, 25}, 0, {}},                {1, {0, 20}, 0, {}},
      {1, {45, 5}, 0, {}},
  };
  ModelItem* duplex = ItemFind(context_, kDuplex);
  ASSERT_NE(duplex, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "duplex " << c.duplex << " at " << c.point.x << "," << c.point.y);
    ItemDescSetValue(context_, duplex, ItemUiToValue(context_, duplex, c.duplex ? 1 : 0));
    ASSERT_EQ(ItemGetUiValue(context_, kDuplex, nullptr) == 1, c.duplex == 1);
    RECT spot{};
    const HotspotRow* row = ui::PageFindHotspot(context_, &spot, c.point, kRows);
    EXPECT_EQ(row ? row->value : 0, c.value);
    if (!row) continue;
    EXPECT_EQ(spot.left, c.spot.left);
    EXPECT_EQ(spot.top, c.spot.top);
    EXPECT_EQ(spot.right, c.spot.right);
    EXPECT_EQ(spot.bottom, c.spot.bottom);
  }
}

TEST_F(TrayHotspots, ThePointerOverEachTrayNamesItAndAClickPicksIt) {
  struct Tray {
    POINT point;
    int hint;
    const char16_t* name;
  };
  // The page has no resource library, so its lists show the model's own texts of the trays: the
  // printer-language keywords.
  const Tray trays[] = {{{5, 20}, 4, u"MANUAL"}, {{40, 5}, 2, u"TRAY1"}, {{40, 30}, 3, u"TRAY2"}};
  for (const Tray& tray : trays) {
    SCOPED_TRACE(std::string(tray.name, tray.name + std::char_traits<char16_t>::length(tray.name)));
    Point(ui::kSourcePicture, tray.point);
    EXPECT_EQ(HintOf(ui::kSourcePicture), tray.hint);
    EXPECT_NE(Selected(ui::kSourceList), tray.name);
    Click(ui::kSourcePicture, tray.point);
    EXPECT_EQ(Selected(ui::kSourceList), tray.name);
  }
  // Beside the trays the picture offers nothing and a click changes nothing.
  Click(ui::kSourcePicture, POINT{74, 38});
  EXPECT_EQ(HintOf(ui::kSourcePicture), 0);
  EXPECT_EQ(Selected(ui::kSourceList), u"TRAY2");
}

TEST_F(TrayHotspots, AnOutputTrayCountsOnlyWhileItIsInstalled) {
  // Measured from the picture's right edge: the standard tray below, the upper tray above it.
  const POINT standard{70, 30}, upper{70, 5};
  Click(ui::kOutputPicture, standard);
  EXPECT_EQ(HintOf(ui::kOutputPicture), 339);
  EXPECT_EQ(Selected(ui::kOutputList), u"STANDARD");
  Point(ui::kOutputPicture, upper);
  EXPECT_EQ(HintOf(ui::kOutputPicture), 0);
}

}  // namespace
}  // namespace zema::testing
