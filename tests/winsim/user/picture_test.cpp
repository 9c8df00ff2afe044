// Pictures of dialogs: each control paints itself into its window's pixels in the dialog's
// font, and the picture puts them together as a person would see the dialog.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "winsim/testing.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

// Named for this file: the test files of a program are compiled together.
namespace picture_test {

HMODULE Fixture() {
  static HMODULE module = reinterpret_cast<HMODULE>(dlopen(WINSIM_USER_FIXTURE, RTLD_NOW | RTLD_LOCAL));
  return module;
}

INT_PTR CALLBACK FillProc(HWND dlg, UINT msg, WPARAM, LPARAM) {
  if (msg != WM_INITDIALOG) return FALSE;
  for (const char16_t* item : {u"alpha", u"beta", u"gamma"}) {
    SendDlgItemMessageW(dlg, 1020, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SendDlgItemMessageW(dlg, 1030, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  }
  SendDlgItemMessageW(dlg, 1020, LB_SETCURSEL, 1, 0);
  SendDlgItemMessageW(dlg, 1030, CB_SETCURSEL, 2, 0);
  CheckDlgButton(dlg, 1010, BST_CHECKED);
  CheckDlgButton(dlg, 1014, BST_CHECKED);
  SetDlgItemTextW(dlg, 1001, u"Office");
  return TRUE;
}

class DialogPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Fixture(), nullptr);
    dialog_ = CreateDialogParamW(Fixture(), MAKEINTRESOURCEW(100), nullptr, FillProc, 0);
    ASSERT_NE(dialog_, nullptr);
    picture_ = winsim::testing::PaintWindowPicture(dialog_);
    GetWindowRect(dialog_, &frame_);
  }
  void TearDown() override { DestroyWindow(dialog_); }

  // A control's rectangle in picture coordinates.
  RECT Area(int id) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog_, id), &r);
    OffsetRect(&r, -frame_.left, -frame_.top);
    return r;
  }
  int Count(const RECT& r, COLORREF color) {
    int n = 0;
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x) n += picture_.At(x, y) == color;
    return n;
  }
  // Pixels of dark text (all channels low).
  int Dark(const RECT& r) {
    int n = 0;
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x) {
        const COLORREF c = picture_.At(x, y);
        n += GetRValue(c) < 96 && GetGValue(c) < 96 && GetBValue(c) < 96;
      }
    return n;
  }

  winsim::testing::TestMachine machine_;
  HWND dialog_ = nullptr;
  winsim::testing::WindowPicture picture_;
  RECT frame_{};
};

