// Presets saved from Printing Preferences through zemahost, as a person saves them: eight
// sheets saving at once each find their preset listed once with its own file, round after round
// (the core's own test repeats the race many more times, without the sheets around it);
// and a preset saved before a rename is listed under the printer's new name.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/stored_text.h"
#include "host_run.h"

// Named for this file: the test files of a program are compiled together.
namespace preset_sheet_test {

constexpr int kSheets = 8, kRounds = 5;

using host_run::HostRun;


class PresetSheets : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zemahost-presets-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    for (const std::string& step : {init_, std::string("driver install"), std::string("printer add Old")}) {
      const HostRun run = Wait(Start(step));
      ASSERT_EQ(run.status, 0) << step << "\n" << run.output;
    }
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  FILE* Start(const std::string& arguments) {
    const std::string command =
        std::string(ZEMA_BIN_DIR_PATH) + "/zemahost --root " + root_.string() + " " + arguments + " 2>&1";
    return popen(command.c_str(), "r");
  }
  static HostRun Wait(FILE* pipe) { return host_run::WaitFor(pipe); }
  // A sheet script that saves the settings as a new preset `name` and closes the sheet with OK.
  std::string SaveScript(const std::string& name) {
    const std::filesystem::path script = root_ / ("save-" + name + ".txt");
    std::ofstream(script) << "page 2\nclick 2038\ntype 2452 " << name << "\ndialog ok\nok\n";
    return "--script " + script.string();
  }
  // The shared settings INI, or a user's own copy of a terminal server's.
  std::filesystem::path SettingsIni(const std::string& user = {}) const {
    return user.empty() ? root_ / "drive/c/_zema/zemacfg.ini" : root_ / "drive/c/Users" / user / "_zema/zemacfg.ini";
  }
  std::filesystem::path HostPath(const std::string& windows) {
    std::string rest = windows.substr(3);
    for (char& c : rest)
      if (c == '\\') c = '/';
    return root_ / "drive/c" / rest;
  }
  // The file each preset name of the printer's list is listed with; a name listed twice is
  // reported.
  std::map<std::string, std::string> Listed(const std::string& printer, const std::string& user = {}) {
    std::map<std::string, std::string> listed;
    auto section = zema::testing::ReadIni(SettingsIni(user))[printer];
    const int count = std::stoi(section["Count"].empty() ? "0" : section["Count"]);
    for (int i = 0; i < count; ++i) {
      const std::string key = "PresetList" + std::to_string(i);
      EXPECT_TRUE(listed.emplace(section[key + "Name"], section[key]).second) << section[key + "Name"] << " twice";
    }
    return listed;
  }

  std::string init_ = "machine init";
  std::filesystem::path root_;
};

// The same machine on a terminal server, where each user's presets are in a copy of their own.
class PresetSheetsOnTerminalServer : public PresetSheets {
 protected:
  PresetSheetsOnTerminalServer() { init_ = "machine init --terminal-server"; }
};

TEST_F(PresetSheets, EightSheetsSavingAtOnceEachFindTheirPresetListedWithItsFile) {
  const std::filesystem::path ini = root_ / "drive/c/_zema/zemacfg.ini", before = root_ / "zemacfg-before.ini";
  ASSERT_TRUE(std::filesystem::copy_file(ini, before));
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<std::string> names;
    std::vector<FILE*> sheets;
    for (int sheet = 0; sheet < kSheets; ++sheet) {
      names.push_back("R" + std::to_string(round) + "S" + std::to_string(sheet));
      sheets.push_back(Start("settings Old " + SaveScript(names.back())));
    }
    for (FILE* sheet : sheets) {
      const HostRun run = Wait(sheet);
      EXPECT_EQ(run.status, 0) << run.output;
    }
    const std::map<std::string, std::string> listed = Listed("Old");
    std::set<std::string> files;
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      const auto entry = listed.find(name);
      ASSERT_NE(entry, listed.end()) << "listed";
      EXPECT_TRUE(files.insert(entry->second).second) << "a file of its own";
      std::ifstream file(HostPath(entry->second));
      std::stringstream text;
      text << file.rdbuf();
      EXPECT_NE(text.str().find("wdmPresetName=" + name), std::string::npos) << "the file holds its own preset";
    }
    // The next round starts from the list as the printer had it.
    std::filesystem::copy_file(before, ini, std::filesystem::copy_options::overwrite_existing);
  }
}

