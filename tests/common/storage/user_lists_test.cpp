#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <functional>
#include <string>

#include "context/context_open.h"
#include "context/driver_context.h"
#include "items/item_ids.h"
#include "texts/strings.h"
#include "items/item_access.h"
#include "storage/folders.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/user_lists.h"
#include "system/services.h"
#include "storage_fixture.h"
#include "../../kill_loop.h"
#include "library/attach.h"

namespace zema {
namespace {

using testing::StorageTest;

std::u16string Text(DriverContext* context, int id) {
  char16_t text[600] = {};
  ItemDescGetString(context, ItemFind(context, id), text, 600);
  return text;
}

class UserListTest : public StorageTest {
 public:
  std::u16string Stamp(int entry) { return u"Stamp" + Number(entry) + language_; }
  std::u16string Size(int entry) { return u"FreeSize" + Number(entry) + language_; }
  static std::u16string Number(int n) {
    const std::string s = std::to_string(n);
    return {s.begin(), s.end()};
  }

 protected:
  void SetUp() override {
    StorageTest::SetUp();
    context_ = Open();
    ASSERT_NE(context_, nullptr);
    ini_ = PathGetSettingsIni(context_);
    language_ = ContextGetLanguageCode(context_);
    std::filesystem::create_directories(Host(ini_).parent_path());
  }
  // A context as the next call of another process would have it.
  DriverContext* Fresh() { return Open(); }

  std::u16string Read(const std::u16string& section, const char16_t* key) {
    char16_t value[600] = {};
    IniReadString(section.c_str(), key, u"", value, 600, ini_.c_str());
    return value;
  }
  void Write(const std::u16string& section, const char16_t* key, const char16_t* value) {
    IniWriteString(section.c_str(), key, value, ini_.c_str());
  }
  bool HasSection(const std::u16string& section) { return UserListHasSection(ini_.c_str(), section.c_str()); }

