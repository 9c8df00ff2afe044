// What one change ends the trust in: the file it touched, the names through a folder entry it
// made, removed or renamed (without regard to case), everything beneath a folder that was renamed
// or changed; what was read of every other watched file stays trusted. A name beneath a folder
// not made yet is watched too, and the folder's making ends its trust.
#include "internal/change_watch.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

class ChangeWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(::testing::TempDir()) / "zema-watch-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    std::error_code error;
    fs::remove_all(root_, error);
  }

  fs::path root_;
};

TEST_F(ChangeWatch, AChangeEndsTheTrustInTheNamesItConcernsAlone) {
  // The watched names, relative to a fresh root each case: two files of folder a, a name of
  // folder a not made yet, a file of folder b, and a name beneath a folder not made yet.
  const char* const names[] = {"a/one.ini", "a/two.ini", "a/missing.ini", "b/three.ini", "c/deep/four.ini"};
  struct Case {
    const char* what;
    std::function<void(const fs::path& root)> change;
    std::set<std::string> changed;  // the names whose trust ends
  };
  const Case cases[] = {
      {"nothing", [](const fs::path&) {}, {}},
      {"a file written in place", [](const fs::path& r) { std::ofstream(r / "a/one.ini", std::ios::app) << "k=1\n"; },
       {"a/one.ini"}},
      {"a file replaced by a rename",
       [](const fs::path& r) {
         std::ofstream(r / "a/one.ini.new") << "[s]\n";
         fs::rename(r / "a/one.ini.new", r / "a/one.ini");
       },
       {"a/one.ini"}},
      {"a file removed", [](const fs::path& r) { fs::remove(r / "a/two.ini"); }, {"a/two.ini"}},
      {"a watched name made", [](const fs::path& r) { std::ofstream(r / "a/missing.ini") << "[s]\n"; },
       {"a/missing.ini"}},
      {"a watched name made in other case", [](const fs::path& r) { std::ofstream(r / "a/MISSING.INI") << "[s]\n"; },
       {"a/missing.ini"}},
      {"a neighbour made", [](const fs::path& r) { std::ofstream(r / "a/other.ini") << "[s]\n"; }, {}},
      {"a missing folder made", [](const fs::path& r) { fs::create_directories(r / "c"); }, {"c/deep/four.ini"}},
      {"a neighbour folder made", [](const fs::path& r) { fs::create_directories(r / "e"); }, {}},
      {"a file of another folder read",
       [](const fs::path& r) {
         std::string text;
         std::ifstream(r / "b/three.ini") >> text;
       },
       {"b/three.ini"}},
      {"a folder renamed", [](const fs::path& r) { fs::rename(r / "a", r / "d"); },
       {"a/one.ini", "a/two.ini", "a/missing.ini"}},
      {"a folder's attributes changed", [](const fs::path& r) { chmod((r / "a").c_str(), 0700); },
       {"a/one.ini", "a/two.ini", "a/missing.ini"}},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path root = root_ / std::to_string(round++);
    fs::create_directories(root / "a");
    fs::create_directories(root / "b");
    for (const char* file : {"a/one.ini", "a/two.ini", "b/three.ini"}) std::ofstream(root / file) << "[s]\nk=0\n";
    std::map<std::string, std::uint64_t> marks;
    for (const char* name : names) {
      const auto mark = winsim::internal::ArmChangeWatch(root_.string(), (root / name).string());
      ASSERT_TRUE(mark.has_value()) << name;
      marks[name] = *mark;
    }
    for (const char* name : names) ASSERT_TRUE(winsim::internal::UnchangedSince(marks[name])) << name;
    c.change(root);
    for (const char* name : names)
      EXPECT_EQ(winsim::internal::UnchangedSince(marks[name]), !c.changed.contains(name)) << name;
  }
}

}  // namespace
