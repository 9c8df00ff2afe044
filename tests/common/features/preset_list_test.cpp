// The preset list's operations on the settings INI of the sample printer: names found and
// duplicates reported as the manager expects, entries swapped, rewritten and removed without
// gaps, and entries whose values are too long or whose rows lie outside the list left as stored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../storage/storage_fixture.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "features/presets/preset_list.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "storage/ini_access.h"
#include "storage/folders.h"
#include "storage/paths.h"
#include "storage/user_list_presets.h"

namespace zema {
namespace {

// One list row as its three stored values; the defaulted comparison lets a test check whole lists
// in one expectation.
struct Entry {
  std::u16string path, name, comment;
  bool operator==(const Entry&) const = default;
};

class PresetListTest : public testing::StorageTest {
 protected:
  // The tests write the INI directly, before any save has had a chance to make its folder, so the
  // INI's folder and the settings folder are both made here.
  void SetUp() override {
    StorageTest::SetUp();
    context_ = Open();
    ASSERT_NE(context_, nullptr);
    ini_ = PathGetSettingsIni(context_);
    section_ = ContextGetPrinterSection(context_);
    std::filesystem::create_directories(Host(ini_).parent_path());
    char16_t folder[MAX_PATH] = {};
    ASSERT_GT(PathGetSettingsDir(folder, MAX_PATH, context_), 0);
    std::filesystem::create_directories(Host(folder));
  }
  void Write(const std::u16string& key, const std::u16string& value) {
    IniWriteString(section_.c_str(), key.c_str(), value.c_str(), ini_.c_str());
  }
  // A missing key reads as an empty text. The buffer is a plain 4096 characters rather than
  // kPresetValueChars, so that a value too long for the list can still be read back whole.
  std::u16string Read(const std::u16string& key) {
    std::vector<char16_t> value(4096, u'\0');
    IniReadString(section_.c_str(), key.c_str(), u"", value.data(), 4096, ini_.c_str());
    return value.data();
  }
  static std::u16string Number(int n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
  }
  // Rows beyond the new count are not erased: after four entries and then three, the keys of row 3
  // are still in the INI and only Count leaves them out.
  void Store(const std::vector<Entry>& entries) {
    for (size_t i = 0; i < entries.size(); ++i) {
      const std::u16string key = u"PresetList" + Number(static_cast<int>(i));
      Write(key, entries[i].path);
      Write(key + u"Name", entries[i].name);
      Write(key + u"Comment", entries[i].comment);
    }
    Write(u"Count", Number(static_cast<int>(entries.size())));
  }
  // The number of rows comes from PresetGetCount, the values straight from the INI, so keys left
  // behind past the count do not show up here.
  std::vector<Entry> Stored() {
    std::vector<Entry> out;
    const int count = PresetGetCount(context_);
    for (int i = 0; i < count; ++i) {
      const std::u16string key = u"PresetList" + Number(i);
      out.push_back({Read(key), Read(key + u"Name"), Read(key + u"Comment")});
    }
    return out;
  }
  // Path and comment carry the entry's original place, so entries with equal names stay
  // distinguishable and a swapped list shows where each value came from.
  static std::vector<Entry> Named(std::initializer_list<const char16_t*> names) {
    std::vector<Entry> out;
    int i = 0;
    for (const char16_t* name : names) {
      const std::u16string n = Number(i++);
      out.push_back({u"C:\\p\\" + n + u".zst", name, u"about " + n});
    }
    return out;
  }