  DriverContext* context_ = nullptr;
  std::u16string ini_, language_;
};

// The watermark entries and the custom sizes are both sections of the settings INI moved by one
// mechanism; each kind names its entry section, a text item and a number item of its entries.
struct EntryKind {
  const char* name;
  std::function<int(DriverContext*, int)> save, load;
  int text_item, number_item;
  std::int64_t number_a, number_b;
  std::u16string (UserListTest::*section)(int);
  std::function<void(DriverContext*)> refresh;
};

const EntryKind kKinds[] = {
    {"watermark", UserListSaveStamp, UserListLoadStamp, 954, 960, 30, 70, &UserListTest::Stamp, UserListRefreshStamps},
    {"custom size", UserListSaveFreeSize, UserListLoadFreeSize, 938, 939, 9921, 4800, &UserListTest::Size,
     UserListRefreshFreeSizes},
};

TEST_F(UserListTest, EntriesAreAddedRenamedAndRefreshedInTheSettingsIni) {
  for (const EntryKind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    ItemDescSetString(context_, ItemFind(context_, kind.text_item), u"First");
    ItemSetValue(context_, kind.number_item, kind.number_a);
    ItemDescSetString(context_, ItemFind(context_, item::zdmJOBPassword), u"JobSecret1");  // a job password
    ASSERT_EQ(kind.save(context_, 0), 1);
    ItemDescSetString(context_, ItemFind(context_, kind.text_item), u"Second");
    ItemSetValue(context_, kind.number_item, kind.number_b);
    ASSERT_EQ(kind.save(context_, 1), 1);
    EXPECT_EQ(HostText(ini_).find("JobSecret1"), std::string::npos) << "no list entry holds a secret";

    // Another context reads both entries back.
    DriverContext* other = Fresh();
    EXPECT_EQ(kind.load(other, 1), 1);
    EXPECT_EQ(Text(other, kind.text_item), u"Second");
    EXPECT_EQ(ItemGetValue(other, kind.number_item, nullptr), kind.number_b);
    EXPECT_EQ(kind.load(other, 0), 1);
    EXPECT_EQ(Text(other, kind.text_item), u"First");
    EXPECT_EQ(ItemGetValue(other, kind.number_item, nullptr), kind.number_a);

    // Renaming an entry changes that entry alone.
    ItemDescSetString(context_, ItemFind(context_, kind.text_item), u"Renamed");
    ItemSetValue(context_, kind.number_item, kind.number_a);
    ASSERT_EQ(kind.save(context_, 0), 1);
    DriverContext* third = Fresh();
    kind.load(third, 0);
    EXPECT_EQ(Text(third, kind.text_item), u"Renamed");
    kind.load(third, 1);
    EXPECT_EQ(Text(third, kind.text_item), u"Second");

    // A refresh rewrites each stored entry whole (a stray key goes) with its own values, and
    // leaves alone an entry it cannot read rather than write its neighbour's values there.
    Write((this->*kind.section)(1), u"Stray", u"1");
    Write((this->*kind.section)(0), nullptr, nullptr);
    kind.refresh(third);
    EXPECT_EQ(Read((this->*kind.section)(1), u"Stray"), u"");
    EXPECT_FALSE(HasSection((this->*kind.section)(0)));
    kind.load(third, 1);
    EXPECT_EQ(Text(third, kind.text_item), u"Second");
    EXPECT_EQ(ItemGetValue(third, kind.number_item, nullptr), kind.number_b);
    std::filesystem::remove(Host(ini_));
  }
}

TEST_F(UserListTest, SavingAWatermarkEntryCountsOnlyTheUsersEntries) {
  EXPECT_EQ(UserListGetStampCount(context_), 0);
  EXPECT_EQ(UserListSaveStamp(context_, 256), 1);
  EXPECT_EQ(UserListGetStampCount(context_), 0) << "the scratch entry never counts";
  EXPECT_TRUE(HasSection(Stamp(256)));
  UserListSetStampCount(context_, 3);
  EXPECT_EQ(UserListSaveStamp(context_, 5), 1);
  EXPECT_EQ(UserListGetStampCount(context_), 6);
  EXPECT_EQ(ItemGetUiValue(context_, item::zdmWmID, nullptr), 5);
  EXPECT_EQ(UserListSaveStamp(context_, 2), 1);
  EXPECT_EQ(UserListGetStampCount(context_), 6);
  for (int outside : {-1, 257, 100000}) {
    EXPECT_EQ(UserListSaveStamp(context_, outside), 0) << outside;
    EXPECT_FALSE(HasSection(Stamp(outside))) << outside;
  }
  EXPECT_EQ(UserListGetStampCount(context_), 6);
}

TEST_F(UserListTest, DeletingAWatermarkEntryMovesTheLaterOnesUp) {
  const char16_t* names[] = {u"Zero", u"One", u"Two"};
  for (int i = 0; i < 3; ++i) {
    ItemDescSetString(context_, ItemFind(context_, item::wdmWmCharName), names[i]);
    ASSERT_EQ(UserListSaveStamp(context_, i), 1);
  }
  ItemDescSetString(context_, ItemFind(context_, item::wdmWmCharName), u"Working");
  ASSERT_EQ(UserListDeleteStamp(context_, 1), 1);
  EXPECT_EQ(UserListGetStampCount(context_), 2);
  EXPECT_EQ(Text(context_, 954), u"Working") << "the working settings are as before";
  DriverContext* other = Fresh();
  UserListLoadStamp(other, 0);
  EXPECT_EQ(Text(other, 954), u"Zero");
  UserListLoadStamp(other, 1);
  EXPECT_EQ(Text(other, 954), u"Two");
  EXPECT_EQ(Read(Stamp(1), u"zdmWmID"), u"1") << "the moved entry knows its new number";
  EXPECT_TRUE(HasSection(Stamp(2))) << "the old last section stays beyond the count";
  EXPECT_EQ(UserListDeleteStamp(other, 2), 0) << "no entry at the count";
  EXPECT_EQ(UserListDeleteStamp(other, -1), 0);
  EXPECT_EQ(UserListGetStampCount(other), 2);
}

TEST_F(UserListTest, ADeleteThatWouldLoseAnUnreadableEntryChangesNothing) {
  for (int i = 0; i < 3; ++i) {
    ItemSetValue(context_, item::wdmWmDensity, 10 + i);
    ASSERT_EQ(UserListSaveStamp(context_, i), 1);
  }
  Write(Stamp(2), nullptr, nullptr);
  const std::string before = HostText(ini_);
  EXPECT_EQ(UserListDeleteStamp(context_, 0), 0);
  EXPECT_EQ(HostText(ini_), before);
  EXPECT_EQ(UserListGetStampCount(context_), 3);
}

constexpr char kStampDeleteVariable[] = "ZEMA_STAMP_DELETE_KILLED_WRITER";
constexpr int kListedStamps = 5;

std::u16string MarkName(int n) {
  const std::string s = "Mark " + std::to_string(n);
  return {s.begin(), s.end()};
}
// The number of a mark read back, or -1 for a text that is no mark.
int MarkNumber(const std::u16string& name) {
  const std::u16string prefix = u"Mark ";
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
  int n = 0;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    if (name[i] < u'0' || name[i] > u'9') return -1;
    n = n * 10 + (name[i] - u'0');
  }
  return n;
}

// The child, on the machine of the test below (its root is in the environment): takes the first
// watermark entry off and adds the next mark at the end, again and again, so that the list holds
// consecutive marks after each step.
TEST(StampDeleteKilledWriterChild, Role) {
  const char* role = std::getenv(kStampDeleteVariable);
  if (!role) GTEST_SKIP() << "runs only as the child of another test";
  zema_test::CommitReporter reporter(role);
  HANDLE printer = nullptr;
  DriverContext* context = testing::OpenWriterContext(&printer);
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(UserListLoadStamp(context, 0), 1);
  int first = MarkNumber(Text(context, item::wdmWmCharName));
  ASSERT_GE(first, 0);
  // A step killed after its delete left one entry short; the mark it was to add comes now.
  if (UserListGetStampCount(context) == kListedStamps - 1) {
    ItemDescSetString(context, ItemFind(context, item::wdmWmCharName), MarkName(first + kListedStamps - 1).c_str());
    ASSERT_EQ(UserListSaveStamp(context, kListedStamps - 1), 1);
  }
  for (int number = 0; number < 100000; ++number) {
    ASSERT_EQ(UserListDeleteStamp(context, 0), 1);
    ItemDescSetString(context, ItemFind(context, item::wdmWmCharName), MarkName(first + kListedStamps).c_str());
    ASSERT_EQ(UserListSaveStamp(context, kListedStamps - 1), 1);
    ++first;
    ASSERT_TRUE(reporter.Report(number));
  }
}

// A delete killed on the way leaves the list as it was before it or as it is after it: never a
// shorter count that hides entries, never an entry twice.
TEST_F(UserListTest, ADeleteKilledOnTheWayLeavesTheOldListOrTheNewOne) {
  for (int i = 0; i < kListedStamps; ++i) {
    ItemDescSetString(context_, ItemFind(context_, item::wdmWmCharName), MarkName(i).c_str());
    ASSERT_EQ(UserListSaveStamp(context_, i), 1);
  }
  zema_test::RunKillLoop("StampDeleteKilledWriterChild.Role", kStampDeleteVariable, 20,
                         [&](int, const std::vector<zema_test::Committed>& committed) {
                           DriverContext* reader = Fresh();
                           const int count = UserListGetStampCount(reader);
                           ASSERT_TRUE(count == kListedStamps || count == kListedStamps - 1) << count;
                           std::vector<int> marks;
                           for (int i = 0; i < count; ++i) {
                             ASSERT_EQ(UserListLoadStamp(reader, i), 1) << "entry " << i;
                             marks.push_back(MarkNumber(Text(reader, item::wdmWmCharName)));
                           }
                           for (int i = 1; i < count; ++i) EXPECT_EQ(marks[i], marks[0] + i) << "entry " << i;
                           // Every step reported is in the list, and at most the one after it.
                           const int done = static_cast<int>(committed.size());
                           EXPECT_TRUE(marks[0] == done + 1 || (marks[0] == done && count == kListedStamps))
                               << "first mark " << marks[0] << " after " << done << " steps";
                         },
                         4);
  // The copy a killed delete left is gone once a delete ran to its end.
  ASSERT_EQ(UserListDeleteStamp(context_, 0), 1);
  EXPECT_FALSE(std::filesystem::exists(Host(ini_ + u".~zd")));
}

TEST_F(UserListTest, CountsReadFromTheFileStayInsideTheirTables) {
  struct Case {
    const char16_t* text;
    int stamps, qualities;
  };
  const Case cases[] = {
      {u"2", 2, 2},     {u"100000", 256, 16}, {u"256", 256, 16}, {u"17", 17, 16},          {u"-1", 0, 0},
      {u"abc", 0, 0},   {u"12x", 0, 0},       {u"", 0, 0},       {u"99999999999999", 256, 16},
  };
  for (const Case& c : cases) {
    Write(language_, u"StampCount", c.text);
    Write(ContextGetPrinterName(context_), u"QualityCount", c.text);
    EXPECT_EQ(UserListGetStampCount(context_), c.stamps) << std::string(c.text, c.text + lstrlenW(c.text));
    EXPECT_EQ(UserListGetQualityCount(context_), c.qualities);
  }
  // A walk over a count the file overstates ends at the table and writes no entry it could not
  // read.
  Write(language_, u"StampCount", u"100000");
  UserListRefreshStamps(context_);
  EXPECT_FALSE(HasSection(Stamp(0)));
  EXPECT_EQ(UserListDeleteStamp(context_, 300), 0);
}

TEST_F(UserListTest, ANamedCustomSizeSurvivesANewContext) {
  ItemDescSetString(context_, ItemFind(context_, item::wdmFreeSizeName), u"Poster");
  ItemSetValue(context_, item::wdmFreeSizeWidth, 4800);
  ItemSetValue(context_, item::wdmFreeSizeLength, 7200);
  ItemSetValue(context_, item::wdmFreeSizeTray, 2);
  ItemSetValue(context_, item::wdmFreeSizeOrient, 2);
  UserListStoreFreeSize(context_, 3);
  ASSERT_EQ(UserListSaveFreeSize(context_, 3), 1);
  EXPECT_EQ(ItemGetValue(context_, 1152 + 12, nullptr), 4800) << "the slot's own items follow a save";

  ContextRelease(context_, kReleaseDestroy);
  opened_.erase(opened_.begin());
  DriverContext* next = Fresh();
  UserListLoadFreeSizes(next);
  const FreeSizeSlot& slot = next->work->free_sizes[3];
  EXPECT_EQ(std::u16string(slot.name), u"Poster");
  EXPECT_EQ(slot.width, 4800);
  EXPECT_EQ(slot.length, 7200);
  EXPECT_EQ(slot.tray, 2);
  EXPECT_EQ(slot.orientation, 2);
  const ItemValue slot_items[] = {4800, 7200, 2, 2};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ItemGetValue(next, 1164 + i, nullptr), slot_items[i]);
  EXPECT_EQ(Text(next, 938), u"") << "the walk leaves the working items as they were";

