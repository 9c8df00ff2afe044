// Edits bound to settings, driven as a person drives them: characters typed into the box, text
// pasted from the clipboard, the arrow keys and the focus leaving, on a page whose window is a
// dialog so that each keystroke reaches the page's handlers. Numeric size fields in millimetres
// and in inches, the copies number, the paper name and a click on a picture linked to a radio
// group.
#include <gtest/gtest.h>

#include <string>

#include "page_fixture.h"
#include "controls/control_kinds.h"
#include "controls/control_types.h"
#include "controls/control_values.h"
#include "controls/edit_filters.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "items/item_units.h"
#include "winsim/user_script.h"
#include "winsim/testing.h"
#include "winsim/win32.h"
#include "../../common/narrow_text.h"

namespace zema::testing {
// Named for this file: the test files of a program are compiled together.
namespace edit_controls_test {

using namespace zema::ui;

constexpr int kBasicPage = 1002, kSizePage = 1017;
constexpr int kCopiesEdit = 3524, kPortrait = 2026, kLandscape = 2027, kOrientationPicture = 3536;
constexpr int kLengthMm = 2220, kLengthInch = 2400, kSizeName = 2365;

class EditControls : public PageTest {
 protected:
  void Build(int page_id, int units = 0) {
    ItemSetUiValue(context_, item::zdmDspUnit, units);
    BuildPage(page_id, true);
    PumpPageMessages();
  }
  HWND Window(int id) { return Control(id)->window; }
  std::u16string Text(int id) { return ControlText(Window(id)); }

