// What a status set leaves behind for the next user of the printer: a preset selected and a
// chapter list edited through status items reach a new handle of this process and a handle of
// another process (the entries through the printer's settings INI, the switch and the preset
// through the devmode the application takes); preview printing reaches the stored settings only
// when its set is taken.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../child_process.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "items/item_ids.h"
#include "status/status_table.h"
#include "status_fixture.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/settings_file.h"
#include "winsim/profile.h"

namespace zema::testing {
// Named for this file: the test files of a program are compiled together.
namespace status_reach_test {

constexpr char kChildVariable[] = "ZEMA_STATUS_REACH_CHILD";
constexpr std::uint32_t kChapterSize = 40;
constexpr std::int32_t kDevmodeAsItStands = 4, kDevmodeFromCaller = 8;

Bytes AddPage(std::uint32_t page, std::uint32_t tray) {
  return RecordOf(kChapterSize, 2, {{4, 1}, {8, 1}, {20, page}, {24, 0}, {28, tray}, {32, 0}});
}

// The chapter record of an entry (0: only the switch and the count).
Bytes ChaptersOf(std::uint32_t handle, std::uint32_t entry) {
  Bytes r = RecordOf(kChapterSize, 2, {{16, entry}});
  EXPECT_EQ(ZEMADrvGetStatus(handle, 67, r.data(), 2), static_cast<std::int32_t>(kChapterSize))
      << ZEMADrvGetLastError(handle);
  return r;
}

std::string PresetNameOf(std::uint32_t handle) {
  Bytes r = RecordOf(824, 2, {{816, 0}});
  EXPECT_EQ(ZEMADrvGetStatus(handle, 56, r.data(), 2), 824) << ZEMADrvGetLastError(handle);
  return reinterpret_cast<const char*>(r.data() + 264);
}

std::vector<std::uint8_t> DevmodeOf(std::uint32_t handle) {
  const std::int32_t size = ZEMADrvGetDevmode(handle, kDevmodeAsItStands, nullptr);
  EXPECT_GT(size, 0);
  std::vector<std::uint8_t> devmode(size > 0 ? static_cast<std::size_t>(size) : 0);
  EXPECT_EQ(ZEMADrvGetDevmode(handle, kDevmodeAsItStands, devmode.data()), size);
  return devmode;
}

// What a new handle sees: the printer's chapter entries without any devmode; with the devmode
// the first handle handed out, the chapter switch and the selected preset as well.
void ExpectTheResult(std::uint32_t handle, const std::vector<std::uint8_t>& devmode) {
  Bytes plain = ChaptersOf(handle, 2);
  EXPECT_EQ(U32(plain, 12), 2u) << "the entries are the printer's";
  EXPECT_EQ(U32(plain, 20), 12u);
  std::vector<std::uint8_t> out(devmode.size());
  ASSERT_EQ(ZEMADrvGetDevmodeEx(handle, kDevmodeFromCaller, out.data(), devmode.data()),
            static_cast<std::int32_t>(devmode.size()))
      << ZEMADrvGetLastError(handle);
  Bytes taken = ChaptersOf(handle, 1);
  EXPECT_EQ(U32(taken, 4), 1u) << "the switch travels in the devmode";
  EXPECT_EQ(U32(taken, 12), 2u);
  EXPECT_EQ(U32(taken, 20), 3u);
  EXPECT_EQ(PresetNameOf(handle), "Preset PresetList1");
}

class StatusReachTest : public StatusItemTest {
 protected:
  std::filesystem::path HostOf(const char16_t* windows_path) const {
    const std::u16string wide(windows_path);
    return Host(std::string(wide.begin(), wide.end()));
  }
  // Room for ten entries over two trays, and three presets whose second prints copy protection.
  void PreparePrinter() {
    DriverContext* context = Context();
    const char16_t* ini = PathGetSettingsIni(context);
    const char16_t* section = ContextGetPrinterSection(context);
    std::filesystem::create_directories(HostOf(ini).parent_path());
    ASSERT_TRUE(IniWriteString(section, u"ChapterMax", u"10", ini));
    ASSERT_TRUE(IniWriteString(section, u"ChapterTrayMax", u"2", ini));
    WritePresets(1);
  }
};

// The second process of the test below: a handle of the printer the first process set up, the
// devmode it handed out read from the file the role names.
TEST(StatusReachChild, Role) {
  const char* devmode_file = std::getenv(kChildVariable);
  if (!devmode_file) GTEST_SKIP() << "runs only as the child of another test";
  std::ifstream file(devmode_file, std::ios::binary);
  const std::vector<std::uint8_t> devmode{std::istreambuf_iterator<char>(file), {}};
  ASSERT_FALSE(devmode.empty());
  CoreProcessAttach(CoreVariant::Exc);
  const std::uint32_t handle = ZEMADrvEnable(kSamplePrinterAnsi);
  ASSERT_NE(handle, 0u);
  CallerInfo info{sizeof(CallerInfo), 22};
  ASSERT_EQ(ZEMADrvInit(1, &info), 1);
  ExpectTheResult(handle, devmode);
  ZEMADrvDisable(handle);
  CoreProcessDetach();
}

TEST_P(StatusReachTest, APresetAndAnEditedChapterListReachANewHandleAndAnotherProcess) {
  ASSERT_TRUE(Supported(56) && Supported(67));
  PreparePrinter();
  const std::int32_t tray = Value(item::wdmChapterTray);
  ASSERT_TRUE(Lists(item::wdmChapterTray, tray));
  // No changed bits asked for: each edit is stored all the same, or the next one, which reads
  // the list afresh, would lose it.
  for (std::uint32_t page : {12u, 3u, 7u}) {
    Bytes add = AddPage(page, static_cast<std::uint32_t>(tray));
    ASSERT_EQ(Set(67, add), 0) << "page " << page << ", last error " << ZEMADrvGetLastError(handle_);
  }
  Bytes remove = RecordOf(kChapterSize, 2, {{4, 1}, {8, 2}, {16, 2}});
  ASSERT_EQ(Set(67, remove), 0) << ZEMADrvGetLastError(handle_);
  Bytes now = ChaptersOf(handle_, 2);
  ASSERT_EQ(U32(now, 4), 1u);
  ASSERT_EQ(U32(now, 12), 2u) << "pages 3 and 12 are left";
  ASSERT_EQ(U32(now, 20), 12u);
  // The preset last: any other set marks the settings as no longer those of a preset.
  Bytes select = RecordOf(824, 2, {{816, 2}});
  ASSERT_EQ(Set(56, select), 0) << ZEMADrvGetLastError(handle_);
  ASSERT_EQ(Value(item::zdmFuncSelectCopyProtect), 1);
  const std::vector<std::uint8_t> devmode = DevmodeOf(handle_);

  const std::uint32_t other = ZEMADrvEnable(kSamplePrinterAnsi);
  ASSERT_NE(other, 0u);
  ExpectTheResult(other, devmode);
  EXPECT_EQ(ItemGetValue(DrvApiFindHandle(other), item::zdmFuncSelectCopyProtect, nullptr), 1);
  ZEMADrvDisable(other);

  const std::filesystem::path file = machine_->root() / "taken_devmode.bin";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(devmode.data()),
                                               static_cast<std::streamsize>(devmode.size()));
  const pid_t child = zema_test::StartChild("StatusReachChild.Role", kChildVariable, file.string());
  ASSERT_GT(child, 0);
  EXPECT_TRUE(zema_test::ChildSucceeded(child));
}

// Each operation of the chapter record works on the printer's list through the chapter module:
// a page range added as one designated entry, deleting the only entry and clearing the list turn
// chapters off, and every result is what the stored list holds afterwards.
TEST_P(StatusReachTest, EachChapterOperationReachesTheStoredList) {
  ASSERT_TRUE(Supported(67));
  PreparePrinter();
  const auto tray = static_cast<std::uint32_t>(Value(item::wdmChapterTray));
  Bytes range = RecordOf(kChapterSize, 2, {{4, 1}, {8, 1}, {20, 3}, {24, 3}, {28, tray}, {36, 5}});
  ASSERT_EQ(Set(67, range), 0) << ZEMADrvGetLastError(handle_);
  Bytes entry = ChaptersOf(handle_, 1);
  EXPECT_EQ(U32(entry, 4), 1u);
  EXPECT_EQ(U32(entry, 12), 1u);
  EXPECT_EQ(U32(entry, 20), 3u);
  EXPECT_EQ(U32(entry, 24), 3u) << "a designated range";
  EXPECT_EQ(U32(entry, 28), tray);
  EXPECT_EQ(U32(entry, 36), 5u);

  Bytes only = RecordOf(kChapterSize, 2, {{4, 1}, {8, 2}, {16, 1}});
  ASSERT_EQ(Set(67, only), 0) << ZEMADrvGetLastError(handle_);
  EXPECT_EQ(Value(item::zdmFuncSelectChapter), 0) << "deleting the only entry turns chapters off";
  EXPECT_EQ(U32(ChaptersOf(handle_, 0), 12), 0u);

  for (std::uint32_t page : {2u, 9u}) {
    Bytes add = AddPage(page, tray);
    ASSERT_EQ(Set(67, add), 0) << ZEMADrvGetLastError(handle_);
  }
  Bytes clear = RecordOf(kChapterSize, 2, {{4, 1}, {8, 3}});
  ASSERT_EQ(Set(67, clear), 0) << ZEMADrvGetLastError(handle_);
  EXPECT_EQ(Value(item::zdmFuncSelectChapter), 0);
  const std::uint32_t other = ZEMADrvEnable(kSamplePrinterAnsi);
  ASSERT_NE(other, 0u);
  EXPECT_EQ(U32(ChaptersOf(other, 0), 12), 0u) << "the cleared list is what the printer keeps";
  ZEMADrvDisable(other);
}

// A refused edit of the chapter list leaves the printer's stored entries as they were: an entry
// the list does not hold, and pages the list has no room for.
TEST_P(StatusReachTest, ARefusedChapterEditLeavesTheStoredEntries) {
  ASSERT_TRUE(Supported(67));
  PreparePrinter();
  DriverContext* context = Context();
  const std::int32_t tray = Value(item::wdmChapterTray);
  Bytes add = AddPage(5, static_cast<std::uint32_t>(tray));
  ASSERT_EQ(Set(67, add), 0) << ZEMADrvGetLastError(handle_);
  const std::filesystem::path ini = HostOf(PathGetSettingsIni(context));
  auto stored = [&] {
    std::ifstream in(ini, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = stored();
  ASSERT_NE(before.find("wdmChapterPage1"), std::string::npos) << before;

  ASSERT_TRUE(IniWriteString(ContextGetPrinterSection(context), u"ChapterMax", u"1", PathGetSettingsIni(context)));
  const std::string limited = stored();
  struct Case {
    const char* what;
    Bytes record;
  } cases[] = {
      {"an entry the list does not hold", RecordOf(kChapterSize, 2, {{4, 1}, {8, 2}, {16, 4}})},
      {"a page the full list has no room for", AddPage(9, static_cast<std::uint32_t>(tray))},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectRefused(67, c.record);
    EXPECT_EQ(stored(), limited);
    EXPECT_EQ(U32(ChaptersOf(handle_, 1), 20), 5u);
  }
}

// A sample model that also offers preview printing, so its set can be taken or refused.
class PreviewStoreTest : public ApiMachineTest {
 protected:
  void SetUp() override {
    ApiMachineTest::SetUp();
    std::ofstream(machine_.DriverFolder() / (model_ + ".ZCS"), std::ios::app)
        << "\n*OpenUI *ZPD_IDC_UTILITY_CHOICE_PREVIEW: Boolean\n"
           "*ZPD_IDC_UTILITY_CHOICE_PREVIEW True: \"ON\"\n"
           "*ZPD_IDC_UTILITY_CHOICE_PREVIEW False: \"OFF\"\n"
           "*DefaultZPD_IDC_UTILITY_CHOICE_PREVIEW: False\n"
           "*CloseUI: *ZPD_IDC_UTILITY_CHOICE_PREVIEW\n";
    SetPrinterApiLevel(22);
    handle_ = ZEMADrvEnable(kSamplePrinterAnsi);
    ASSERT_NE(handle_, 0u);
    CallerInfo info{sizeof(CallerInfo), 22};
    ASSERT_EQ(ZEMADrvInit(1, &info), 1);
    context_ = DrvApiFindHandle(handle_);
    std::filesystem::create_directories(Stored().parent_path());
  }
  void TearDown() override { ZEMADrvDisable(handle_); }
  std::filesystem::path Stored() const {
    const std::u16string wide = PathGetSettingsIni(context_);
    std::string rest(wide.begin() + 3, wide.end());
    for (char& c : rest)
      if (c == '\\') c = '/';
    return machine_.root() / "drive/c" / rest;
  }
  UINT StoredPreview() const {
    return IniReadInt(ContextGetPrinterSection(context_), u"PreviewPrint", 7, PathGetSettingsIni(context_));
  }
  std::uint32_t handle_ = 0;
  DriverContext* context_ = nullptr;
};

// The set stores the value in the handle's settings; only a set whose check after the rules
// passes writes it where stored settings live, so the rules turning it back leave the file alone.
TEST_F(PreviewStoreTest, OnlyATakenSetReachesTheStoredSettings) {
  const StatusRecord* row = DrvStatusRowOf(57);
  ASSERT_NE(row, nullptr);
  // Kept in the settings INI under its value name: the catalogue stores it with the devmode,
  // where a write to the settings INI would not show.
  ItemFind(context_, item::zdmPreviewPrint)->storage = 2;
  Bytes on = RecordOf(32, 1, {{4, 1}});
  ASSERT_EQ(row->set(context_, 57, on.data(), nullptr, 0), 1) << "the model offers preview printing";
  EXPECT_EQ(StoredPreview(), 7u) << "nothing stored before the set is taken";
  ItemSetValue(context_, item::zdmPreviewPrint, 0);  // as a rule would turn it back
  EXPECT_EQ(row->verify(context_, 57, on.data(), nullptr, 0), -1);
  EXPECT_EQ(StoredPreview(), 7u) << "a refused set leaves the stored settings as they were";

  Bits changed{};
  ASSERT_EQ(ZEMADrvSetStatus(handle_, 57, on.data(), changed.data(), 0), 0) << ZEMADrvGetLastError(handle_);
  EXPECT_EQ(StoredPreview(), 1u);
  Bytes answer = RecordOf(32, 1, {});
  ItemSetValue(context_, item::zdmPreviewPrint, 0);
  ASSERT_EQ(ZEMADrvGetStatus(handle_, 57, answer.data(), 1), 32);
  EXPECT_EQ(U32(answer, 4), 1u) << "the get reads the stored value back";
}

INSTANTIATE_TEST_SUITE_P(BothModels, StatusReachTest, ::testing::ValuesIn(kSampleModels),
                         [](const auto& info) { return std::string(info.param.model); });

}  // namespace status_reach_test
}  // namespace zema::testing