// Two sheets saving at once with one place left in the list: each one's preset is listed, or
// its sheet said in words that the list is full; never a save that ends as if it succeeded with
// its preset nowhere.
TEST_F(PresetSheets, TwoSheetsRacingForTheLastPlaceAreEachListedOrToldTheListIsFull) {
  constexpr int kRacingRounds = 6;
  const int listed_before = static_cast<int>(Listed("Old").size());
  ASSERT_LT(listed_before, 15);
  const std::filesystem::path fill = root_ / "fill.txt";
  {
    std::ofstream script(fill);
    script << "page 2\n";
    for (int i = listed_before; i < 15; ++i) script << "click 2038\ntype 2452 Fill" << i << "\ndialog ok\n";
    script << "ok\n";
  }
  const HostRun filled = Wait(Start("settings Old --script " + fill.string()));
  ASSERT_EQ(filled.status, 0) << filled.output;
  ASSERT_EQ(Listed("Old").size(), 15u);
  const std::filesystem::path ini = root_ / "drive/c/_zema/zemacfg.ini", before = root_ / "zemacfg-15.ini";
  ASSERT_TRUE(std::filesystem::copy_file(ini, before));
  for (int round = 0; round < kRacingRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string names[2] = {"A" + std::to_string(round), "B" + std::to_string(round)};
    FILE* sheets[2] = {Start("settings Old " + SaveScript(names[0])), Start("settings Old " + SaveScript(names[1]))};
    const HostRun runs[2] = {Wait(sheets[0]), Wait(sheets[1])};
    const std::map<std::string, std::string> listed = Listed("Old");
    int saved = 0;
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(names[i]);
      if (listed.count(names[i])) {
        ++saved;
        EXPECT_EQ(runs[i].status, 0) << runs[i].output;
      } else {
        EXPECT_NE(runs[i].output.find("The preset list is full."), std::string::npos) << runs[i].output;
      }
    }
    EXPECT_EQ(saved, 1) << "one place for two presets";
    std::filesystem::copy_file(before, ini, std::filesystem::copy_options::overwrite_existing);
  }
}

// The preset a person saved is listed under the printer's new name, with its file, next to the
// package's presets.
TEST_F(PresetSheets, APresetSavedBeforeARenameIsListedUnderTheNewName) {
  ASSERT_EQ(Wait(Start("settings Old " + SaveScript("Before"))).status, 0);
  const std::string file = Listed("Old")["Before"];
  ASSERT_FALSE(file.empty());
  const HostRun rename = Wait(Start("printer rename Old New"));
  ASSERT_EQ(rename.status, 0) << rename.output;
  const std::map<std::string, std::string> listed = Listed("New");
  ASSERT_EQ(listed.count("Before"), 1u);
  EXPECT_EQ(listed.at("Before"), file);
  EXPECT_TRUE(std::filesystem::exists(HostPath(file)));
  EXPECT_GT(listed.size(), 1u) << "the package's presets are listed too";
}

// On a terminal server each user's own presets follow every rename of the printer, driven as
// people do it: the administrator saves one and renames the printer; a user who may not
// administer it saves one, the administrator renames the printer again and that user opens it
// under its new name; then a third rename. After each rename every user who saved a preset finds
// all of them listed in their own copy under the printer's name of now, next to the package's.
TEST_F(PresetSheetsOnTerminalServer, EachUsersPresetsFollowEveryRename) {
  const struct {
    const char* who;
    std::string user, preset, from, to;
  } steps[] = {{"an administrator", "zemauser", "Before", "Old", "New"},
               {"a user who may not administer the printer", "reader", "Own", "New", "Side"},
               {"a second rename of the administrator's preset", "zemauser", "Later", "Side", "Top"}};
  auto run = [&](const std::string& arguments) {
    const HostRun done = Wait(Start(arguments));
    EXPECT_EQ(done.status, 0) << arguments << "\n" << done.output;
  };
  std::map<std::string, std::vector<std::string>> saved;  // each user's presets
  for (const auto& step : steps) {
    SCOPED_TRACE(step.who);
    run("machine user " + step.user + (step.user == "reader" ? " --no-admin" : " --admin"));
    run("settings " + step.from + " " + SaveScript(step.preset));
    saved[step.user].push_back(step.preset);
    run("machine user zemauser --admin");
    run("printer rename " + step.from + " " + step.to);
    for (const auto& [user, presets] : saved) {
      SCOPED_TRACE(user);
      run("machine user " + user);
      run("settings " + step.to + " --application");
      const std::map<std::string, std::string> listed = Listed(step.to, user);
      for (const std::string& preset : presets) EXPECT_EQ(listed.count(preset), 1u) << preset << " listed";
      EXPECT_GT(listed.size(), presets.size()) << "the package's presets are listed too";
    }
  }
}

}  // namespace preset_sheet_test