  // Selecting the slot puts it into the output and input size items.
  UserListSelectFreeSize(next, 3);
  EXPECT_EQ(Text(next, 938), u"Poster");
  EXPECT_EQ(ItemGetValue(next, item::wdmFreeSizeLength, nullptr), 7200);
  UserListSelectSourceFreeSize(next, 3);
  EXPECT_EQ(Text(next, 943), u"Poster");
  EXPECT_EQ(ItemGetValue(next, item::wdmSrcFreeSizeWidth, nullptr), 4800);

  // The slots load once per context.
  Write(Size(3), u"wdmFreeSizeWidth", u"1000");
  UserListLoadFreeSizes(next);
  EXPECT_EQ(next->work->free_sizes[3].width, 4800);
  UserListLoadSourceFreeSize(next, 3);
  EXPECT_EQ(ItemGetValue(next, item::wdmSrcFreeSizeWidth, nullptr), 1000) << "an entry load reads the file";
}

// Restoring the defaults, and loading sizes no one ever saved, give each slot the driver's default:
// without driver defaults, ten A4 portrait sheets (a slot of zeros names no orientation). Restored,
// each is named; never saved, none is, so no paper list offers them.
TEST_F(UserListTest, WithoutDriverDefaultsTheSlotsAreTenA4PortraitSheets) {
  ASSERT_TRUE(machine_.InstallStandIn("ZEMA32us.DLL")) << "set ZEMA_BIN_DIR to the built libraries";
  const struct {
    const char* how;
    void (*load)(DriverContext*);
    bool named;
  } kLoads[] = {{"restored", UserListLoadDefaultFreeSizes, true}, {"never saved", UserListLoadFreeSizes, false}};
  for (const auto& load : kLoads) {
    SCOPED_TRACE(load.how);
    DriverContext* context = Fresh();
    load.load(context);
    for (int i = 0; i < 10; ++i) {
      const FreeSizeSlot& slot = context->work->free_sizes[i];
      EXPECT_EQ(std::u16string(slot.name), load.named ? u"Custom Size " + Number(i + 1) : u"") << i;
      EXPECT_EQ(slot.width, 9921);
      EXPECT_EQ(slot.length, 14031);
      EXPECT_EQ(slot.tray, 4);
      EXPECT_EQ(slot.orientation, 1);
    }
  }
}

