// The administrator lock as an administrator and a user meet it through zemahost: the
// administrator ticks Administrator Lock Setting on the device sheet's Advanced page, locks the
// paper source in the dialog it opens and confirms; the user's document sheet then shows the
// paper source fixed, a preset saved before the lock with another tray prints the locked one,
// and the settings API refuses to move the locked tray while it takes other settings. A model
// without the lock's nodes hides the box.
#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host_run.h"

// Named for this file: the test files of a program are compiled together.
namespace admin_lock_sheet_test {

using host_run::HostRun;

constexpr char kDriverFolder[] = "drive/c/Windows/System32/spool/drivers/x64/3";

class AdministratorLock : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zemahost-lock-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    ASSERT_EQ(Host("machine init").status, 0);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  HostRun Host(const std::string& arguments) {
    const std::string command =
        std::string(ZEMA_BIN_DIR_PATH) + "/zemahost --root " + root_.string() + " " + arguments + " 2>&1";
    return host_run::WaitFor(popen(command.c_str(), "r"));
  }
  // A sheet script (one action a line) in a file of its own; the options that run it.
  std::string Script(const std::string& name, const std::string& lines) {
    const std::filesystem::path script = root_ / (name + ".txt");
    std::ofstream(script) << lines;
    return " --script " + script.string();
  }
  std::string Record(const std::string& name, std::vector<unsigned> words) {
    const std::filesystem::path file = root_ / (name + ".rec");
    std::ofstream out(file, std::ios::binary);
    for (unsigned word : words)
      for (int byte = 0; byte < 4; ++byte) out.put(static_cast<char>((word >> (8 * byte)) & 0xFF));
    return file.string();
  }
  // The command text of the job a test page printed with the user's settings.
  std::string PrintedJob() {
    const std::filesystem::path job = root_ / "job.zjs";
    const HostRun print = Host("print Office --test-page -o " + job.string());
    EXPECT_EQ(print.status, 0) << print.output;
    return Dump(job);
  }
  static std::string Dump(const std::filesystem::path& job) {
    return host_run::WaitFor(popen((std::string(ZEMA_BIN_DIR_PATH) + "/zemadump " + job.string()).c_str(), "r")).output;
  }

  std::filesystem::path root_;
};

TEST_F(AdministratorLock, LockedOnTheDeviceSheetTheTrayStaysLockedForTheUserAndTheApi) {
  const struct {
    const char* driver;
    const char* data;
  } models[] = {{"\"ORVEN pelora TK H3210 ZEMA\"", "ZEMH3210.ZCD"}, {"\"ORVEN pelora TK H4810 ZEMA\"", "ZEMH4810.ZCD"}};
  for (const auto& model : models) {
    SCOPED_TRACE(model.driver);
    std::filesystem::remove_all(root_);
    ASSERT_EQ(Host("machine init").status, 0);
    ASSERT_EQ(Host(std::string("driver install ") + model.driver + " " + model.data).status, 0);
    ASSERT_EQ(Host(std::string("printer add Office ") + model.driver).status, 0);

    // Before the lock the user saves "Mine" with Tray 1 (the second source of the Basic page).
    HostRun user = Host("settings Office" + Script("mine", "page 2\nselect 2007 1\nclick 2038\ntype 2452 Mine\ndialog ok\nok\n"));
    ASSERT_EQ(user.status, 0) << user.output;
    ASSERT_NE(PrintedJob().find("MEDIASOURCE=TRAY1"), std::string::npos);

    // The administrator locks the paper source at the printer's automatic selection.
    const HostRun admin =
        Host("settings Office --device" + Script("lock", "page 3\ncheck 4083 1\ncheck 3141 1\ndialog ok\nok\n"));
    ASSERT_EQ(admin.status, 0) << admin.output;
    EXPECT_NE(admin.output.find("applied to every user preset"), std::string::npos) << admin.output;

    // The user's sheet shows the paper source fixed, on both pages that offer it.
    for (const char* page : {"1", "2"}) {
      const HostRun fixed = Host("settings Office" + Script("fixed", std::string("page ") + page + "\nselect 2007 1\nok\n"));
      EXPECT_EQ(fixed.status, 1) << fixed.output;
      EXPECT_NE(fixed.output.find("control 2007: disabled or hidden"), std::string::npos) << fixed.output;
    }
    // The preset saved with Tray 1 prints the locked source.
    user = Host("settings Office" + Script("pick", "page 2\nselect 2036 4\nok\n"));
    ASSERT_EQ(user.status, 0) << user.output;
    const std::string job = PrintedJob();
    EXPECT_NE(job.find("MEDIASOURCE=AUTO"), std::string::npos) << job;
    EXPECT_EQ(job.find("MEDIASOURCE=TRAY1"), std::string::npos);

    // An application cannot move the locked tray (status 2, Tray 1), and still sets copies (status 9).
    const HostRun tray = Host("api Office status set 2 " + Record("tray", {1, 1}));
    EXPECT_EQ(tray.status, 1) << tray.output;
    EXPECT_NE(tray.output.find("status 2 set: -1 (last error 7"), std::string::npos) << tray.output;
    const HostRun copies = Host("api Office status set 9 " + Record("copies", {1, 3}));
    EXPECT_EQ(copies.status, 0) << copies.output;
  }
}

