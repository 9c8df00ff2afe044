// The chapter list of a context: pages merged with the kind, tray and print value being added,
// refused merges that leave every entry and tray item as it was, delete and clear, the entries
// stored in the settings INI and read back, and the media types kept in step.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "feature_context.h"
#include "context/driver_context.h"
#include "features/chapters/chapter_entries.h"
#include "features/chapters/chapter_merge.h"
#include "features/chapters/chapter_module.h"
#include "features/chapters/page_list.h"
#include "features/chapters/tray_numbers.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "modules/module_registry.h"
#include "storage/paths.h"
#include "storage/settings_file.h"

namespace zema {
namespace {

// Option ids of the trays (their stored values: wdmChapterTray has no value list of its own).
constexpr int kTray1 = 2, kTray2 = 3, kTray3 = 5, kManual = 4;

struct Row {
  int page, kind, tray, print;
  std::u16string range = {};
  bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& r) {
  return out << "{" << r.page << " k" << r.kind << " t" << r.tray << " p" << r.print << " "
             << std::string(r.range.begin(), r.range.end()) << "}";
}

class ChapterListTest : public testing::FeatureContextTest {
 protected:
  void SetUp() override {
    FeatureContextTest::SetUp();
    ItemSetValue(context_, item::wdmChapterMax, 10);
    ItemSetValue(context_, item::wdmChapterTrayMax, 2);
  }

  // Parses, sorts and merges `text` as the chapter page's Add does; the merge's message, or the
  // parser's, or 0.
  int Add(const char16_t* text, int kind, int tray = kTray1, int print = 0) {
    ItemSetValue(context_, item::wdmChapterKind, kind);
    ItemSetValue(context_, item::wdmChapterTray, tray);
    ItemSetValue(context_, item::wdmChapterPrint, print);
    auto list = std::make_unique<PageList>();
    int message = 0;
    const int count = ChapterParsePageList(text, 512, kind, ChapterSlots(context_) > 0 ? ChapterSlots(context_) : 10,
                                           list.get(), &message);
    if (count < 0) return message;
    ChapterSortPages(list.get(), count, kind);
    return ChapterMergePages(context_, *list, &message) == 0 ? 0 : message;
  }

  std::vector<Row> Rows() {
    std::vector<Row> rows;
    for (int i = 0;; ++i) {
      const std::uint8_t* record = ChapterGetEntry(context_, i);
      if (!record) break;
      const ChapterEntry e = ChapterEntryRead(record);
      rows.push_back({e.page, e.kind, e.tray, e.print, e.range});
    }
    return rows;
  }

