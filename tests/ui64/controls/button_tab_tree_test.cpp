// Push buttons, tab controls and tree views. A button's caption follows the caption table (a
// row of 0xFFFF: none; no row: the template's caption); a two-part button joins its two texts;
// a web-page button without the printer's address opens nothing; a step button stops at
// its targets' limits while held; a tab shows only its own controls and leaves controls of no
// tab alone; a tree lists every page and its controls with their values.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "controls/control_kinds.h"
#include "controls/control_values.h"
#include "texts/strings.h"
#include "items/item_access.h"
#include "page_fixture.h"
#include "winsim/testing.h"
#include "winsim/testing_shell.h"

namespace zema::testing {
namespace {

using namespace zema::ui;

constexpr int kBasicPage = 1002, kOptionPage = 1011;
constexpr int kMaintenanceButton = 2037, kPrintTypeButton = 2042, kWebButton = 3304, kCopiesEdit = 3524,
              kCopiesSpin = 3525, kScaleKind = 2070, kCopiesLabel = 3537, kTree = 2166;

class ButtonTabTree : public PageTest {
 protected:
  void Build(int page_id) {
    BuildPage(page_id, true);
    PumpPageMessages();
  }
};

TEST_F(ButtonTabTree, ButtonCaptionsFollowTheCaptionTable) {
  UiPage* page = PageFind(context_, kBasicPage);
  UiControl* two_part = ControlFindOnPage(page, kPrintTypeButton);
  const std::uint16_t block[] = {9, 13187, 13191, 0, 1};
  two_part->type = 24;
  two_part->params = block;
  Build(kBasicPage);
  struct Case {
    int control;
    bool owner_drawn;
    std::u16string caption;
  } cases[] = {
      {kMaintenanceButton, true, u""},               // its row holds 0xFFFF: pictures only
      {kMaintenanceButton, false, u"&Web Page..."},  // a plain button would show nothing at all
      {kWebButton, false, u"&Web Page..."},          // no row: the template's caption stays
  };
  for (const Case& c : cases) {
    HWND window = Control(c.control)->window;
    const LONG style = GetWindowLongW(window, GWL_STYLE) & ~BS_TYPEMASK;
    SetWindowLongW(window, GWL_STYLE, style | (c.owner_drawn ? BS_OWNERDRAW : BS_PUSHBUTTON));
    SetWindowTextW(window, u"&Web Page...");
    ControlInit(context_, page_, Control(c.control));
    EXPECT_EQ(ControlText(window), c.caption) << c.control << (c.owner_drawn ? " owner-drawn" : " plain");
  }
  char16_t first[64] = {}, second[64] = {};
  ResLoadString(context_, 13187, first, 64);
  ResLoadString(context_, 13191, second, 64);
  EXPECT_EQ(ControlText(two_part->window), std::u16string(first) + u" " + second);
}

// The printer of the test context has no address library: its web-page button opens nothing.
TEST_F(ButtonTabTree, AWebPageButtonWithoutAnAddressOpensNothing) {
  Build(kBasicPage);
  winsim::testing::ResetShellLog();
  EXPECT_EQ(ControlCommand(context_, page_, Control(kWebButton), MAKEWPARAM(kWebButton, BN_CLICKED), 0), 1);
  EXPECT_TRUE(winsim::testing::ShellLog().empty());
}

// The print-type button stands in for a step button that raises the copies.
TEST_F(ButtonTabTree, AStepButtonStopsAtItsTargetsLimits) {
  static const ControlStepEntry kEntries[] = {{kCopiesEdit, 1}};
  static const ControlStepBlock kBlock{5, 1, kEntries};
  ControlFindOnPage(PageFind(context_, kBasicPage), kPrintTypeButton)->params = &kBlock;
  Build(kBasicPage);
  std::int32_t minimum = 0, maximum = 0;
  ASSERT_TRUE(ControlNumberLimits(context_, Control(kCopiesEdit), &minimum, &maximum));
  ItemSetUiValueOfControl(context_, Control(kCopiesEdit), maximum - 2);
  for (int step = 0; step < 5; ++step) ControlApplyStepDeltas(context_, page_, Control(kPrintTypeButton));
  EXPECT_EQ(ItemGetUiValueOfControl(context_, Control(kCopiesEdit)), maximum);
}

// The copies edit and its spin bar are one tab, the zoom kind another; the colour list belongs
// to no tab and stays as it is.
TEST_F(ButtonTabTree, ATabShowsOnlyItsOwnControls) {
  static const std::uint16_t kFirst[] = {kCopiesEdit, kCopiesSpin};
  static const std::uint16_t kSecond[] = {kScaleKind};
  static const ControlTabEntry kTabs[] = {{13187, 2, kFirst}, {13191, 1, kSecond}};
  static const ControlTabBlock kBlock{6, 2, kTabs};
  UiPage* page = PageFind(context_, kBasicPage);
  UiControl* tab = ControlFindOnPage(page, kMaintenanceButton);
  tab->type = 104;
  tab->params = &kBlock;
  Build(kBasicPage);
  ASSERT_EQ(SendMessageW(tab->window, TCM_GETITEMCOUNT, 0, 0), 2);
  struct Case {
    int index;
    bool copies, scale;
  } cases[] = {{0, true, false}, {1, false, true}, {0, true, false}};
  for (const Case& c : cases) {
    SendMessageW(tab->window, TCM_SETCURSEL, static_cast<WPARAM>(c.index), 0);
    NMHDR header{tab->window, kMaintenanceButton, TCN_SELCHANGE};
    SendMessageW(page_->window, WM_NOTIFY, kMaintenanceButton, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(IsWindowVisible(Control(kCopiesEdit)->window) != FALSE, c.copies) << c.index;
    EXPECT_EQ(IsWindowVisible(Control(kCopiesSpin)->window) != FALSE, c.copies) << c.index;
    EXPECT_EQ(IsWindowVisible(Control(kScaleKind)->window) != FALSE, c.scale) << c.index;
    EXPECT_TRUE(IsWindowVisible(Control(kCopiesLabel)->window)) << "a control of no tab is left alone";
  }
  const std::uint16_t other[] = {3};
  tab->params = other;
  EXPECT_EQ(ControlShowTabPage(page_, tab, 0), 3) << "a block of another kind is answered with its kind";
}

TEST_F(ButtonTabTree, ATreeListsEveryPageWithItsControlsAndValues) {
  Build(kOptionPage);
  HWND tree = Control(kTree)->window;
  ControlTreeInit(context_, page_, Control(kTree));
  int roots = 0, children = 0;
  for (auto root = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); root;
       root = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(root)))) {
    const UiPage& listed = ContextPages(context_)->rows[roots];
    char16_t text[256] = {};
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.hItem = root;
    item.pszText = text;
    item.cchTextMax = 256;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(std::u16string(text), std::u16string(listed.name, listed.name + std::strlen(listed.name)));
    int under = 0;
    for (auto child = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(root)));
         child; child = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child)))) {
      if (under == 0 && listed.control_count > 0) {
        item.hItem = child;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        EXPECT_NE(std::u16string(text).find(u'\xFF1A'), std::u16string::npos) << "name, full-width colon, value";
      }
      ++under;
    }
    EXPECT_EQ(under, listed.control_count) << listed.name;
    children += under;
    ++roots;
  }
  EXPECT_EQ(roots, ContextPages(context_)->count);
  EXPECT_GT(children, 0);
}

}  // namespace
}  // namespace zema::testing
