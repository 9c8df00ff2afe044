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

namespace {

constexpr int kSheets = 8, kRounds = 5;

struct HostRun {
  int status;
  std::string output;
};

// The printer sections of the shared settings INI: section, key, value, names as written.
using IniSections = std::map<std::string, std::map<std::string, std::string>>;

IniSections ReadIni(const std::filesystem::path& file) {
  IniSections sections;
  std::ifstream in(file);
  std::string line, section;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
    } else if (const std::size_t equals = line.find('='); equals != std::string::npos) {
      sections[section].emplace(line.substr(0, equals), line.substr(equals + 1));
    }
  }
  return sections;
}

class PresetSheets : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zemahost-presets-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    for (const char* step : {"machine init", "driver install", "printer add Old"}) {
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
  static HostRun Wait(FILE* pipe) {
    HostRun run{-1, {}};
    if (!pipe) return run;
    std::array<char, 512> chunk;
    while (fgets(chunk.data(), chunk.size(), pipe)) run.output += chunk.data();
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }
  // A sheet script that saves the settings as a new preset `name` and closes the sheet with OK.
  std::string SaveScript(const std::string& name) {
    const std::filesystem::path script = root_ / ("save-" + name + ".txt");
    std::ofstream(script) << "page 2\nclick 2038\ntype 2452 " << name << "\ndialog ok\nok\n";
    return "--script " + script.string();
  }
  IniSections Settings() { return ReadIni(root_ / "drive/c/_zema/zemacfg.ini"); }
  std::filesystem::path HostPath(const std::string& windows) {
    std::string rest = windows.substr(3);
    for (char& c : rest)
      if (c == '\\') c = '/';
    return root_ / "drive/c" / rest;
  }
  // The file each preset name of the printer's list is listed with; a name listed twice is
  // reported.
  std::map<std::string, std::string> Listed(const std::string& printer) {
    std::map<std::string, std::string> listed;
    auto section = Settings()[printer];
    const int count = std::stoi(section["Count"].empty() ? "0" : section["Count"]);
    for (int i = 0; i < count; ++i) {
      const std::string key = "PresetList" + std::to_string(i);
      EXPECT_TRUE(listed.emplace(section[key + "Name"], section[key]).second) << section[key + "Name"] << " twice";
    }
    return listed;
  }

  std::filesystem::path root_;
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

}  // namespace
