// The hint pop-up over a combo box of the Basic page built as a dialog, on the test clock: made
// hidden when the pointer arrives, shown one second later while the pointer is still there and
// the focus is in the page, kept while the pointer moves over the same entry, gone when it moves
// elsewhere or the value changes; near the screen's edge it is moved inside with its margins.
#include <gtest/gtest.h>

#include <string>

#include "../controls/page_fixture.h"
#include "controls/value_change.h"
#include "pages/hint_popup.h"
#include "winsim/testing.h"

namespace zema::testing {
namespace {

constexpr int kPaperCombo = 2017, kCopiesEdit = 3524;

class HintPopup : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    winsim::testing::FreezeClock(100000);
    BuildPage(1002, true);
    // The hint of a combo box names its selected entry.
    SendMessageW(Control(kPaperCombo)->window, CB_SETCURSEL, 1, 0);
  }
  void TearDown() override {
    ui::PageRemoveHint(context_);
    winsim::testing::ThawClock();
    PageTest::TearDown();
  }
  // The centre of a control in page coordinates; the pointer is put there on the screen too.
  POINT PointAt(int id) {
    RECT r{};
    GetWindowRect(Control(id)->window, &r);
    POINT screen{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    SetCursorPos(screen.x, screen.y);
    POINT at = screen;
    ScreenToClient(page_->window, &at);
    return at;
  }
  // The pointer over a control: the control is asked where the pointer is, as the system asks.
  void MoveTo(int id) {
    PointAt(id);
    POINT screen{};
    GetCursorPos(&screen);
    SendMessageW(Control(id)->window, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
  }
  void Wait(DWORD ms) {
    winsim::testing::AdvanceClock(ms);
    PumpPageMessages();
  }
  HWND Hint() { return context_->work->hint_window; }
};

TEST_F(HintPopup, ShowsAfterOneSecondAndGoesWhenThePointerLeaves) {
  SetFocus(Control(kPaperCombo)->window);
  MoveTo(kPaperCombo);
  HWND hint = Hint();
  ASSERT_NE(hint, nullptr);
  EXPECT_FALSE(IsWindowVisible(hint));
  Wait(999);
  EXPECT_FALSE(IsWindowVisible(hint));
  MoveTo(kPaperCombo);  // the same entry: the same hint
  EXPECT_EQ(Hint(), hint);
  Wait(1);
  EXPECT_TRUE(IsWindowVisible(hint));
  char16_t text[64] = {}, entry[64] = {};
  GetWindowTextW(hint, text, 64);
  GetWindowTextW(Control(kPaperCombo)->window, entry, 64);
  const LRESULT row = SendMessageW(Control(kPaperCombo)->window, CB_GETCURSEL, 0, 0);
  SendMessageW(Control(kPaperCombo)->window, CB_GETLBTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(entry));
  EXPECT_EQ(std::u16string(text), std::u16string(entry));
  EXPECT_FALSE(std::u16string(text).empty());

  MoveTo(kCopiesEdit);  // a control without a hint
  EXPECT_EQ(Hint(), nullptr);
  EXPECT_FALSE(IsWindow(hint));
}

TEST_F(HintPopup, ShowsNothingWhileTheFocusIsInAnotherWindow) {
  HWND elsewhere = CreateWindowExW(0, u"Edit", u"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  SetFocus(elsewhere);
  MoveTo(kPaperCombo);
  ASSERT_NE(Hint(), nullptr);
  Wait(1000);
  EXPECT_FALSE(IsWindowVisible(Hint()));
  DestroyWindow(elsewhere);
}

TEST_F(HintPopup, ThePointerGoneWhenTheTimerFiresShowsNothing) {
  SetFocus(Control(kPaperCombo)->window);
  MoveTo(kPaperCombo);
  PointAt(kCopiesEdit);  // the pointer moved on without a message to the page
  Wait(1000);
  ASSERT_NE(Hint(), nullptr);
  EXPECT_FALSE(IsWindowVisible(Hint()));
}

// A value change takes a shown hint away: it described the value as it was.
TEST_F(HintPopup, AValueChangeTakesTheShownHintAway) {
  SetFocus(Control(kPaperCombo)->window);
  MoveTo(kPaperCombo);
  Wait(1000);
  ASSERT_NE(Hint(), nullptr);
  ASSERT_TRUE(IsWindowVisible(Hint()));
  ui::ControlSetValue(context_, page_, Control(kCopiesEdit), 3);
  EXPECT_EQ(Hint(), nullptr);
}

// Anchors past the right and bottom edges of the screen: the box keeps 16 pixels from the
// right and 12 from the bottom.
TEST_F(HintPopup, StaysInsideTheScreen) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  POINT far{width - 2, height - 2};
  ScreenToClient(page_->window, &far);
  ui::PageShowHint(context_, Control(kPaperCombo), page_->window, far.x, far.y, 0);
  ASSERT_NE(Hint(), nullptr);
  RECT box{};
  GetWindowRect(Hint(), &box);
  EXPECT_EQ(box.right - 8 + 16, width);
  EXPECT_EQ(box.bottom - 6 + 12, height);
}

}  // namespace
}  // namespace zema::testing
