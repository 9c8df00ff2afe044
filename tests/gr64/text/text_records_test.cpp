// The text record writers: each record reads back as valid with zemadump's record check, and the
// writers refuse what their records cannot carry, leaving the display list as it was.
#include <gtest/gtest.h>

#include <string>

#include "display_records.h"
#include "text/font_desc.h"
#include "text/text_records.h"
#include "text_fixture.h"

namespace zema::gr {
namespace {

// Drives the display-list text writers and reads their output back through zemadump's record
// check. Checked() flushes the list and passes each record to RecordCheck, so a test makes its
// writes first and then takes the listings, which stand in the order the records were flushed and
// are picked out by index. The refusal test makes no flush: it looks at the null answers and at
// how much of the list is in use.
class TextRecords : public testing::TextTest {
 protected:
  // Every record written reads as valid; answers their listings.
  std::vector<std::string> Checked() {
    std::vector<std::string> listings;
    for (const auto& r : Flushed()) {
      std::string fields, problem;
      EXPECT_TRUE(zemadump::RecordCheck(zemadump::Record{r.bytes.data(), static_cast<uint32_t>(r.bytes.size()),
                                                         static_cast<uint32_t>(r.bytes.size())},
                                        &fields, &problem))
          << problem;
      listings.push_back(fields);
    }
    return listings;
  }
};

TEST_F(TextRecords, EveryWriterMakesARecordTheReaderAccepts) {
  TextFontDesc desc{};
  desc.weight = 700;
  desc.glyph_mode = 2;
  std::memcpy(desc.face_name, "Face", 5);
  ASSERT_NE(DListPutNamedFont(channel(), desc), nullptr);
  ASSERT_NE(DListPutBitmapFont(channel(), desc), nullptr);
  const char16_t wide[] = u"Wide";
  // The same field holds 8-bit characters for the writers above and UTF-16 for DListPutFont, so
  // the old name is cleared before the ten bytes of the new one, terminator included, go in.
  std::memset(desc.face_name, 0, sizeof desc.face_name);
  std::memcpy(desc.face_name, wide, sizeof wide);
  ASSERT_NE(DListPutFont(channel(), desc), nullptr);
  const RECTL box{1, 2, 30, 40};
  const char16_t chars[] = u"abc";
  const std::int16_t advances[] = {10, 11, 0};
  ASSERT_NE(DListPutString(channel(), box, 1, 2, chars, 3, advances, 3), nullptr);
  // Three characters go with three advances or with a single one; two advances are refused in the
  // next test.
  ASSERT_NE(DListPutString(channel(), box, 1, 2, chars, 3, advances, 1), nullptr);
  ASSERT_NE(DListPutChar(channel(), box, 1, 2, u'x'), nullptr);
  // Three values a glyph with the character code last, so these six make the two entries passed
  // below.
  const std::int16_t entries[] = {0, 0, u'a', 10, 0, u'b'};
  ASSERT_NE(DListPutGlyphList(channel(), box, 0x08, 1, 2, entries, 2), nullptr);
  const std::vector<std::string> listings = Checked();
  ASSERT_EQ(listings.size(), 7u);
  EXPECT_NE(listings[0].find("\"Face\""), std::string::npos) << listings[0];
  EXPECT_NE(listings[2].find("\"Wide\""), std::string::npos) << listings[2];
  EXPECT_NE(listings[3].find("\"abc\""), std::string::npos) << listings[3];
  EXPECT_NE(listings[6].find("\"ab\""), std::string::npos) << listings[6];
}

TEST_F(TextRecords, WhatARecordCannotCarryIsRefused) {
  const RECTL box{1, 2, 30, 40};
  const char16_t chars[] = u"abc";
  const std::int16_t advances[] = {10, 11, 0};
  EXPECT_EQ(DListPutString(channel(), box, 1, 2, chars, 0, advances, 0), nullptr);
  EXPECT_EQ(DListPutString(channel(), box, 1, 2, chars, 3, advances, 2), nullptr);
  TextRun run{};
  run.kind = 'X';
  EXPECT_EQ(DListPutText(channel(), run), nullptr);
  // A refusal must come before anything is written, or half a record would stay in the list.
  EXPECT_EQ(Used(), 0u);
}

}  // namespace
}  // namespace zema::gr
