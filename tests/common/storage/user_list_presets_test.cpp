#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "context/context_open.h"
#include "context/driver_context.h"
#include "features/presets/preset_list.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "storage/folders.h"
#include "storage/preset_entries.h"
#include "storage/settings_file.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/user_list_presets.h"
#include "storage/user_lists.h"
#include "../../child_process.h"
#include "../../kill_loop.h"
#include "storage_fixture.h"
#include "winsim/user_script.h"

namespace zema {
namespace {

using testing::StorageTest;

class PresetTest : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    context_ = Open();
    ASSERT_NE(context_, nullptr);
    ini_ = PathGetSettingsIni(context_);
    printer_section_ = ContextGetPrinterName(context_);
    char16_t folder[MAX_PATH] = {};
    ASSERT_GT(PathGetSettingsDir(folder, MAX_PATH, context_), 0);
    folder_ = folder;
    std::filesystem::create_directories(Host(ini_).parent_path());
    std::filesystem::create_directories(Host(folder_));
  }
  std::u16string Read(const char16_t* key) {
    char16_t value[600] = {};
    IniReadString(printer_section_.c_str(), key, u"", value, 600, ini_.c_str());
    return value;
  }
  void Write(const char16_t* key, const std::u16string& value) {
    IniWriteString(printer_section_.c_str(), key, value.c_str(), ini_.c_str());
  }
  std::u16string Text(DriverContext* context, int id) {
    char16_t text[600] = {};
    ItemDescGetString(context, ItemFind(context, id), text, 600);
    return text;
  }
  // Saves the context's settings as preset `index` in a new file named as a new preset is.
  std::u16string Add(int index, const char16_t* name, std::int64_t tray) {
    char16_t path[MAX_PATH] = {};
    EXPECT_TRUE(PresetMakeFileName(context_, path));
    char16_t key[32] = {};
    PresetFormatKey(key, index, 0);
    Write(key, path);
    Write(u"Count", std::u16string(1, static_cast<char16_t>(u'0' + index + 1)));
    ItemSetValue(context_, item::zdmOutputTrayID, tray);
    ItemDescSetString(context_, ItemFind(context_, item::wdmPresetName), name);
    EXPECT_EQ(PresetSave(context_, index), 1);
    return path;
  }

  DriverContext* context_ = nullptr;
  std::u16string ini_, printer_section_, folder_;
};

TEST_F(PresetTest, PresetsAreAddedRenamedAndAppliedInAnotherContext) {
  const std::u16string first = Add(0, u"Standard", 2);
  ItemSetValue(context_, item::zdmFuncSelectDuplex, 1);  // a single-bit preset item
  const std::u16string second = Add(1, u"Office", 3);
  EXPECT_NE(first, second) << "a saved preset's name is taken";
  EXPECT_EQ(first, folder_ + u"\\user0000.zst");
  EXPECT_EQ(Read(u"PresetList1Name"), u"Office");
  EXPECT_EQ(PresetGetCount(context_), 2);

  DriverContext* other = Open();
  ItemSetValue(other, item::zdmFuncSelectDuplex, 0);
  EXPECT_EQ(PresetApply(other, 1), 1);
  EXPECT_EQ(ItemGetValue(other, item::zdmOutputTrayID, nullptr), 3);
  EXPECT_EQ(ItemGetValue(other, item::zdmFuncSelectDuplex, nullptr), 1);
  EXPECT_EQ(Text(other, 948), u"Office");

  // Renaming rewrites the name beside the entry; the file stays the entry's.
  ItemDescSetString(other, ItemFind(other, item::wdmPresetName), u"Office A3");
  ItemDescSetString(other, ItemFind(other, item::wdmPresetComment), u"for the big sheets");
  EXPECT_EQ(PresetSave(other, 1), 1);
  EXPECT_EQ(Read(u"PresetList1Name"), u"Office A3");
  EXPECT_EQ(Read(u"PresetList1Comment"), u"for the big sheets");
  EXPECT_EQ(Read(u"PresetList1"), second);

  // An index outside the list clears the name and comment and loads nothing.
  EXPECT_EQ(PresetApply(other, 16), 0);
  EXPECT_EQ(Text(other, 948), u"");
  EXPECT_EQ(Text(other, 949), u"");
  EXPECT_EQ(ItemGetValue(other, item::zdmOutputTrayID, nullptr), 3);
}