TEST_F(DialogPicture, ControlsTakeTheDialogFontAndItsUnits) {
  auto font = reinterpret_cast<HFONT>(SendMessageW(dialog_, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  LOGFONTW lf{};
  GetObjectW(font, sizeof lf, &lf);
  EXPECT_EQ(lf.lfHeight, -11) << "8 points at 96 dots per inch";
  EXPECT_EQ(std::u16string(lf.lfFaceName), u"MS Shell Dlg");
  for (int id : {1000, 1001, 1010, 1020, 1030, 1044, 1})
    EXPECT_EQ(reinterpret_cast<HFONT>(SendDlgItemMessageW(dialog_, id, WM_GETFONT, 0, 0)), font) << id;

  // Base units measured from the font, as the system measures them.
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SIZE letters{};
  GetTextExtentPoint32W(dc, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
  DeleteDC(dc);
  RECT units{0, 0, 4, 8};
  ASSERT_TRUE(MapDialogRect(dialog_, &units));
  EXPECT_EQ(units.right, (letters.cx / 26 + 1) / 2);
  EXPECT_EQ(units.bottom, tm.tmHeight);
  // The edit at (50, 5) in dialog units sits there in pixels.
  RECT edit{50, 5, 150, 17};
  MapDialogRect(dialog_, &edit);
  RECT placed;
  GetWindowRect(GetDlgItem(dialog_, 1001), &placed);
  MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&placed), 2);
  EXPECT_EQ(placed.left, edit.left);
  EXPECT_EQ(placed.top, edit.top);
  EXPECT_EQ(placed.right, edit.right);
}

TEST_F(DialogPicture, ShowsEachControlAsWindowsDrawsIt) {
  ASSERT_EQ(picture_.width, frame_.right - frame_.left);
  ASSERT_EQ(picture_.height, frame_.bottom - frame_.top);
  RECT client;
  GetClientRect(dialog_, &client);
  POINT origin{0, 0};
  ClientToScreen(dialog_, &origin);
  const LONG cx = origin.x - frame_.left, cy = origin.y - frame_.top;
  // The caption bar above the client area, the dialog face inside it.
  EXPECT_EQ(picture_.At(cx + 40, cy / 2 + 1), GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_EQ(picture_.At(cx + client.right - 3, cy + client.bottom / 2), GetSysColor(COLOR_3DFACE));

  // The edit: a white field with its text; the label beside it in dark text.
  const RECT edit = Area(1001);
  EXPECT_GT(Count(edit, GetSysColor(COLOR_WINDOW)), (edit.right - edit.left) * (edit.bottom - edit.top) / 2);
  EXPECT_GT(Dark(edit), 10) << "Office";
  EXPECT_GT(Dark(Area(1000)), 10) << "Name:";
  // A checked box shows its tick in the box; the unchecked three-state box shows none.
  RECT tick = Area(1010);
  tick.right = tick.left + 13;
  RECT no_tick = Area(1011);
  no_tick.right = no_tick.left + 13;
  EXPECT_GT(Count(tick, GetSysColor(COLOR_WINDOWTEXT)), 6);
  EXPECT_EQ(Count(no_tick, GetSysColor(COLOR_WINDOWTEXT)), 0);
  // The checked radio button has its dot, its unchecked sibling none.
  EXPECT_GT(Count(Area(1014), GetSysColor(COLOR_WINDOWTEXT)), Count(Area(1013), GetSysColor(COLOR_WINDOWTEXT)));
  // The list's selected item is highlighted; the combo box shows its selection's text.
  EXPECT_GT(Count(Area(1020), GetSysColor(COLOR_HIGHLIGHT)), 50);
  EXPECT_GT(Dark(Area(1030)), 10) << "gamma";
  // Push buttons: a raised face with the label; the default one framed in the frame colour.
  const RECT ok = Area(IDOK);
  EXPECT_EQ(picture_.At(ok.left, ok.top + 5), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_GT(Dark(ok), 10) << "OK";
  EXPECT_GT(Count(Area(IDCANCEL), GetSysColor(COLOR_3DFACE)), 100);
  // The group box's etched frame.
  const RECT group = Area(1012);
  EXPECT_EQ(picture_.At(group.left, group.bottom - 4), GetSysColor(COLOR_3DSHADOW));
}

// A hint the dialog owns stands over it in the picture, as on the screen, also when painting
// the dialog takes it away (a page's erase removes its hint); hidden ones and dialogs it owns,
// which have their own pictures, do not.
TEST_F(DialogPicture, ShowsTheSmallPopupsItOwnsOverIt) {
  struct Case {
    DWORD style;
    bool shown;
  };
  const Case cases[] = {{WS_POPUP | WS_BORDER | WS_VISIBLE, true},
                        {WS_POPUP | WS_BORDER, false},
                        {WS_POPUP | WS_CAPTION | WS_VISIBLE, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    const POINT at{frame_.left + 20, frame_.top + 40};
    HWND hint = CreateWindowExW(0, u"STATIC", u"", c.style, at.x, at.y, 30, 12, dialog_, nullptr, nullptr, nullptr);
    ASSERT_NE(hint, nullptr);
    const auto picture = winsim::testing::PaintWindowPicture(dialog_);
    const COLORREF border = GetSysColor(COLOR_WINDOWFRAME);
    EXPECT_EQ(picture.At(20, 40) == border && picture.At(49, 51) == border, c.shown);
    DestroyWindow(hint);
  }
}

TEST_F(DialogPicture, SavesAsPng) {
  const auto file = machine_.root() / "every-control.png";
  ASSERT_TRUE(winsim::testing::SaveWindowPng(dialog_, file));
  std::ifstream in(file, std::ios::binary);
  char signature[8] = {};
  in.read(signature, 8);
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
  EXPECT_FALSE(winsim::testing::SaveWindowPng(nullptr, file));
  if (const char* keep = std::getenv("WINSIM_KEEP_PICTURES")) winsim::testing::SaveWindowPng(dialog_, std::string(keep) + "/every-control.png");
}

}  // namespace picture_test
