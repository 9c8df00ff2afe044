// Lists and combo boxes driven as a person drives them: the arrow keys, a click on an entry and
// the wheel pick an entry, which writes its option into the setting and has the page show it;
// a value no entry carries clears the selection (an owner-drawn drop-down list keeps what it
// shows); a disabled option picked in a list whose block explains it shows the reason and is
// taken back; a combo box on a page that is not in front ignores a pick; a check list toggles
// the item of its selected entry and never lists more entries than its block names. Every
// list of every page of both sample models shows its entries when the model gives options, and
// an on/off setting's list its two values.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../../built_library.h"
#include "controls/control_kinds.h"
#include "controls/control_values.h"
#include "controls/list_entries.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "page_fixture.h"
#include "winsim/testing.h"
#include "winsim/user_script.h"

namespace zema::testing {
// Named for this file: the test files of a program are compiled together.
namespace list_controls_test {

using namespace zema::ui;

constexpr int kBasicPage = 1002, kLayoutPage = 1003;
constexpr int kScaleKind = 2070, kPaperSize = 2017, kDuplexType = 2087;

class ListControls : public PageTest {
 protected:
  void Build(int page_id) {
    BuildPage(page_id, true);
    PumpPageMessages();
  }
  LRESULT Selection(UiControl* control) {
    const bool combo = control->type == 43 || control->type == 48;
    return SendMessageW(control->window, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
  }
  LRESULT Count(UiControl* control) {
    const bool combo = control->type == 43 || control->type == 48;
    return SendMessageW(control->window, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
  }
  LPARAM Data(UiControl* control, LRESULT index) {
    const bool combo = control->type == 43 || control->type == 48;
    return SendMessageW(control->window, combo ? CB_GETITEMDATA : LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  }
  std::int32_t Value(UiControl* control) { return ItemGetUiValueOfControl(context_, control); }
  // The page shows the item's value: a picture list follows it when it is filled again.
  void Show(UiControl* control) {
    if (control->type == 47) ControlInit(context_, page_, control);
    else ControlRefresh(context_, page_, control);
  }
};

// The pointer over a picture list shows the hand, which says a click picks there; over the
// printer-options list, which only shows what is installed, it stays as it was.
TEST_F(ListControls, ThePointerOverAPickingListIsAHand) {
  const struct {
    const char* what;
    int page, control;
    bool hand;
  } cases[] = {{"duplex pictures", kLayoutPage, kDuplexType, true}, {"printer options", 1011, 2164, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ItemSetValue(context_, item::zdmFuncSelectDuplex, 1);  // the duplex pictures take a pick
    Build(c.page);
    UiControl* control = Control(c.control);
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(control->type, 47);
    // The sheets load the hand from the UI resource library, which this page has not.
    if (!context_->work->hand_cursor) context_->work->hand_cursor = LoadCursorW(nullptr, IDC_HAND);
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    SetCursor(arrow);
    context_->work->saved_cursor = nullptr;
    RECT r{};
    GetWindowRect(control->window, &r);
    SendMessageW(control->window, WM_NCHITTEST, 0, MAKELPARAM(r.left + 2, r.top + 2));
    EXPECT_EQ(GetCursor() == context_->work->hand_cursor, c.hand);
    EXPECT_EQ(context_->work->saved_cursor == arrow, c.hand) << "the cursor of before comes back when it leaves";
  }
}

// How a person moves a list's selection by one entry.
enum class Gesture { KeyDown, KeyUp, WheelDown, ClickSecond };

TEST_F(ListControls, APersonsPickReachesTheSettingAndThePage) {
  struct Case {
    const char* what;
    int page, control;
    Gesture gesture;
    LRESULT from, to;  // the entry selected first and the one the gesture selects
  } cases[] = {
      {"combo, arrow down", kBasicPage, kScaleKind, Gesture::KeyDown, 0, 1},
      {"combo, arrow up", kBasicPage, kScaleKind, Gesture::KeyUp, 1, 0},
      {"combo, wheel towards the person", kBasicPage, kScaleKind, Gesture::WheelDown, 0, 1},
      {"owner-drawn combo, arrow down", kBasicPage, kPaperSize, Gesture::KeyDown, 0, 1},
      {"picture list, arrow down", kLayoutPage, kDuplexType, Gesture::KeyDown, 0, 1},
      {"picture list, click on the second entry", kLayoutPage, kDuplexType, Gesture::ClickSecond, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(c.page);
    UiControl* control = Control(c.control);
    ASSERT_NE(control, nullptr);
    ASSERT_GT(Count(control), c.to);
    ItemSetUiValueOfControl(context_, control, static_cast<std::int32_t>(Data(control, c.from)));
    Show(control);
    ASSERT_EQ(Selection(control), c.from);
    SetFocus(control->window);
    switch (c.gesture) {
      case Gesture::KeyDown: SendMessageW(control->window, WM_KEYDOWN, VK_DOWN, 0); break;
      case Gesture::KeyUp: SendMessageW(control->window, WM_KEYDOWN, VK_UP, 0); break;
      case Gesture::WheelDown: SendMessageW(control->window, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0); break;
      case Gesture::ClickSecond: {
        const auto height = SendMessageW(control->window, LB_GETITEMHEIGHT, 0, 0);
        SendMessageW(control->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, height + height / 2));
        SendMessageW(control->window, WM_LBUTTONUP, 0, MAKELPARAM(4, height + height / 2));
        break;
      }
    }
    PumpPageMessages();
    EXPECT_EQ(Value(control), Data(control, c.to));
    EXPECT_EQ(Selection(control), c.to) << "the page shows the picked entry";
    DestroyPageWindows(page_);
  }
}

TEST_F(ListControls, AValueNoEntryCarriesClearsTheSelectionButAnOwnerDrawnComboKeepsIt) {
  struct Case {
    int page, control;
    LRESULT shown;  // the selection once the value is one no entry carries
  } cases[] = {
      {kBasicPage, kScaleKind, -1},
      {kLayoutPage, kDuplexType, -1},
      {kBasicPage, kPaperSize, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    Build(c.page);
    UiControl* control = Control(c.control);
    ItemSetUiValueOfControl(context_, control, static_cast<std::int32_t>(Data(control, 1)));
    Show(control);
    ASSERT_EQ(Selection(control), 1);
    ItemSetUiValueOfControl(context_, control, 0x7FF0);
    Show(control);
    EXPECT_EQ(Selection(control), c.shown);
    DestroyPageWindows(page_);
  }
}

TEST_F(ListControls, AComboOnAPageNotInFrontIgnoresAPick) {
  Build(kBasicPage);
  UiControl* control = Control(kScaleKind);
  ItemSetUiValueOfControl(context_, control, static_cast<std::int32_t>(Data(control, 0)));
  context_->current_page = kLayoutPage;
  SendMessageW(control->window, CB_SETCURSEL, 1, 0);
  EXPECT_EQ(ControlCommand(context_, page_, control, MAKEWPARAM(kScaleKind, CBN_SELCHANGE), 0), 0);
  EXPECT_EQ(Value(control), Data(control, 0));
  context_->current_page = kBasicPage;
  EXPECT_EQ(ControlCommand(context_, page_, control, MAKEWPARAM(kScaleKind, CBN_SELCHANGE), 0), 1);
  EXPECT_EQ(Value(control), Data(control, 1));
}

// Postcards are disabled while printing on both sides. A pick of the postcard in the paper
// list whose kind-4 block explains a disabled option shows the reason and is taken back; without
// the block the pick goes to the rules, which take it.
TEST_F(ListControls, ADisabledOptionIsExplainedAndTakenBackOnlyWithTheBlock) {
  ItemSetUiValue(context_, item::zdmFuncSelectDuplex, 1);
  Build(kBasicPage);
  UiControl* control = Control(kPaperSize);
  ImageRecord node = ControlOptionNode(context_, control);
  ASSERT_TRUE(node);
  LRESULT disabled = -1;
  for (LRESULT i = 0; i < Count(control) && disabled < 0; ++i)
    if (RuleIsOptionDisabled(node, static_cast<int>(Data(control, i)), context_)) disabled = i;
  ASSERT_GE(disabled, 0) << "the postcard is disabled while duplex is on";
  const auto usable = static_cast<std::int32_t>(Data(control, disabled == 0 ? 1 : 0));
  const std::uint16_t block[] = {4, 0, 1, 0, 7005};
  struct Case {
    const char* what;
    const void* params;
    bool kept;  // the item keeps the value it had
  } cases[] = {{"with the block", block, true}, {"without the block", nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    control->params = c.params;
    control->disabled_string = 1;
    ItemSetUiValueOfControl(context_, control, usable);
    const std::int32_t before = Value(control);
    winsim::testing::ResetUserScript();
    SendMessageW(control->window, CB_SETCURSEL, static_cast<WPARAM>(disabled), 0);
    ControlCommand(context_, page_, control, MAKEWPARAM(kPaperSize, CBN_SELCHANGE), 0);
    EXPECT_EQ(Value(control) == before, c.kept);
    if (c.kept) {
      EXPECT_EQ(Data(control, Selection(control)), before) << "the old entry is selected again";
    }
  }
  control->params = nullptr;
}

TEST_F(ListControls, ACheckListTogglesTheItemOfItsSelectedEntryUnlessDisabled) {
  // The duplex-type list stands in for the check list: its block names one item per entry.
  UiPage* page = PageFind(context_, kLayoutPage);
  UiControl* control = ControlFindOnPage(page, kDuplexType);
  const std::uint16_t items[] = {item::zdmHiddenFunc0, item::zdmHiddenFunc1, 0};
  control->type = 49;
  control->params = items;
  Build(kLayoutPage);
  EXPECT_EQ(Count(control), 2) << "no more entries than the block names items";
  struct Case {
    const char* what;
    bool disabled;
    UINT message;
    WPARAM wparam;
    std::int32_t first, second;  // the two items afterwards
  } cases[] = {
      {"space toggles the selected entry's item", false, WM_CHAR, VK_SPACE, 0, 1},
      {"a click toggles it back", false, WM_LBUTTONUP, 0, 0, 0},
      {"a disabled list toggles nothing", true, WM_CHAR, VK_SPACE, 0, 0},
  };
  ItemSetUiValue(context_, item::zdmHiddenFunc0, 0);
  ItemSetUiValue(context_, item::zdmHiddenFunc1, 0);
  SendMessageW(control->window, LB_SETCURSEL, 1, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    control->state = c.disabled ? 0x4 : 0;
    ControlMessage(context_, page_, control, c.message, c.wparam, 0);
    EXPECT_EQ(ItemGetUiValue(context_, item::zdmHiddenFunc0, nullptr), c.first);
    EXPECT_EQ(ItemGetUiValue(context_, item::zdmHiddenFunc1, nullptr), c.second);
  }
  control->state = 0;
  control->type = 47;
  control->params = nullptr;
}

// A check-list entry shows its box from the common resource library: ticked while its item is
// set, grey while the list is disabled.
TEST_F(ListControls, ACheckListEntryShowsTheBoxOfItsItemsState) {
  context_->common_library = LoadBuiltLibrary("ZEMAC2XX.DLL");
  ASSERT_NE(context_->common_library, nullptr);
  UiPage* page = PageFind(context_, kLayoutPage);
  UiControl* control = ControlFindOnPage(page, kDuplexType);
  const std::uint16_t items[] = {item::zdmHiddenFunc0, 0};
  control->type = 49;
  control->params = items;
  Build(kLayoutPage);
  ASSERT_EQ(Count(control), 1);
  HDC dc = GetDC(control->window);
  const RECT row{0, 0, 80, 16};
  struct Case {
    std::int32_t value;
    std::uint16_t state;
    COLORREF corner, inside;  // the box's frame and a pixel of its tick (or fill)
  } cases[] = {
      {1, 0, RGB(0x40, 0x40, 0x40), RGB(0x40, 0x40, 0x40)},
      {0, 0, RGB(0x40, 0x40, 0x40), RGB(0xFF, 0xFF, 0xFF)},
      {1, 0x4, RGB(0xA0, 0xA0, 0xA0), RGB(0xA0, 0xA0, 0xA0)},
  };
  for (const Case& c : cases) {
    ItemSetUiValue(context_, item::zdmHiddenFunc0, c.value);
    control->state = c.state;
    DRAWITEMSTRUCT draw{ODT_LISTBOX, static_cast<UINT>(kDuplexType), 0, ODA_DRAWENTIRE, 0, control->window, dc, row,
                        static_cast<ULONG_PTR>(Data(control, 0))};
    EXPECT_EQ(ControlMessage(context_, page_, control, WM_DRAWITEM, kDuplexType, reinterpret_cast<LPARAM>(&draw)), 1);
    EXPECT_EQ(GetPixel(dc, 0, 0), c.corner) << c.value << " " << c.state;
    // The tick passes through the box's middle column a little below its centre.
    bool ticked = false;
    for (int y = 2; y < 11; ++y) ticked = ticked || GetPixel(dc, 6, y) == c.inside;
    EXPECT_TRUE(ticked) << c.value << " " << c.state;
  }
  ReleaseDC(control->window, dc);
  control->state = 0;
  control->type = 47;
  control->params = nullptr;
}

// An on/off setting in a drop-down list: two entries, off then on, each carrying the value
// itself, so the selection follows the stored 0 or 1 and a pick writes it with no list of values
// between. The texts are the control's own strings (the watermark page choice), else the texts
// the model gives the node (the N-up borders), else "Off" and "On".
TEST_F(ListControls, AnOnOffListShowsItsTwoValuesAndAPickWritesTheValueItself) {
  context_->language_library = LoadBuiltLibrary("ZEMA32us.DLL");
  ASSERT_NE(context_->language_library, nullptr);
  constexpr int kStampCharPage = 1022, kStampPage = 3776, kNupLines = 3549;
  // The picture watermark's page choice: its node gives the two values no texts (the text
  // watermark's gives the printer's).
  constexpr int kStampImagePage = 1023, kImagePage = 3801;
  struct Case {
    const char* what;
    int page, control;
    bool own_texts;
    std::u16string off, on;
  } cases[] = {
      {"the control's own texts", kStampCharPage, kStampPage, true, u"All pages", u"First page only"},
      {"the texts the model gives", kLayoutPage, kNupLines, true, u"None", u"Thin line"},
      {"neither", kStampImagePage, kImagePage, false, u"Off", u"On"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UiControl* control = ControlFindOnPage(PageFind(context_, c.page), c.control);
    ASSERT_NE(control, nullptr);
    const void* params = control->params;
    if (!c.own_texts) control->params = nullptr;
    Build(c.page);
    ASSERT_EQ(Count(control), 2);
    char16_t text[2][64] = {};
    for (WPARAM i = 0; i < 2; ++i) SendMessageW(control->window, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text[i]));
    EXPECT_EQ(text[0], c.off);
    EXPECT_EQ(text[1], c.on);
    EXPECT_EQ(Data(control, 0), 0);
    EXPECT_EQ(Data(control, 1), 1);
    ItemDescSetValue(context_, control->item, 1);
    Show(control);
    EXPECT_EQ(Selection(control), 1) << "the stored value picks its entry";
    SendMessageW(control->window, CB_SETCURSEL, 0, 0);
    EXPECT_EQ(ControlCommand(context_, page_, control, MAKEWPARAM(c.control, CBN_SELCHANGE), 0), 1);
    EXPECT_EQ(ItemDescGetValue(context_, control->item), 0);
    EXPECT_EQ(Value(control), 0) << "the setting reads as the value it stores";
    control->params = params;
    DestroyPageWindows(page_);
  }
}

// A list or combo box the model gives options shows them all, on every page of each model; one
// bound to an on/off setting shows its two values.
class EveryList : public ListControls, public ::testing::WithParamInterface<const char*> {};

TEST_P(EveryList, ShowsTheOptionsTheModelGives) {
  UseSample(GetParam());
  PageTable* pages = ContextPages(context_);
  for (int p = 0; p < pages->count; ++p) {
    UiPage* page = &pages->rows[p];
    BuildPage(page->page_id, false);
    for (int i = 0; i < page->control_count; ++i) {
      UiControl* control = &page->controls[i];
      const std::uint16_t type = control->type;
      if (type != 42 && type != 43 && type != 47 && type != 48) continue;
      int options = 0;
      if (ImageRecord node = ControlOptionNode(context_, control); node && control->item) {
        if (ModelMaskedType(node.U16(image_node::kUiType)) == kUiBoolean)
          options = 2;
        else
          ForEachVisibleOption(context_, node, [&](std::uint16_t, ImageRecord) { ++options; });
      }
      EXPECT_EQ(Count(control), options) << "page " << page->name << " control " << control->control_id;
    }
    DestroyPageWindows(page);
  }
  page_ = nullptr;
}

INSTANTIATE_TEST_SUITE_P(SampleModels, EveryList, ::testing::Values("ZEMH3210", "ZEMH4810"));

}  // namespace list_controls_test
}  // namespace zema::testing
