// A settings file saved over an existing one is put in place whole, once: a save killed at any
// instant leaves the old file or the new one, and a save writes no file twice.
#include <gtest/gtest.h>
#include <winsim/testing_files.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../kill_loop.h"
#include "context/context_open.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "library/attach.h"
#include "storage/settings_file.h"
#include "storage_fixture.h"

namespace zema {
namespace {

using testing::StorageTest;

constexpr char16_t kSaved[] = u"C:\\Users\\Public\\d.zst";
constexpr char kRoleVariable[] = "ZEMA_SETTINGS_SAVE_KILLED_WRITER";
constexpr int kFirstCopies = 3;

int CopiesOfSave(int number) { return 10 + number % 900; }

// The child, on the machine of the test below: saves the settings over the same file again and
// again, each save with copies of its own.
TEST(SettingsSaveKilledWriterChild, Role) {
  const char* role = std::getenv(kRoleVariable);
  if (!role) GTEST_SKIP() << "runs only as the child of another test";
  zema_test::CommitReporter reporter(role);
  HANDLE printer = nullptr;
  DriverContext* context = testing::OpenWriterContext(&printer);
  ASSERT_NE(context, nullptr);
  for (int number = 0; number < 100000; ++number) {
    ItemSetValue(context, item::dmCopies, CopiesOfSave(number));
    ASSERT_EQ(SettingsFileSave(printer, kSaved, 0, context), 1);
    ASSERT_TRUE(reporter.Report(number));
  }
}

class SettingsFileSaveTest : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    CreateDirectoryW(u"C:\\Users", nullptr);
    CreateDirectoryW(u"C:\\Users\\Public", nullptr);
    context_ = Open();
    ASSERT_NE(context_, nullptr);
    ItemSetValue(context_, item::dmCopies, kFirstCopies);
    ASSERT_EQ(SettingsFileSave(printer_, kSaved, 0, context_), 1);
    whole_lines_ = Lines(HostText(kSaved));
  }
  static long Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

  DriverContext* context_ = nullptr;
  long whole_lines_ = 0;
};

TEST_F(SettingsFileSaveTest, ASaveKilledOnTheWayLeavesTheOldFileOrTheNewOneWhole) {
  zema_test::RunKillLoop(
      "SettingsSaveKilledWriterChild.Role", kRoleVariable, 20,
      [&](int round, const std::vector<zema_test::Committed>& committed) {
        EXPECT_EQ(Lines(HostText(kSaved)), whole_lines_) << "a file of " << HostText(kSaved).size() << " bytes";
        DriverContext* reader = Open();
        ASSERT_EQ(SettingsFileLoad(printer_, kSaved, 0, reader), 1) << "the file no longer loads";
        // The copies of a save that returned in this pass of the kill loop, or of the one after it,
        // or the file as the passes before left it.
        std::vector<int> possible = {kFirstCopies};
        for (const auto& done : committed) possible.push_back(CopiesOfSave(done.number));
        int last = -1;
        for (const auto& done : committed)
          if (done.round == round) last = done.number;
        possible.push_back(CopiesOfSave(last + 1));
        const int copies = static_cast<int>(ItemGetValue(reader, item::dmCopies, nullptr));
        EXPECT_NE(std::find(possible.begin(), possible.end(), copies), possible.end()) << copies;
      },
      24, 20000);
  // The next save removes what a killed one left beside the file.
  ASSERT_EQ(SettingsFileSave(printer_, kSaved, 0, context_), 1);
  for (const auto& entry : std::filesystem::directory_iterator(Host(kSaved).parent_path()))
    EXPECT_EQ(entry.path().filename().string().find('~'), std::string::npos) << entry.path();
}

TEST_F(SettingsFileSaveTest, EachSaveWritesEveryFileItTouchesOnce) {
  for (std::uint32_t flags : {0u, kZstPreset, kZstQuality, kZstLanguageSection}) {
    SCOPED_TRACE(flags);
    winsim::testing::CountFileWrites(true);
    EXPECT_EQ(SettingsFileSave(printer_, kSaved, flags, context_), 1);
    const auto counts = winsim::testing::FileWriteCounts();
    winsim::testing::CountFileWrites(false);
    EXPECT_EQ(counts.count(u"C:\\USERS\\PUBLIC\\D.ZST"), 1u);
    for (const auto& [path, count] : counts) EXPECT_EQ(count, 1) << std::string(path.begin(), path.end());
  }
}

}  // namespace
}  // namespace zema