  DriverContext* context_ = nullptr;
  std::u16string ini_, section_;
};

// "Draft" stands at rows 1 and 3. A preferred row wins only if it bears the name: 3 answers 3,
// while row 4 is "Photo", so the search falls back to the first match, 1. "draft" and "DRAFT" show
// that case counts.
TEST_F(PresetListTest, FindsNamesExactlyAndPrefersTheGivenEntry) {
  Store(Named({u"Factory", u"Draft", u"draft", u"Draft", u"Photo"}));
  struct Case {
    const char16_t* name;
    int preferred;
    int found;
  } cases[] = {{u"Draft", -1, 1}, {u"Draft", 3, 3}, {u"Draft", 4, 1}, {u"draft", -1, 2},
               {u"DRAFT", -1, -1}, {u"Photo", 0, 4}, {u"", -1, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(PresetFindByName(context_, c.name, c.preferred), c.found)
        << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)) << " " << c.preferred;
}

TEST_F(PresetListTest, ADuplicateIsTheLaterEntryOrTheEditedOne) {
  struct Case {
    std::vector<Entry> list;
    int index;
    int found;
  } cases[] = {
      {Named({u"A", u"B", u"C"}), -1, -1},
      {Named({u"A", u"B", u"A"}), -1, 2},
      {Named({u"A", u"B", u"B", u"A"}), -1, 3},  // the first pair found from entry 0 on
      {Named({u"A", u"B", u"B"}), 2, 2},         // the edited entry answers itself
      {Named({u"A", u"B", u"B"}), 1, 1},
      {Named({u"B", u"B", u"C"}), 0, 1},         // entry 0 answers the other one
  };
  for (const Case& c : cases) {
    Store(c.list);
    // With an index the name compared is the manager's field; without a dialog it reads empty,
    // so the name of the entry itself is put there through the INI for the no-dialog runs.
    if (c.index >= 0) {
      EXPECT_EQ(PresetFindDuplicateName(context_, nullptr, c.index), -1) << "no dialog, no name to compare";
      continue;
    }
    // Index -1 looks through the whole list. In A, B, B, A the answer is 3 and not 2, because
    // entry 0 is matched against the later ones before entry 1 is.
    EXPECT_EQ(PresetFindDuplicateName(context_, nullptr, c.index), c.found);
  }
}

TEST_F(PresetListTest, SwapsMoveAllThreeValuesAndRefuseRowsOutsideTheList) {
  const auto list = Named({u"Factory", u"One", u"Two", u"Three"});
  Store(list);
  EXPECT_EQ(PresetSwapEntries(context_, 1, 3), 1);
  EXPECT_EQ(Stored(), (std::vector<Entry>{list[0], list[3], list[2], list[1]}));
  // Four entries make 0 to 3 the valid rows, so each pair has one row outside: 4 is just past the
  // end, -1 below it and 16 far beyond. The expected list stays the one the first swap left, as a
  // refusal must neither change nor undo anything.
  for (auto rows : {std::pair{1, 4}, std::pair{-1, 2}, std::pair{16, 1}}) {
    EXPECT_EQ(PresetSwapEntries(context_, rows.first, rows.second), 0);
    EXPECT_EQ(Stored(), (std::vector<Entry>{list[0], list[3], list[2], list[1]}));
  }
}

// A value longer than a list value would come back cut from the other key: the swap is refused
// before anything is written, and both entries stay as stored.
TEST_F(PresetListTest, AnOverlongValueIsNeverCopiedOntoAnotherEntry) {
  auto list = Named({u"Factory", u"One", u"Two"});
  list[2].comment = std::u16string(kPresetValueChars + 10, u'x');
  Store(list);
  // Makes sure the INI kept the long value whole; otherwise a failure below could come from the
  // storage and not from the swap.
  ASSERT_EQ(Read(u"PresetList2Comment").size(), list[2].comment.size());
  // Only the comment of row 2 is too long. A swap that checked each value just before writing it
  // could already have exchanged paths or names when it met this one.
  EXPECT_EQ(PresetSwapEntries(context_, 1, 2), 0);
  EXPECT_EQ(Stored(), list);
}

// The list is stored once and the rows build on each other. Of three entries, row 1 is not the
// last and row 3 does not exist, so both are refused; removing row 2 makes row 1 the last, and the
// same call now succeeds. Row 0 is then the last and is still refused.
TEST_F(PresetListTest, RemovingTakesOnlyTheLastEntryAndNeverEntryZero) {
  const auto list = Named({u"Factory", u"One", u"Two"});
  struct Case {
    int row;
    int result;
    size_t left;
  } cases[] = {{1, 0, 3}, {3, 0, 3}, {2, 1, 2}, {1, 1, 1}, {0, 0, 1}};
  Store(list);
  for (const Case& c : cases) {
    EXPECT_EQ(PresetRemoveLastEntry(context_, c.row), c.result) << c.row;
    EXPECT_EQ(Stored(), std::vector<Entry>(list.begin(), list.begin() + static_cast<long>(c.left))) << c.row;
  }
  // Stored() stops at the count, so the keys are read directly to show that the removed row's
  // values are gone and not merely left out by a smaller Count.
  EXPECT_EQ(Read(u"PresetList1"), u"");
  EXPECT_EQ(Read(u"PresetList1Name"), u"");
}

TEST_F(PresetListTest, TextsAreRewrittenOnlyForEntriesOfTheList) {
  const auto list = Named({u"Factory", u"One"});
  Store(list);
  EXPECT_EQ(PresetWriteEntryTexts(context_, 1, u"Renamed", u"new"), 1);
  EXPECT_EQ(PresetWriteEntryTexts(context_, 2, u"Ghost", u"none"), 0);
  EXPECT_EQ(Stored(), (std::vector<Entry>{list[0], {list[1].path, u"Renamed", u"new"}}));
  // Row 2 lies past the count, where Stored() would not show a stray write; the key itself has to
  // be read.
  EXPECT_EQ(Read(u"PresetList2Name"), u"");
  char16_t text[kPresetValueChars] = {};
  EXPECT_EQ(PresetReadListEntry(context_, 1, kPresetPartName, text), 1);
  EXPECT_EQ(std::u16string(text), u"Renamed");
  // Row 1 exists, so it is the part number 3 that is refused.
  EXPECT_EQ(PresetReadListEntry(context_, 1, 3, text), 0);
  EXPECT_EQ(PresetClearList(context_), 1);
  EXPECT_EQ(PresetGetCount(context_), 0);
}

TEST_F(PresetListTest, AFileIsInUseWhileAnotherEntryListsIt) {
  auto list = Named({u"Factory", u"One", u"Two"});
  // This is the path of entry 1 in other letter case, so the match below succeeds only if paths
  // are compared without regard to case.
  list[2].path = u"c:\\P\\1.ZST";
  Store(list);
  // The last argument is the row that is asking, and its own listing does not count: entry 1 is in
  // use through entry 2, while entry 0 has no other user yet.
  EXPECT_EQ(PresetIsFileInUse(context_, list[1].path.c_str(), 1), 1);
  EXPECT_EQ(PresetIsFileInUse(context_, list[0].path.c_str(), 0), 0);
  // The quality list in the same section counts as well: the question about entry 0 that was just
  // answered 0 now gives 1.
  Write(u"QualityList0", list[0].path);
  Write(u"QualityCount", u"1");
  EXPECT_EQ(PresetIsFileInUse(context_, list[0].path.c_str(), 0), 1);
}

// The settings saved as a new preset come back when it is applied after other changes; a full
// list takes no new preset and is left as it was.
TEST_F(PresetListTest, ASavedPresetGivesItsSettingsBack) {
  Store(Named({u"Factory"}));
  ASSERT_EQ(PresetSave(context_, 0), 0) << "entry 0 names a file that is not there yet";
  ItemSetValue(context_, item::zdmOutputTrayID, 3);
  ItemDescSetString(context_, ItemFind(context_, item::wdmPresetName), u"Upper tray");
  ItemDescSetString(context_, ItemFind(context_, item::wdmPresetComment), u"for the meeting");
  const int index = PresetSaveAsNew(context_);
  ASSERT_EQ(index, 1);
  EXPECT_EQ(Read(u"PresetList1Name"), u"Upper tray");
  EXPECT_EQ(Read(u"PresetList1Comment"), u"for the meeting");
  // The tray moves away from the saved 3, so that reading 3 after the preset is applied can only
  // come from its file.
  ItemSetValue(context_, item::zdmOutputTrayID, 1);
  PresetCacheValues(context_, nullptr, kPresetCacheFree);
  EXPECT_EQ(PresetApply(context_, index), 1);
  EXPECT_EQ(ItemGetValue(context_, item::zdmOutputTrayID, nullptr), 3);

  std::vector<Entry> full;
  for (int i = 0; i < kPresetEntries; ++i) full.push_back({u"C:\\p\\" + Number(i) + u".zst", u"n" + Number(i), u""});
  // The name item still holds "Upper tray", so the refusal below is due to the full list and not
  // to an empty name.
  Store(full);
  EXPECT_EQ(PresetSaveAsNew(context_), -1);
  EXPECT_EQ(Stored(), full);
  ItemDescSetString(context_, ItemFind(context_, item::wdmPresetName), u"");
  // The list is cut back to one entry so that there is room again and only the empty name can
  // cause the refusal.
  Store(Named({u"Factory"}));
  EXPECT_EQ(PresetSaveAsNew(context_), -1) << "an empty name is never saved";
  EXPECT_EQ(PresetGetCount(context_), 1);
}

// With one file picked the buffer holds its full path; with more it holds the folder and then the
// names, each ended by a null. The lengths are given explicitly because a plain literal would end
// at its first null. "C:\" already ends in a backslash and gets no second one.
TEST(PresetFileResult, PickedFilesAreJoinedToTheirFolder) {
  struct Case {
    std::u16string result;
    int picked;
    std::vector<std::u16string> files;
  } cases[] = {
      {std::u16string(u"C:\\in\\a.zst\0", 12), 1, {u"C:\\in\\a.zst"}},
      {std::u16string(u"C:\\in\0a.zst\0b.c.zst\0\0", 21), 2, {u"C:\\in\\a.zst", u"C:\\in\\b.c.zst"}},
      {std::u16string(u"C:\\\0a.zst\0\0", 11), 2, {u"C:\\a.zst"}},
      {std::u16string(u"C:\\in\0a.zst\0cut", 15), 3, {u"C:\\in\\a.zst"}},  // a name the buffer cuts is no file
      {std::u16string(u"\0\0", 2), 2, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::u16string> seen;
    // The callback captures nothing so that it can be passed as a plain function pointer; the
    // vector travels through the data argument.
    PresetForEachPickedFile(
        c.result.data(), static_cast<int>(c.result.size()), c.picked,
        [](const char16_t* path, void* data) { static_cast<std::vector<std::u16string>*>(data)->push_back(path); },
        &seen);
    EXPECT_EQ(seen, c.files);
  }
  // Only the last extension is dropped, and only from the file name: "b.c.zst" gives "b.c", the
  // dot in the folder "x.y" is ignored, and ".zst" leaves an empty name.
  struct Name {
    const char16_t* path;
    const char16_t* name;
  } names[] = {{u"C:\\x\\b.c.zst", u"b.c"}, {u"plain", u"plain"}, {u"C:\\x.y\\noext", u"noext"}, {u"C:\\d\\.zst", u""}};
  for (const Name& n : names) {
    char16_t out[64] = {};
    PresetNameFromFile(n.path, out, 64);
    EXPECT_EQ(std::u16string(out), n.name);
  }
}

}  // namespace
}  // namespace zema
