// The hot spots of the Basic page's pictures: the tray row lookup over show-if, condition and
// offset settings, the hint that names the tray under the pointer, the click that picks that tray
// in its list, and the hand over another picture only where its options' parts lie, its linked
// control is usable and no window lies above it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "controls/control_values.h"
#include "controls/picture_hotspots.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "page_fixture.h"
#include "pages/hint_popup.h"
#include "pages/picture_placement.h"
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
    // The pictures at the size the Basic page gives them, clear of the other controls (which
    // this page stacks in one column).
    MoveWindow(Control(ui::kSourcePicture)->window, 200, 10, 75, 39, FALSE);
    MoveWindow(Control(ui::kOutputPicture)->window, 200, 60, 75, 39, FALSE);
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

// A picture linked to a control shows the hand only over the parts of its options, while a
// control it would pick can be used, and not where a window lies above it. No picture of the
// sample pages is linked, so the orientation picture is made one: it shows the printer's
// options and picks the orientation buttons.
TEST_F(TrayHotspots, AnotherPictureIsHotOnlyOverItsOptionsParts) {
  constexpr int kOrientationPicture = 3536, kPrinterPicture = 2039, kPortrait = 2026;
  UiControl* picture = Control(kOrientationPicture);
  ASSERT_TRUE(picture && picture->window);
  picture->type = 2;
  picture->node = Control(kPrinterPicture)->node;
  picture->linked_control = Control(kPortrait)->symbol;
  // The parts of the options together, and the picture a little larger than they are.
  RECT parts{};
  ui::ForEachVisibleOption(context_, ui::ControlOptionNode(context_, picture), [&](std::uint16_t id, ImageRecord) {
    if (const PicturePartRow* row = ui::ResPicturePartOf(id)) {
      const RECT part{row->x, row->y, row->x + row->width, row->y + row->height};
      UnionRect(&parts, &parts, &part);
    }
  });
  ASSERT_FALSE(IsRectEmpty(&parts)) << "the printer's pictures have parts";
  MoveWindow(picture->window, 300, 10, parts.right + 20, parts.bottom + 20, FALSE);
  if (!context_->work->hand_cursor) context_->work->hand_cursor = LoadCursorW(nullptr, IDC_HAND);
  const POINT on_part{parts.left + 1, parts.top + 1}, beside{parts.right + 5, parts.bottom + 5};

  enum Above { kNothing, kPageWindow, kLaterControl };
  const struct {
    const char* what;
    POINT at;
    bool buttons_off;
    Above above;
    bool hand;
  } cases[] = {
      {"over a part", on_part, false, kNothing, true},
      {"beside the parts", beside, false, kNothing, false},
      {"the buttons disabled", on_part, true, kNothing, false},
      {"a window of the page above it", on_part, false, kPageWindow, false},
      {"a later control above it", on_part, false, kLaterControl, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<UiControl*, std::uint16_t>> buttons;
    // The buttons of the symbol on every page: the link finds the first usable one anywhere.
    PageTable* pages = ContextPages(context_);
    for (int p = 0; pages && p < pages->count; ++p)
      for (int i = 0; i < pages->rows[p].control_count; ++i)
        if (pages->rows[p].controls[i].symbol == picture->linked_control) {
          UiControl* button = &pages->rows[p].controls[i];
          buttons.emplace_back(button, button->state);
        }
    ASSERT_FALSE(buttons.empty());
    if (c.buttons_off)
      for (auto& [button, state] : buttons) button->state = 1 << 2;
    POINT screen = c.at;
    ClientToScreen(picture->window, &screen);
    POINT in_page = screen;
    ScreenToClient(page_->window, &in_page);
    HWND cover = nullptr;
    RECT moved_from{};
    UiControl* later = nullptr;
    if (c.above == kPageWindow) {
      cover = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, in_page.x - 2, in_page.y - 2, 6, 6,
                              page_->window, nullptr, nullptr, nullptr);
      ASSERT_NE(cover, nullptr);
    } else if (c.above == kLaterControl) {
      for (UiControl* next = picture + 1; next < page_->controls + page_->control_count && !later; ++next)
        if (next->window && next->type != 104 && !ControlIsHidden(next) && IsWindowVisible(next->window)) later = next;
      ASSERT_NE(later, nullptr);
      GetWindowRect(later->window, &moved_from);
      MoveWindow(later->window, in_page.x - 2, in_page.y - 2, 6, 6, FALSE);
    }
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    SetCursor(arrow);
    context_->work->saved_cursor = nullptr;
    SendMessageW(picture->window, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    EXPECT_EQ(GetCursor() == context_->work->hand_cursor, c.hand);
    if (cover) DestroyWindow(cover);
    if (later) {
      POINT back{moved_from.left, moved_from.top};
      ScreenToClient(page_->window, &back);
      MoveWindow(later->window, back.x, back.y, moved_from.right - moved_from.left, moved_from.bottom - moved_from.top,
                 FALSE);
    }
    for (auto& [button, state] : buttons) button->state = state;
  }
}

}  // namespace
}  // namespace zema::testing
