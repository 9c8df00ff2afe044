// The chapter lists of the Covers and Chapters dialog and of the Chapters dialog draw each entry
// in columns (number, page, kind, tray, print) that start at fixed fractions of the list's width.
// Each column has its heading directly above the list at the column's start, and the list is
// wide enough that every kind, every tray the dialog offers and every print choice shows whole in
// its column.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../sheet_script.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
// Named for this file: the test files of a program are compiled together.
namespace chapter_headings_test {

namespace ui = winsim::testing::ui;

constexpr int kCoversButton = 3533, kChapterOn = 2726, kChapterButton = 3945;
constexpr int kKindCombo = 3972, kTrayCombo = 2771;
// Where the list draws its columns, in 320ths of its width.
constexpr int kColumnStarts[] = {0, 24, 50, 142, 246, 320};
// The print choices' texts in the resource library (blank, copy, copy both sides).
constexpr UINT kPrintStrings[] = {915, 909, 910};

struct ChapterList {
  const char* dialog;
  int list;
  int headings[5];  // number, page, kind, tray, print
};
constexpr ChapterList kLists[] = {
    {"Covers and Chapters", 2813, {3948, 3949, 3950, 3952, 3953}},
    {"Chapters", 2800, {3983, 3984, 3991, 3992, 3982}},
};

LONG TextWidth(HWND window, const std::u16string& text) {
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return size.cx;
}

std::u16string TextOf(HWND window) {
  char16_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

// Checks one dialog's list against its headings and the texts its columns must show.
void CheckList(HWND dialog, const ChapterList& c, const std::vector<std::vector<std::u16string>>& column_texts) {
  SCOPED_TRACE(c.dialog);
  HWND list = GetDlgItem(dialog, c.list);
  ASSERT_NE(list, nullptr);
  RECT client{};
  GetClientRect(list, &client);
  POINT origin{0, 0};
  ClientToScreen(list, &origin);
  RECT frame{};
  GetWindowRect(list, &frame);
  const LONG width = client.right;
  for (int column = 0; column < 5; ++column) {
    SCOPED_TRACE(column);
    const LONG start = origin.x + width * kColumnStarts[column] / 320;
    const LONG room = width * kColumnStarts[column + 1] / 320 - width * kColumnStarts[column] / 320;
    HWND heading = GetDlgItem(dialog, c.headings[column]);
    ASSERT_NE(heading, nullptr);
    EXPECT_TRUE(IsWindowVisible(heading));
    RECT place{};
    GetWindowRect(heading, &place);
    // At the column's start, within the rounding of dialog units, in the row above the list.
    EXPECT_LE(std::abs(place.left - start), 2) << place.left << " against " << start;
    EXPECT_LE(place.bottom, frame.top);
    EXPECT_GE(place.bottom, frame.top - 6);
    const std::u16string text = TextOf(heading);
    EXPECT_FALSE(text.empty());
    EXPECT_LE(TextWidth(heading, text), room) << NarrowText(text);
    for (const std::u16string& shown : column_texts[column]) EXPECT_LT(TextWidth(list, shown), room) << NarrowText(shown);
  }
}

TEST_F(SheetScriptTest, ChapterListsHaveHeadingsAtTheirColumnsAndRoomForEveryValue) {
  std::vector<std::vector<std::u16string>> texts(5);
  HWND covers = nullptr;
  Buffer out;
  EXPECT_EQ(Run(second_, u"Zema Sample 4810",
                {ui::Call([](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, kCoversButton)); }),
                 ui::Click(kCoversButton), ui::Check(kChapterOn, BST_CHECKED),
                 ui::Call([&](HWND dialog) { covers = dialog; }), ui::Click(kChapterButton),
                 ui::Call([&](HWND dialog) {
                   texts[0] = {u"99"};
                   texts[1] = {u"999"};
                   texts[2] = ComboEntries(GetDlgItem(dialog, kKindCombo));
                   texts[3] = ComboEntries(GetDlgItem(dialog, kTrayCombo));
                   HMODULE strings = GetModuleHandleW(u"ZEMA32us.DLL");
                   ASSERT_NE(strings, nullptr);
                   for (UINT id : kPrintStrings) {
                     char16_t text[64] = {};
                     ASSERT_GT(LoadStringW(strings, id, text, 64), 0);
                     texts[4].emplace_back(text);
                   }
                   EXPECT_FALSE(texts[2].empty());
                   EXPECT_FALSE(texts[3].empty());
                   CheckList(dialog, kLists[1], texts);
                   CheckList(covers, kLists[0], texts);
                 }),
                 ui::Click(IDCANCEL), ui::Click(IDCANCEL), ui::Click(IDOK)},
                out),
            IDOK);
}

}  // namespace chapter_headings_test
}  // namespace zema::testing
