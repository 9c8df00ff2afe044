// The page-list text of the chapter page over a table of lists: ranges, separators, bounds,
// repeats and the texts of designated ranges; a refused list names its message and collects
// nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "features/chapters/page_list.h"
#include "../narrow_text.h"

namespace zema {
namespace {

struct Case {
  const char16_t* text;
  int kind;
  int capacity;
  std::vector<int> pages;                 // after sorting; empty with a refusal
  int message;                            // 0 when accepted
  std::vector<std::u16string> texts = {};  // designated ranges only
};

TEST(PageListTest, ListsParseIntoSortedPagesOrAreRefusedWithTheirMessage) {
  const Case cases[] = {
      {u"3-5,1", 0, 20, {1, 3, 4, 5}, 0},
      {u"5-3", 0, 20, {3, 4, 5}, 0},
      {u"4,4,4", 0, 20, {4}, 0},
      {u"7,", 0, 20, {7}, 0},
      {u"", 0, 20, {}, 0},
      {u"1,3-5,7", 0, 20, {1, 3, 4, 5, 7}, 0},
      {u"2-4,3-6", 0, 20, {2, 3, 4, 5, 6}, 0},
      {u"30000", 0, 20, {30000}, 0},
      {u"9,2-2", 0, 20, {2, 9}, 0},
      {u"-5", 0, 20, {}, kMsgPageListMalformed},
      {u"5-", 0, 20, {}, kMsgPageListMalformed},
      {u"1--3", 0, 20, {}, kMsgPageListMalformed},
      {u"1-3-5", 0, 20, {}, kMsgPageListMalformed},
      {u"1-3,-5", 0, 20, {}, kMsgPageListMalformed},
      {u",5", 0, 20, {}, kMsgPageListMalformed},
      {u",-5", 0, 20, {}, kMsgPageListMalformed},
      {u"1,,5", 0, 20, {}, kMsgPageListMalformed},
      {u"1,,", 0, 20, {}, kMsgPageListMalformed},
      {u"0", 0, 20, {}, kMsgPageListMalformed},
      {u"0-3", 0, 20, {}, kMsgPageListMalformed},
      {u"30001", 0, 20, {}, kMsgPageListMalformed},
      {u"2-30001", 0, 20, {}, kMsgPageListMalformed},
      {u"99999999999999999999", 0, 20, {}, kMsgPageListMalformed},
      {u"1 2", 0, 20, {}, kMsgPageListChars},
      {u"1;2", 0, 20, {}, kMsgPageListChars},
      {u"１", 0, 20, {}, kMsgPageListChars},
      // More pages than the list holds, in one range or over the whole input's 512 numbers.
      {u"1-3", 0, 2, {}, kMsgPageListTooMany},
      {u"1-2", 0, 2, {1, 2}, 0},
      {u"1-30000", 0, 600, {}, kMsgPageListTooMany},
      {u"1-3,5-6", 3, 1, {}, kMsgPageListTooMany},
      // Designated ranges stay whole, each with its text.
      {u"2-4,9", 3, 20, {2, 9}, 0, {u"2-4", u"9"}},
      {u"9-7,2", 3, 20, {2, 7}, 0, {u"2", u"7-9"}},
      {u"3-3", 3, 20, {3}, 0, {u"3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::NarrowText(c.text) + " kind " + std::to_string(c.kind) + " capacity " + std::to_string(c.capacity));
    auto list = std::make_unique<PageList>();
    int message = -1;
    const int count = ChapterParsePageList(c.text, 600, c.kind, c.capacity, list.get(), &message);
    EXPECT_EQ(message, c.message);
    if (c.message) {
      EXPECT_EQ(count, -1);
      EXPECT_EQ(list->count, 0);
      EXPECT_EQ(list->numbers[0], 0) << "a refused list collects nothing";
      continue;
    }
    ASSERT_EQ(count, static_cast<int>(c.pages.size()));
    ChapterSortPages(list.get(), count, c.kind);
    EXPECT_EQ(std::vector<int>(list->numbers, list->numbers + count), c.pages);
    EXPECT_EQ(list->numbers[count], 0) << "the numbers end at their first 0";
    for (std::size_t i = 0; i < c.texts.size(); ++i) EXPECT_EQ(std::u16string(list->texts[i]), c.texts[i]);
  }
}

// The text of a range reads back as its pages; anything else is no range.
TEST(PageListTest, RangeTextsReadBackAsTheirPages) {
  struct Range {
    const char16_t* text;
    bool ok;
    int first, last;
  } ranges[] = {{u"5-9", true, 5, 9},  {u"7", true, 7, 7},     {u"", false, 0, 0},     {u"-3", false, 0, 0},
                {u"3-", false, 0, 0},  {u"0", false, 0, 0},    {u"1-2-3", false, 0, 0}, {u"30001", false, 0, 0},
                {u"a", false, 0, 0}};
  for (const Range& r : ranges) {
    int first = -1, last = -1;
    EXPECT_EQ(ChapterRangeOfText(r.text, &first, &last), r.ok) << testing::NarrowText(r.text);
    if (r.ok) {
      EXPECT_EQ(std::make_pair(first, last), std::make_pair(r.first, r.last)) << testing::NarrowText(r.text);
    }
  }
}

// The text is read no further than its bound, terminated or not.
TEST(PageListTest, TheTextIsReadOnlyWithinItsBound) {
  const char16_t unterminated[4] = {u'1', u',', u'2', u'x'};
  auto list = std::make_unique<PageList>();
  int message = 0;
  EXPECT_EQ(ChapterParsePageList(unterminated, 3, 0, 20, list.get(), &message), 2);
  EXPECT_EQ(message, 0);
}

}  // namespace
}  // namespace zema