// A preset saved two-sided before the administrator locks two-sided printing at the printer's
// one-sided default is rewritten by the lock: picked afterwards, it prints one-sided, and the
// two-sided box of the layout page is fixed.
TEST_F(AdministratorLock, APresetSavedBeforeTheLockPrintsTheLockedTwoSided) {
  ASSERT_EQ(Host("driver install \"ORVEN pelora TK H4810 ZEMA\" ZEMH4810.ZCD").status, 0);
  ASSERT_EQ(Host("printer add Office \"ORVEN pelora TK H4810 ZEMA\"").status, 0);
  HostRun user = Host("settings Office" +
                      Script("mine", "page 3\ncheck 3550 1\npage 2\nclick 2038\ntype 2452 Mine\ndialog ok\nselect 2036 0\nok\n"));
  ASSERT_EQ(user.status, 0) << user.output;
  ASSERT_EQ(PrintedJob().find("DUPLEX=ON"), std::string::npos);

  const HostRun admin =
      Host("settings Office --device" + Script("lock", "page 3\ncheck 4083 1\ncheck 3152 1\ndialog ok\nok\n"));
  ASSERT_EQ(admin.status, 0) << admin.output;
  const HostRun fixed = Host("settings Office" + Script("fixed", "page 3\ncheck 3550 1\nok\n"));
  EXPECT_NE(fixed.output.find("control 3550: disabled or hidden"), std::string::npos) << fixed.output;

  user = Host("settings Office" + Script("pick", "page 2\nselect 2036 4\nok\n"));
  ASSERT_EQ(user.status, 0) << user.output;
  const std::string job = PrintedJob();
  EXPECT_EQ(job.find("DUPLEX=ON"), std::string::npos) << job;
}

// Opening the lock dialog and cancelling it locks nothing and leaves the box clear; a second
// visit through the box, now ticked, lifts the lock again.
TEST_F(AdministratorLock, TheBoxShowsWhetherAnythingIsLocked) {
  ASSERT_EQ(Host("driver install").status, 0);
  ASSERT_EQ(Host("printer add Office").status, 0);
  const struct {
    const char* name;
    const char* script;
    bool locked_after;
  } steps[] = {
      {"cancelled", "page 3\nclick 4083\ncheck 3141 1\ndialog cancel\ncheck 4083 0\nok\n", false},
      {"locked", "page 3\ncheck 4083 1\ncheck 3141 1\ndialog ok\nok\n", true},
      {"lifted", "page 3\nclick 4083\ncheck 3141 0\ndialog ok\ncheck 4083 0\nok\n", false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    const HostRun admin = Host("settings Office --device" + Script(step.name, step.script));
    ASSERT_EQ(admin.status, 0) << admin.output;
    const HostRun fixed = Host("settings Office" + Script("fixed", "page 2\nselect 2007 1\ncancel\n"));
    EXPECT_EQ(fixed.status, step.locked_after ? 1 : 0) << fixed.output;
  }
}

// A model that carries none of the lock's nodes leaves the lock out: the Advanced page hides the
// box, so its dialog cannot be reached.
TEST_F(AdministratorLock, AModelWithoutTheLockHidesTheBox) {
  ASSERT_EQ(Host("driver copy").status, 0);
  const std::filesystem::path folder = root_ / kDriverFolder;
  std::filesystem::path source;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename() == "ZEMH4810.ZCS") source = entry.path();
  ASSERT_FALSE(source.empty());
  std::ifstream in(source, std::ios::binary);
  std::string model((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t from = model.find("*% ---------------------------------------------------------------- administrator lock");
  const std::size_t to = model.find("*% end of the model description");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  std::ofstream(folder / "ZEMNOLCK.ZCS", std::ios::binary) << model.substr(0, from) << model.substr(to);
  std::filesystem::copy_file(folder / "ZEMH4810.ZCD", folder / "ZEMNOLCK.ZCD");
  ASSERT_EQ(Host("driver install \"No Lock\" ZEMNOLCK.ZCD").status, 0);
  ASSERT_EQ(Host("printer add Office \"No Lock\"").status, 0);

  const HostRun admin = Host("settings Office --device" + Script("box", "page 3\ncheck 4083 1\nok\n"));
  EXPECT_EQ(admin.status, 1) << admin.output;
  EXPECT_NE(admin.output.find("control 4083: disabled or hidden"), std::string::npos) << admin.output;
}

}  // namespace admin_lock_sheet_test