TEST_F(UserListTest, FreeSizesOfTheCustomPapersAreCapturedIntoTheirSlots) {
  ASSERT_TRUE(machine_.InstallStandIn("ZEMA32us.DLL")) << "set ZEMA_BIN_DIR to the built libraries";
  ItemSetValue(context_, item::zdmPaperFreeSizeWidth, 9921);
  ItemSetValue(context_, item::zdmPaperFreeSizeLength, 14031);
  ItemSetValue(context_, item::zdmPaperFreeSizeTray, 3);
  ItemSetValue(context_, item::zdmPaperFreeSizeOrient, 1);
  UserListCaptureCustomSize(context_, 256, UserListFreeSizeSlotOf(context_, 256));
  const FreeSizeSlot& paper = context_->work->free_sizes[10];
  EXPECT_EQ(std::u16string(paper.name).rfind(u"Custom Paper Size (210.0", 0), 0u) << std::string(paper.name, paper.name + 20);
  EXPECT_EQ(paper.width, 9921);
  EXPECT_EQ(paper.length, 14031);
  EXPECT_EQ(paper.tray, 3);
  FreeSizeSlot& named = context_->work->free_sizes[0];
  named.width = 77;
  UserListCaptureCustomSize(context_, 384, 0);
  EXPECT_EQ(named.width, 77) << "a named size is not captured";
}

