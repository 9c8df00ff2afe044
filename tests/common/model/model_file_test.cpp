/*
 * Checks reading a model file from disk in two ways: a quick pass that fetches only the file
 * version and a full parse that returns a state or null. Each test writes small files into a
 * simulated machine's drive, then passes their Windows paths to the model functions. The last test
 * covers how the data file name is chosen.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "model/model_parse.h"
#include "winsim/testing.h"

namespace zema {
namespace {

namespace fs = std::filesystem;

class ModelFileTest : public ::testing::Test {
 protected:
  // Writes `content` as C:\Drivers\<name> of the test machine and gives its Windows path.
  std::u16string Write(const std::string& name, const std::string& content) {
    fs::path folder = machine_.root() / "drive/c/Drivers";
    fs::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // the path is returned.
    std::ofstream(folder / name, std::ios::binary) << content;
    std::string path = "C:\\DRIVERS\\" + name;  // components match without regard to case
    // Widens char by char, which is right only for ASCII names.
    return std::u16string(path.begin(), path.end());
  }
  std::u16string Version(std::u16string_view path) {
    // Holds fourteen characters and the NUL; the preset text shows whether the call wrote
    // anything.
    WCHAR version[15] = u"unchanged";
    EXPECT_EQ(ModelReadFileVersion(path, version), TRUE);
    return version;
  }

  winsim::testing::TestMachine machine_;
};

TEST_F(ModelFileTest, QuickPassTakesTheFirstFileVersionAndTheParseTheLast) {
  auto path = Write("two.zcs", "*FileVersion: 9.01\n*FileVersion: 9.02\n");
  EXPECT_EQ(Version(path), u"9.01");
  auto state = ModelParseFile(path);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->file_version, u"9.02");
}

TEST_F(ModelFileTest, FileVersionsAreCutToFourteenCharactersAndKeepTheirQuotes) {
  EXPECT_EQ(Version(Write("long.zcs", "*FileVersion: 12345678901234567890\n")), u"12345678901234");
  EXPECT_EQ(Version(Write("quoted.zcs", "*FileVersion: \"9.01\"\n")), u"\"9.01\"");
  // Syntax errors before it are passed over.
  EXPECT_EQ(Version(Write("late.zcs", "*Bad x y z: 1\n*FileVersion: 9.03\n")), u"9.03");
}

TEST_F(ModelFileTest, UnreadableFilesLeaveTheVersionAndFailTheParse) {
  const std::u16string paths[] = {Write("empty.zcs", ""), Write("noversion.zcs", "*OpenUI *X: PickOne\n"),
                                  u"C:\\Drivers\\missing.zcs"};
  // Version() also expects TRUE here, so a missing or empty file still counts as success for the
  // quick pass.
  EXPECT_EQ(Version(paths[0]), u"unchanged");
  EXPECT_EQ(Version(paths[1]), u"unchanged");
  EXPECT_EQ(Version(paths[2]), u"unchanged");
  EXPECT_EQ(ModelParseFile(paths[0]), nullptr);
  // Neither a missing version nor the unclosed *OpenUI makes the parse fail.
  EXPECT_NE(ModelParseFile(paths[1]), nullptr);
  EXPECT_EQ(ModelParseFile(paths[2]), nullptr);
}

TEST_F(ModelFileTest, DataFileNameComesFromTheCallerOrTheSpooler) {
  auto known = ModelGetDataFileName(nullptr, u"C:\\Drivers\\ZEMH3210.ZCD");
  ASSERT_TRUE(known.has_value());
  EXPECT_EQ(*known, u"C:\\Drivers\\ZEMH3210.ZCD");
  // Until the spooler answers driver queries there is no data file to be had from it.
  EXPECT_FALSE(ModelGetDataFileName(nullptr, nullptr).has_value());
}

}  // namespace
}  // namespace zema