// Applied again, a preset comes from the context's cache, which gives back every setting the
// file gave: the paper, orientation and copies as well as the tray.
TEST_F(PresetTest, AnAppliedPresetComesBackFromTheContextWithoutItsFile) {
  const struct {
    int id;
    std::int64_t saved, changed;
  } settings[] = {{item::dmPaperSize, 8, 9}, {item::dmOrientation, 2, 1}, {item::dmCopies, 3, 1}};
  for (const auto& s : settings) ItemSetValue(context_, s.id, s.saved);
  const std::u16string file = Add(0, u"Standard", 2);
  DriverContext* other = Open();
  ASSERT_EQ(PresetApply(other, 0), 1);
  for (const auto& s : settings) EXPECT_EQ(ItemGetValue(other, s.id, nullptr), s.saved) << "from the file: " << s.id;
  std::filesystem::remove(Host(file));
  Write(u"PresetList0Name", u"Renamed elsewhere");
  ItemSetValue(other, item::zdmOutputTrayID, 7);
  for (const auto& s : settings) ItemSetValue(other, s.id, s.changed);
  EXPECT_EQ(PresetApply(other, 0), 1);
  EXPECT_EQ(ItemGetValue(other, item::zdmOutputTrayID, nullptr), 2);
  for (const auto& s : settings) EXPECT_EQ(ItemGetValue(other, s.id, nullptr), s.saved) << "from the cache: " << s.id;
  EXPECT_EQ(Text(other, 948), u"Standard") << "the name is the one applied, not read again";
}

// A preset file that holds its preset group alone (an older driver's, or a copy made before a
// preset held every setting) still applies that group and leaves the other settings as they are.
TEST_F(PresetTest, APresetFileOfThePresetGroupAloneStillApplies) {
  const std::u16string file = Add(0, u"Standard", 2);
  ItemSetValue(context_, item::zdmOutputTrayID, 4);
  ASSERT_EQ(SettingsFileSave(context_->printer, file.c_str(), kZstPreset | kZstPresetOnly, context_), 1);
  char16_t paper[8] = {};
  IniReadString(printer_section_.c_str(), u"dmPaperSize", u"", paper, 8, file.c_str());
  ASSERT_EQ(std::u16string(paper), u"") << "the file holds the preset group alone";
  DriverContext* other = Open();
  ItemSetValue(other, item::dmPaperSize, 8);
  EXPECT_EQ(PresetApply(other, 0), 1);
  EXPECT_EQ(ItemGetValue(other, item::zdmOutputTrayID, nullptr), 4);
  EXPECT_EQ(ItemGetValue(other, item::dmPaperSize, nullptr), 8);
}

TEST_F(PresetTest, APresetWhoseFileCannotBeReadKeepsItsEntry) {
  Add(0, u"Standard", 2);
  const std::u16string second = Add(1, u"Office", 3);
  const std::u16string moved = folder_ + u"\\moved.zst";
  std::filesystem::rename(Host(second), Host(moved));

  DriverContext* other = Open();
  EXPECT_EQ(PresetApply(other, 1), 0);
  EXPECT_EQ(ItemGetValue(other, item::zdmOutputTrayID, nullptr), 2) << "preset 0 stands in";
  EXPECT_EQ(Read(u"PresetList1"), second) << "the entry keeps its file";

  // A refresh leaves the unreadable preset alone; once the file is back, it applies again.
  PresetRefreshAll(other);
  EXPECT_FALSE(std::filesystem::exists(Host(second)));
  std::filesystem::rename(Host(moved), Host(second));
  DriverContext* later = Open();
  EXPECT_EQ(PresetApply(later, 1), 1);
  EXPECT_EQ(ItemGetValue(later, item::zdmOutputTrayID, nullptr), 3);
}