TEST(UserListCodes, SlotsOfPaperCodesAndUnitConversions) {
  struct Slot {
    std::int32_t paper;
    int slot;
  };
  for (const Slot& s : {Slot{384, 0}, Slot{393, 9}, Slot{256, 10}, Slot{448, 11}, Slot{9, 0}, Slot{394, 0}})
    EXPECT_EQ(UserListFreeSizeSlotOf(nullptr, s.paper), s.slot) << s.paper;
  EXPECT_TRUE(UserListIsFreeSizePaper(384));
  EXPECT_FALSE(UserListIsFreeSizePaper(256));
  EXPECT_EQ(UserListFreeSizePaperOf(10, 12, nullptr), 256);
  EXPECT_EQ(UserListFreeSizePaperOf(5, 3, nullptr), 0);
  EXPECT_EQ(UserListFreeSizePaperOf(2, 5, nullptr), 386);
  EXPECT_EQ(UserListFreeSizePaperOf(11, 100000, nullptr), 448);
  EXPECT_EQ(UserListInchToMm(100), 254u);
  EXPECT_EQ(UserListInchToMm(1), 3u);
  EXPECT_EQ(UserListMmToInch(254), 100u);
  EXPECT_EQ(UserListMmToInch(3), 1u);
  for (std::uint32_t v = 0; v < 5000; ++v) EXPECT_GE(UserListMmToInch(UserListInchToMm(v)), v) << v;
  EXPECT_EQ(UserListInchToMm(4000000000u), 0xFFFFFFFFu) << "a size beyond the range stays the largest, never wraps";
}

