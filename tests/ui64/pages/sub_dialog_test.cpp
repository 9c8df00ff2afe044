// Sub-dialogs opened over a context of the sample printer: an accepted dialog keeps what changed
// in it, a cancelled one puts the settings and the change mask back; a page that is not in the
// table opens nothing; a modal dialog that was the context's first page leaves that place to
// the next page; grouped pages open as one property sheet at the requested page, with the
// preset-save buttons the preset module asked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../modules/feature_dialogs.h"
#include "items/control_lookup.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "storage/user_lists.h"
#include "texts/strings.h"
#include "winsim/testing.h"

namespace zema::testing {
namespace {

namespace script = winsim::testing::ui;

constexpr int kUnitPage = 1013, kInch = 2183, kMillimetre = 2182;
constexpr std::uint32_t kSomeCategory = 0x20000;

using SubDialogs = FeatureDialogTest;

// The unit changed by its radio button and a change category raised inside the dialog: OK keeps
// both, Cancel and No put both back.
TEST_F(SubDialogs, OnlyAnAcceptedDialogKeepsWhatChanged) {
  struct Case {
    int close;
    bool kept;
  } cases[] = {{IDOK, true}, {IDCANCEL, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.close);
    ItemSetValue(context_, item::zdmDspUnit, 0);
    ItemClearChangeFlags(context_, ItemGetChangeFlags(context_));
    const INT_PTR answer =
        Run(context_, kUnitPage,
            {script::Click(kInch), script::Call([this](HWND) { ItemRaiseChangeFlags(context_, kSomeCategory); }),
             script::Click(c.close)});
    EXPECT_EQ(answer, c.close);
    EXPECT_EQ(ItemGetValue(context_, item::zdmDspUnit, nullptr), c.kept ? 1 : 0);
    EXPECT_EQ((ItemGetChangeFlags(context_) & kSomeCategory) != 0, c.kept);
    EXPECT_EQ(context_->work->sub_dialog_ok, c.kept ? 1u : 0u);
  }
}

TEST_F(SubDialogs, APageNotInTheTableOpensNothingAndChangesNothing) {
  ItemSetValue(context_, item::zdmDspUnit, 1);
  const std::int16_t current = context_->current_page;
  EXPECT_EQ(ui::PageOpenSubDialog(context_, 4, 9999, nullptr), 0);
  EXPECT_EQ(ItemGetValue(context_, item::zdmDspUnit, nullptr), 1);
  EXPECT_EQ(context_->current_page, current);
}

// The dialog is the context's current page while it shows; the page it was opened from is
// current again afterwards, and a dialog that became the first page gives that place up.
TEST_F(SubDialogs, TheOpenerIsCurrentAgainAndTheFirstPageIsFreed) {
  context_->current_page = 1002;
  context_->work->first_page = 0;
  int shown_current = 0, shown_first = 0;
  Run(context_, kUnitPage, {script::Call([&](HWND) {
                              shown_current = context_->current_page;
                              shown_first = context_->work->first_page;
                            }),
                            script::Click(kMillimetre), script::Click(IDOK)});
  EXPECT_EQ(shown_current, kUnitPage);
  EXPECT_EQ(shown_first, kUnitPage);
  EXPECT_EQ(context_->current_page, 1002);
  EXPECT_EQ(context_->work->first_page, 0);
}

// The controls of every page are bound when the first page opens, and never again in the
// context; a rule alert a numeric edit left queued comes before the OK that followed it.
TEST_F(SubDialogs, PagesAreBoundOnceAndAQueuedAlertKeepsTheDialogOpen) {
  bool open_after_ok = false;
  Run(context_, kUnitPage,
      {script::Call([](HWND dialog) {
         PostMessageW(dialog, WM_APP + 1, 0, 0);
         SendMessageW(dialog, WM_COMMAND, IDOK, 0);
       }),
       script::Call([&](HWND front) { open_after_ok = GetDlgItem(front, kInch) != nullptr; }), script::Click(IDCANCEL)});
  EXPECT_TRUE(open_after_ok);
  EXPECT_EQ(ui::PageBindControls(context_, nullptr), 0);
  UiPage* basic = PageFind(context_, 1002);
  ASSERT_NE(basic, nullptr);
  int bound = 0;
  for (int i = 0; i < basic->control_count; ++i) bound += basic->controls[i].node != nullptr;
  EXPECT_GT(bound, 0) << "a page not yet shown has its controls bound";
}

// The named custom sizes: Cancel loads the stored ones back, dropping what was edited in them.
TEST_F(SubDialogs, CancellingTheCustomSizesLoadsTheStoredOnesBack) {
  constexpr int kSizesPage = 1017;
  UserListLoadFreeSizes(context_);
  const FreeSizeSlot stored = context_->work->free_sizes[3];
  Run(context_, kSizesPage, {script::Call([this](HWND) {
                               context_->work->free_sizes[3].width += 1200;
                               context_->work->free_sizes[3].name[0] = u'X';
                             }),
                             script::Click(IDCANCEL)});
  EXPECT_EQ(context_->work->free_sizes[3].width, stored.width);
  EXPECT_EQ(context_->work->free_sizes[3].name[0], stored.name[0]);
}

std::u16string Text(HWND window) {
  char16_t text[256] = {};
  if (window) GetWindowTextW(window, text, 256);
  return text;
}

// Mode 16 shows every page of flag 0x10 in one sheet, starting at the page asked for; the
// preset module's requests place the save buttons: both bits give a new button 11111 left of
// a widened OK that became 22222, one bit turns OK itself into that button.
TEST_F(SubDialogs, GroupedPagesShowAsOneSheetWithTheSaveButtonsAskedFor) {
  char16_t save_new[256] = {}, save_over[256] = {};
  ResLoadString(context_, 372, save_new, 256);
  ResLoadString(context_, 373, save_over, 256);
  struct Case {
    std::uint32_t asked;
    bool new_button;   // a control 11111 besides the OK
    int ok_id;         // what OK became
    const char16_t* ok_text;
  } cases[] = {{0xC0000000, true, 22222, save_over},
               {0x80000000, false, 11111, save_new},
               {0x40000000, false, 22222, save_over},
               {0, false, IDOK, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    ItemClearChangeFlags(context_, ItemGetChangeFlags(context_));
    if (c.asked) ItemRaiseChangeFlags(context_, c.asked);
    int tabs = 0, at = -1;
    bool has_new = false;
    std::u16string ok_text, new_text;
    HWND ok = nullptr;
    std::vector<winsim::testing::UiAction> actions{script::Call([&](HWND sheet) {
      HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
      tabs = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
      at = static_cast<int>(SendMessageW(tab, TCM_GETCURSEL, 0, 0));
      HWND second = GetDlgItem(sheet, 11111);
      ok = GetDlgItem(sheet, c.ok_id);
      has_new = c.new_button ? second != nullptr && second != ok : false;
      new_text = Text(second);
      ok_text = Text(ok);
    }),
                                                    script::Click(IDCANCEL)};
    winsim::testing::QueueUiActions(std::move(actions));
    ui::PageOpenSubDialog(context_, 16, 1004, nullptr);
    EXPECT_EQ(tabs, 5);  // Basic, Layout, Finishing, Other, Print Quality
    EXPECT_EQ(at, 2);
    EXPECT_NE(ok, nullptr);
    EXPECT_EQ(has_new, c.new_button);
    if (c.new_button) {
      EXPECT_EQ(new_text, save_new);
    }
    if (c.ok_text) {
      EXPECT_EQ(ok_text, c.ok_text);
    }
  }
}

// A grouped sheet shown over a sheet of the same pages gives the sheet below its own windows
// back when it closes, so its pages are still found and still relayout.
TEST_F(SubDialogs, AGroupedSheetGivesTheSheetBelowItsPagesBack) {
  HWND below = nullptr, during = nullptr, after = nullptr;
  UiPage* found_after = nullptr;
  UiPage* basic = PageFind(context_, 1002);
  ASSERT_NE(basic, nullptr);
  winsim::testing::QueueUiActions({script::Call([&](HWND sheet) {
    below = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    winsim::testing::QueueUiActions({script::Call([&](HWND) { during = basic->window; }), script::Click(IDCANCEL)});
    ui::PageOpenSubDialog(context_, 16, 1002, below);
    after = basic->window;
    found_after = PageFindByWindow(context_, below);
    winsim::testing::QueueUiActions({script::Click(IDCANCEL)});
  })});
  ui::PageOpenSubDialog(context_, 16, 1002, nullptr);
  ASSERT_NE(below, nullptr);
  EXPECT_NE(during, below);
  EXPECT_NE(during, nullptr);
  EXPECT_EQ(after, below);
  EXPECT_EQ(found_after, basic);
}

// The sheet closed while one of its sub-dialogs shows: both end, the sheet answers Cancel, and
// every block the pages took is given back (the context's own, taken when its pages were first
// bound, live as long as it does).
TEST_F(SubDialogs, ClosingTheSheetUnderAnOpenSubDialogAnswersCancelAndLeaksNothing) {
  winsim::testing::QueueUiActions({script::Click(IDCANCEL)});
  ui::PageOpenSubDialog(context_, 16, 1002, nullptr);
  const SIZE_T blocks = winsim::testing::LiveMemoryBlocks();
  INT_PTR inner = -5;
  std::vector<winsim::testing::UiAction> actions{script::Call([&](HWND sheet) {
    HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    winsim::testing::QueueUiActions({script::Call([sheet](HWND) { PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0); }),
                                     script::Click(IDCANCEL)});
    inner = ui::PageOpenSubDialog(context_, 4, kUnitPage, page);
  })};
  winsim::testing::QueueUiActions(std::move(actions));
  const INT_PTR answer = ui::PageOpenSubDialog(context_, 16, 1002, nullptr);
  EXPECT_EQ(inner, IDCANCEL);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(context_->work->sub_dialog_ok, 0u);
  EXPECT_EQ(winsim::testing::LiveMemoryBlocks(), blocks);
}

// A sub-dialog whose owner goes away ends with it, cancelled, and the page forgets the windows.
TEST_F(SubDialogs, ASubDialogDoesNotOutliveTheSheetItWasOpenedFrom) {
  INT_PTR inner = -5;
  bool dialog_gone = false;
  HWND dialog = nullptr;
  std::vector<winsim::testing::UiAction> actions{script::Call([&](HWND sheet) {
    HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    winsim::testing::QueueUiActions({script::Call([&, sheet](HWND front) {
      dialog = front;
      DestroyWindow(sheet);
      dialog_gone = !IsWindow(front);
    })});
    inner = ui::PageOpenSubDialog(context_, 4, kUnitPage, page);
  })};
  winsim::testing::QueueUiActions(std::move(actions));
  ui::PageOpenSubDialog(context_, 16, 1002, nullptr);
  EXPECT_TRUE(dialog_gone);
  EXPECT_LE(inner, 0);
  EXPECT_EQ(context_->work->sub_dialog_ok, 0u);
  UiPage* unit = PageFind(context_, kUnitPage);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->window, nullptr);
  EXPECT_EQ(PageFind(context_, 1002)->window, nullptr);
}

}  // namespace
}  // namespace zema::testing
