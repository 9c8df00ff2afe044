// The control-type table, its dispatch and a page's layout pass in process: a page of the page
// table built as windows over a context with a sample model, whose rules hide and disable
// controls; the information icon beside a control the rules disable; and value changes that run
// the rules; the information icon beside a control the administrator locked.
#include <gtest/gtest.h>

#include <set>

#include "page_fixture.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "tables/model_tables.h"
#include "controls/control_types.h"
#include "controls/value_change.h"
#include "pages/page_dialog.h"
#include "pages/page_refresh.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
// Named for this file: the test files of a program are compiled together.
namespace page_layout_test {

using namespace zema::ui;

TEST(ControlTypeTable, HoldsEachTypeOnceAndNoType103) {
  int count = 0;
  const ControlTypeEntry* table = ControlTypeTable(&count);
  ASSERT_EQ(count, 34);
  std::set<int> ids;
  for (int i = 0; i < count; ++i) ids.insert(table[i].type);
  EXPECT_EQ(ids.size(), 34u);
  struct Case {
    unsigned type;
    bool found;
  } cases[] = {{1, true}, {21, true}, {24, true}, {63, true}, {105, true}, {103, false}, {0, false},
               {0x10000 + 22, true}, {106, false}};
  for (const Case& c : cases) EXPECT_EQ(ControlFindType(c.type) != nullptr, c.found) << c.type;
  // The push buttons have their own subclass procedure; every other type the common one.
  EXPECT_NE(ControlFindType(21)->window_procedure, ControlFindType(22)->window_procedure);
  EXPECT_EQ(ControlFindType(21)->window_procedure, ControlFindType(24)->window_procedure);
}

class PageLayout : public PageTest {
 protected:
  void Build(int page_id) { BuildPage(page_id, false); }
  bool Enabled(int id) { return IsWindowEnabled(Control(id)->window) != 0; }
};

constexpr int kLayoutPage = 1003, kNupCheck = 3547, kNupKind = 2083;

// N-up's kind is disabled while N-up is off; with a disabled-reason string it carries exactly
// one information icon, which goes when N-up is switched on and the kind is enabled again.
TEST_F(PageLayout, RuleDisablesAControlAndTheIconExplainsIt) {
  Build(kLayoutPage);
  UiControl* kind = Control(kNupKind);
  UiControl* nup = Control(kNupCheck);
  ASSERT_TRUE(kind && nup && kind->window && nup->window);
  ControlSetValue(context_, page_, nup, 0);
  kind->disabled_string = 12058;
  PageRefresh(context_, page_, 0);
  EXPECT_FALSE(Enabled(kNupKind));
  EXPECT_EQ((kind->state >> 2) & 3, 1);
  HWND icon = PageFindInfoIcon(page_, kind);
  ASSERT_NE(icon, nullptr);
  PageRefresh(context_, page_, 1);
  EXPECT_EQ(PageFindInfoIcon(page_, kind), icon) << "a second pass keeps the one icon";
  RECT at{}, beside{};
  GetWindowRect(icon, &at);
  GetWindowRect(kind->window, &beside);
  EXPECT_EQ(at.right, beside.left);

  ControlSetValue(context_, page_, nup, 1);
  PageRefresh(context_, page_, 0);
  EXPECT_TRUE(Enabled(kNupKind));
  EXPECT_EQ(PageFindInfoIcon(page_, kind), nullptr);
  EXPECT_EQ(PageAnyItemChanged(context_), 0) << "the pass clears the changed markers";
}

// Duplex and N-up locked by the administrator: each of their controls carries the information
// icon, enabled or not, and loses it when the lock is lifted.
TEST_F(PageLayout, LockedControlsCarryTheInformationIcon) {
  constexpr int kDuplexChoice = 3550;
  Build(kLayoutPage);
  UiControl* duplex = Control(kDuplexChoice);
  UiControl* kind = Control(kNupKind);
  ASSERT_TRUE(duplex && kind && duplex->window && kind->window);
  for (const bool locked : {true, false}) {
    SCOPED_TRACE(locked ? "locked" : "free");
    ItemSetValue(context_, item::zdmLock000InfoBitDuplex, locked ? 1 : 0);
    ItemSetValue(context_, item::zdmLock000InfoBitNupKind, locked ? 1 : 0);
    PageRefresh(context_, page_, 1);
    EXPECT_EQ(PageFindInfoIcon(page_, duplex) != nullptr, locked);
    EXPECT_EQ(PageFindInfoIcon(page_, kind) != nullptr, locked);
  }
}

// A control whose type is not in the table is neither subclassed nor handled; a pass started
// inside a pass does nothing.
TEST_F(PageLayout, UnknownTypeAndReentryAreNoOps) {
  Build(kLayoutPage);
  UiControl* kind = Control(kNupKind);
  const std::uint16_t type = kind->type;
  kind->type = 103;
  kind->saved_procedure = nullptr;
  const LONG_PTR procedure = GetWindowLongPtrW(kind->window, GWLP_WNDPROC);
  EXPECT_EQ(ControlInit(context_, page_, kind), 0);
  EXPECT_EQ(ControlRefresh(context_, page_, kind), 0);
  EXPECT_EQ(ControlCommand(context_, page_, kind, MAKEWPARAM(kNupKind, CBN_SELCHANGE), 0), 0);
  EXPECT_EQ(GetWindowLongPtrW(kind->window, GWLP_WNDPROC), procedure);
  EXPECT_EQ(kind->saved_procedure, nullptr);
  kind->type = type;

  context_->work->layout_guard = 1;
  const std::uint16_t state = kind->state;
  ControlSetValue(context_, page_, Control(kNupCheck), ItemGetUiValueOfControl(context_, Control(kNupCheck)) ? 0 : 1);
  PageRefresh(context_, page_, 1);
  EXPECT_EQ(kind->state, state);
  EXPECT_EQ(PageAnyItemChanged(context_), 1);
  context_->work->layout_guard = 0;
}

// ControlSelectByData on a list without the wanted data changes nothing and answers the count.
TEST_F(PageLayout, SelectByDataWithoutAMatchAnswersTheCount) {
  Build(kLayoutPage);
  UiControl* kind = Control(kNupKind);
  const LRESULT count = SendMessageW(kind->window, CB_GETCOUNT, 0, 0);
  ASSERT_GT(count, 0);
  const LRESULT selected = SendMessageW(kind->window, CB_GETCURSEL, 0, 0);
  EXPECT_EQ(ControlSelectByData(context_, page_, kNupKind, 0x7FFF), count);
  EXPECT_EQ(SendMessageW(kind->window, CB_GETCURSEL, 0, 0), selected);
  EXPECT_EQ(ControlSelectByData(context_, page_, 9999, 1), 0);
}

}  // namespace page_layout_test
}  // namespace zema::testing