TEST_F(UserListTest, QualitySetsAreSavedRenamedAppliedAndRefreshed) {
  char16_t folder[MAX_PATH] = {};
  ASSERT_GT(PathGetSettingsDir(folder, MAX_PATH, context_), 0);
  const std::u16string file = std::u16string(folder) + u"\\fine.zst";
  const std::u16string printer = ContextGetPrinterName(context_);
  Write(printer, u"QualityList0", file.c_str());
  Write(printer, u"QualityCount", u"1");
  ItemSetValue(context_, item::zdmContrast, 3);  // zdmContrast
  ItemDescSetString(context_, ItemFind(context_, item::wdmUserSetName), u"Fine");
  ASSERT_EQ(UserListSaveQuality(context_, 0), 1);
  EXPECT_EQ(Read(printer, u"QualityList0Name"), u"Fine");

  DriverContext* other = Fresh();
  EXPECT_EQ(UserListApplyQuality(other, 0), 1);
  EXPECT_EQ(ItemGetValue(other, item::zdmContrast, nullptr), 3);
  EXPECT_EQ(Text(other, 950), u"Fine");

  ItemDescSetString(other, ItemFind(other, item::wdmUserSetName), u"Finer");
  ASSERT_EQ(UserListSaveQuality(other, 0), 1);
  EXPECT_EQ(Read(printer, u"QualityList0Name"), u"Finer");
  EXPECT_EQ(Read(printer, u"QualityList0"), file);

  // A set whose file is gone keeps its entry and no file is made up for it.
  std::filesystem::remove(Host(file));
  UserListRefreshQualities(other);
  EXPECT_FALSE(std::filesystem::exists(Host(file)));
  EXPECT_EQ(Read(printer, u"QualityList0"), file);
  EXPECT_EQ(UserListApplyQuality(other, 16), 0) << "outside the table";
  EXPECT_EQ(UserListApplyQuality(other, 1), 0) << "no entry";
}

// The library's face when the machine has it; else the face the font lists show first, so that
// what starts from the default is a face a person can see chosen.
TEST_F(UserListTest, TheDefaultWatermarkFontFollowsTheResourceLibraryAmongTheMachinesFaces) {
  char16_t font[32] = {};
  ASSERT_TRUE(UserListGetDefaultStampFont(context_, font, 32));
  const auto faces = SysInstalledFaces();
  ASSERT_FALSE(faces.empty());
  const bool has_arial = std::find(faces.begin(), faces.end(), u"Arial") != faces.end();
  EXPECT_EQ(std::u16string(font), has_arial ? u"Arial" : faces.front());
}

// The default follows the faces the machine has when it is asked, as the font lists do: an answer
// kept from other faces would name one the lists do not show, and a dialog confirmed unchanged
// would then change the font.
TEST_F(UserListTest, TheDefaultWatermarkFontIsAFaceOfTheFontsNowInstalled) {
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
  const struct {
    std::string fonts;
    const char16_t* face;
  } cases[] = {{dejavu + "DejaVuSans.ttf;" + dejavu + "DejaVuSerif.ttf", u"DejaVu Sans"},
               {dejavu + "DejaVuSerif.ttf;" + dejavu + "DejaVuSans.ttf", u"DejaVu Serif"},
               {dejavu + "DejaVuSansMono.ttf", u"DejaVu Sans Mono"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fonts);
    winsim::MachineProfile profile = winsim::CurrentProfile();
    profile.fonts = c.fonts;
    machine_.SetProfile(profile);
    char16_t font[32] = {};
    ASSERT_TRUE(UserListGetDefaultStampFont(context_, font, 32));
    EXPECT_EQ(std::u16string(font), c.face);
  }
}

}  // namespace
}  // namespace zema