// A preset whose file cannot be used, moved away or saved for another model, tells the person
// so once, naming the file, while preset 0 stands in; when the preset is preset 0 itself, the
// stand-in's load says nothing again.
TEST_F(PresetTest, APresetThatCannotBeUsedIsReportedOnceByItsFile) {
  // The language library whose strings the boxes show.
  ASSERT_TRUE(machine_.InstallStandIn("ZEMA32us.DLL")) << "set ZEMA_BIN_DIR to the built libraries";
  ASSERT_TRUE(machine_.InstallStandIn("ZEMAC2XX.DLL"));
  const std::u16string first = Add(0, u"Standard", 2);
  const std::u16string second = Add(1, u"Office", 3);
  struct Case {
    const char* what;
    int index;
    bool moved;  // else saved for another model
  };
  const Case cases[] = {
      {"the second preset's file moved away", 1, true},
      {"the first preset's file of another model", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string& file = c.index == 0 ? first : second;
    const std::filesystem::path host = Host(file);
    std::ifstream in(host, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    if (c.moved) {
      std::filesystem::remove(host);
    } else {
      std::string other = whole;
      const auto at = other.find("ZstMachine=65");
      ASSERT_NE(at, std::string::npos);
      other.replace(at, 13, "ZstMachine=66");
      std::ofstream(host, std::ios::binary) << other;
    }
    const std::size_t boxes = winsim::testing::MessageBoxLog().size();
    DriverContext* other = Open();
    EXPECT_EQ(PresetApply(other, c.index), 0);
    const auto log = winsim::testing::MessageBoxLog();
    ASSERT_EQ(log.size() - boxes, 1u);
    const std::u16string& text = log.back().text;
    EXPECT_NE(text.find(file), std::u16string::npos) << std::string(text.begin(), text.end());
    EXPECT_EQ(text.find(u'%'), std::u16string::npos) << std::string(text.begin(), text.end());
    std::ofstream(host, std::ios::binary) << whole;
  }
}

TEST_F(PresetTest, ARefreshRewritesEachPresetAndKeepsItsReadOnlyMark) {
  const std::u16string file = Add(0, u"Standard", 2);
  IniWriteString(printer_section_.c_str(), u"Readonly", u"1", file.c_str());
  IniWriteString(printer_section_.c_str(), u"Stray", u"1", file.c_str());
  EXPECT_FALSE(PresetIsWritableAt(context_, 0));
  EXPECT_TRUE(PresetIsWritableAt(context_, 1)) << "an entry without a file";
  EXPECT_FALSE(PresetIsWritableAt(context_, 16));
  ItemSetValue(context_, item::zdmOutputTrayID, 9);
  PresetRefreshAll(context_);
  EXPECT_EQ(ItemGetValue(context_, item::zdmOutputTrayID, nullptr), 9) << "the working settings are as before";
  char16_t stray[4] = {};
  IniReadString(printer_section_.c_str(), u"Stray", u"", stray, 4, file.c_str());
  EXPECT_EQ(std::u16string(stray), u"");
  EXPECT_FALSE(PresetIsWritableAt(context_, 0));
  DriverContext* other = Open();
  EXPECT_EQ(PresetApply(other, 0), 1);
  EXPECT_EQ(ItemGetValue(other, item::zdmOutputTrayID, nullptr), 2);
}

// A preset the settings package ships has a ".zsd" file of the same name in the settings folder:
// a refresh takes the values of its language section into the user's preset file. A package
// file whose language section is missing brings nothing, and the preset keeps its own values.
TEST_F(PresetTest, ARefreshTakesThePackageValuesOfAPreset) {
  const struct {
    const char* name;
    bool language_section;
    std::int64_t tray_after;
  } cases[] = {{"the package's language section", true, 6}, {"a package file of another section", false, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : std::filesystem::directory_iterator(Host(folder_))) std::filesystem::remove(entry.path());
    const std::u16string file = Add(0, u"Standard", 2);
    IniWriteString(printer_section_.c_str(), u"Readonly", u"1", file.c_str());
    const std::u16string package = folder_ + u"\\user0000.zsd";
    DriverContext* maker = Open();
    ItemSetValue(maker, item::zdmOutputTrayID, 6);
    ASSERT_EQ(SettingsFileSave(maker->printer, package.c_str(),
                               kZstPreset | (c.language_section ? kZstLanguageSection : 0), maker),
              1);

    ItemSetValue(context_, item::zdmOutputTrayID, 9);
    PresetRefreshAll(context_);
    EXPECT_EQ(ItemGetValue(context_, item::zdmOutputTrayID, nullptr), 9) << "the working settings are as before";
    EXPECT_FALSE(PresetIsWritableAt(context_, 0)) << "the read-only mark is kept";
    EXPECT_EQ(Read(u"PresetList0Name"), u"Standard");
    DriverContext* other = Open();
    EXPECT_EQ(PresetApply(other, 0), 1);
    EXPECT_EQ(ItemGetValue(other, item::zdmOutputTrayID, nullptr), c.tray_after);
    EXPECT_EQ(Text(other, 948), u"Standard");
  }
}

// A new preset's name is reserved by making its file: a name whose file exists, whatever it
// holds, is never handed out again, so two callers never write one file.
TEST_F(PresetTest, NewPresetFilesTakeTheFirstNameWithoutAFile) {
  std::ofstream(Host(folder_ + u"\\user0000.zst")) << "[Another printer]\nZstMachine=5\n";
  char16_t path[MAX_PATH] = {};
  ASSERT_TRUE(PresetMakeFileName(context_, path));
  EXPECT_EQ(std::u16string(path), folder_ + u"\\user0001.zst") << "another printer's file is its own";
  EXPECT_TRUE(std::filesystem::exists(Host(path))) << "the name is reserved by its file";
  EXPECT_EQ(std::filesystem::file_size(Host(path)), 0u);
  ASSERT_TRUE(PresetMakeFileName(context_, path));
  EXPECT_EQ(std::u16string(path), folder_ + u"\\user0002.zst") << "a reserved name is not given twice";
  const std::string own(printer_section_.begin(), printer_section_.end());

  // With every name taken there is no name, rather than one whose preset would be overwritten.
  for (int i = 0; i < 10000; ++i) {
    char name[32] = {};
    std::snprintf(name, sizeof name, "/user%04d.zst", i);
    std::ofstream(Host(folder_).string() + name) << "[" << own << "]\nZstMachine=5\n";
  }
  EXPECT_FALSE(PresetMakeFileName(context_, path));
  EXPECT_EQ(path[0], u'\0');
}

// Eight threads of one process each make a new preset: a reserved file name, then an entry
// appended to the list.
constexpr char kPresetChildVariable[] = "ZEMA_PRESET_CHILD";
constexpr int kThreadsPerProcess = 8;

void AddPresetsAtOnce(HANDLE printer, const std::string& process) {
  std::vector<DriverContext*> contexts;
  for (int i = 0; i < kThreadsPerProcess; ++i) {
    contexts.push_back(ContextOpenMode(printer, printer, kModeNoAdminCheck, kClassSheets));
    ASSERT_NE(contexts.back(), nullptr);
  }
  std::atomic<int> ready{0}, failed{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreadsPerProcess; ++i) {
    threads.emplace_back([&, i] {
      ready.fetch_add(1);
      while (ready.load() < kThreadsPerProcess) std::this_thread::yield();
      char16_t path[MAX_PATH] = {};
      const std::string name = process + "-" + std::to_string(i);
      const std::u16string wide(name.begin(), name.end());
      if (!PresetMakeFileName(contexts[i], path) || PresetAppendEntry(contexts[i], path, wide.c_str(), u"") != 1)
        failed.fetch_add(1);
    });
  }
  for (auto& thread : threads) thread.join();
  for (DriverContext* context : contexts) ContextRelease(context, kReleaseDestroy);
  EXPECT_EQ(failed.load(), 0);
}

// The second process of the test below, on the machine of the first (its root is in the
// environment).
TEST(PresetChild, Role) {
  const char* process = std::getenv(kPresetChildVariable);
  if (!process) GTEST_SKIP() << "runs only as the child of another test";
  CoreProcessAttach(CoreVariant::Ui);
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(testing::kSamplePrinter), &printer, nullptr));
  AddPresetsAtOnce(printer, process);
  ClosePrinter(printer);
  CoreProcessDetach();
}

