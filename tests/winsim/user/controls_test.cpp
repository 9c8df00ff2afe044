// What the standard and common controls keep: edit limits, pasting and lines, list item data
// and the top index, list-view columns.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "winsim/testing.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace {

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winsim::testing::ResetUserScript();
    parent_ = CreateWindowExW(0, u"#32770", u"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override { DestroyWindow(parent_); }
  HWND Make(const char16_t* cls, DWORD style, int id) {
    return CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 100, 50, parent_,
                           reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
  }
  std::vector<int> EditCodes(int id) {
    std::vector<int> codes;
    for (const auto& r : winsim::testing::MessageLogRecords()) {
      if (r.hwnd == parent_ && r.message == WM_COMMAND && LOWORD(r.wparam) == id) codes.push_back(HIWORD(r.wparam));
    }
    return codes;
  }
  void PutOnClipboard(const char16_t* text) {
    size_t bytes = (std::char_traits<char16_t>::length(text) + 1) * sizeof(WCHAR);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(memory), text, bytes);
    GlobalUnlock(memory);
    OpenClipboard(nullptr);
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
  }
  std::u16string Text(HWND hwnd) {
    WCHAR buffer[64];
    GetWindowTextW(hwnd, buffer, 64);
    return buffer;
  }
  winsim::testing::TestMachine machine_;
  HWND parent_ = nullptr;
};

TEST_F(ControlsTest, EditsKeepTheUserWithinTheLimitAndPasteOneLine) {
  HWND edit = Make(u"Edit", ES_AUTOHSCROLL, 5);
  SendMessageW(edit, EM_LIMITTEXT, 4, 0);
  SetWindowTextW(edit, u"longer than four");  // a program is not held to the limit
  EXPECT_EQ(Text(edit), u"longer than four");
  SetWindowTextW(edit, u"ab");
  EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), 0);  // setting the text puts the caret first
  SendMessageW(edit, EM_SETSEL, 2, 2);
  winsim::testing::StartMessageLog();
  for (WCHAR c : std::u16string(u"cde")) SendMessageW(edit, WM_CHAR, c, 0);
  EXPECT_EQ(Text(edit), u"abcd");
  EXPECT_EQ(EditCodes(5), (std::vector<int>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_MAXTEXT}));
  EXPECT_EQ(SendMessageW(edit, EM_GETMODIFY, 0, 0), TRUE);
  SendMessageW(edit, EM_LIMITTEXT, 0, 0);
  PutOnClipboard(u"xy\r\nsecond line");
  SendMessageW(edit, EM_SETSEL, 1, 3);
  SendMessageW(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(edit), u"axyd");
  EXPECT_TRUE(SendMessageW(edit, EM_UNDO, 0, 0));
  EXPECT_EQ(Text(edit), u"abcd");
}

// A paste longer than the room left is cut between characters, never inside a character that
// takes two UTF-16 units.
TEST_F(ControlsTest, APasteOverTheLimitIsCutBetweenCharacters) {
  struct Case {
    size_t limit;
    std::u16string kept;
  } cases[] = {{3, u"ab"}, {4, u"ab\U0001F600"}, {5, u"ab\U0001F600c"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    HWND edit = Make(u"Edit", ES_AUTOHSCROLL, 7);
    SendMessageW(edit, EM_LIMITTEXT, c.limit, 0);
    PutOnClipboard(u"ab\U0001F600cd");
    SendMessageW(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(edit), c.kept);
    DestroyWindow(edit);
  }
}

TEST_F(ControlsTest, PasswordEditsNeverCopyOut) {
  HWND edit = Make(u"Edit", ES_PASSWORD, 6);
  PutOnClipboard(u"before");
  SetWindowTextW(edit, u"secret");
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SendMessageW(edit, WM_COPY, 0, 0);
  SendMessageW(edit, WM_CUT, 0, 0);
  EXPECT_EQ(Text(edit), u"secret");
  OpenClipboard(nullptr);
  EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(GlobalLock(GetClipboardData(CF_UNICODETEXT)))), u"before");
  CloseClipboard();
}

TEST_F(ControlsTest, MultiLineEditsCountTheirLines) {
  HWND edit = Make(u"Edit", ES_MULTILINE | ES_WANTRETURN, 7);
  SetWindowTextW(edit, u"one\r\ntwo\r\nthree");
  EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageW(edit, EM_LINEINDEX, 2, 0), 10);
  EXPECT_EQ(SendMessageW(edit, EM_LINELENGTH, 10, 0), 5);
  WCHAR line[8] = {8};
  EXPECT_EQ(SendMessageW(edit, EM_GETLINE, 1, reinterpret_cast<LPARAM>(line)), 3);
  EXPECT_EQ(std::u16string(line, 3), u"two");
  EXPECT_EQ(SendMessageW(edit, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS);
}

