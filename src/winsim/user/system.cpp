// The answers of a standard desktop at 96 dots per inch: metrics, colours, the cursor,
// keys and sounds. The terminal-server answer comes from the machine profile.
#include <mutex>
#include <utility>

#include "gdi/objects.h"
#include "user/system_log.h"
#include "winsim/dialog.h"
#include "winsim/errors.h"
#include "winsim/machine.h"
#include "winsim/user.h"

namespace winsim::user {
namespace {

// Answers desktop queries from two constant tables and one shared record of cursor, pointer
// position and beeps. Metric and colour queries read the tables alone, except the remote-session
// metric, which asks the current profile on each call. Calls that touch the shared record get it
// from P() and hold its lock for the whole access, so they may come from different threads. Tests
// read the beeps and place the pointer through the same record, and ResetSystemLog returns it to
// its starting values.
constexpr std::pair<int, int> kMetrics[] = {
    {SM_CXSCREEN, 1920}, {SM_CYSCREEN, 1080}, {SM_CXVSCROLL, 17}, {SM_CYHSCROLL, 17}, {SM_CYCAPTION, 23},
    {SM_CXBORDER, 1}, {SM_CYBORDER, 1}, {SM_CXDLGFRAME, 3}, {SM_CYDLGFRAME, 3}, {SM_CYVTHUMB, 17},
    {SM_CXHTHUMB, 17}, {SM_CXICON, 32}, {SM_CYICON, 32}, {SM_CXCURSOR, 32}, {SM_CYCURSOR, 32},
    {SM_CYMENU, 20}, {SM_CXFULLSCREEN, 1920}, {SM_CYFULLSCREEN, 1017}, {SM_MOUSEPRESENT, 1},
    {SM_CYVSCROLL, 17}, {SM_CXHSCROLL, 17}, {SM_SWAPBUTTON, 0}, {SM_CXMIN, 136}, {SM_CYMIN, 39},
    {SM_CXSIZE, 36}, {SM_CYSIZE, 22}, {SM_CXFRAME, 4}, {SM_CYFRAME, 4}, {SM_CXDOUBLECLK, 4},
    {SM_CYDOUBLECLK, 4}, {SM_CXEDGE, 2}, {SM_CYEDGE, 2}, {SM_CXSMICON, 16}, {SM_CYSMICON, 16},
    {SM_CYSMCAPTION, 22}, {SM_CXMENUCHECK, 15}, {SM_CYMENUCHECK, 15}, {SM_CMONITORS, 1},
    {SM_CXFOCUSBORDER, 1}, {SM_CYFOCUSBORDER, 1}, {SM_CXPADDEDBORDER, 4},
};

// The position is the COLOR_ index, so entries cannot be moved or dropped: COLOR_WINDOW is 5 and
// gives white, COLOR_HIGHLIGHT is 13 and gives RGB(0, 120, 215). The black entry at 25 keeps
// COLOR_HOTLIGHT at 26.
constexpr COLORREF kColors[] = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
    RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(51, 153, 255),
    RGB(240, 240, 240),
};
constexpr int kColorCount = static_cast<int>(sizeof kColors / sizeof kColors[0]);


struct Pointer {
  std::mutex lock;
  HCURSOR cursor = nullptr;
  POINT position{};
  int show_count = 0;
  std::vector<UINT> beeps;
};

// Made on first use and never freed, so a call during static destruction still finds a live mutex.
Pointer& P() {
  static auto* pointer = new Pointer;
  return *pointer;
}

}  // namespace

// Returns a copy taken under the lock, so the caller can walk it while other threads add beeps.
std::vector<UINT> Beeps() {
  auto& p = P();
  std::lock_guard guard(p.lock);
  return p.beeps;
}

void ResetSystemLog() {
  auto& p = P();
  std::lock_guard guard(p.lock);
  p.beeps.clear();
  p.position = {};
  p.cursor = nullptr;
  p.show_count = 0;
}

void SetCursorPosition(POINT point) {
  auto& p = P();
  std::lock_guard guard(p.lock);
  p.position = point;
}

}  // namespace winsim::user

WINSIM_API int WINAPI GetSystemMetrics(int nIndex) {
  if (nIndex == SM_REMOTESESSION) return winsim::CurrentProfile().terminal_server ? 1 : 0;
  for (auto [index, value] : winsim::user::kMetrics) {
    if (index == nIndex) return value;
  }
  // An index missing from the table gives 0, the same answer as a listed metric whose value is 0,
  // such as SM_SWAPBUTTON.
  return 0;
}

WINSIM_API DWORD WINAPI GetSysColor(int nIndex) {
  return nIndex >= 0 && nIndex < winsim::user::kColorCount ? winsim::user::kColors[nIndex] : 0;
}

// The system colour brushes: solid brushes of the system colours, owned by the system (a
// program may select them but DeleteObject leaves them).
WINSIM_API HBRUSH WINAPI GetSysColorBrush(int nIndex) {
  // The first call makes one brush per colour; later calls return the same handles.
  static const auto brushes = [] {
    std::vector<HBRUSH> all;
    for (COLORREF color : winsim::user::kColors) all.push_back(winsim::gdi::MakeStockBrush(color));
    return all;
  }();
  // A bad index gives null here, while GetSysColor gives 0, which is also black.
  if (nIndex < 0 || nIndex >= winsim::user::kColorCount) return nullptr;
  return brushes[static_cast<size_t>(nIndex)];
}

WINSIM_API HCURSOR WINAPI SetCursor(HCURSOR hCursor) {
  auto& p = winsim::user::P();
  std::lock_guard guard(p.lock);
  // Hands back the previous cursor so that the caller can restore it later.
  return std::exchange(p.cursor, hCursor);
}

WINSIM_API HCURSOR WINAPI GetCursor(void) {
  auto& p = winsim::user::P();
  std::lock_guard guard(p.lock);
  return p.cursor;
}

WINSIM_API BOOL WINAPI GetCursorPos(POINT* lpPoint) {
  if (!lpPoint) return FALSE;
  auto& p = winsim::user::P();
  std::lock_guard guard(p.lock);
  *lpPoint = p.position;
  return TRUE;
}

WINSIM_API BOOL WINAPI SetCursorPos(int X, int Y) {
  winsim::user::SetCursorPosition(POINT{X, Y});
  return TRUE;
}

WINSIM_API int WINAPI ShowCursor(BOOL bShow) {
  auto& p = winsim::user::P();
  std::lock_guard guard(p.lock);
  // Returns the count after the change: from 0, a hide gives -1 and the matching show gives 0
  // again.
  return p.show_count += bShow ? 1 : -1;
}

WINSIM_API BOOL WINAPI MessageBeep(UINT uType) {
  auto& p = winsim::user::P();
  std::lock_guard guard(p.lock);
  p.beeps.push_back(uType);
  return TRUE;
}

WINSIM_API UINT WINAPI GetDoubleClickTime(void) { return 500; }

// No key is held down: the scripted actions deliver whole key presses.
WINSIM_API SHORT WINAPI GetKeyState(int nVirtKey) {
  (void)nVirtKey;
  return 0;
}

WINSIM_API SHORT WINAPI GetAsyncKeyState(int vKey) {
  (void)vKey;
  return 0;
}
