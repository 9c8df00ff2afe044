// Menus: items and their states, menus from templates, and popup menus answered by the script.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <vector>

#include "winsim/testing.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

// Named for this file: the test files of a program are compiled together.
namespace menu_test {

namespace ui = winsim::testing::ui;

// Gives each test a popup menu with four entries: Open (10), a separator, a grayed Delete (11) and
// a View submenu holding a checked Large (20). The tests rely on these ids, positions and states.
class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winsim::testing::ResetUserScript();
    // TrackPopupMenu needs an owner window, and a choice made without TPM_RETURNCMD is posted to
    // it.
    owner_ = CreateWindowExW(0, u"Static", u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    menu_ = CreatePopupMenu();
    AppendMenuW(menu_, MF_STRING, 10, u"&Open");
    AppendMenuW(menu_, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu_, MF_STRING | MF_GRAYED, 11, u"&Delete");
    HMENU sub = CreatePopupMenu();
    AppendMenuW(sub, MF_STRING | MF_CHECKED, 20, u"&Large");
    AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"&View");
  }
  void TearDown() override {
    // Destroying a menu destroys its submenus as well, so the one made in SetUp needs no call of
    // its own.
    DestroyMenu(menu_);
    DestroyWindow(owner_);
  }
  winsim::testing::TestMachine machine_;
  HWND owner_ = nullptr;
  HMENU menu_ = nullptr;
};

TEST_F(MenuTest, ItemsKeepTheirStatesAndAreFoundThroughSubmenus) {
  EXPECT_EQ(GetMenuItemCount(menu_), 4);
  EXPECT_EQ(GetMenuItemID(menu_, 0), 10u);
  EXPECT_EQ(GetMenuItemID(menu_, 3), static_cast<UINT>(-1));  // a submenu has no command
  // The return value is the state before the change, and -1 when no item has the id, as for 99
  // below.
  EXPECT_EQ(EnableMenuItem(menu_, 11, MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(menu_, 99, MF_GRAYED), -1);
  // Id 20 exists only in the submenu, so finding it shows that a lookup by command goes down into
  // submenus.
  EXPECT_EQ(CheckMenuItem(menu_, 20, MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));  // in the submenu
  EXPECT_EQ(GetMenuState(menu_, 1, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
  WCHAR text[16];
  // The length counts the ampersand but not the terminating null: "&Large" is 6.
  EXPECT_EQ(GetMenuStringW(GetSubMenu(menu_, 3), 0, text, 16, MF_BYPOSITION), 6);
  EXPECT_EQ(std::u16string(text), u"&Large");
}

TEST_F(MenuTest, PopupMenusTakeTheScriptedChoice) {
  struct Case {
    std::vector<winsim::testing::UiAction> script;
    UINT flags;
    BOOL answer;
  };
  const Case cases[] = {
      {{ui::Menu(10)}, TPM_RETURNCMD, 10},
      {{ui::Menu(20)}, TPM_RETURNCMD, 20},
      {{ui::Menu(11)}, TPM_RETURNCMD, 0},  // grayed: cannot be chosen
      {{ui::Menu(0)}, TPM_RETURNCMD, 0},
      {{}, TPM_RETURNCMD, 0},               // nothing scripted: the menu is dismissed
      {{ui::Menu(10)}, 0, TRUE},            // the command is posted to the owner
  };
  for (const Case& c : cases) {
    winsim::testing::QueueUiActions(c.script);
    // With TPM_RETURNCMD the result is the chosen command, or 0 when nothing was chosen; without
    // it the result only says whether the call succeeded.
    EXPECT_EQ(TrackPopupMenu(menu_, c.flags, 0, 0, 0, owner_, nullptr), c.answer);
  }
  MSG msg;
  // The command is posted, not sent, so it is still waiting in the queue after the loop. Only the
  // last case, without TPM_RETURNCMD, puts one there.
  ASSERT_TRUE(PeekMessageW(&msg, owner_, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(LOWORD(msg.wParam), 10);
}

TEST_F(MenuTest, TemplatesBuildMenusAndBrokenOnesAreRefused) {
  // version 0, offset 0; a popup "F" holding "O" (id 5, last), and "X" (id 6) ending the menu.
  const WORD good[] = {0, 0, MF_POPUP, u'F', 0, MF_END, 5, u'O', 0, MF_END, 6, u'X', 0};
  // A popup entry has flags and text but no id, while a plain item has flags, id and text. MF_END
  // closes the current level: the one on "O" ends the popup, and the one on "X" ends the menu
  // itself.
  HMENU loaded = LoadMenuIndirectW(good);
  ASSERT_NE(loaded, nullptr);
  // Only the top level is counted: "F" and "X", not the "O" inside the popup.
  EXPECT_EQ(GetMenuItemCount(loaded), 2);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(loaded, 0), 0), 5u);
  EXPECT_EQ(GetMenuItemID(loaded, 1), 6u);
  DestroyMenu(loaded);
  HMODULE fixture = reinterpret_cast<HMODULE>(dlopen(WINSIM_USER_FIXTURE, RTLD_NOW | RTLD_LOCAL));
  HMENU from_resource = LoadMenuW(fixture, MAKEINTRESOURCEW(500));
  ASSERT_NE(from_resource, nullptr);
  EXPECT_EQ(GetMenuItemCount(from_resource), 2);
  HMENU file = GetSubMenu(from_resource, 0);
  EXPECT_EQ(GetMenuItemCount(file), 3);
  EXPECT_EQ(GetMenuState(file, 11, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(GetMenuItemID(from_resource, 1), 12u);
  DestroyMenu(from_resource);
  EXPECT_EQ(LoadMenuW(fixture, MAKEINTRESOURCEW(501)), nullptr);
  // The items are well formed, so only the version word of 1 can be the cause of the refusal.
  const WORD wrong_version[] = {1, 0, MF_END, 5, u'O', 0};
  EXPECT_EQ(LoadMenuIndirectW(wrong_version), nullptr);
  // A live handle of another kind, here a window, must not pass as a menu.
  EXPECT_FALSE(IsMenu(reinterpret_cast<HMENU>(owner_)));
}

}  // namespace menu_test
