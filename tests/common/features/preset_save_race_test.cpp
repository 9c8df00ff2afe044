// Presets saved as new by five processes of three threads each at the same instant: every save that
// answered success is listed exactly once, by its own name, with a file of its own that holds
// the settings that save wrote. The round is repeated by the same processes, as the saves of one
// round may happen not to meet.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../../child_process.h"
#include "../storage/storage_fixture.h"
#include "context/context_open.h"
#include "features/presets/preset_list.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/settings_file.h"
#include "storage/user_list_presets.h"

namespace zema {
namespace {

constexpr char kSaverVariable[] = "ZEMA_PRESET_SAVER";
// Every save of a round fits the list after its fixed first entry, which each round starts with.
constexpr int kProcesses = 5, kThreadsPerProcess = 3, kRounds = 20;
static_assert(1 + kProcesses * kThreadsPerProcess <= kPresetEntries, "every save of a round fits the list");

// The copies a saver's settings carry, so that a file shows whose settings it holds.
int CopiesOf(int process, int thread) { return 1 + process * kThreadsPerProcess + thread; }

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::string PresetName(int round, int process, int thread) {
  return "r" + std::to_string(round) + "-p" + std::to_string(process) + "-t" + std::to_string(thread);
}

// A saver's role: "<barrier folder>|<process>". In each round it says it is ready with the file
// "ready-<round>-<process>" in the folder, starts saving when "go-<round>" appears there, and
// says it has saved with "saved-<round>-<process>" (or "refused-..." when a save was refused).
struct Role {
  std::filesystem::path barrier;
  int process = 0;
};

Role ParseRole(const std::string& text) {
  const std::size_t bar = text.find('|');
  return {text.substr(0, bar), std::stoi(text.substr(bar + 1))};
}

std::string Mark(const char* what, int round, int process) {
  return std::string(what) + "-" + std::to_string(round) + "-" + std::to_string(process);
}

void WaitFor(const std::filesystem::path& file) {
  while (!std::filesystem::exists(file)) std::this_thread::yield();
}

// A process of the test below: in every round its threads each save one preset as new, from a
// context of their own, once every process is ready.
TEST(PresetSaver, Role) {
  const char* text = std::getenv(kSaverVariable);
  if (!text) GTEST_SKIP() << "runs only as the child of another test";
  const Role role = ParseRole(text);
  CoreProcessAttach(CoreVariant::Ui);
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(testing::kSamplePrinter), &printer, nullptr));
  std::vector<DriverContext*> contexts;
  for (int thread = 0; thread < kThreadsPerProcess; ++thread) {
    contexts.push_back(ContextOpenMode(printer, printer, kModeNoAdminCheck, kClassSheets));
    ASSERT_NE(contexts.back(), nullptr);
    ItemSetValue(contexts.back(), item::dmCopies, CopiesOf(role.process, thread));
  }
  for (int round = 0; round < kRounds; ++round) {
    for (int thread = 0; thread < kThreadsPerProcess; ++thread) {
      const std::u16string name = Wide(PresetName(round, role.process, thread));
      ItemDescSetString(contexts[thread], ItemFind(contexts[thread], item::wdmPresetName), name.c_str());
    }
    std::ofstream(role.barrier / Mark("ready", round, role.process)).put('\n');
    WaitFor(role.barrier / ("go-" + std::to_string(round)));
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (DriverContext* context : contexts)
      threads.emplace_back([context, &refused] {
        if (PresetSaveAsNew(context) < 0) refused.fetch_add(1);
      });
    for (auto& thread : threads) thread.join();
    std::ofstream(role.barrier / Mark(refused.load() ? "refused" : "saved", round, role.process)).put('\n');
  }
  for (DriverContext* context : contexts) ContextRelease(context, kReleaseDestroy);
  ClosePrinter(printer);
  CoreProcessDetach();
}

