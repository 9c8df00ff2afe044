// Spin bars, scroll bars, sliders and trackbars driven as a person drives them: a press on an
// arrow, the arrow and page keys, Home and End, and a drag of a trackbar's thumb. Each case
// checks the stored value and that the page shows it again; the limits of the range hold, Home
// and End move a bar by one, a slider's page step comes from its block only when the block
// names a picture, a slider whose range is empty paints nothing over the bar, and a slider's
// track shows its whole picture.
#include <gtest/gtest.h>

#include <string>

#include "controls/control_drawing.h"
#include "controls/control_kinds.h"
#include "controls/control_values.h"
#include "features/custom_sizes/free_size_limits.h"
#include "items/item_units.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "modules/module_registry.h"
#include "modules/ui_modules.h"
#include "page_fixture.h"
#include "winsim/testing.h"

namespace zema::testing {
namespace {

using namespace zema::ui;

constexpr int kBasicPage = 1002, kBalancePage = 1038;
constexpr int kCopiesEdit = 3524, kCopiesSpin = 3525, kBrightnessBar = 2264;

class ScrollControls : public PageTest {
 protected:
  // Builds the page with the control turned into `type` with parameter block `params`.
  void Build(int page_id, int control_id = 0, std::uint16_t type = 0, const void* params = nullptr) {
    UiPage* page = PageFind(context_, page_id);
    ASSERT_NE(page, nullptr);
    if (control_id) {
      UiControl* control = ControlFindOnPage(page, control_id);
      ASSERT_NE(control, nullptr);
      control->type = type;
      control->params = params;
    }
    BuildPage(page_id, true);
    PumpPageMessages();
  }
  std::int32_t Value(int id) { return ItemGetUiValueOfControl(context_, Control(id)); }
  void SetValue(int id, std::int32_t value) {
    ItemSetUiValueOfControl(context_, Control(id), value);
    PageRefresh(context_, page_, 1);
    PumpPageMessages();
  }
  void Press(int id, int x, int y) {
    SendMessageW(Control(id)->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(Control(id)->window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    PumpPageMessages();
  }
  void Key(int id, WPARAM key) {
    SetFocus(Control(id)->window);
    SendMessageW(Control(id)->window, WM_KEYDOWN, key, 0);
    PumpPageMessages();
  }
  RECT Client(int id) {
    RECT box{};
    GetClientRect(Control(id)->window, &box);
    return box;
  }
};

TEST_F(ScrollControls, ASpinBarStepsTheEditBesideItWithinItsRange) {
  Build(kBasicPage);
  std::int32_t minimum = 0, maximum = 0;
  ASSERT_TRUE(ControlNumberLimits(context_, Control(kCopiesEdit), &minimum, &maximum));
  const int height = Client(kCopiesSpin).bottom;
  struct Case {
    const char* what;
    std::int32_t from;
    bool upper_arrow;
    std::int32_t to;
  } cases[] = {
      {"the up arrow raises the value", 5, true, 6},
      {"the down arrow lowers it", 5, false, 4},
      {"the up arrow stops at the maximum", maximum, true, maximum},
      {"the down arrow stops at the minimum", minimum, false, minimum},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetValue(kCopiesEdit, c.from);
    Press(kCopiesSpin, 2, c.upper_arrow ? 1 : height - 1);
    EXPECT_EQ(Value(kCopiesEdit), c.to);
    std::u16string digits;
    for (char d : std::to_string(c.to)) digits += static_cast<char16_t>(d);
    EXPECT_EQ(ControlText(Control(kCopiesEdit)->window).substr(0, digits.size()), digits)
        << "the edit shows the stored value";
  }
}

// The custom paper size's spins step the size shown beside them by one step of the display
// unit, within the limits of the slot's tray and orientation (tray 4 sideways: lengths from
// 257.0 mm or 10.12 inch).
class CustomSizeSpins : public ScrollControls {
 protected:
  // The custom-size module, which gives the fields their limits, with the sheet's hooks.
  void SetUp() override {
    ScrollControls::SetUp();
    ASSERT_EQ(ui::UiInstallModuleHooks(), 1);
    ModuleEndAll(context_);
    ModuleStartAll(context_);
  }
  void TearDown() override {
    ScrollControls::TearDown();
    ModuleRemoveDialogHooks();
  }
  // One length and one width field, each in the display unit.
  static constexpr int kLengthMm = 2220, kLengthMmSpin = 2221, kWidthMmSpin = 2225;
  void BuildSizePage(ItemValue unit) {
    ItemSetUiValue(context_, item::zdmDspUnit, unit);
    ItemSetValue(context_, item::wdmFreeSizeTray, 4);
    ItemSetValue(context_, item::wdmFreeSizeOrient, 2);
    context_->current_page = kSizePage;
    Build(kSizePage);
  }
  std::int32_t User(int item) { return ItemGetUserUnits(context_, item, 0); }
  void SetUser(int item, std::int32_t user) {
    ItemSetValue(context_, item, ItemSetUserUnits(context_, 0, user));
    PageRefresh(context_, page_, 1);
    PumpPageMessages();
  }
  static constexpr int kSizePage = 1017;
};

TEST_F(CustomSizeSpins, AFieldsRangeIsThatOfTheSlotsTrayAndOrientation) {
  BuildSizePage(0);
  int maximum = 0, minimum = 0;
  ASSERT_EQ(FreeSizeGetControlLimits(context_, kLengthMm, &maximum, &minimum), 1);
  std::int32_t low = 0, high = 0;
  ASSERT_TRUE(ItemGetControlRange(context_, Control(kLengthMm), &low, &high));
  EXPECT_EQ(low, 2570);
  EXPECT_EQ(high, ItemGetUserUnits(context_, 0, maximum));
}

TEST_F(CustomSizeSpins, AClickStepsTheSizeShownByOneStepOfItsUnit) {
  struct Case {
    const char* what;
    ItemValue unit;
    int spin, item;
    std::int32_t from;
    bool up;
    std::int32_t to;
  } cases[] = {
      {"length in inches up", 1, kLengthMmSpin, item::wdmFreeSizeLength, 1170, true, 1171},
      {"length in inches down", 1, kLengthMmSpin, item::wdmFreeSizeLength, 1170, false, 1169},
      {"length in inches at the shortest", 1, kLengthMmSpin, item::wdmFreeSizeLength, 1012, false, 1012},
      {"length in millimetres up", 0, kLengthMmSpin, item::wdmFreeSizeLength, 3000, true, 3001},
      {"length in millimetres at the shortest", 0, kLengthMmSpin, item::wdmFreeSizeLength, 2570, false, 2570},
      {"width in millimetres down", 0, kWidthMmSpin, item::wdmFreeSizeWidth, 2970, false, 2969},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BuildSizePage(c.unit);
    SetUser(c.item, c.from);
    Press(c.spin, 2, c.up ? 1 : Client(c.spin).bottom - 1);
    EXPECT_EQ(User(c.item), c.to);
    DestroyPageWindows(page_);
  }
}

TEST_F(ScrollControls, ASpinBarMovesNoPageWithoutAPictureInItsBlock) {
  Build(kBasicPage);
  SetValue(kCopiesEdit, 5);
  UiControl* spin = Control(kCopiesSpin);
  const std::uint16_t without_picture[] = {3, 1, 10, 0};
  const std::uint16_t with_picture[] = {3, 1, 10, 6162};
  spin->params = without_picture;
  ControlMessage(context_, page_, spin, WM_VSCROLL, SB_PAGEUP, reinterpret_cast<LPARAM>(spin->window));
  EXPECT_EQ(Value(kCopiesEdit), 5);
  spin->params = with_picture;
  ControlMessage(context_, page_, spin, WM_VSCROLL, SB_PAGEUP, reinterpret_cast<LPARAM>(spin->window));
  EXPECT_EQ(Value(kCopiesEdit), 15);
  spin->params = nullptr;
}

// The brightness of the sample model has no numeric record and holds a signed byte: its bar is
// given the range 0 to 100 here. A slider with a block that names a picture steps a page of the
// block's size.
TEST_F(ScrollControls, BarsAndSlidersFollowKeysAndPresses) {
  static const std::uint16_t kSliderBlock[] = {3, 1, 2, 6162};
  struct Case {
    const char* what;
    std::uint16_t type;
    const void* params;
    std::int32_t from;
    enum { KeyPress, LeftArrow, RightArrow } how;
    WPARAM key;
    std::int32_t to;
  } cases[] = {
      {"right arrow key", 82, nullptr, 50, Case::KeyPress, VK_RIGHT, 51},
      {"left arrow key", 82, nullptr, 50, Case::KeyPress, VK_LEFT, 49},
      {"page down key", 82, nullptr, 50, Case::KeyPress, VK_NEXT, 60},
      {"page up key", 82, nullptr, 50, Case::KeyPress, VK_PRIOR, 40},
      {"Home moves by one", 82, nullptr, 50, Case::KeyPress, VK_HOME, 49},
      {"End moves by one", 82, nullptr, 50, Case::KeyPress, VK_END, 51},
      {"press on the left arrow", 82, nullptr, 50, Case::LeftArrow, 0, 49},
      {"press on the right arrow", 82, nullptr, 50, Case::RightArrow, 0, 51},
      {"at the maximum the right arrow stays", 82, nullptr, 100, Case::RightArrow, 0, 100},
      {"at the minimum the left arrow stays", 82, nullptr, 0, Case::LeftArrow, 0, 0},
      {"slider page step from its block", 84, kSliderBlock, 50, Case::KeyPress, VK_NEXT, 52},
      {"slider at its maximum ignores a line right", 84, kSliderBlock, 100, Case::KeyPress, VK_RIGHT, 100},
      {"slider's own plus button", 84, kSliderBlock, 50, Case::RightArrow, 0, 51},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(kBalancePage, kBrightnessBar, c.type, c.params);
    SendMessageW(Control(kBrightnessBar)->window, SBM_SETRANGE, 0, 100);
    SetValue(kBrightnessBar, c.from);
    const RECT box = Client(kBrightnessBar);
    if (c.how == Case::KeyPress) Key(kBrightnessBar, c.key);
    if (c.how == Case::LeftArrow) Press(kBrightnessBar, 1, box.bottom / 2);
    if (c.how == Case::RightArrow) Press(kBrightnessBar, box.right - 1, box.bottom / 2);
    EXPECT_EQ(Value(kBrightnessBar), c.to);
    EXPECT_EQ(SendMessageW(Control(kBrightnessBar)->window, SBM_GETPOS, 0, 0), c.to) << "the bar shows the value";
    DestroyPageWindows(page_);
  }
}

// The pointer over a slider's arrow that cannot move further is an error, so the bar takes no
// press there; any other place of the bar is the bar's own.
TEST_F(ScrollControls, ASlidersDeadArrowRefusesThePointer) {
  static const std::uint16_t kSliderBlock[] = {3, 1, 2, 6162};
  struct Case {
    const char* what;
    std::int32_t value;
    bool left;
    bool dead;
  } cases[] = {
      {"left arrow at the minimum", 0, true, true},
      {"right arrow at the maximum", 100, false, true},
      {"left arrow at the maximum", 100, true, false},
      {"right arrow in the middle", 50, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(kBalancePage, kBrightnessBar, 84, kSliderBlock);
    HWND bar = Control(kBrightnessBar)->window;
    SendMessageW(bar, SBM_SETRANGE, 0, 100);
    SetValue(kBrightnessBar, c.value);
    RECT r{};
    GetWindowRect(bar, &r);
    const POINT screen{c.left ? r.left + 1 : r.right - 1, (r.top + r.bottom) / 2};
    const LRESULT hit = SendMessageW(bar, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    EXPECT_EQ(hit == HTERROR, c.dead);
    DestroyPageWindows(page_);
  }
}

TEST_F(ScrollControls, ATrackbarStoresWhereItsThumbIsDragged) {
  Build(kBalancePage, kBrightnessBar, 85, nullptr);
  HWND bar = Control(kBrightnessBar)->window;
  SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELONG(0, 100));
  const RECT box = Client(kBrightnessBar);
  struct Case {
    int x;
    std::int32_t at_least, at_most;
  } cases[] = {{8, 0, 0}, {box.right - 8, 100, 100}, {box.right / 2, 45, 55}};
  for (const Case& c : cases) {
    SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(box.right / 3, box.bottom / 2));
    SendMessageW(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(c.x, box.bottom / 2));
    SendMessageW(bar, WM_LBUTTONUP, 0, MAKELPARAM(c.x, box.bottom / 2));
    PumpPageMessages();
    EXPECT_GE(Value(kBrightnessBar), c.at_least) << c.x;
    EXPECT_LE(Value(kBrightnessBar), c.at_most) << c.x;
    EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), Value(kBrightnessBar));
  }
}

TEST_F(ScrollControls, ASliderWithAnEmptyRangePaintsNothing) {
  static const std::uint16_t kSliderBlock[] = {3, 1, 10, 6162};
  Build(kBalancePage, kBrightnessBar, 84, kSliderBlock);
  UiControl* slider = Control(kBrightnessBar);
  HDC dc = GetDC(slider->window);
  const RECT box = Client(kBrightnessBar);
  const POINT thumb_probe{box.right / 2, box.bottom / 2};
  SendMessageW(slider->window, SBM_SETRANGE, 0, 0);
  const COLORREF marker = 0x123456;
  HBRUSH brush = CreateSolidBrush(marker);
  FillRect(dc, &box, brush);
  DeleteObject(brush);
  ControlPaintSlider(context_, page_, slider, 0);
  EXPECT_EQ(GetPixel(dc, 2, box.bottom / 2), marker) << "no minus button";
  EXPECT_EQ(GetPixel(dc, thumb_probe.x, thumb_probe.y), marker) << "no thumb";
  SendMessageW(slider->window, SBM_SETRANGE, 0, 200);
  ControlPaintSlider(context_, page_, slider, 0);
  EXPECT_NE(GetPixel(dc, 2, box.bottom / 2), marker) << "the minus button is drawn";
  ReleaseDC(slider->window, dc);
}

// The track picture (a ramp from dark to light) is fitted into the track, so the whole ramp shows
// whatever the slider's length: the track's right end is the ramp's light end.
TEST_F(ScrollControls, ASlidersTrackShowsItsWholePicture) {
  // The track pictures come from the language library.
  context_->language_library = LoadBuiltLibrary("ZEMA32us.DLL");
  ASSERT_NE(context_->language_library, nullptr);
  static const std::uint16_t kSliderBlock[] = {3, 1, 10, 6162};
  Build(kBalancePage, kBrightnessBar, 84, kSliderBlock);
  UiControl* slider = Control(kBrightnessBar);
  HWND bar = slider->window;
  SendMessageW(bar, SBM_SETRANGE, 0, 100);
  SetValue(kBrightnessBar, 0);  // the thumb stands at the track's left end
  ShowWindow(page_->window, SW_SHOW);
  ShowWindow(bar, SW_SHOW);
  struct Case {
    const char* what;
    int width;
  } cases[] = {{"a short slider", 60}, {"the page's slider", Client(kBrightnessBar).right}, {"a long one", 300}};
  const int arrow = ControlArrowWidth();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RECT r{};
    GetWindowRect(bar, &r);
    MapWindowPoints(nullptr, page_->window, reinterpret_cast<POINT*>(&r), 2);
    MoveWindow(bar, r.left, r.top, c.width, r.bottom - r.top, FALSE);
    InvalidateRect(bar, nullptr, TRUE);
    SendMessageW(bar, WM_PAINT, 0, 0);
    const RECT box = Client(kBrightnessBar);
    HDC dc = GetDC(bar);
    const COLORREF light = GetPixel(dc, box.right - arrow - 1, box.bottom / 2);
    const COLORREF middle = GetPixel(dc, (2 * arrow + box.right - arrow) / 2, box.bottom / 2);  // right of the thumb
    ReleaseDC(bar, dc);
    EXPECT_GE(GetRValue(light), 0xE8) << std::hex << light;
    EXPECT_LT(GetRValue(middle), GetRValue(light)) << std::hex << middle;
  }
}

}  // namespace
}  // namespace zema::testing
