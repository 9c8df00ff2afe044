// The change text and the merged command base of a resolution, and the watermark lines.
#include <gtest/gtest.h>

#include <string>

#include "pjl/pjl_texts.h"
#include "items/item_ids.h"
#include "pjl/pjl_watermark.h"
#include "pjl_table_fixture.h"

namespace zema {
namespace {

// Builds a line in the written form, with its blank before the CR LF. The expected texts below are
// made by joining such lines.
std::string Line(const std::string& keyword, const std::string& value) {
  return "@PJL SET " + keyword + " = " + value + " \r\n";
}

// The base has no blank before its line ends, unlike the state, so the tests compare values and
// not raw lines. Against this base the state changes TRAY and APLPAGESIZE, keeps PAPER, and adds a
// COLLATE that the base lacks.
constexpr char kBase[] = "@PJL SET TRAY = ALL\r\n@PJL SET PAPER = A4\r\n@PJL SET APLPAGESIZE = A4\r\n";
constexpr char kState[] =
    "@PJL SET COLLATE = OFF \r\n@PJL SET TRAY = MANUAL \r\n@PJL SET PAPER = A4 \r\n@PJL SET APLPAGESIZE = A3 \r\n";

// Uses EXPECT because the ASSERT macros of GoogleTest return without a value and cannot stand in a
// function that returns a string.
std::string Diff(const char* base, const char* state, const char* update) {
  PjlTextBuffer buffer;
  EXPECT_EQ(buffer.Start(), 0);
  EXPECT_EQ(PjlWriteDiff(buffer, base, state, update), 0);
  return std::string(buffer.View());
}

std::string Merge(const char* base, const char* state, const char* update) {
  PjlTextBuffer buffer;
  EXPECT_EQ(buffer.Start(), 0);
  EXPECT_EQ(PjlMergeBase(buffer, base, state, update), 0);
  return std::string(buffer.View());
}

// A state line is reported when the base holds its command and its value differs from the one
// expected: the update's value if the update names the command, otherwise the base's. With an
// update of PAPER = A3, the state's A4 is reported although the base says A4 too. In the row with
// PAPER=A3 the missing blank ends the update, so PAPER is compared with the base and stays out.
TEST(PjlTextsTest, TheChangeTextReportsWhatTheRulesDecided) {
  const struct {
    const char* what;
    const char* base;
    const char* update;
    std::string change;
  } cases[] = {
      {"no base", nullptr, nullptr, ""},
      {"changes against the base; a command the base lacks is not reported", kBase, nullptr,
       Line("TRAY", "MANUAL") + Line("APLPAGESIZE", "A3")},
      {"the change the caller asked for is not reported back", kBase, "@PJL SET APLPAGESIZE = A3\r\n",
       Line("TRAY", "MANUAL")},
      {"a refused change is reported with the value that stands", kBase, "@PJL SET PAPER = A3\r\n",
       Line("TRAY", "MANUAL") + Line("PAPER", "A4") + Line("APLPAGESIZE", "A3")},
      {"an update is read up to its first line that does not parse", kBase,
       "@PJL SET APLPAGESIZE = A3\r\n@PJL SET PAPER=A3\r\n", Line("TRAY", "MANUAL")},
      {"a base read up to a line that does not parse", "@PJL SET TRAY = ALL\r\n@PJL SET APLPAGESIZE= A4\r\n",
       nullptr, Line("TRAY", "MANUAL")},
  };
  for (const auto& c : cases) EXPECT_EQ(Diff(c.base, kState, c.update), c.change) << c.what;
}

// The result follows the order of the base and takes the state's value where the state has the
// command. MEMORYSIZE is in the base but not in the state, and it is dropped in all three merges.
TEST(PjlTextsTest, TheMergedBaseKeepsBaseOrderInTheWrittenForm) {
  // The extra blanks, the tab and the missing blank after the equals sign are all accepted on
  // reading, and none of them may reach the output.
  const char* base =
      "  @PJL   SET\tNUP =2IN1P1\r\n@PJL SET APLPAGESIZE = A4\r\n@PJL SET MEMORYSIZE = 64\r\n"
      "@PJL SET TRAY = ALL\r\n";
  // The state has no NUP line, so without an update NUP is dropped as well.
  EXPECT_EQ(Merge(base, kState, nullptr), Line("APLPAGESIZE", "A3") + Line("TRAY", "MANUAL"));
  EXPECT_EQ(Merge(base, kState, "@PJL SET NUP = 4IN1P1\r\n"),
            Line("NUP", "4IN1P1") + Line("APLPAGESIZE", "A3") + Line("TRAY", "MANUAL"));
  // With an update that does not name NUP, the base's 2IN1P1 is kept. COLLATE is not added, though
  // both the update and the state name it, because the base has no such line.
  EXPECT_EQ(Merge(base, kState, "@PJL SET COLLATE = SORT\r\n"),
            Line("NUP", "2IN1P1") + Line("APLPAGESIZE", "A3") + Line("TRAY", "MANUAL"));
  // A caller's value with a quote or a control byte does not come back able to close quotes.
  EXPECT_EQ(Merge("@PJL SET NUP = a\"b\x01\r\n", "", "@PJL SET COLLATE = SORT\r\n"), Line("NUP", "a'b"));
}

// Works on a small model that holds only the watermark commands under test. The model has no
// command for WMKORDER, yet each full text expected below contains that line, so it does not
// depend on the model describing it.
class PjlWatermarkTest : public testing::PjlContextTest {
 protected:
  void SetUp() override {
    PjlContextTest::SetUp();
    // In the option commands <22> is a double quote and <0D><0A> the line end, written as hex
    // bytes. The quotes around a text therefore come from the model, while the value is placed
    // between the two parts.
    UseText(
        "*OpenUI *ZPD_IDC_STAMP_CHAR_EDIT_CHAR: String\n*StringValue: 32 ASCII\n"
        "*OptionCommand: { \"@PJL SET WMKTEXT = <22>\" \"<22> <0D><0A>\" }\n*CloseUI\n"
        "*OpenUI *ZPD_IDC_STAMP_IMAGE_EDIT_FILE: String\n*StringValue: 260 ASCII\n"
        "*OptionCommand: { \"@PJL SET WMKIMAGE = <22>\" \"<22> <0D><0A>\" }\n*CloseUI\n"
        "*OpenUI *ZPD_IDC_STAMP_CHAR_CHOICE_PAGE: Boolean\n"
        "*ZPD_IDC_STAMP_CHAR_CHOICE_PAGE True: \"ON\"\n*ZPD_IDC_STAMP_CHAR_CHOICE_PAGE False: \"OFF\"\n"
        "*DefaultZPD_IDC_STAMP_CHAR_CHOICE_PAGE: False\n"
        "*OptionCommand: { \"@PJL SET WMKPAGE = \" \" <0D><0A>\" }\n*CloseUI\n"
        "*OpenUI *ZPD_WmStartPage: Numeric\n*NumericValue: \"1 1 1 999 1 10\"\n"
        "*OptionCommand: { \"@PJL SET WMKSTARTPAGE = \" \" <0D><0A>\" }\n*CloseUI\n"
        "*OpenUI *ZPD_WmEndPage: Numeric\n*NumericValue: \"1 1 1 999 1 10\"\n"
        "*OptionCommand: { \"@PJL SET WMKENDPAGE = \" \" <0D><0A>\" }\n*CloseUI\n"
        "*OpenUI *ZPD_IDC_STAMP_CHAR_CHOICE_POSITION: PickOne\n"
        "*DefaultZPD_IDC_STAMP_CHAR_CHOICE_POSITION: IDS_STAMP_POS_CENTER\n"
        "*ZPD_IDC_STAMP_CHAR_CHOICE_POSITION IDS_STAMP_POS_CENTER: \"CENTER\"\n"
        "*ZPD_IDC_STAMP_CHAR_CHOICE_POSITION IDS_STAMP_POS_TL: \"TOPLEFT\"\n"
        "*OptionCommand: { \"@PJL SET WMKPOSITION = \" \" <0D><0A>\" }\n*CloseUI\n");
    ItemDescSetString(context_, ItemFind(context_, item::wdmWmChar), u"DRAFT");
    ItemDescSetString(context_, ItemFind(context_, item::wdmWmImage), u"logo.bmp");
    // Chooses TOPLEFT instead of the model's default CENTER, so a writer that ignored the setting
    // would be noticed.
    SetUi(962, testing::Option("IDS_STAMP_POS_TL"));
    // Settings 965 and 966 supply the 2 and 5 of the start and end page lines. They are set for
    // every test, so when those lines are missing it is setting 964 that removed them.
    Set(965, 2);
    Set(966, 5);
  }
  // The copy is made from a view with a length, so the NUL that ends the lines is kept and can be
  // compared.
  std::string Lines(int kind) {
    PjlTextBuffer buffer;
    EXPECT_EQ(buffer.Start(), 0);
    EXPECT_EQ(PjlWriteWatermark(buffer, context_, kind), 0);
    return std::string(buffer.View());
  }
};

TEST_F(PjlWatermarkTest, TextWatermarkLinesLeaveOutThePagesWhileTheyAreOff) {
  Set(964, 0);
  // The closing NUL is part of the written length. It is added as a one-character string because
  // appending the literal "\0" would add nothing.
  EXPECT_EQ(Lines(kPjlTextWatermarks), Line("WMKTEXT", "\"DRAFT\"") + Line("WMKPAGE", "OFF") +
                                           Line("WMKORDER", "PAPER") + Line("WMKPOSITION", "TOPLEFT") +
                                           std::string(1, '\0'));
  // Only the page choice changes here. The two page lines must come directly after WMKPAGE and
  // before WMKORDER.
  Set(964, 1);
  EXPECT_EQ(Lines(kPjlTextWatermarks), Line("WMKTEXT", "\"DRAFT\"") + Line("WMKPAGE", "ON") +
                                           Line("WMKSTARTPAGE", "2") + Line("WMKENDPAGE", "5") +
                                           Line("WMKORDER", "PAPER") + Line("WMKPOSITION", "TOPLEFT") +
                                           std::string(1, '\0'));
}

TEST_F(PjlWatermarkTest, ImageWatermarksNameTheirFileAndTextsCannotCloseTheirQuotes) {
  Set(964, 0);
  // Both the text and the file name are set, so the kind passed in decides which of the two lines
  // is written.
  EXPECT_EQ(Lines(kPjlImageWatermarks), Line("WMKIMAGE", "\"logo.bmp\"") + Line("WMKPAGE", "OFF") +
                                            Line("WMKORDER", "PAPER") + Line("WMKPOSITION", "TOPLEFT") +
                                            std::string(1, '\0'));
  // The quote turns into an apostrophe and the CR LF disappears, so what looks like a second
  // command stays inside the model's own quotes.
  ItemDescSetString(context_, ItemFind(context_, item::wdmWmChar), u"A\"\r\n@PJL SET X = 1");
  EXPECT_TRUE(Lines(kPjlTextWatermarks).starts_with(Line("WMKTEXT", "\"A'@PJL SET X = 1\"") + Line("WMKPAGE", "OFF")));
  // Without a text the text line is left out.
  ItemDescSetString(context_, ItemFind(context_, item::wdmWmChar), u"");
  // An empty text must not produce WMKTEXT with a pair of empty quotes, so the output begins with
  // the page line.
  EXPECT_TRUE(Lines(kPjlTextWatermarks).starts_with(Line("WMKPAGE", "OFF")));
}

// Needs no set-up of its own, since each test loads the sample models one after the other in its
// loop.
class PjlSampleWatermarkTest : public testing::PjlContextTest {};

// The sample models give the printer a line for every property of a watermark entry, through
// the same nodes the job's watermark block uses: the settings API writes them in its own order,
// the pages only while the page choice is on, and the colour as the model names it in the job
// alone (no node carries its red, green and blue).
TEST_F(PjlSampleWatermarkTest, TheSampleModelsWriteEachPropertyOfTheEntry) {
  for (const char* model : {"ZEMH3210", "ZEMH4810"}) {
    SCOPED_TRACE(model);
    UseSample(model);
    ItemDescSetString(context_, ItemFind(context_, item::wdmWmChar), u"DRAFT");
    ItemDescSetString(context_, ItemFind(context_, item::wdmWmFontName), u"Arial");
    // The backslash of the path is expected to pass through unchanged, unlike quotes and control
    // bytes.
    ItemDescSetString(context_, ItemFind(context_, item::wdmWmImage), u"C:\\logo.bmp");
    SetUi(962, testing::Option("IDS_STAMP_POS_TL"));
    Set(item::wdmWmPage, 0);
    // The point size, scale and angle are all set before either text is written, so each text
    // shows which of them it uses: 72 and 45 appear only in the text watermark, and 150 only in
    // the image watermark as WMKIMAGESIZE.
    Set(item::wdmWmFontPoint, 72);
    Set(item::wdmWmFontScale, 150);
    Set(item::wdmWmAngle, 45);
    // These three lines stand directly after the page line in both kinds.
    const std::string shared = Line("WMKORDER", "PAPER") + Line("WMKPOSITION", "TOPLEFT") + Line("WMKOPAQUE", "OFF");
    PjlTextBuffer text;
    ASSERT_EQ(text.Start(), 0);
    ASSERT_EQ(PjlWriteWatermark(text, context_, kPjlTextWatermarks), 0);
    // WMKDENSITY, WMKFRAME, WMKFONTSTYLE and the shared WMKOPAQUE show values this test never
    // sets, so the expectation also depends on what the loaded model starts with.
    EXPECT_EQ(text.View(), Line("WATERMARK", "\"DRAFT\"") + Line("WMKPAGE", "OFF") + shared + Line("WMKDENSITY", "0") +
                               Line("WMKFRAME", "NONE") + Line("WMKANGLE", "45") + Line("WMKFONT", "\"Arial\"") +
                               Line("WMKFONTSIZE", "72") + Line("WMKFONTSTYLE", "REGULAR") + std::string(1, '\0'));
    PjlTextBuffer picture;
    ASSERT_EQ(picture.Start(), 0);
    ASSERT_EQ(PjlWriteWatermark(picture, context_, kPjlImageWatermarks), 0);
    EXPECT_EQ(picture.View(), Line("WMKIMAGE", "\"C:\\logo.bmp\"") + Line("WMKPAGE", "OFF") + shared +
                                  Line("WMKIMAGESIZE", "150") + std::string(1, '\0'));
  }
}

// The sample models' dialogs show the page choice as a list of its two values, yet it stays an
// on/off setting with no list of values between: it reads as the value stored, and on it brings
// the start and end pages after it.
TEST_F(PjlSampleWatermarkTest, ThePageChoiceReadsAsItsValueAndOnAddsThePages) {
  for (const char* model : {"ZEMH3210", "ZEMH4810"}) {
    SCOPED_TRACE(model);
    UseSample(model);
    ASSERT_TRUE(Node(item::wdmWmPage));
    Set(item::wdmWmStartPage, 1);
    Set(item::wdmWmEndPage, 1);
    // Goes from on to off with the page numbers left stored, which shows that switching the choice
    // off is enough to remove their lines.
    for (const int32_t value : {1, 0}) {
      Set(item::wdmWmPage, value);
      // The value read for the dialog must be the stored 1 or 0 itself, not a position in the list
      // the dialog shows.
      EXPECT_EQ(Ui(item::wdmWmPage), value);
      PjlTextBuffer buffer;
      ASSERT_EQ(buffer.Start(), 0);
      ASSERT_EQ(PjlWriteWatermark(buffer, context_, kPjlImageWatermarks), 0);
      const std::string pages = value ? Line("WMKPAGE", "ON") + Line("WMKSTARTPAGE", "1") + Line("WMKENDPAGE", "1")
                                      : Line("WMKPAGE", "OFF");
      // No image name is set here, so WMKPAGE comes first. Including WMKORDER in the prefix proves
      // that nothing stands between: without it, the off case would still pass if page lines
      // followed.
      EXPECT_TRUE(std::string(buffer.View()).starts_with(pages + Line("WMKORDER", "PAPER"))) << buffer.View();
    }
  }
}

}  // namespace
}  // namespace zema
