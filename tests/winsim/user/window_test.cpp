// Windows, classes, messages and the queue, focus, timers on the test clock, painting and the
// clipboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "winsim/dialog.h"
#include "winsim/testing.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"
#include "winsim/window.h"

namespace {

// Points at the running test's messages_ and is null between tests, so Recording keeps nothing
// when no test is listening.
std::vector<UINT>* seen = nullptr;

LRESULT Recording(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (seen) seen->push_back(msg);
  // BeginPaint validates the window's update region. Without it the queue would produce WM_PAINT
  // again and again, and a loop that drains the queue would not end.
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

// The procedure that Subclass replaced. It has to be set before a message reaches Subclass that it
// passes on.
WNDPROC previous = nullptr;
// Answers a single private message itself and passes the rest to the replaced procedure, so a
// reply of 42 proves that the subclass is in place.
LRESULT Subclass(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_USER + 1) return 42;
  return CallWindowProcW(previous, hwnd, msg, wparam, lparam);
}

// Gives each test a registered window class whose procedure records its messages, and removes
// windows and class afterwards so that the next test can register the same name.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winsim::testing::ResetUserScript();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Recording;
    // Room for two pointer-sized values, at offsets 0 and 8. A read at 9 would end at byte 17 and
    // is refused.
    wc.cbWndExtra = 16;
    wc.lpszClassName = u"TestWindow";
    RegisterClassExW(&wc);
    seen = &messages_;
  }
  void TearDown() override {
    // Cleared first, because destroying the windows below sends further messages. The windows go
    // before the class, since a class with open windows cannot be unregistered.
    seen = nullptr;
    for (HWND h : made_) DestroyWindow(h);
    UnregisterClassW(u"TestWindow", nullptr);
    winsim::testing::ThawClock();
  }
  // Only windows without a parent are remembered, as destroying one takes its children along. A
  // test that destroys its window itself clears made_. For a child window the menu argument
  // carries the control id.
  HWND Make(DWORD style = WS_OVERLAPPEDWINDOW, HWND parent = nullptr, int id = 0) {
    HWND h = CreateWindowExW(0, u"TestWindow", u"title", style, 10, 20, 300, 200, parent,
                             reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
    if (!parent) made_.push_back(h);
    return h;
  }
  winsim::testing::TestMachine machine_;
  std::vector<UINT> messages_;
  std::vector<HWND> made_;
};