// Two processes of eight threads each add a preset at once: every one is in the list, each
// with a file of its own.
TEST_F(PresetTest, PresetsAddedAtOnceByTwoProcessesAreAllKept) {
  const pid_t child = zema_test::StartChild("PresetChild.Role", kPresetChildVariable, "second");
  ASSERT_GT(child, 0);
  AddPresetsAtOnce(printer_, "first");
  ASSERT_TRUE(zema_test::ChildSucceeded(child));

  EXPECT_EQ(Read(u"Count"), u"16");
  std::set<std::u16string> names, files;
  for (int i = 0; i < 2 * kThreadsPerProcess; ++i) {
    char16_t key[32] = {};
    PresetFormatKey(key, i, 0);
    const std::u16string file = Read(key);
    files.insert(file);
    EXPECT_TRUE(std::filesystem::exists(Host(file))) << std::string(file.begin(), file.end());
    PresetFormatKey(key, i, 1);
    names.insert(Read(key));
  }
  EXPECT_EQ(files.size(), 16u) << "one file for each preset";
  EXPECT_EQ(names.size(), 16u) << "every preset's entry";
  EXPECT_EQ(names.count(u"first-0") + names.count(u"second-7"), 2u);
}

// The child of the test below, on its machine: appends the last preset of the list and takes it
// off again, over and over.
constexpr char kPresetAppendVariable[] = "ZEMA_PRESET_APPEND_KILLED_WRITER";
constexpr int kLastRow = kPresetEntries - 1;