TEST_F(ControlsTest, ListsKeepItemDataSortingAndTheTopIndex) {
  HWND list = Make(u"ListBox", LBS_SORT | LBS_NOTIFY, 8);
  for (const char16_t* text : {u"pear", u"Apple", u"fig"}) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  WCHAR first[16];
  SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(first));
  EXPECT_EQ(std::u16string(first), u"Apple");
  EXPECT_EQ(SendMessageW(list, LB_SETITEMDATA, 2, 77), TRUE);
  EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 2, 0), 77);
  EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 3, 0), LB_ERR);
  EXPECT_EQ(SendMessageW(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"FI")), 1);
  EXPECT_EQ(SendMessageW(list, LB_SETTOPINDEX, 2, 0), 0);
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 2);
  EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 5, 0), LB_ERR);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessageW(list, LB_DELETESTRING, 0, 0), 2);

  HWND combo = Make(u"ComboBox", CBS_DROPDOWNLIST, 9);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"A4"));
  SendMessageW(combo, CB_SETITEMDATA, 0, 9);
  EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 0, 0), 0);
  EXPECT_EQ(Text(combo), u"A4");
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 0, 0), 9);
}

// A closed drop-down is as high as its field with its edge, whatever height it was made or moved
// with (that height is its list's); a simple combo box keeps the height it is given.
TEST_F(ControlsTest, AClosedDropDownIsAsHighAsItsField) {
  struct Case {
    DWORD style;
    LONG height;
  };
  for (const Case& c : {Case{CBS_DROPDOWNLIST, 0}, Case{CBS_DROPDOWN, 0}, Case{CBS_SIMPLE, 50}}) {
    SCOPED_TRACE(c.style);
    HWND combo = Make(u"ComboBox", c.style, 10);
    const LONG field = static_cast<LONG>(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    // The field inside the sunken edge above and below it.
    const LONG expected = c.height ? c.height : field + 6;
    RECT r{};
    GetWindowRect(combo, &r);
    EXPECT_EQ(r.bottom - r.top, expected);
    EXPECT_EQ(r.right - r.left, 100);
    MoveWindow(combo, 5, 5, 80, c.height ? c.height : 200, FALSE);
    GetWindowRect(combo, &r);
    EXPECT_EQ(r.bottom - r.top, expected) << "moved";
    EXPECT_EQ(r.right - r.left, 80);
    DestroyWindow(combo);
  }
}

// What the owner of an owner-drawn drop-down list measured for its field, and the field it was
// handed to draw the selection in.
struct OwnerDrawnField {
  UINT measured;
  RECT drawn;
};
OwnerDrawnField* owner_field = nullptr;

LRESULT CALLBACK FieldOwnerProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_MEASUREITEM && owner_field) {
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
    if (measure->itemID == static_cast<UINT>(-1)) measure->itemHeight = owner_field->measured;
    return TRUE;
  }
  if (msg == WM_DRAWITEM && owner_field) {
    const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
    if (draw->itemState & ODS_COMBOBOXEDIT) owner_field->drawn = draw->rcItem;
    return TRUE;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

// The height an owner measures for a drop-down list's field is the field's own, inside the sunken
// edge: the closed list is that much higher than its field, and the owner draws the selection in
// a field at least that high that leaves the edge alone.
TEST_F(ControlsTest, AnOwnerDrawnDropDownKeepsTheMeasuredFieldInsideItsEdge) {
  const auto old = SetWindowLongPtrW(parent_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FieldOwnerProc));
  for (const UINT measured : {12u, 14u, 20u}) {
    SCOPED_TRACE(measured);
    OwnerDrawnField field{measured, {}};
    owner_field = &field;
    HWND combo = Make(u"ComboBox", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 11);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Tray 1"));
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    SendMessageW(combo, WM_PAINT, 0, 0);
    RECT client{};
    GetClientRect(combo, &client);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), static_cast<LRESULT>(measured));
    EXPECT_GE(field.drawn.bottom - field.drawn.top, static_cast<LONG>(measured));
    EXPECT_GE(field.drawn.top, 2) << "the field starts below the sunken edge";
    EXPECT_LE(field.drawn.bottom, client.bottom - 2) << "and ends above it";
    DestroyWindow(combo);
    owner_field = nullptr;
  }
  SetWindowLongPtrW(parent_, GWLP_WNDPROC, old);
}