TEST_F(WindowTest, CreationSendsItsMessagesInOrderAndDestructionReachesChildren) {
  HWND top = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_NE(top, nullptr);
  // Only the first four are compared, since showing the window can send more after them.
  std::vector<UINT> created(messages_.begin(), messages_.begin() + 4);
  EXPECT_EQ(created, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
  HWND child = Make(WS_CHILD | WS_VISIBLE, top, 7);
  EXPECT_EQ(GetParent(child), top);
  EXPECT_EQ(GetDlgCtrlID(child), 7);
  EXPECT_EQ(GetWindow(top, GW_CHILD), child);
  messages_.clear();
  EXPECT_TRUE(DestroyWindow(top));
  made_.clear();
  // Both get WM_DESTROY before either gets WM_NCDESTROY.
  std::vector<UINT> ends;
  // Other messages may come between these two kinds, so only their order relative to each other is
  // checked.
  for (UINT m : messages_) {
    if (m == WM_DESTROY || m == WM_NCDESTROY) ends.push_back(m);
  }
  EXPECT_EQ(ends, (std::vector<UINT>{WM_DESTROY, WM_DESTROY, WM_NCDESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(IsWindow(top));
  EXPECT_FALSE(IsWindow(child));
}

TEST_F(WindowTest, ErrorsOfCreationAndLookup) {
  struct Case {
    const char16_t* class_name;
    DWORD style;
    DWORD error;
  };
  // The second class exists, so its error comes from the style: a child window is asked for
  // without a parent.
  const Case cases[] = {
      {u"NoSuchClass", WS_OVERLAPPED, ERROR_CANNOT_FIND_WND_CLASS},
      {u"TestWindow", WS_CHILD, ERROR_TLW_WITH_WSCHILD},
  };
  for (const Case& c : cases) {
    // Reset so that an error left by an earlier call cannot satisfy the check.
    SetLastError(0);
    EXPECT_EQ(CreateWindowExW(0, c.class_name, u"", c.style, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  HWND stale = Make();
  DestroyWindow(stale);
  made_.clear();
  SetLastError(0);
  EXPECT_EQ(GetWindowLongPtrW(stale, GWL_STYLE), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  WNDCLASSEXW again{};
  again.cbSize = sizeof again;
  again.lpfnWndProc = Recording;
  // Differs from the registered name only in case. Class names are compared without regard to
  // case, so this counts as a duplicate.
  again.lpszClassName = u"testwindow";
  EXPECT_EQ(RegisterClassExW(&again), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
}

TEST_F(WindowTest, LongValuesSubclassingAndClassInfo) {
  HWND h = Make();
  // The call returns the value it replaces, so the 0 here is the initial value and not a failure.
  EXPECT_EQ(SetWindowLongPtrW(h, GWLP_USERDATA, 1234), 0);
  EXPECT_EQ(GetWindowLongPtrW(h, GWLP_USERDATA), 1234);
  EXPECT_EQ(SetWindowLongPtrW(h, 8, 99), 0);  // extra bytes of the class
  EXPECT_EQ(GetWindowLongPtrW(h, 8), 99);
  SetLastError(0);
  EXPECT_EQ(GetWindowLongPtrW(h, 9), 0);  // would read past the 16 extra bytes
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass)));
  EXPECT_EQ(previous, Recording);
  EXPECT_EQ(SendMessageW(h, WM_USER + 1, 0, 0), 42);
  EXPECT_TRUE(SetWindowTextW(h, u"changed"));  // passes through to the original procedure
  WCHAR text[16];
  // The size counts the terminator: a buffer of 4 takes three characters of "changed", and the
  // returned length is 3.
  EXPECT_EQ(GetWindowTextW(h, text, 4), 3);
  EXPECT_EQ(std::u16string(text), u"cha");
  WCHAR name[32];
  EXPECT_EQ(GetClassNameW(h, name, 32), 10);
  EXPECT_EQ(std::u16string(name), u"TestWindow");
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  // A system class is found although the test never registered it.
  EXPECT_TRUE(GetClassInfoExW(nullptr, u"BUTTON", &info));
  EXPECT_TRUE(GetClassInfoExW(nullptr, u"TestWindow", &info));
  EXPECT_EQ(info.cbWndExtra, 16);
  EXPECT_EQ(info.lpfnWndProc, Recording);
}

TEST_F(WindowTest, GeometryMapsBetweenClientAndScreen) {
  // The window is placed at (10, 20) with size 300 by 200. Its one-pixel border puts the client
  // origin at (11, 21), from which the child's position is measured.
  HWND top = Make(WS_POPUP | WS_BORDER);
  HWND child = Make(WS_CHILD, top, 1);
  MoveWindow(child, 5, 6, 50, 40, FALSE);
  RECT client;
  GetClientRect(top, &client);
  EXPECT_EQ(client.right, 298);  // one-pixel border each side
  EXPECT_EQ(client.bottom, 198);
  RECT window;
  GetWindowRect(child, &window);
  EXPECT_EQ(window.left, 10 + 1 + 5);
  EXPECT_EQ(window.top, 20 + 1 + 6);
  // The child has no border, so its client origin is its window corner: 11 + 5 = 16 on the screen,
  // and 16 - 11 = 5 back in the parent.
  POINT p{0, 0};
  ClientToScreen(child, &p);
  EXPECT_EQ(p.x, 16);
  ScreenToClient(top, &p);
  EXPECT_EQ(p.x, 5);
  POINT q{1, 1};
  // Maps straight from child to parent by adding the child's position (5, 6), so (1, 1) becomes
  // (6, 7).
  MapWindowPoints(child, top, &q, 1);
  EXPECT_EQ(q.x, 6);
  EXPECT_EQ(q.y, 7);
  RECT adjust{0, 0, 100, 100};
  AdjustWindowRectEx(&adjust, WS_CAPTION, FALSE, 0);
  // The top is negative because the rectangle grows outward from the client area. WS_CAPTION
  // includes the dialog frame style, so the frame's height is added to the caption's.
  EXPECT_EQ(adjust.top, -(GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYDLGFRAME)));
}

TEST_F(WindowTest, FocusMovesWithKillThenSetAndCaptureIsTold) {
  HWND top = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND a = Make(WS_CHILD | WS_VISIBLE, top, 1);
  HWND b = Make(WS_CHILD | WS_VISIBLE, top, 2);
  SetFocus(a);
  // The log starts after the first SetFocus, so it holds only the move from a to b. The kill
  // message names the window that gains the focus in its wparam.
  winsim::testing::StartMessageLog();
  EXPECT_EQ(SetFocus(b), a);
  auto log = winsim::testing::MessageLogRecords();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].hwnd, a);
  EXPECT_EQ(log[0].message, static_cast<UINT>(WM_KILLFOCUS));
  EXPECT_EQ(log[0].wparam, reinterpret_cast<WPARAM>(b));
  EXPECT_EQ(log[1].hwnd, b);
  EXPECT_EQ(log[1].message, static_cast<UINT>(WM_SETFOCUS));
  EXPECT_EQ(GetFocus(), b);
  EnableWindow(b, FALSE);
  EXPECT_EQ(GetFocus(), nullptr);  // a disabled window gives up the focus
  EXPECT_EQ(SetFocus(b), nullptr);
  SetCapture(a);
  winsim::testing::StartMessageLog();
  ReleaseCapture();
  log = winsim::testing::MessageLogRecords();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].message, static_cast<UINT>(WM_CAPTURECHANGED));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowTest, QueueDeliversPostedThenPaintThenTimersOnTheTestClock) {
  // With the clock held at 1000, a timer of 100 falls due at exactly 1100, which the tick count
  // below confirms.
  winsim::testing::FreezeClock(1000);
  HWND h = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_EQ(SetTimer(h, 5, 100, nullptr), 5u);
  PostMessageW(h, WM_USER, 1, 2);
  InvalidateRect(h, nullptr, TRUE);
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  // Dispatching matters for the paint message below as well: it stays pending until the window
  // procedure validates the window.
  DispatchMessageW(&msg);
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
  DispatchMessageW(&msg);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));  // the timer is not due yet
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));                 // waiting moves the frozen clock
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(msg.wParam, 5u);
  EXPECT_EQ(GetTickCount(), 1100u);
  EXPECT_TRUE(KillTimer(h, 5));
  // The first call removed the timer, so there is nothing left to kill.
  EXPECT_FALSE(KillTimer(h, 5));
  PostQuitMessage(3);
  // WM_QUIT is the message for which GetMessageW returns zero; the exit code arrives in wParam.
  EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.wParam, 3u);
}