TEST(PresetAppendKilledWriterChild, Role) {
  const char* role = std::getenv(kPresetAppendVariable);
  if (!role) GTEST_SKIP() << "runs only as the child of another test";
  zema_test::CommitReporter reporter(role);
  HANDLE printer = nullptr;
  DriverContext* context = testing::OpenWriterContext(&printer);
  ASSERT_NE(context, nullptr);
  // A round killed with the last preset listed takes it off first.
  if (PresetGetCount(context) == kPresetEntries) {
    ASSERT_EQ(PresetRemoveLastEntry(context, kLastRow), 1);
  }
  for (int number = 0; number < 100000; ++number) {
    int index = -1;
    ASSERT_EQ(PresetAppendEntry(context, u"C:\\_zema\\last.zst", u"Last", u"The list's last", &index), 1);
    ASSERT_EQ(index, kLastRow);
    ASSERT_EQ(PresetRemoveLastEntry(context, kLastRow), 1);
    ASSERT_TRUE(reporter.Report(number));
  }
}

// A preset append or removal killed at any instant leaves the list with the whole entry counted
// or with no row of it: never rows past the count, nor a counted entry without its rows.
TEST_F(PresetTest, AnAppendKilledOnTheWayLeavesNoRowPastTheCount) {
  for (int i = 0; i < kLastRow; ++i) {
    char16_t key[32] = {};
    const std::u16string n(1, static_cast<char16_t>(u'a' + i));
    PresetFormatKey(key, i, kPresetPartPath);
    Write(key, u"C:\\_zema\\" + n + u".zst");
    PresetFormatKey(key, i, kPresetPartName);
    Write(key, u"Preset " + n);
  }
  Write(u"Count", u"15");
  zema_test::RunKillLoop("PresetAppendKilledWriterChild.Role", kPresetAppendVariable, 20,
                         [&](int, const std::vector<zema_test::Committed>&) {
                           const int count = PresetGetCount(context_);
                           ASSERT_TRUE(count == kLastRow || count == kPresetEntries) << count;
                           for (int part = kPresetPartPath; part <= kPresetPartComment; ++part) {
                             char16_t key[32] = {};
                             PresetFormatKey(key, kLastRow, part);
                             if (count == kPresetEntries) {
                               EXPECT_NE(Read(key), u"") << "part " << part << " of the counted last entry";
                             } else {
                               EXPECT_EQ(Read(key), u"") << "part " << part << " past the count";
                             }
                           }
                         },
                         6);
}

}  // namespace
}  // namespace zema
