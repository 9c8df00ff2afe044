// Number texts: scaled decimals, their sign, their buffer and the decimal comma.
#include "texts/numbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "../items/context_fixture.h"
#include "texts/languages.h"
#include "items/item_ids.h"

namespace zema {
namespace {

using testing::ItemContextTest;

// Checks how scaled integers become decimal texts and how a finished text gets its decimal comma.
// Fixed passes a value through ResFormatFixedPoint with the fixture's context, whose language item
// selects point or comma. ResDecimalComma is tested without a context because it only edits the
// text it is given.
class NumberTextTest : public ItemContextTest {
 protected:
  std::u16string Fixed(int scale, std::int32_t value, int capacity = 32) {
    // The filler makes a missing terminator or an untouched buffer visible as "#" characters.
    std::u16string buffer(static_cast<std::size_t>(capacity), u'#');
    ResFormatFixedPoint(buffer.data(), capacity, scale, value, context_);
    return std::u16string(buffer.c_str());
  }
};

TEST_F(NumberTextTest, ScaledValuesAsDecimals) {
  struct Case {
    int scale;
    std::int32_t value;
    const char16_t* point;  // English
    const char16_t* comma;  // a decimal-comma language
  };
  // Scales 10 to 10000 give one to four decimals, zeros included: 5 at scale 100 is "0.05".
  // INT_MIN is a case of its own because its magnitude, 2147483648, does not fit in 32 signed
  // bits.
  const Case cases[] = {
      {10, 1234, u"123.4", u"123,4"},
      {100, 5, u"0.05", u"0,05"},
      {1000, 0, u"0.000", u"0,000"},
      {10000, 12345, u"1.2345", u"1,2345"},
      {1, 1234, u"1234", u"1234"},
      {100000, 123, u"123", u"123"},  // five digits: the plain value
      {0, 7, u"7", u"7"},
      {-10, 7, u"7", u"7"},
      // Negative values keep their sign, also where the quotient is 0.
      {100, -250, u"-2.50", u"-2,50"},
      {100, -5, u"-0.05", u"-0,05"},
      {10, -1, u"-0.1", u"-0,1"},
      {1, -42, u"-42", u"-42"},
      {10, INT_MAX, u"214748364.7", u"214748364,7"},
      {10, INT_MIN, u"-214748364.8", u"-214748364,8"},
      {10000, INT_MIN, u"-214748.3648", u"-214748,3648"},
  };
  for (const Case& c : cases) EXPECT_EQ(Fixed(c.scale, c.value), c.point) << c.scale << " " << c.value;
  // Language 4 writes a decimal comma.
  ItemSetValue(context_, item::zdmLanguageID, 4);
  for (const Case& c : cases) EXPECT_EQ(Fixed(c.scale, c.value), c.comma) << c.scale << " " << c.value;
}

TEST_F(NumberTextTest, TheSignDoesNotDependOnTheFieldBeingEdited) {
  context_->work->signed_edit_item = 0;
  EXPECT_EQ(Fixed(100, -250), u"-2.50");
  context_->work->signed_edit_item = 96;
  EXPECT_EQ(Fixed(100, -250), u"-2.50");
  EXPECT_EQ(Fixed(100, 250), u"2.50");
}

TEST_F(NumberTextTest, TextsAreCutToTheBuffer) {
  // The capacity includes the terminating null: 4 leaves three characters of "123.4", and 3 leaves
  // "-1" of "-123.4".
  EXPECT_EQ(Fixed(10, 1234, 4), u"123");
  EXPECT_EQ(Fixed(10, -1234, 3), u"-1");
  EXPECT_EQ(Fixed(10, 1234, 1), u"");
  ResFormatFixedPoint(nullptr, 8, 10, 1, context_);
}

TEST(DecimalComma, TurnsThePointsAfterTheLastOpeningParenthesis) {
  struct Case {
    const char16_t* text;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"A4 (210.0 x 297.0 mm)", u"A4 (210,0 x 297,0 mm)"},
      {u"v.2 (1.5) (2.5)", u"v.2 (1.5) (2,5)"},
      {u"1.5 x 2.25", u"1,5 x 2,25"},
      {u"(", u"("},
      {u"", u""},
  };
  for (const Case& c : cases) {
    std::u16string text = c.text;
    // The text is changed in place and keeps its length, since one character replaces another.
    ResDecimalComma(text.data());
    EXPECT_EQ(text, c.expected);
  }
  ResDecimalComma(nullptr);
}

}  // namespace
}  // namespace zema