  // Everything a refused input must leave alone.
  std::vector<ItemValue> State() {
    std::vector<ItemValue> state;
    for (int id = item::wdmChapterNum; id <= item::wdmDesignTrayNum; ++id)
      if (id != item::wdmChapterPage && id != item::wdmChapterKind && id != item::wdmChapterTray &&
          id != item::wdmChapterPrint)
        state.push_back(ItemGetValue(context_, id, nullptr));
    const auto* array = static_cast<const std::uint8_t*>(context_->work->chapter_list);
    if (array) state.insert(state.end(), array, array + 11 * kChapterEntryBytes);
    return state;
  }
};

TEST_F(ChapterListTest, PagesMergeIntoTheSortedListWithTheirKindTrayAndPrint) {
  EXPECT_EQ(Add(u"3-5,1", 0, kTray2, 1), 0);
  EXPECT_EQ(Rows(), (std::vector<Row>{{1, 0, kTray2, 1}, {3, 0, kTray2, 1}, {4, 0, kTray2, 1}, {5, 0, kTray2, 1}}));
  // A page that has an entry takes the new kind; page marks carry no tray or print value.
  EXPECT_EQ(Add(u"4,9", 1, kTray1, 1), 0);
  EXPECT_EQ(Rows(), (std::vector<Row>{{1, 0, kTray2, 1}, {3, 0, kTray2, 1}, {4, 1, 0, 0}, {5, 0, kTray2, 1},
                                      {9, 1, 0, 0}}));
  EXPECT_EQ(Add(u"12-14", 3, kManual, 0), 0);
  EXPECT_EQ(Rows().back(), (Row{12, 3, kManual, 0, u"12-14"}));
  EXPECT_EQ(ChapterGetCount(context_), 6);
  EXPECT_EQ(ItemGetValue(context_, item::wdmChapterTrayNum, nullptr), 1);
  EXPECT_EQ(ItemGetValue(context_, item::wdmChapterUseTray1, nullptr), kTray2);
  EXPECT_EQ(ItemGetValue(context_, item::wdmDesignTrayNum, nullptr), 1);
  EXPECT_EQ(ItemGetValue(context_, item::wdmDesignUseTray1, nullptr), kManual);
  // An empty input adds nothing.
  EXPECT_EQ(Add(u"", 0), 0);
  EXPECT_EQ(ChapterGetCount(context_), 6);
}

TEST_F(ChapterListTest, ARefusedInputLeavesEveryEntryAndTrayItemAsItWas) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char16_t*, int>> before;  // inputs with their kind
    const char16_t* text;
    int kind, tray, print;
    int message;
    int max = 10;
  } cases[] = {
      {"a page inside a designated range", {{u"5-10", 3}}, u"7", 0, kTray1, 0, kMsgChapterOverlap},
      {"a designated range over a page", {{u"5", 0}}, u"1-20", 3, kTray1, 0, kMsgChapterOverlap},
      {"a range overlapping a range", {{u"5-10", 3}}, u"8-12", 3, kTray1, 0, kMsgChapterOverlap},
      {"a range around a range", {{u"5-10", 3}}, u"2-12", 3, kTray1, 0, kMsgChapterOverlap},
      {"an overlap past inserted pages", {{u"20-30", 3}}, u"1,25", 0, kTray1, 0, kMsgChapterOverlap},
      {"no room at all", {}, u"1", 0, kTray1, 0, kMsgPageListTooMany, 0},
      {"more entries than room", {{u"1-3", 0}}, u"7,8", 0, kTray1, 0, kMsgPageListTooMany, 4},
      {"a third distinct tray", {{u"1", 0}, {u"2", 0}}, u"5-6", 3, kTray3, 0, kMsgChapterTooManyTrays},
      {"copy and blank sheets from one tray", {{u"1", 0}}, u"3", 0, kTray1, 2, kMsgChapterPrintClash},
      {"a malformed list", {{u"1", 0}}, u"2-", 0, kTray1, 0, kMsgPageListMalformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChapterClearAll(context_);
    ItemSetValue(context_, item::wdmChapterMax, c.max);
    int tray = kTray1;
    for (const auto& [text, kind] : c.before) {
      // The earlier inputs use a tray each, the print value 1 where the case needs a copy.
      ASSERT_EQ(Add(text, kind, tray, c.message == kMsgChapterPrintClash ? 1 : 0), 0);
      tray = tray == kTray1 ? kTray2 : kTray1;
    }
    const std::vector<ItemValue> before = State();
    const std::vector<Row> rows = Rows();
    EXPECT_EQ(Add(c.text, c.kind, c.tray, c.print), c.message);
    EXPECT_EQ(Rows(), rows);
    EXPECT_EQ(State(), before) << "entries, count and tray items are as before the input";
  }
}

TEST_F(ChapterListTest, ADesignatedRangeFromPageOneClashesWithCoversOnly) {
  ItemSetValue(context_, item::zdmFuncSelectCover, 1);
  ItemSetValue(context_, item::zdmCoverType, 0);
  EXPECT_EQ(Add(u"1-3", 3), kMsgChapterCoverOverlap);
  EXPECT_EQ(ChapterGetCount(context_), 0);
  ItemSetValue(context_, item::zdmCoverType, 1);
  EXPECT_EQ(Add(u"1-3", 3), 0);
  EXPECT_EQ(Rows(), (std::vector<Row>{{1, 3, kTray1, 0, u"1-3"}}));
}

TEST_F(ChapterListTest, DeleteMovesTheLaterEntriesUpAndKeepsTheCountForCancel) {
  ASSERT_EQ(Add(u"2,4,6", 0), 0);
  EXPECT_EQ(ChapterDeleteEntry(context_, 3), 1) << "an index that names no entry changes nothing";
  EXPECT_EQ(ChapterGetCount(context_), 3);
  EXPECT_EQ(ChapterDeleteEntry(context_, 0), 0);
  EXPECT_EQ(Rows(), (std::vector<Row>{{4, 0, kTray1, 0}, {6, 0, kTray1, 0}}));
  EXPECT_EQ(context_->work->chapter_kept_count, 3);
  EXPECT_EQ(ChapterDeleteEntry(context_, 1), 0);
  EXPECT_EQ(Rows(), (std::vector<Row>{{4, 0, kTray1, 0}}));
  // The settings API compares entry arrays by page, kind, tray and print value only.
  std::vector<std::uint8_t> copy(static_cast<const std::uint8_t*>(context_->work->chapter_list),
                                 static_cast<const std::uint8_t*>(context_->work->chapter_list) + 11 * kChapterEntryBytes);
  const auto* live = static_cast<const std::uint8_t*>(context_->work->chapter_list);
  EXPECT_EQ(ChapterEntriesDiffer(context_, live, copy.data()), 0);
  EXPECT_EQ(ChapterEntriesDiffer(context_, live, nullptr), 1);
  copy[6] = u'9';  // the page text of the first entry
  EXPECT_EQ(ChapterEntriesDiffer(context_, live, copy.data()), 0);
  copy[2] = static_cast<std::uint8_t>(kTray3);  // its tray
  EXPECT_EQ(ChapterEntriesDiffer(context_, live, copy.data()), 1);
  EXPECT_EQ(ChapterClearAll(context_), 0);
  EXPECT_EQ(ChapterGetCount(context_), 0);
  EXPECT_EQ(context_->work->chapter_kept_count, 1);
  EXPECT_EQ(ChapterGetEntry(context_, 0), nullptr);
}

// The entries go to the printer's section of the settings INI with the stored settings and come
// back into another context of the printer; a stored count of 0 leaves no entry behind.
TEST_F(ChapterListTest, EntriesTravelThroughTheSettingsIni) {
  ASSERT_EQ(Add(u"3", 0, kTray2, 1), 0);
  ASSERT_EQ(Add(u"5-9", 3, kManual, 0), 0);
  ASSERT_EQ(ChapterSaveEntries(context_, nullptr), 0);
  const std::string ini = HostText(ini_);
  EXPECT_NE(ini.find("wdmChapterPageRange2=5-9"), std::string::npos) << ini;
  EXPECT_NE(ini.find("wdmChapterTray1=3"), std::string::npos) << ini;

  DriverContext* other = Open();
  ASSERT_NE(other, nullptr);
  ItemSetValue(other, item::wdmChapterMax, 10);
  ItemSetValue(other, item::wdmChapterNum, 2);
  EXPECT_EQ(ChapterLoadEntries(other, nullptr, 0), 2);
  const ChapterEntry second = ChapterEntryRead(ChapterGetEntry(other, 1));
  EXPECT_EQ(second.page, 5);
  EXPECT_EQ(second.kind, 3);
  EXPECT_EQ(second.tray, kManual);
  EXPECT_EQ(std::u16string(second.range), u"5-9");

  // An array made under a smaller limit: a load after the limit grew fills every entry in use.
  ItemSetValue(other, item::wdmChapterMax, 1);
  ItemSetValue(other, item::wdmChapterNum, 0);
  ChapterLoadEntries(other, nullptr, 0);
  ItemSetValue(other, item::wdmChapterMax, 10);
  ItemSetValue(other, item::wdmChapterNum, 2);
  EXPECT_EQ(ChapterLoadEntries(other, nullptr, 0), 2);
  EXPECT_EQ(ChapterEntryRead(ChapterGetEntry(other, 1)).page, 5) << "an entry past the array's old end";

  ItemSetValue(other, item::wdmChapterNum, 0);
  EXPECT_EQ(ChapterLoadEntries(other, nullptr, 0), 0);
  ItemSetValue(other, item::wdmChapterNum, 2);
  EXPECT_EQ(ChapterEntryRead(ChapterGetEntry(other, 0)).page, 0) << "loading a count of 0 clears every entry";
}

// A larger wdmChapterMax read after the array was made grows it with the entries kept; a smaller
// one never lets a scan past the array.
TEST_F(ChapterListTest, TheArrayFollowsItsLimitWithoutLosingEntries) {
  ItemSetValue(context_, item::wdmChapterMax, 2);
  ASSERT_EQ(Add(u"1,2", 0), 0);
  EXPECT_EQ(Add(u"3", 0), kMsgPageListTooMany);
  ItemSetValue(context_, item::wdmChapterMax, 40);
  EXPECT_EQ(Add(u"3", 0), 0);
  EXPECT_EQ(Rows(), (std::vector<Row>{{1, 0, kTray1, 0}, {2, 0, kTray1, 0}, {3, 0, kTray1, 0}}));
  ItemSetValue(context_, item::wdmChapterNum, 60000);
  EXPECT_EQ(Rows().size(), 40u) << "a count past the array reads no further than the array";
}

TEST_F(ChapterListTest, MediaTypesAndDefaultTraysFollowTheirSource) {
  const int media[] = {item::zdmCoverMediaType, item::zdmBackCoverMediaType, item::zdmMPInputMediaType,
                       item::zdmChapterMediaType, item::zdmReverseCoverMediaType};
  for (int code = kActionSyncCoverMedia; code <= kActionSyncReverseCoverMedia; ++code) {
    const int source = media[code - kActionSyncCoverMedia];
    ItemSetValue(context_, source, 20 + code);
    EXPECT_EQ(ChapterActionNoUi(context_, code, nullptr), 1);
    for (int id : media) EXPECT_EQ(ItemGetValue(context_, id, nullptr), 20 + code) << code << " " << id;
  }
  EXPECT_EQ(ChapterActionNoUi(context_, 300, nullptr), 0) << "the chapter page's actions are the dialog's";

  struct Report {
    std::uint32_t flags;
    int item;
    std::uint8_t bit;
  } reports[] = {{0x20, item::zdmChapterDefTray1, 4}, {0xC0, item::zdmChapterDefTray2, 8},
                 {0x80, item::zdmChapterDefTray3, 16}};
  for (const Report& r : reports) {
    std::uint8_t known = 1;
    ChapterSetDefaultTray(r.flags, 27, &known, context_);
    EXPECT_EQ(ItemGetValue(context_, r.item, nullptr), 27);
    EXPECT_EQ(known, 1 | r.bit);
  }
  EXPECT_EQ(ChapterTestTrayFlag(0x40, 0), 1);
  EXPECT_EQ(ChapterTestTrayFlag(0x40, 1), 0);
  EXPECT_EQ(ChapterTestTrayFlag(0x80, 3), 1);
  EXPECT_EQ(ChapterTestTrayFlag(0xE0, 4), 0);
}

// A settings file read or written whole carries the entries; the designated-tray items never go
// into one.
TEST_F(ChapterListTest, EntriesGoIntoSettingsFilesAndComeBack) {
  ASSERT_EQ(Add(u"2,7", 0, kTray2, 0), 0);
  const std::u16string file = u"C:\\Users\\Public\\chapters.zst";
  std::filesystem::create_directories(Host(file).parent_path());
  struct {
    std::uint32_t flags;
    const char16_t* path;
  } transfer{kZstWrite, file.c_str()};
  ChapterEventHookNoUi(context_, kEventFileTransferred, &transfer, nullptr);
  ChapterClearAll(context_);
  ItemSetValue(context_, item::wdmChapterNum, 2);
  transfer.flags = kZstRead | kZstQuality;
  ChapterEventHookNoUi(context_, kEventFileTransferred, &transfer, nullptr);
  EXPECT_EQ(Rows(), (std::vector<Row>{{0, 0, 0, 0}, {0, 0, 0, 0}})) << "a quality file carries no entries";
  transfer.flags = kZstRead;
  ChapterEventHookNoUi(context_, kEventFileTransferred, &transfer, nullptr);
  EXPECT_EQ(Rows(), (std::vector<Row>{{2, 0, kTray2, 0}, {7, 0, kTray2, 0}}));

  for (int id : {item::wdmDesignUseTray1, item::wdmDesignTrayNum, item::wdmChapterNum, item::wdmChapterUseTray8}) {
    std::int32_t query[2] = {id, 0};
    ChapterEventHookNoUi(context_, kEventFileItem, query, nullptr);
    EXPECT_EQ(query[1], id >= item::wdmDesignUseTray1 && id <= item::wdmDesignTrayNum ? 1 : 0) << id;
  }
}

TEST(TrayNumbersTest, TrayOptionsMapToTheirTrayNumbers) {
  struct Case {
    int option, tray, string;
  } cases[] = {{2, 0, 13445}, {3, 1, 3}, {13625, 2, 13625}, {866, 4, 866}, {13263, 19, 13263},
               {801, 25, 801}, {4, 27, 4}, {13552, 31, 13552}, {9999, 0, 0}, {0, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(TrayNumberOfOption(c.option), c.tray) << c.option;
    EXPECT_EQ(TrayRowOfOption(c.option)->string_id, c.string) << c.option;
  }
  int rows = 0;
  for (const TrayRow* row = TrayRows(); row->option != 0; ++row) ++rows;
  EXPECT_EQ(rows, kTrayRowCount);
}

}  // namespace
}  // namespace zema