class PresetSaveRace : public testing::StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    context_ = Open();
    ASSERT_NE(context_, nullptr);
    ini_ = PathGetSettingsIni(context_);
    section_ = ContextGetPrinterSection(context_);
    barrier_ = machine_.root() / "barrier";
    std::filesystem::create_directories(barrier_);
  }
  // Savers a failed round left waiting are ended.
  void TearDown() override {
    for (pid_t saver : savers_)
      if (saver > 0 && waitpid(saver, nullptr, WNOHANG) == 0) {
        kill(saver, SIGKILL);
        waitpid(saver, nullptr, 0);
      }
    StorageTest::TearDown();
  }
  std::u16string Read(const std::u16string& key) {
    char16_t value[kPresetValueChars] = {};
    IniReadString(section_.c_str(), key.c_str(), u"", value, kPresetValueChars, ini_.c_str());
    return value;
  }
  // True when every saver left `what` (or a refusal) for the round; false when one of them ended
  // without.
  bool AllLeft(const char* what, int round) {
    for (;;) {
      int count = 0;
      bool ended = false;
      for (int process = 0; process < kProcesses; ++process) {
        // Whether it had ended is asked first: a saver that leaves its mark and ends is not missed.
        siginfo_t info{};
        const bool gone = waitid(P_PID, static_cast<id_t>(savers_[process]), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                          info.si_pid != 0;
        const bool left = std::filesystem::exists(barrier_ / Mark(what, round, process)) ||
                          std::filesystem::exists(barrier_ / Mark("refused", round, process));
        count += left ? 1 : 0;
        ended = ended || (gone && !left);
      }
      if (count == kProcesses) return true;
      if (ended) return false;
      std::this_thread::yield();
    }
  }
  // Runs one round; false when a saver ended early or a save was refused.
  bool RunRound(int round) {
    if (!AllLeft("ready", round)) return false;
    std::ofstream(barrier_ / ("go-" + std::to_string(round))).put('\n');
    if (!AllLeft("saved", round)) return false;
    for (int process = 0; process < kProcesses; ++process)
      if (std::filesystem::exists(barrier_ / Mark("refused", round, process))) return false;
    return true;
  }

  DriverContext* context_ = nullptr;
  std::u16string ini_, section_;
  std::filesystem::path barrier_;
  std::vector<pid_t> savers_;
};

TEST_F(PresetSaveRace, EveryAcknowledgedSaveIsListedOnceWithItsWholeFile) {
  // The list as a printer's is once anything was saved: its fixed first entry alone.
  // The settings folder is made by the first save; the list is written before any.
  std::filesystem::create_directories(Host(ini_).parent_path());
  auto start_list = [this] {
    IniWriteString(section_.c_str(), u"PresetList0", u"C:\\_zema\\first.zst", ini_.c_str());
    IniWriteString(section_.c_str(), u"PresetList0Name", u"Standard", ini_.c_str());
    IniWriteString(section_.c_str(), u"Count", u"1", ini_.c_str());
  };
  start_list();
  ASSERT_EQ(PresetGetCount(context_), 1);
  for (int process = 0; process < kProcesses; ++process) {
    savers_.push_back(zema_test::StartChild("PresetSaver.Role", kSaverVariable,
                                            barrier_.string() + "|" + std::to_string(process)));
    ASSERT_GT(savers_.back(), 0);
  }
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    ASSERT_TRUE(RunRound(round)) << "every save answered success";

    std::map<std::u16string, int> expected;
    for (int process = 0; process < kProcesses; ++process)
      for (int thread = 0; thread < kThreadsPerProcess; ++thread)
        expected[Wide(PresetName(round, process, thread))] = CopiesOf(process, thread);
    ASSERT_EQ(PresetGetCount(context_), 1 + kProcesses * kThreadsPerProcess);
    std::set<std::u16string> names, files;
    for (int row = 1; row <= kProcesses * kThreadsPerProcess; ++row) {
      char16_t key[48] = {};
      PresetFormatKey(key, row, kPresetPartName);
      const std::u16string name = Read(key);
      PresetFormatKey(key, row, kPresetPartPath);
      const std::u16string file = Read(key);
      SCOPED_TRACE(std::string(name.begin(), name.end()));
      ASSERT_EQ(expected.count(name), 1u) << "a name one of the saves of pass " << round << " gave";
      EXPECT_TRUE(names.insert(name).second) << "listed once";
      EXPECT_TRUE(files.insert(file).second) << "a file of its own";
      ASSERT_GT(std::filesystem::file_size(Host(file)), 0u);
      // The file holds what its own save wrote, whole enough to be taken as a preset.
      ItemSetValue(context_, item::dmCopies, 99);
      SettingsFileSetLastStatus(context_, kZstStatusRan);
      EXPECT_EQ(SettingsFileLoad(printer_, file.c_str(), kZstPreset, context_), 1);
      EXPECT_EQ(SettingsFileGetLastStatus(context_), kZstStatusRan);
      EXPECT_EQ(ItemGetValue(context_, item::dmCopies, nullptr), expected[name]);
    }
    // The next round starts from the first entry alone again.
    start_list();
  }
  for (pid_t saver : savers_) EXPECT_TRUE(zema_test::ChildSucceeded(saver));
  savers_.clear();
}

}  // namespace
}  // namespace zema
