// The expand-file programs of the driver INI: each runs hidden from the driver folder, with the
// system folder or the driver folder as its current folder, and the initialisation waits for it;
// names that are not bare file names, and missing programs, are passed over and reported.
#include <algorithm>

#include "install/model_list_ini.h"
#include "install_fixture.h"
#include "winsim/testing_kernel.h"

namespace zema::testing {
namespace {

class ExpandPrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(ZEMA_MARKER_PROGRAM, host_.machine().DriverFolder() / "zmexpand.exe");
    std::filesystem::copy_file(ZEMA_MARKER_PROGRAM, host_.machine().DriverFolder() / "zmfonts.exe");
    winsim::testing::ClearProcessLaunches();
    winsim::testing::ClearDebugOutput();
  }

  InstallMachine host_;
};

TEST_F(ExpandPrograms, EachProgramRunsHiddenAndTheInitialisationWaitsForIt) {
  InstallMachine::Write(host_.DriverIni(),
                        "[Expand File]\nSystemDirfiles=2\nSystemDir1=\nSystemDir2=zmexpand.exe\n"
                        "DriverDirfiles=1\nDriverDir1=zmfonts.exe\n");
  ASSERT_EQ(host_.Init(), 1);
  // The programs wrote their markers before the initialisation ended.
  EXPECT_TRUE(std::filesystem::exists(host_.SystemFolder() / "marker.txt"));
  EXPECT_TRUE(std::filesystem::exists(host_.machine().DriverFolder() / "marker.txt"));

  const auto launches = winsim::testing::ProcessLaunches();
  ASSERT_EQ(launches.size(), 2u);
  const std::u16string folder = kDriverFolder;
  EXPECT_EQ(launches[0].application_name, folder + u"zmexpand.exe");
  EXPECT_EQ(launches[0].current_directory, u"C:\\Windows\\System32");
  EXPECT_EQ(launches[1].application_name, folder + u"zmfonts.exe");
  EXPECT_EQ(launches[1].current_directory, folder);
  for (const auto& launch : launches) {
    EXPECT_TRUE(launch.started);
    EXPECT_EQ(launch.command_line, u"");
    EXPECT_TRUE(launch.startup_flags & STARTF_USESHOWWINDOW);
    EXPECT_EQ(launch.show_window, SW_HIDE);
  }
}

TEST_F(ExpandPrograms, NamesThatLeaveTheDriverFolderAndMissingProgramsArePassedOverAndReported) {
  std::filesystem::create_directories(host_.machine().DriverFolder() / "sub");
  std::filesystem::copy_file(ZEMA_MARKER_PROGRAM, host_.machine().DriverFolder() / "sub/zmsub.exe");
  InstallMachine::Write(host_.DriverIni(),
                        "[Expand File]\nDriverDirfiles=5\nDriverDir1=..\\3\\zmexpand.exe\nDriverDir2=sub\\zmsub.exe\n"
                        "DriverDir3=C:\\Windows\\System32\\cmd.exe\nDriverDir4=zmmissing.exe\nDriverDir5=..\n");
  DriverContext* context = host_.Open();
  ASSERT_NE(context, nullptr);
  InstallRunExpandPrograms(context);
  EXPECT_TRUE(winsim::testing::ProcessLaunches().empty());
  const auto reports = winsim::testing::DebugOutput();
  EXPECT_EQ(reports.size(), 5u);
  for (const auto& report : reports) EXPECT_NE(report.find(u"passed over"), std::u16string::npos);
}

TEST_F(ExpandPrograms, WithoutCountsNothingRuns) {
  InstallMachine::Write(host_.DriverIni(), "[Expand File]\nSystemDir1=zmexpand.exe\nDriverDirfiles=x\n");
  DriverContext* context = host_.Open();
  ASSERT_NE(context, nullptr);
  InstallRunExpandPrograms(context);
  EXPECT_TRUE(winsim::testing::ProcessLaunches().empty());
}

}  // namespace
}  // namespace zema::testing
