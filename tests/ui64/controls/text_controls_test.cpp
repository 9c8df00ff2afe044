// Numbers as typed in each language, text edits that keep what the setting stores (spaces
// around a word go, line breaks survive as backslash and n, a password shows stars) and
// captions that keep their template text when the model gives them none.
#include <gtest/gtest.h>

#include <string>

#include "controls/control_kinds.h"
#include "controls/control_values.h"
#include "controls/edit_filters.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "page_fixture.h"

namespace zema::testing {
// Named for this file: the test files of a program are compiled together.
namespace text_controls_test {

using namespace zema::ui;

constexpr int kSizePage = 1017, kBasicPage = 1002;
constexpr int kSizeName = 2365, kCopiesLabel = 3537;
constexpr int kEnglish = 0, kGerman = 2;  // a language that writes a decimal comma

class TextControls : public PageTest {
 protected:
  void Build(int page_id) {
    BuildPage(page_id, true);
    PumpPageMessages();
  }
  std::u16string Stored(UiControl* control) {
    char16_t text[1025] = {};
    ItemDescGetString(context_, control->item, text, 1025);
    return text;
  }
  // Text typed into the box as a person types it, then the focus leaves it.
  void TypeAndLeave(UiControl* control, std::u16string_view text) {
    SetFocus(control->window);
    SendMessageW(control->window, EM_SETSEL, 0, -1);
    for (char16_t c : text) SendMessageW(control->window, WM_CHAR, c, 0);
    SetFocus(page_->window);
    PumpPageMessages();
  }
};

TEST_F(TextControls, NumbersParseWithTheLanguagesSeparator) {
  struct Case {
    int language;
    const char16_t* text;
    int scale;
    std::int32_t value;
  } cases[] = {
      {kGerman, u"12,34", 100, 1234}, {kGerman, u"12,34", 10, 123},  {kGerman, u"12", 100, 1200},
      {kGerman, u"12.34", 100, 1200}, {kEnglish, u"12.34", 100, 1234}, {kEnglish, u"12,34", 100, 1200},
      {kEnglish, u"-0.5", 10, -5},    {kEnglish, u"mm", 10, 0},        {kEnglish, u"99999999999", 0, 0},
      {kEnglish, u"7", 0, 7},         {kEnglish, u"  3.", 100, 300},
  };
  for (const Case& c : cases) {
    ItemSetUiValue(context_, item::zdmLanguageID, c.language);
    EXPECT_EQ(ControlParseNumber(c.text, c.scale, context_), c.value)
        << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)) << " scale " << c.scale;
  }
}

TEST_F(TextControls, ANumericEditTakesTheSeparatorOfItsLanguageAndASignOnlyWhereOneBelongs) {
  struct Case {
    int language;
    unsigned character;
    int takes;
  } cases[] = {{kEnglish, '.', 1}, {kEnglish, ',', 0}, {kGerman, ',', 1}, {kGerman, '.', 0},
               {kEnglish, '-', 0}, {kEnglish, '7', 1}, {kEnglish, 8, 1},   {kEnglish, 'e', 0},
               {kEnglish, 0x137, 0}};  // a character whose low byte is '7' is no digit
  for (const Case& c : cases) {
    ItemSetUiValue(context_, item::zdmLanguageID, c.language);
    EXPECT_EQ(ControlIsNumericChar(context_, c.character), c.takes) << c.character;
  }
}

TEST_F(TextControls, SpacesAroundAWordGoWhenTheFocusLeavesUnlessTheControlKeepsThem) {
  struct Case {
    std::uint32_t flags;
    const char16_t* typed;
    const char16_t* stored;
  } cases[] = {{0, u"  Card  ", u"Card"}, {0x800000, u"  Card  ", u"  Card  "}, {0, u"   ", u""}};
  for (const Case& c : cases) {
    Build(kSizePage);
    UiControl* name = Control(kSizeName);
    ASSERT_TRUE(name && name->item);
    name->flags = c.flags;
    TypeAndLeave(name, c.typed);
    EXPECT_EQ(Stored(name), c.stored);
    EXPECT_EQ(ControlText(name->window), c.stored);
    DestroyPageWindows(page_);
  }
}

TEST_F(TextControls, AMultiLineTextKeepsItsLinesAsBackslashN) {
  Build(kSizePage);
  UiControl* name = Control(kSizeName);
  SetWindowLongW(name->window, GWL_STYLE, GetWindowLongW(name->window, GWL_STYLE) | ES_MULTILINE);
  SetWindowTextW(name->window, u"one\r\ntwo");
  PumpPageMessages();
  EXPECT_EQ(Stored(name), u"one\\ntwo");
  SetWindowTextW(name->window, u"");
  ItemDescSetString(context_, name->item, u"three\\nfour");
  ControlRefresh(context_, page_, name);
  EXPECT_EQ(ControlText(name->window), u"three\r\nfour");
}

TEST_F(TextControls, AStoredTextIsCutToTheItemsRoomBetweenCharacters) {
  Build(kSizePage);
  UiControl* name = Control(kSizeName);
  const std::size_t room = ItemSize(*name->item) - 1;
  SendMessageW(name->window, EM_LIMITTEXT, 0, 0);  // the box itself would take more
  const std::u16string longer(room + 10, u'q');
  SetWindowTextW(name->window, longer.c_str());
  PumpPageMessages();
  EXPECT_EQ(Stored(name).size(), room);
}

// A caption without a node, or whose options give it no text, keeps its template text in
// every state of the control.
TEST_F(TextControls, ACaptionKeepsItsTextWithoutOptionStrings) {
  Build(kBasicPage);
  UiControl* label = Control(kCopiesLabel);
  ASSERT_TRUE(label && label->window);
  for (std::uint16_t state : {0, 1 << 2, 1}) {
    SetWindowTextW(label->window, u"Copies:");
    label->state = state;
    ControlRefresh(context_, page_, label);
    EXPECT_EQ(ControlText(label->window), u"Copies:") << state;
  }
}

}  // namespace text_controls_test
}  // namespace zema::testing
