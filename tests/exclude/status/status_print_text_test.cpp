// Header and footer and the copy-protection pattern on a model that describes their positions,
// forms and sizes: the parts field is cut to its bits and only the parts asked for are stored, a
// user string needs text, the font must be installed, and a position the model does not list
// turns into repetition over the page only for the value that means it.
#include <cstring>
#include <string>
#include <vector>

#include "../../common/model/image_context_fixture.h"
#include "api/api_levels.h"
#include "items/item_ids.h"
#include "status/status_items.h"
#include "status_records.h"

namespace zema {
// Named for this file: the test files of a program are compiled together.
namespace status_print_text_test {

// Items 47 and 55 are driven by calling their set, verify and get handlers directly on a context
// whose model comes from the text below. Header and Pattern build the caller's records,
// SetAndVerify runs one through the handlers, and the tests then compare the stored settings and,
// for item 47, the record a get answers. The limits in the text decide some of the cases: a font
// size of 99 exceeds the 72 given for the header's edit size.
constexpr char kModel[] =
    "*OpenUI *ZPD_IDC_HF_CHOICE_DATE_POS: Numeric\n*NumericValue: 0 \"0 0 0 5 0 0\"\n*CloseUI\n"
    "*OpenUI *ZPD_IDC_HF_CHOICE_DATE_FORM: Numeric\n*NumericValue: 0 \"0 0 0 5 0 0\"\n*CloseUI\n"
    "*OpenUI *ZPD_IDC_HF_CHOICE_STR_POS: Numeric\n*NumericValue: 0 \"0 0 0 5 0 0\"\n*CloseUI\n"
    "*OpenUI *ZPD_IDC_HF_CHOICE_STR_FORM: Numeric\n*NumericValue: 0 \"0 0 0 5 0 0\"\n*CloseUI\n"
    "*OpenUI *ZPD_IDC_HF_EDIT_SIZE: Numeric\n*NumericValue: 0 \"0 10 6 72 0 0\"\n*CloseUI\n"
    "*OpenUI *ZPD_IDC_ILLEGALCOPY_PROTECT_CHOICE_POSITION: Numeric\n*NumericValue: 0 \"0 0 0 9 0 0\"\n*CloseUI\n"
    "*OpenUI *ZPD_IDC_ILLEGALCOPY_PROTECT_EDIT_SIZE: Numeric\n*NumericValue: 0 \"0 20 10 200 0 0\"\n*CloseUI\n"
    "*OpenUI *ZPD_IDC_ILLEGALCOPY_PROTECT_CHOICE_FONTSTYLE: Numeric\n*NumericValue: 0 \"0 0 0 3 0 0\"\n*CloseUI\n"
    "*OpenUI *ZPD_IDC_ILLEGALCOPY_PROTECT_EDIT_ANGLE: Numeric\n*NumericValue: 0 \"0 0 -90 90 0 0\"\n*CloseUI\n"
    "*OpenUI *ZPD_IDC_ILLEGALCOPY_PROTECT_EDIT_SPACE: Numeric\n*NumericValue: 0 \"0 10 1 50 0 0\"\n*CloseUI\n";

using testing::Bytes;
using testing::PutText;
using testing::PutU32;
using testing::RecordOf;
using testing::U32;

class StatusPrintText : public testing::ImageContextTest {
 protected:
  void SetUp() override {
    ImageContextTest::SetUp();
    UseText(kModel);
    DrvApiSetLevel(22);
    // The handlers refuse a font that is not installed, so the name is taken from the machine;
    // when it is empty the tests skip.
    font_ = testing::FirstTrueTypeFamily();
  }
  std::int32_t Value(int setting) { return StatusValue(context_, setting); }
  // The set as the dispatch would run it: the handler, then (when it stored) the verify.
  std::int32_t SetAndVerify(std::uint32_t number, Bytes& record) {
    // A result other than 1 ends the run as -1, so verify never sees a record the set refused. The
    // record is passed by reference because the set writes to it: parts 0x0C come back as 0x4.
    if (StatusPrintTextSet(context_, number, record.data(), nullptr, 0) != 1) return -1;
    return StatusPrintTextVerify(context_, number, record.data(), nullptr, 0);
  }
  ApiLevelScope level_;
  std::string font_;
};

// Offsets 44 to 60 get five different values so that swapped fields would show: the 5 at offset 60
// is what the test expects in zdmHFStrPosi.
Bytes Header(std::uint32_t parts, const std::string& font, std::uint32_t size, std::uint32_t form, const std::string& text) {
  Bytes r = RecordOf(108, 2, {{4, parts}, {40, size}, {44, 1}, {48, 2}, {52, 3}, {56, 4}, {60, 5}, {64, form}});
  PutText(r, 8, font);
  PutText(r, 68, text);
  return r;
}

TEST_F(StatusPrintText, OnlyTheHeaderPartsAskedForAreStored) {
  if (font_.empty()) GTEST_SKIP() << "the machine has no TrueType family";
  // Form 2 needs text only when the string part is asked for: parts 0x1 pass with an empty text,
  // parts 0x4 do not.
  struct Case {
    const char* what;
    std::uint32_t parts;
    std::string font;
    std::uint32_t size, form;
    std::string text;
    bool taken;
  } cases[] = {
      {"the string part alone, from 0x0C", 0x0C, font_, 12, 2, "Draft", true},
      {"the date part", 0x1, font_, 12, 2, "", true},
      {"a user string form without text", 0x4, font_, 12, 2, "", false},
      {"a font that is not installed", 0x1, "No Such Family", 12, 0, "", false},
      {"an empty font name", 0x1, "", 12, 0, "", false},
      {"a size past the range", 0x1, font_, 99, 0, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what an earlier case stored. Without it the margin switch left at 1 by the first case
    // would satisfy the check in the second.
    for (int s : {item::zdmHFFuncSelectDate, item::zdmHFFuncSelectPage, item::zdmHFFuncSelectString, item::zdmFuncSelectMargin})
      Set(s, 0);
    Bytes record = Header(c.parts, c.font, c.size, c.form, c.text);
    const std::int32_t result = SetAndVerify(47, record);
    // Checked ahead of the branch, so it holds for refused records too.
    EXPECT_EQ(U32(record, 4), c.parts & 0x7) << "the caller's record holds the cut parts";
    if (!c.taken) {
      EXPECT_EQ(result, -1);
      continue;
    }
    ASSERT_EQ(result, 1);
    EXPECT_EQ(Value(item::zdmHFFuncSelectDate), (c.parts & 0x1) ? 1 : 0);
    EXPECT_EQ(Value(item::zdmHFFuncSelectString), (c.parts & 0x4) ? 1 : 0);
    EXPECT_EQ(Value(item::zdmFuncSelectMargin), 1);
    EXPECT_EQ(StatusSettingText(context_, item::zdmHFFontName), font_);
    if (c.parts & 0x4) {
      EXPECT_EQ(StatusSettingText(context_, item::zdmHFString), c.text);
      EXPECT_EQ(Value(item::zdmHFStrPosi), 5);
    }
    // The filler is not zero, so the font comparison below holds only if the get writes the
    // terminator as well.
    Bytes answer(108, 0xCD);
    ASSERT_EQ(StatusPrintTextGet(context_, 47, answer.data(), 2), 108);
    EXPECT_EQ(U32(answer, 4), c.parts & 0x7);
    EXPECT_EQ(U32(answer, 40), c.size);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(answer.data() + 8)), font_);
  }
}

// The text starts at 24 and the font at 89, which leaves 65 bytes: 64 characters and a terminator.
// The 45 at offset 132 is the angle the test looks for afterwards.
Bytes Pattern(std::uint32_t position, std::uint32_t reverse, std::uint32_t edge, const std::string& font) {
  Bytes r = RecordOf(172, 1, {{4, 3}, {124, 40}, {128, 1}, {132, 45}, {136, position}, {140, 20}, {144, reverse}, {148, edge}});
  PutText(r, 24, "COPY");
  PutText(r, 89, font);
  return r;
}

TEST_F(StatusPrintText, APositionTheModelDoesNotListMeansRepetitionOnlyForItsOwnValue) {
  if (font_.empty()) GTEST_SKIP() << "the machine has no TrueType family";
  struct Case {
    const char* what;
    std::uint32_t position, reverse, edge;
    bool taken, repeat;
  } cases[] = {
      {"repetition with reverse and outline", 64, 1, 3, true, true},
      {"a listed position, angle not kept", 5, 0, 0, true, false},
      {"a position neither listed nor repetition", 40, 0, 0, false, false},
      {"a reverse flag of 2", 64, 2, 3, false, false},
      {"an unknown text edge", 5, 0, 7, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes record = Pattern(c.position, c.reverse, c.edge, font_);
    const std::int32_t result = SetAndVerify(55, record);
    if (!c.taken) {
      EXPECT_EQ(result, -1);
      continue;
    }
    ASSERT_EQ(result, 1);
    EXPECT_EQ(Value(item::zdmCopyProtectFuncSelectCopyGuard), 1);
    EXPECT_EQ(Value(item::zdmCopyProtectFuncSelectRepeat), c.repeat ? 1 : 0);
    // Nothing is reset between cases: the first stores 45, so the 0 expected in the second shows
    // that a listed position clears the angle.
    EXPECT_EQ(Value(item::zdmCopyProtectAngle), c.repeat ? 45 : 0);
    EXPECT_EQ(StatusSettingText(context_, item::zdmCopyProtectChar), "COPY");
    Bytes answer(172, 0);
    ASSERT_EQ(StatusPrintTextGet(context_, 55, answer.data(), 1), -1) << "the get needs the function offered";
  }
  // A pattern text of 64 characters is taken, one of 65 is not.
  Bytes longest = Pattern(64, 0, 0, font_);
  // Fills bytes 24 to 87, leaving byte 88 for the terminator.
  std::memset(longest.data() + 24, 'x', 64);
  EXPECT_EQ(SetAndVerify(55, longest), 1);
  Bytes too_long = Pattern(64, 0, 0, font_);
  // Byte 88 is filled too, so the text runs into the font name at 89. The set is called alone to
  // show that it refuses this itself, without the verify.
  std::memset(too_long.data() + 24, 'x', 65);
  EXPECT_EQ(StatusPrintTextSet(context_, 55, too_long.data(), nullptr, 0), -1);
}

}  // namespace status_print_text_test
}  // namespace zema