  // Replaces the box's text by typing `text` into it with the focus on it.
  void Type(int id, std::u16string_view text) {
    SetFocus(Window(id));
    SendMessageW(Window(id), EM_SETSEL, 0, -1);
    for (char16_t c : text) SendMessageW(Window(id), WM_CHAR, c, 0);
    PumpPageMessages();
  }
  void Paste(int id, const std::u16string& text) {
    SetClipboard(text);
    SetFocus(Window(id));
    SendMessageW(Window(id), EM_SETSEL, 0, -1);
    SendMessageW(Window(id), WM_PASTE, 0, 0);
    PumpPageMessages();
  }
  void Key(int id, WPARAM key) {
    SetFocus(Window(id));
    SendMessageW(Window(id), WM_KEYDOWN, key, 0);
    PumpPageMessages();
  }
  // The focus goes elsewhere: the edit commits and the page refreshes.
  void Leave() {
    SetFocus(page_->window);
    PumpPageMessages();
  }
  void SetClipboard(const std::u16string& text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
    auto* p = static_cast<char16_t*>(GlobalLock(block));
    std::copy(text.begin(), text.end(), p);
    p[text.size()] = 0;
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
  }
  std::int32_t Value(int id) { return ItemGetUiValue(context_, id, nullptr); }
  std::int32_t UserLength() { return ItemGetUserUnits(context_, item::wdmFreeSizeLength, 0); }

};

// A size typed, pasted or stepped in each unit: what the item stores, what the box shows once
// the focus has left, and the device's limits bounding both. The sample's custom length runs
// from 257.0 mm (10.12 inch) to 15000.0 mm (590.55 inch).
TEST_F(EditControls, SizeFieldsInMillimetresAndInches) {
  enum How { kType, kPaste, kUp, kDown };
  struct Case {
    int units;
    How how;
    std::u16string input;  // typed or pasted; for a step, the text typed first
    std::int32_t user;     // stored value seen in the display unit
    const char* shown;
  } cases[] = {
      {0, kType, u"300", 3000, "300.0"},
      {0, kType, u"300.5", 3005, "300.5"},
      {0, kType, u"300.57", 3005, "300.5"},       // no more decimals than the unit shows
      {0, kType, u"100", 2570, "257.0"},          // below the device's shortest: its limit
      {0, kType, u"99999", 150000, "15000.0"},    // above its longest
      {0, kType, u"-300", 3000, "300.0"},         // no sign in a length
      {0, kPaste, u"3a0b0", 3000, "300.0"},       // a paste keeps the characters typing keeps
      {0, kPaste, u"4,12.5 mm", 4125, "412.5"},
      {0, kUp, u"300", 3001, "300.1"},
      {0, kDown, u"257", 2570, "257.0"},          // at the limit a step changes nothing
      {1, kType, u"12.5", 1250, "12.50"},
      {1, kType, u"12,5", 12500, "125.00"},       // the comma is no separator in this language
      {1, kType, u"5", 1012, "10.12"},
      {1, kType, u"1000", 59055, "590.55"},
      {1, kPaste, u"12.5 in", 1250, "12.50"},
      {1, kUp, u"12", 1201, "12.01"},
      {1, kDown, u"12", 1199, "11.99"},
      {1, kUp, u"590.55", 59055, "590.55"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(NarrowText(c.input));
    Build(kSizePage, c.units);
    const int edit = kLengthMm;  // one length field, in the display unit
    if (c.how == kPaste) {
      Paste(edit, c.input);
    } else {
      Type(edit, c.input);
      if (c.how != kType) {
        Leave();
        Key(edit, c.how == kUp ? VK_UP : VK_DOWN);
      }
    }
    Leave();
    EXPECT_EQ(UserLength(), c.user);
    EXPECT_EQ(NarrowText(Text(edit)), c.shown);
    DestroyPageWindows(page_);
  }
}

// A typed number goes into the item while it is typed when it lies in the range; the copies
// box takes no more digits than its largest number has, and the arrow keys stop at the range.
TEST_F(EditControls, CopiesTypedPastedAndStepped) {
  Build(kBasicPage);
  Type(kCopiesEdit, u"12");
  EXPECT_EQ(Value(item::dmCopies), 12) << "stored while typing";
  Leave();
  EXPECT_EQ(NarrowText(Text(kCopiesEdit)), "12");
  Type(kCopiesEdit, u"12345");
  Leave();
  EXPECT_EQ(Value(item::dmCopies), 123) << "three digits fit";
  Paste(kCopiesEdit, u"x9-9 9");
  Leave();
  EXPECT_EQ(Value(item::dmCopies), 999);
  Key(kCopiesEdit, VK_UP);
  EXPECT_EQ(Value(item::dmCopies), 999);
  Type(kCopiesEdit, u"0");
  Leave();
  EXPECT_EQ(Value(item::dmCopies), 1);
  EXPECT_EQ(NarrowText(Text(kCopiesEdit)), "1");
  Key(kCopiesEdit, VK_DOWN);
  EXPECT_EQ(Value(item::dmCopies), 1);
  Key(kCopiesEdit, VK_UP);
  EXPECT_EQ(Value(item::dmCopies), 2);
}

// A size of more whole millimetres than a stored length can hold takes its last character back
// as it is typed; one fewer passes the keystroke (the range bounds it when the focus leaves).
TEST_F(EditControls, AnImpossibleLengthTakesItsKeystrokeBack) {
  Build(kSizePage);
  UiControl* edit = Control(kLengthMm);
  // The sample gives the length no numeric record, so its box takes six characters; a model
  // with a wider record lets more through.
  SendMessageW(edit->window, EM_LIMITTEXT, 12, 0);
  struct Case {
    const char16_t* text;
    const char* left;
  } cases[] = {{u"45455071", "4545507"}, {u"45455070", "45455070"}};
  for (const Case& c : cases) {
    SetFocus(edit->window);
    SetWindowTextW(edit->window, u"");
    for (const char16_t* p = c.text; *p; ++p) {
      SendMessageW(edit->window, WM_CHAR, *p, 0);
      PumpPageMessages();
    }
    EXPECT_EQ(NarrowText(Text(kLengthMm)), c.left);
  }
}

// Pasted text passes the text edit's checks as typed text does: control characters stay out
// and the text stops where the item has no more room.
TEST_F(EditControls, APasteIntoATextEditKeepsWhatFits) {
  Build(kSizePage);
  UiControl* name = Control(kSizeName);
  ASSERT_TRUE(name && name->item);
  const int room = static_cast<int>(ItemSize(*name->item)) - 1;
  Paste(kSizeName, u"Card\tstock");
  EXPECT_EQ(NarrowText(Text(kSizeName)), "Cardstock");
  std::u16string longer(static_cast<std::size_t>(room) + 20, u'w');
  Paste(kSizeName, longer);
  EXPECT_EQ(static_cast<int>(Text(kSizeName).size()), room);
  char16_t stored[1025] = {};
  ItemDescGetString(context_, name->item, stored, 1025);
  EXPECT_EQ(Text(kSizeName), stored);
  // Typing on at the limit is refused; replacing a selection counts only what stays.
  SendMessageW(name->window, EM_SETSEL, room, room);
  SendMessageW(name->window, WM_CHAR, u'x', 0);
  EXPECT_EQ(static_cast<int>(Text(kSizeName).size()), room);
  SendMessageW(name->window, EM_SETSEL, 0, 1);
  SendMessageW(name->window, WM_CHAR, u'x', 0);
  EXPECT_EQ(Text(kSizeName)[0], u'x');
}

// A clipboard text far longer than any edit is read only as far as an edit could take.
TEST_F(EditControls, TheClipboardIsReadOnlyAsFarAsAnEditHolds) {
  Build(kBasicPage);
  SetClipboard(std::u16string(100000, u'7'));
  EXPECT_EQ(ControlClipboardText(page_->window).size(), static_cast<std::size_t>(kPasteChars));
}

// A click on the orientation picture linked to the orientation radio group selects the button
// after the selected one, wrapping round, and skips one that is disabled; the page refresh
// shows the new selection.
TEST_F(EditControls, APictureClickSelectsTheNextRadioButton) {
  Build(kBasicPage);
  UiControl* picture = Control(kOrientationPicture);
  ASSERT_TRUE(picture && picture->window);
  picture->linked_control = Control(kPortrait)->symbol;
  auto click = [&] {
    SendMessageW(picture->window, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    PumpPageMessages();
  };
  ItemSetUiValue(context_, item::dmOrientation, kPortrait);
  PageRefresh(context_, page_, 1);
  click();
  EXPECT_EQ(Value(item::dmOrientation), kLandscape);
  EXPECT_EQ(IsDlgButtonChecked(page_->window, kLandscape), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(page_->window, kPortrait), BST_UNCHECKED);
  click();
  EXPECT_EQ(Value(item::dmOrientation), kPortrait) << "wraps to the first";
  EXPECT_EQ(IsDlgButtonChecked(page_->window, kPortrait), BST_CHECKED);
  Control(kLandscape)->state = 1 << 2;  // disabled
  click();
  EXPECT_EQ(Value(item::dmOrientation), kPortrait) << "no usable button after it";
  // A click outside the picture does nothing.
  Control(kLandscape)->state = 0;
  RECT box{};
  GetClientRect(picture->window, &box);
  SendMessageW(picture->window, WM_LBUTTONUP, 0, MAKELPARAM(box.right + 5, 2));
  PumpPageMessages();
  EXPECT_EQ(Value(item::dmOrientation), kPortrait);
}

// Check boxes and radio buttons over their states: the value the item holds is what the box
// shows (a check box shows any non-zero value checked), and a click on a picture linked to the
// control changes the item unless the control is disabled or locked (the rules disabling it).
TEST_F(EditControls, CheckBoxesAndRadioButtonsOverTheirStates) {
  constexpr int kScaleCheck = 3521;
  enum State { kUnchecked, kChecked, kIndeterminate, kDisabled, kLocked };
  struct Case {
    int control;
    int item;
    State state;
    std::int32_t held;
    UINT shown;
    std::int32_t after_click;
  } cases[] = {
      {kScaleCheck, item::zdmFuncSelectScale, kUnchecked, 0, BST_UNCHECKED, 1},
      {kScaleCheck, item::zdmFuncSelectScale, kChecked, 1, BST_CHECKED, 0},
      {kScaleCheck, item::zdmFuncSelectScale, kIndeterminate, 2, BST_CHECKED, 0},
      {kScaleCheck, item::zdmFuncSelectScale, kDisabled, 1, BST_CHECKED, 1},
      {kScaleCheck, item::zdmFuncSelectScale, kLocked, 0, BST_UNCHECKED, 0},
      {kLandscape, item::dmOrientation, kUnchecked, kPortrait, BST_UNCHECKED, kLandscape},
      {kLandscape, item::dmOrientation, kChecked, kLandscape, BST_CHECKED, kLandscape},
      {kLandscape, item::dmOrientation, kDisabled, kPortrait, BST_UNCHECKED, kPortrait},
      {kLandscape, item::dmOrientation, kLocked, kPortrait, BST_UNCHECKED, kPortrait},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.control << " state " << c.state);
    Build(kBasicPage);
    ItemSetUiValue(context_, c.item, c.held);
    PageRefresh(context_, page_, 1);
    UiControl* control = Control(c.control);
    if (c.state == kDisabled || c.state == kLocked) {
      control->state = 1 << 2;
      if (c.state == kLocked) control->lock_string = 1;
      EnableWindow(control->window, FALSE);
    }
    ControlRefresh(context_, page_, control);
    EXPECT_EQ(IsDlgButtonChecked(page_->window, c.control), c.shown);
    UiControl* picture = Control(kOrientationPicture);
    picture->linked_control = static_cast<std::int16_t>(c.control);
    SendMessageW(picture->window, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
    PumpPageMessages();
    EXPECT_EQ(Value(c.item), c.after_click);
    DestroyPageWindows(page_);
  }
}

// Edits over the states of their control: a disabled or locked edit still shows its item's
// value, and its handlers store nothing for a hidden one.
TEST_F(EditControls, EditsOverTheirStates) {
  enum State { kEnabled, kDisabled, kLocked, kHidden };
  struct Case {
    State state;
    const char* shown;  // after the item was set to 7 and the page refreshed
    std::int32_t after_change;
  } cases[] = {{kEnabled, "7", 8}, {kDisabled, "7", 8}, {kLocked, "7", 8}, {kHidden, "", 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    Build(kBasicPage);
    UiControl* copies = Control(kCopiesEdit);
    SetWindowTextW(copies->window, u"");
    ItemSetUiValue(context_, item::dmCopies, 7);
    if (c.state != kEnabled) copies->state = c.state == kHidden ? 1 : 1 << 2;
    if (c.state == kLocked) copies->lock_string = 1;
    if (c.state != kHidden) ControlRefresh(context_, page_, copies);
    EXPECT_EQ(NarrowText(Text(kCopiesEdit)), c.shown);
    CallWindowProcW(reinterpret_cast<WNDPROC>(copies->saved_procedure), copies->window, WM_SETTEXT, 0,
                    reinterpret_cast<LPARAM>(u"8"));
    ControlCommand(context_, page_, copies, MAKEWPARAM(kCopiesEdit, EN_CHANGE), 0);
    EXPECT_EQ(Value(item::dmCopies), c.after_change);
    DestroyPageWindows(page_);
  }
}

// A held step button steps once at once, then after three ticks of the clock each 100 ms while
// the pointer stays on it; off the button it pauses, back on it goes on, and it stops at the
// release. Each step stays within the targets' ranges.
TEST_F(EditControls, AHeldStepButtonRepeatsOnTheClock) {
  constexpr int kDefaultButton = 3541, kScaleEdit = 3519;
  Build(kBasicPage);
  const ControlStepEntry entries[] = {{kCopiesEdit, 1}, {kScaleEdit, -100}};
  const ControlStepBlock block{5, 2, entries};
  UiControl* button = Control(kDefaultButton);
  ASSERT_TRUE(button && button->window);
  button->params = &block;
  ItemSetUiValue(context_, item::dmCopies, 1);
  ItemSetUiValue(context_, item::zdmScaleH, 400);
  winsim::testing::FreezeClock(1000);
  auto tick = [&] {
    winsim::testing::AdvanceClock(100);
    PumpPageMessages();
  };
  SendMessageW(button->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  PumpPageMessages();
  EXPECT_EQ(Value(item::dmCopies), 2) << "one step at once";
  EXPECT_EQ(Value(item::zdmScaleH), 300);
  for (int i = 0; i < 3; ++i) tick();
  EXPECT_EQ(Value(item::dmCopies), 2) << "a pause of three ticks";
  tick();
  EXPECT_EQ(Value(item::dmCopies), 3);
  EXPECT_EQ(Value(item::zdmScaleH), 200);
  SendMessageW(button->window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(500, 500));
  tick();
  tick();
  EXPECT_EQ(Value(item::dmCopies), 3) << "off the button it waits";
  SendMessageW(button->window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(2, 2));
  tick();
  EXPECT_EQ(Value(item::dmCopies), 4);
  EXPECT_EQ(Value(item::zdmScaleH), 100);
  tick();
  EXPECT_EQ(Value(item::zdmScaleH), 20) << "held at the range's end";
  SendMessageW(button->window, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  PumpPageMessages();
  tick();
  tick();
  EXPECT_EQ(Value(item::dmCopies), 5) << "the release stops it";
  winsim::testing::ThawClock();
}

}  // namespace edit_controls_test
}  // namespace zema::testing
