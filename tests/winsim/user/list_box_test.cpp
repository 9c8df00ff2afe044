// A list box's vertical bar and height: the bar shows at the right edge only when the entries
// overflow (greyed, still shown, with LBS_DISABLENOSCROLL), the client area and the rows end
// left of it, a press on its arrows or shaft moves the top index, and a list is made a whole
// number of rows high unless it has LBS_NOINTEGRALHEIGHT.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "winsim/testing.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace {

constexpr LONG kBar = 17;  // SM_CXVSCROLL

// What the parent of owner-drawn lists is asked and told.
struct ParentLog {
  UINT row_height = 0;  // answer to WM_MEASUREITEM; 0 leaves the proposed height
  std::vector<RECT> drawn;
};
ParentLog* g_log = nullptr;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_MEASUREITEM && g_log && g_log->row_height) {
    reinterpret_cast<MEASUREITEMSTRUCT*>(lparam)->itemHeight = g_log->row_height;
    return TRUE;
  }
  if (msg == WM_DRAWITEM && g_log) {
    g_log->drawn.push_back(reinterpret_cast<DRAWITEMSTRUCT*>(lparam)->rcItem);
    return TRUE;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

class ListBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winsim::testing::ResetUserScript();
    g_log = &log_;
    WNDCLASSW wc{};
    wc.lpfnWndProc = ParentProc;
    wc.lpszClassName = u"ListBoxTestParent";
    RegisterClassW(&wc);
    parent_ = CreateWindowExW(0, u"ListBoxTestParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr,
                              nullptr, nullptr);
  }
  void TearDown() override {
    DestroyWindow(parent_);
    UnregisterClassW(u"ListBoxTestParent", nullptr);
    g_log = nullptr;
  }
  HWND Make(DWORD style, LONG height, int entries) {
    HWND list = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE | style, 10, 10, 100, height, parent_,
                                reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(7)), nullptr, nullptr);
    for (int i = 0; i < entries; ++i) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Tray"));
    return list;
  }
  static LONG ClientWidth(HWND list) {
    RECT c{};
    GetClientRect(list, &c);
    return c.right;
  }
  static LONG WindowHeight(HWND list) {
    RECT r{};
    GetWindowRect(list, &r);
    return r.bottom - r.top;
  }
  // A point on the bar, `from_bottom` pixels above the list's lower edge (screen coordinates).
  static POINT OnBar(HWND list, LONG from_bottom) {
    RECT r{};
    GetWindowRect(list, &r);
    return POINT{r.right - kBar / 2, r.bottom - from_bottom};
  }
  static int TopIndex(HWND list) { return static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0)); }
  ParentLog log_;
  winsim::testing::TestMachine machine_;
  HWND parent_ = nullptr;
};

// The bar takes its width from the client area only while it shows; LBS_DISABLENOSCROLL keeps
// it, greyed, when everything fits. The picture shows its arrows dark when it scrolls and grey
// when it does not.
TEST_F(ListBoxTest, TheBarShowsOnlyWhenTheEntriesOverflow) {
  struct Case {
    const char* name;
    DWORD style;
    int entries;
    bool bar;
    bool greyed;
  };
  const Case cases[] = {
      {"fits", WS_VSCROLL, 3, false, false},
      {"fits exactly", WS_VSCROLL, 4, false, false},
      {"overflows", WS_VSCROLL, 5, true, false},
      {"overflows, bordered", WS_VSCROLL | WS_BORDER, 4, true, false},
      {"fits, kept greyed", WS_VSCROLL | LBS_DISABLENOSCROLL, 3, true, true},
      {"overflows without WS_VSCROLL", 0, 9, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND list = Make(c.style | LBS_NOINTEGRALHEIGHT, 64, c.entries);  // four rows of 16
    const LONG border = (c.style & WS_BORDER) ? 2 : 0;
    EXPECT_EQ(ClientWidth(list), 100 - border - (c.bar ? kBar : 0));
    RECT row{};
    SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    EXPECT_EQ(row.right, ClientWidth(list));
    const POINT bar = OnBar(list, 30);
    EXPECT_EQ(SendMessageW(list, WM_NCHITTEST, 0, MAKELPARAM(bar.x, bar.y)), c.bar ? HTVSCROLL : HTCLIENT);

    const auto picture = winsim::testing::PaintWindowPicture(parent_);
    RECT r{};
    GetWindowRect(list, &r);
    // The arrow at the bottom: black to scroll; greyed, etched (the shadow-coloured glyph over a
    // highlight copy one pixel down and right).
    int dark = 0, etched = 0;
    for (LONG y = r.bottom - border / 2 - kBar; y < r.bottom - border / 2; ++y)
      for (LONG x = r.right - border / 2 - kBar; x < r.right - border / 2; ++x) {
        dark += picture.At(x, y) == GetSysColor(COLOR_BTNTEXT);
        etched += picture.At(x, y) == GetSysColor(COLOR_3DSHADOW) &&
                  picture.At(x + 1, y + 1) == GetSysColor(COLOR_3DHILIGHT);
      }
    EXPECT_EQ(dark > 0, c.bar && !c.greyed) << "arrow drawn to scroll";
    EXPECT_EQ(etched > 0, c.greyed) << "arrow drawn greyed";
    DestroyWindow(list);
  }
}

// The bar comes and goes with the entries, and its thumb follows the top index and the rows
// in view.
TEST_F(ListBoxTest, TheBarFollowsTheEntriesAndTheTopIndex) {
  HWND list = Make(WS_VSCROLL, 64, 10);
  SendMessageW(list, LB_SETTOPINDEX, 5, 0);
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &info));
  EXPECT_EQ(info.nMin, 0);
  EXPECT_EQ(info.nMax, 9);
  EXPECT_EQ(info.nPage, 4u);
  EXPECT_EQ(info.nPos, 5);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(ClientWidth(list), 100);
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Tray"));
  EXPECT_EQ(ClientWidth(list), 100);
  for (int i = 0; i < 4; ++i) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Tray"));
  EXPECT_EQ(ClientWidth(list), 100 - kBar);
  SendMessageW(list, LB_DELETESTRING, 0, 0);
  EXPECT_EQ(ClientWidth(list), 100);
}