// An owner that draws past the field it was handed (a long entry drawn without clipping).
LRESULT CALLBACK WideFieldOwnerProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_DRAWITEM) {
    const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
    RECT wide = draw->rcItem;
    wide.right += 100;
    FillRect(draw->hDC, &wide, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    return TRUE;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

// A closed owner-drawn drop-down list keeps what its owner draws inside the field: its drop
// arrow stays whole, whatever the owner draws for a long entry.
TEST_F(ControlsTest, AnOwnerDrawnDropDownKeepsItsDropArrowClearOfTheEntry) {
  const auto old = SetWindowLongPtrW(parent_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WideFieldOwnerProc));
  HWND combo = Make(u"ComboBox", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 12);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Banner (10.12 x 20.00 in.)"));
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  const winsim::testing::WindowPicture drawn = winsim::testing::PaintWindowPicture(combo);
  RECT client{};
  GetClientRect(combo, &client);
  // The drop button's face, left of its arrow glyph, inside the sunken edge.
  const LONG button_left = client.right - 2 - GetSystemMetrics(SM_CXVSCROLL);
  EXPECT_EQ(drawn.At(button_left + 3, client.bottom / 2), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(drawn.At(button_left - 3, client.bottom / 2), RGB(0, 0, 0)) << "the field itself is the owner's";
  DestroyWindow(combo);
  SetWindowLongPtrW(parent_, GWLP_WNDPROC, old);
}

TEST_F(ControlsTest, ListViewsKeepReportColumnsAndSubItems) {
  HWND view = Make(WC_LISTVIEWW, LVS_REPORT, 10);
  WCHAR name[] = u"Name";
  LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH, 0, 120, name, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(SendMessageW(view, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)), 0);
  WCHAR size[] = u"Size";
  column.pszText = size;
  EXPECT_EQ(SendMessageW(view, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column)), 1);
  WCHAR item_text[] = u"Tray 1";
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.pszText = item_text;
  item.lParam = 5;
  ASSERT_EQ(SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), 0);
  WCHAR sub_text[] = u"A4";
  LVITEMW sub{};
  sub.iSubItem = 1;
  sub.pszText = sub_text;
  EXPECT_TRUE(SendMessageW(view, LVM_SETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&sub)));
  WCHAR out[16];
  LVITEMW read{};
  read.iSubItem = 1;
  read.pszText = out;
  read.cchTextMax = 16;
  EXPECT_EQ(SendMessageW(view, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&read)), 2);
  EXPECT_EQ(std::u16string(out), u"A4");
  LVCOLUMNW get{LVCF_TEXT | LVCF_WIDTH, 0, 0, out, 16, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(SendMessageW(view, LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&get)));
  EXPECT_EQ(std::u16string(out), u"Size");
  EXPECT_EQ(get.cx, 120);
  // Changing state from a program notifies too, unlike the standard controls.
  winsim::testing::StartMessageLog();
  LVITEMW state{};
  state.state = LVIS_SELECTED;
  state.stateMask = LVIS_SELECTED;
  SendMessageW(view, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
  std::vector<UINT> codes;
  for (const auto& r : winsim::testing::MessageLogRecords()) {
    if (r.message == WM_NOTIFY) codes.push_back(r.notify_code);
  }
  EXPECT_EQ(codes, (std::vector<UINT>{LVN_ITEMCHANGING, LVN_ITEMCHANGED}));
  EXPECT_EQ(SendMessageW(view, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 0);
}

// An owner-drawn report view leaves its rows to the parent: one WM_DRAWITEM a row, from the
// view's id, when it paints; a plain view draws its rows itself and sends none.
TEST_F(ControlsTest, OwnerDrawnListViewRowsAreDrawnByTheParent) {
  for (const bool owner_draw : {true, false}) {
    SCOPED_TRACE(owner_draw ? "owner-drawn" : "plain");
    HWND view = Make(WC_LISTVIEWW, LVS_REPORT | (owner_draw ? LVS_OWNERDRAWFIXED : 0), 11);
    WCHAR name[] = u"Name";
    LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH, 0, 90, name, 0, 0, 0, 0, 0, 0, 0};
    SendMessageW(view, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    for (int i = 0; i < 2; ++i) {
      WCHAR text[] = u"Tray";
      LVITEMW item{};
      item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
      item.iItem = i;
      item.pszText = text;
      item.lParam = 40 + i;
      item.state = item.stateMask = i == 1 ? LVIS_SELECTED : 0;
      SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    winsim::testing::StartMessageLog();
    winsim::testing::PaintWindowPicture(view);
    std::vector<WPARAM> drawn;
    for (const auto& r : winsim::testing::MessageLogRecords())
      if (r.hwnd == parent_ && r.message == WM_DRAWITEM) drawn.push_back(r.wparam);
    winsim::testing::StopMessageLog();
    EXPECT_EQ(drawn, std::vector<WPARAM>(owner_draw ? 2 : 0, 11));
    DestroyWindow(view);
  }
}

}  // namespace