// A window painted for the first time shows its class background where the erase painted it
// and nothing else: the frame, which its WM_NCPAINT has not drawn yet, and a client area with
// no background to erase it start clear.
TEST_F(WindowTest, AFirstPaintShowsTheErasedBackgroundAndNothingElse) {
  const COLORREF face = RGB(10, 20, 30);
  HBRUSH brush = CreateSolidBrush(face);
  // The first pass erases with a brush, the second has none, so its client pixels must stay clear
  // and read as black.
  for (const HBRUSH background : {brush, HBRUSH{nullptr}}) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Recording;
    wc.hbrBackground = background;
    wc.lpszClassName = u"PaintedWindow";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    // Small enough that pixels left as they came would show what the allocator left there.
    HWND h = CreateWindowExW(0, u"PaintedWindow", u"", WS_POPUP | WS_BORDER | WS_VISIBLE, 0, 0, 16, 12, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    InvalidateRect(h, nullptr, TRUE);
    // Sends WM_PAINT directly to the procedure without going through the queue. The BeginPaint in
    // Recording then erases the client area with the class brush.
    UpdateWindow(h);
    HDC dc = GetWindowDC(h);
    const COLORREF client = background ? face : RGB(0, 0, 0);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) {
        // The border is one pixel wide, so in a window of 16 by 12 it covers columns 0 and 15 and
        // rows 0 and 11.
        const bool frame = x == 0 || y == 0 || x == 15 || y == 11;
        EXPECT_EQ(GetPixel(dc, x, y), frame ? RGB(0, 0, 0) : client) << x << "," << y;
      }
    ReleaseDC(h, dc);
    DestroyWindow(h);
    // The second pass registers the same name with another background, so the class has to go
    // here, after its window.
    UnregisterClassW(u"PaintedWindow", nullptr);
  }
  DeleteObject(brush);
}

TEST_F(WindowTest, ClipboardConvertsTextBetweenFormats) {
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_TRUE(EmptyClipboard());
  // Five letters and the terminator. The clipboard requires movable memory and owns the block once
  // SetClipboardData succeeds, so the test does not free it.
  HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 6 * sizeof(WCHAR));
  std::memcpy(GlobalLock(text), u"Gr\u00fc\u00dfe", 6 * sizeof(WCHAR));
  GlobalUnlock(text);
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, text), text);
  EXPECT_TRUE(CloseClipboard());
  // Only Unicode text was stored; the clipboard offers the other text format by converting it.
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE ansi = GetClipboardData(CF_TEXT);
  ASSERT_NE(ansi, nullptr);
  // Each of the two special letters becomes a single byte. The literal is split because an "e"
  // right after \xdf would be read as another hex digit.
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(ansi)), "Gr\xfc\xdf" "e");
  GlobalUnlock(ansi);
  EXPECT_TRUE(CloseClipboard());
  // The clipboard is already closed, so a second close fails.
  EXPECT_FALSE(CloseClipboard());
}

TEST_F(WindowTest, SystemAnswersOfAStandardDesktop) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_REMOTESESSION), 0);
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(240, 240, 240));
  EXPECT_NE(GetSysColorBrush(COLOR_BTNFACE), GetSysColorBrush(COLOR_WINDOW));
  MessageBeep(MB_ICONHAND);
  EXPECT_EQ(winsim::testing::BeepLog(), std::vector<UINT>{MB_ICONHAND});
}

}  // namespace