// The parent draws owner-drawn rows in rectangles that end where the bar begins.
TEST_F(ListBoxTest, OwnerDrawnRowsEndAtTheBar) {
  log_.row_height = 20;
  for (const int entries : {3, 6}) {
    SCOPED_TRACE(entries);
    HWND list = Make(WS_VSCROLL | LBS_OWNERDRAWFIXED, 100, entries);  // five rows of 20
    log_.drawn.clear();
    winsim::testing::PaintWindowPicture(parent_);
    ASSERT_EQ(log_.drawn.size(), static_cast<size_t>(std::min(entries, 5)));
    for (const RECT& row : log_.drawn) {
      EXPECT_EQ(row.left, 0);
      EXPECT_EQ(row.right, entries > 5 ? 100 - kBar : 100);
      EXPECT_EQ(row.bottom - row.top, 20);
    }
    DestroyWindow(list);
  }
}

// A list is cut to whole rows (of the measured height for fixed owner-drawn rows) when it is
// made; LBS_NOINTEGRALHEIGHT and variable rows keep the height given.
TEST_F(ListBoxTest, AListIsMadeAWholeNumberOfRowsHigh) {
  struct Case {
    const char* name;
    DWORD style;
    UINT row;
    LONG given;
    LONG kept;
  };
  const Case cases[] = {
      {"plain", 0, 0, 50, 48},
      {"plain, whole already", 0, 0, 64, 64},
      {"bordered: the client area is cut", WS_BORDER, 0, 53, 50},
      {"no integral height", LBS_NOINTEGRALHEIGHT, 0, 50, 50},
      {"owner-drawn fixed", LBS_OWNERDRAWFIXED, 20, 70, 60},
      {"owner-drawn fixed, no integral height", LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT, 20, 70, 70},
      {"owner-drawn variable", LBS_OWNERDRAWVARIABLE, 20, 70, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.row_height = c.row;
    HWND list = Make(c.style | WS_VSCROLL, c.given, 0);
    EXPECT_EQ(WindowHeight(list), c.kept);
    DestroyWindow(list);
  }
}

// A press on the bar scrolls as on a scroll bar: an arrow a line, the shaft a page towards the
// press, never past the first entry or the last full page; the wheel still scrolls.
TEST_F(ListBoxTest, PressesOnTheBarMoveTheTopIndex) {
  struct Case {
    const char* name;
    int top;
    LONG from_bottom;  // where on the bar, above the list's lower edge
    int expected;
  };
  // Ten entries, four rows in view (64 high): the bar's arrows are 17 high, the thumb a page.
  const Case cases[] = {
      {"lower arrow", 0, 5, 1},
      {"upper arrow", 2, 60, 1},
      {"upper arrow at the top", 0, 60, 0},
      {"shaft below the thumb", 0, 20, 4},
      {"shaft above the thumb", 6, 44, 2},
      {"lower arrow at the last page", 6, 5, 6},
      {"shaft below the thumb, near the end", 4, 20, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND list = Make(WS_VSCROLL, 64, 10);
    SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(c.top), 0);
    const POINT at = OnBar(list, c.from_bottom);
    const LRESULT hit = SendMessageW(list, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y));
    ASSERT_EQ(hit, HTVSCROLL);
    SendMessageW(list, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), MAKELPARAM(at.x, at.y));
    EXPECT_EQ(TopIndex(list), c.expected);
    DestroyWindow(list);
  }
  HWND list = Make(WS_VSCROLL, 64, 10);
  SendMessageW(list, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_EQ(TopIndex(list), 3);
}

}  // namespace
