// zemahost as the demo and a tester use it: a machine, the driver package, the models read
// with their caches written, printers and their data.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../../common/stored_text.h"
#include "winsim/win32.h"

namespace {

struct HostRun {
  int status;
  std::string output;
};

// Starts the program `words` names first, with the rest as its arguments and its output thrown
// away; the child's id, or 0 when it could not be started.
pid_t SpawnQuiet(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int started = posix_spawn(&child, argv[0], &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  return started == 0 ? child : 0;
}

// A Windows path of the machine under `root` as a host path.
std::filesystem::path OnMachine(const std::filesystem::path& root, std::string windows) {
  for (char& c : windows) c = c == '\\' ? '/' : c;
  return root / "drive/c" / windows.substr(3);
}

class Zemahost : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zemahost-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // Runs zemahost on the test's machine, or on the machine under `root`.
  HostRun Host(const std::string& arguments, const std::filesystem::path& root = {}) {
    return Shell(std::string(ZEMA_BIN_DIR_PATH) + "/zemahost --root " + (root.empty() ? root_ : root).string() + " " +
                 arguments + " 2>&1");
  }

  // Runs a shell command line: its exit status and standard output.
  static HostRun Shell(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    HostRun run{-1, {}};
    if (!pipe) return run;
    std::array<char, 512> chunk;
    while (fgets(chunk.data(), chunk.size(), pipe)) run.output += chunk.data();
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }

  std::filesystem::path DriverFolder() const { return root_ / "drive/c/Windows/System32/spool/drivers/x64/3"; }

  // Exports the settings of printer Source with `copies` copies to C:\saved\NAME.zst: the Windows
  // path of the package's main file, empty when the export failed or named none.
  std::string ExportCopies(int copies, const std::string& name) {
    std::filesystem::create_directories(root_ / "drive/c/saved");
    const auto script = root_ / "script.txt";
    std::ofstream(script) << "page 2\ntype 3524 " << copies << "\nok\n";
    const HostRun exported = Host("settings Source --export 'C:\\saved\\" + name + ".zst' --script " + script.string());
    const std::string list_line = name + ".lst:\n  ";
    const auto listed = exported.output.find(list_line);
    EXPECT_EQ(exported.status, 0) << exported.output;
    EXPECT_NE(listed, std::string::npos) << exported.output;
    if (exported.status != 0 || listed == std::string::npos) return {};
    const auto name_start = listed + list_line.size();
    return exported.output.substr(name_start, exported.output.find('\n', name_start) - name_start);
  }

  // Exports the settings of printer Source with `copies` copies to C:\saved\NAME.zst and hands the
  // package's files to the driver folder, as an administrator does for the next printer: the
  // package's main file name, empty when the export failed or named none.
  std::string ExportCopiesToDriverFolder(int copies, const std::string& name) {
    const std::string main = ExportCopies(copies, name);
    if (main.empty()) return {};
    for (const auto& entry : std::filesystem::directory_iterator(OnMachine(root_, main).parent_path()))
      std::filesystem::copy_file(entry.path(), DriverFolder() / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
    return main.substr(main.rfind('\\') + 1);
  }

  // A machine with the driver package installed and a printer of the sample model.
  void AddSamplePrinter() {
    ASSERT_EQ(Host("machine init").status, 0);
    ASSERT_EQ(Host("driver install").status, 0);
    ASSERT_EQ(Host("printer add 'Zema Sample'").status, 0);
  }

  std::filesystem::path root_;
};

TEST_F(Zemahost, ReadsTheSampleModelsAndWritesTheirCaches) {
  ASSERT_EQ(Host("machine init").status, 0);
  ASSERT_EQ(Host("driver copy").status, 0);
  for (const char* model : {"ZEMH3210", "ZEMH4810"}) {
    HostRun first = Host(std::string("model load 'C:\\Windows\\System32\\spool\\drivers\\x64\\3\\") + model + ".ZCD'");
    EXPECT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("0 dropped"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find(".BCS written fresh"), std::string::npos) << first.output;
    EXPECT_TRUE(std::filesystem::exists(DriverFolder() / (std::string(model) + ".BCS")));
  }
  const std::string load = "model load 'C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZEMH3210.ZCD'";
  HostRun again = Host(load);
  EXPECT_NE(again.output.find(".BCS taken"), std::string::npos) << again.output;
  // A cache with one byte changed is rebuilt and said to be.
  std::filesystem::path cache = DriverFolder() / "ZEMH3210.BCS";
  {
    std::fstream file(cache, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(20000);
    file.put('\x7f');
  }
  HostRun rebuilt = Host(load);
  EXPECT_NE(rebuilt.output.find(".BCS rebuilt after a failed check (damaged)"), std::string::npos) << rebuilt.output;
  EXPECT_NE(Host(load).output.find(".BCS taken"), std::string::npos);
}

TEST_F(Zemahost, RefusesWhatIsNotThere) {
  EXPECT_NE(Host("machine show").status, 0);  // no machine yet
  ASSERT_EQ(Host("machine init").status, 0);
  // A data file that is not there, by full path or bare name, is reported as not found.
  for (const char* data_file : {"'C:\\nowhere\\X.ZCD'", "ZEMH3210.ZCD"}) {
    HostRun load = Host(std::string("model load ") + data_file);
    EXPECT_NE(load.status, 0);
    EXPECT_NE(load.output.find("not found"), std::string::npos) << load.output;
  }
  HostRun add = Host("printer add Office");
  EXPECT_NE(add.status, 0);
  EXPECT_NE(add.output.find("error 1797"), std::string::npos) << add.output;  // no such driver installed
}

// Every failure of a Windows call names the error in the system's words beside its number, so a
// person reads what went wrong without a table of codes.
TEST_F(Zemahost, FailuresNameTheWindowsErrorInWords) {
  ASSERT_EQ(Host("machine init").status, 0);
  HostRun no_driver = Host("printer add Office");
  EXPECT_EQ(no_driver.status, 1);
  EXPECT_NE(no_driver.output.find("(error 1797: The printer driver is unknown.)\n"), std::string::npos)
      << no_driver.output;
  ASSERT_EQ(Host("driver install").status, 0);
  ASSERT_EQ(Host("printer add Office").status, 0);
  const struct {
    const char* command;
    const char* said;
  } cases[] = {
      {"printer add Office", "AddPrinterW failed (error 1802: The printer already exists.)\n"},
      {"printer data 'No Such'", "OpenPrinterW failed (error 1801: The printer name is invalid.)\n"},
      {"printer rename 'No Such' Other", "OpenPrinterW failed (error 1801: The printer name is invalid.)\n"},
      {"caps 'No Such'", "no printer No Such (error 1801: The printer name is invalid.)\n"},
      {"device 'No Such'", "printer \"No Such\" not found (error 1801: The printer name is invalid.)\n"},
      {"device 'No Such' show", "printer \"No Such\" not found (error 1801: The printer name is invalid.)\n"},
      {"device 'No Such' offline", "printer \"No Such\" not found (error 1801: The printer name is invalid.)\n"},
      {"print 'No Such' --test-page", "printer \"No Such\" not found (error 1801: The printer name is invalid.)\n"},
      {"settings 'No Such'", "cannot open printer \"No Such\" (error 1801: The printer name is invalid.)\n"},
      {"jobcode 'No Such' list", "(error 1801: The printer name is invalid.)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const HostRun run = Host(c.command);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find(std::string("zemahost: ")), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
  }
}

// Asked for its usage, the tool prints it and succeeds; without a command it is an error.
TEST_F(Zemahost, PrintsItsUsageWhenAskedAndFailsWithoutACommand) {
  const std::string tool = std::string(ZEMA_BIN_DIR_PATH) + "/zemahost";
  const struct {
    std::string command;
    int status;
  } cases[] = {
      {tool + " --help 2>/dev/null", 0},
      {tool + " -h 2>/dev/null", 0},
      {tool + " --root " + root_.string() + " --help 2>/dev/null", 0},
      {tool + " 2>&1 >/dev/null", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const HostRun run = Shell(c.command);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.output.rfind("usage: zemahost [--root DIR] COMMAND", 0), 0u) << run.output;
    EXPECT_NE(run.output.find("  printer add NAME [DRIVER]"), std::string::npos) << run.output;
  }
}

// Words that do not read exit with status 2 and say first, in one line, which word is wrong or
// missing, never the whole list of commands in its place; a word too many is refused, not passed over.
TEST_F(Zemahost, WordsThatDoNotReadAreNamedInOneLineWithStatus2) {
  ASSERT_EQ(Host("machine init").status, 0);
  const struct {
    std::string arguments;
    std::string first_line;
  } cases[] = {
      {"prnter list", "zemahost: no command \"prnter\" (the commands: machine, driver, model, printer, print, api, "
                      "settings, caps, jobcode, install-ini or device)"},
      {"machine", "zemahost: machine needs a verb: init, show, user or print-server"},
      {"printer lst", "zemahost: printer has no verb \"lst\" (add, rename, list or data)"},
      {"printer list --bogus", "zemahost: printer list takes no further words: \"--bogus\" is one too many"},
      {"machine show all", "zemahost: machine show takes no further words: \"all\" is one too many"},
      {"printer data Office more", "zemahost: printer data takes at most 1 further word: \"more\" is one too many"},
      {"printer add", "usage: zemahost printer add NAME [DRIVER]"},
      {"printer add '\\\\SERVER'", "usage: zemahost printer add NAME [DRIVER]"},
      {"printer rename Office", "usage: zemahost printer rename OLD NEW"},
      {"printer data", "usage: zemahost printer data NAME"},
      {"jobcode", "zemahost: jobcode needs a printer name"},
      {"jobcode Office", "zemahost: jobcode: a verb is needed"},
      {"jobcode Office lst", "zemahost: jobcode: no verb \"lst\" (list, set or delete)"},
      {"jobcode Office set", "zemahost: jobcode: set takes FIELD VALUE"},
      {"jobcode Office list all", "zemahost: jobcode: list takes no further words"},
      {"jobcode Office delete nope", "zemahost: jobcode: no field \"nope\" (a number or one of user-code, "},
      {"jobcode Office set language x", "zemahost: jobcode: language takes a number, not \"x\""},
      {"api Office", "zemahost: api Office needs a verb: caps, resolve, devmode or status"},
      {"api Office cap", "zemahost: api has no verb \"cap\" (caps, resolve, devmode or status)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const HostRun run = Host(c.arguments);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_EQ(run.output.rfind(c.first_line, 0), 0u) << run.output;
    EXPECT_LE(std::count(run.output.begin(), run.output.end(), '\n'), 3) << run.output;
    EXPECT_EQ(run.output.find("usage: zemahost [--root DIR]"), std::string::npos) << run.output;
  }
  // Without --root and without WINSIM_ROOT the tool says that no machine was named.
  const HostRun rootless = Shell("env -u WINSIM_ROOT " + std::string(ZEMA_BIN_DIR_PATH) + "/zemahost printer list 2>&1");
  EXPECT_EQ(rootless.status, 2) << rootless.output;
  EXPECT_EQ(rootless.output.rfind("zemahost: no machine named: give --root DIR, or set WINSIM_ROOT\n", 0), 0u)
      << rootless.output;
  const HostRun bare_root = Shell(std::string(ZEMA_BIN_DIR_PATH) + "/zemahost --root 2>&1");
  EXPECT_EQ(bare_root.status, 2) << bare_root.output;
  EXPECT_EQ(bare_root.output.rfind("zemahost: --root needs the folder of a machine\n", 0), 0u) << bare_root.output;
}

// A failure is never answered with success: pictures that cannot be saved fail the sheet's run,
// which then stores nothing (the next print keeps the printer's portrait), as a picture of a
// print that cannot be written fails the print.
TEST_F(Zemahost, PicturesThatCannotBeSavedFailTheRunAndStoreNothing) {
  AddSamplePrinter();
  if (HasFatalFailure()) return;
  const auto script = root_ / "landscape.txt";
  std::ofstream(script) << "page 2\nclick 2027\nok\n";
  std::ofstream(root_ / "a-file") << "not a folder";
  const struct {
    std::string folder;
    std::string said;
  } cases[] = {
      // a folder no file can be made in, whoever runs the tool
      {"/proc", "zemahost: cannot save /proc/page-02-Basic.png ("},
      // a folder that cannot be made: a file is in its way
      {(root_ / "a-file/pictures").string(), "zemahost: cannot make the folder " + (root_ / "a-file/pictures").string() +
                                                 " for the pictures (Not a directory)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const HostRun run = Host("settings 'Zema Sample' --script " + script.string() + " --png " + c.folder);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("stored as the printing preferences"), std::string::npos) << run.output;
    const HostRun printed = Host("print 'Zema Sample' --test-page");
    EXPECT_NE(printed.output.find("settings: the printer's settings (monochrome, 600 dpi, paper 9, portrait,"),
              std::string::npos)
        << printed.output;
  }
  const HostRun png = Host("print 'Zema Sample' --test-page --raster --png /proc/page.png");
  EXPECT_EQ(png.status, 1) << png.output;
}

// Each failure names the thing that failed and why: a printer that is not there is said to be
// missing (with no API level of its own), a data file that is not there is the one the person
// typed, and a job stream that cannot be copied out says the disk is full or a folder is in the way.
TEST_F(Zemahost, AFailureNamesWhatFailedAndWhy) {
  AddSamplePrinter();
  if (HasFatalFailure()) return;
  const std::string folder = "'C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
  std::filesystem::copy_file(root_ / "drive/c/Windows/System32/spool/drivers/x64/3/ZEMH3210.ZCD",
                             root_ / "drive/c/Windows/System32/spool/drivers/x64/3/ORPHAN.ZCD");
  const struct {
    std::string command;
    std::string said;
    std::string unsaid;
  } cases[] = {
      {"api 'No Such' caps 0", "zemahost: printer \"No Such\" not found (error 1801: The printer name is invalid.)\n",
       "API level"},
      {"api 'No Such' status get 9", "zemahost: printer \"No Such\" not found (error 1801:", "ZEMADrvEnable"},
      {"model load " + folder + "NOPE.ZCD'",
       "zemahost: C:\\Windows\\System32\\spool\\drivers\\x64\\3\\NOPE.ZCD not found (error 2: The system cannot "
       "find the file specified.)\n",
       "NOPE.ZCS"},
      {"model load " + folder + "ORPHAN.ZCD'",
       "ORPHAN.ZCS, the model description C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ORPHAN.ZCD names, "
       "not found (error 2:",
       "does not compile"},
      {"print 'Zema Sample' --test-page -o /dev/full", "zemahost: cannot write /dev/full: No space left on device\n",
       "Invalid argument"},
      {"print 'Zema Sample' --test-page -o " + root_.string(), "zemahost: cannot write " + root_.string() + ": it is a folder\n",
       "Invalid argument"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const HostRun run = Host(c.command);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(c.unsaid), std::string::npos) << run.output;
  }
}

// A status whose size no get answers is still set, as an application sets it, so the set's own
// refusal shows: row 36 has neither a set nor a get, and the set fails with error 100, while its
// get answers -1 and leaves the last error as it was.
TEST_F(Zemahost, AStatusSetIsTriedWithoutAGetBeforeIt) {
  AddSamplePrinter();
  if (HasFatalFailure()) return;
  const auto record = root_ / "36.rec";
  std::ofstream(record, std::ios::binary) << std::string("\x01\0\0\0\x01\0\0\0", 8);
  const HostRun set = Host("api 'Zema Sample' status set 36 " + record.string());
  EXPECT_EQ(set.status, 1) << set.output;
  EXPECT_NE(set.output.find("status 36 set: -1 (last error 100: "), std::string::npos) << set.output;
  EXPECT_EQ(set.output.find("size"), std::string::npos) << set.output;
  const HostRun get = Host("api 'Zema Sample' status get 36");
  EXPECT_EQ(get.status, 1) << get.output;
  EXPECT_NE(get.output.find("status 36 size: -1 (last error 0: no error)"), std::string::npos) << get.output;
}

// A second machine init on the same root keeps the machine with its printers and says so, so a
// walk that expected an empty machine is told why its printer is already there.
TEST_F(Zemahost, MachineInitSaysWhetherItMadeOrKeptTheMachine) {
  const HostRun made = Host("machine init");
  EXPECT_EQ(made.status, 0);
  EXPECT_EQ(made.output, "machine made under " + root_.string() + "\n");
  AddSamplePrinter();
  if (HasFatalFailure()) return;
  const HostRun kept = Host("machine init --terminal-server");
  EXPECT_EQ(kept.status, 0);
  EXPECT_NE(kept.output.find("machine under " + root_.string() + " kept with its drivers, printers and settings"),
            std::string::npos)
      << kept.output;
  EXPECT_NE(Host("printer list").output.find("Zema Sample\t"), std::string::npos);
}

// Adding a printer from the package lists its model in the machine's model-list INI, which the
// package's other programs read to find the model's libraries and version.
TEST_F(Zemahost, AddingAPrinterListsItsModelForThePackagesPrograms) {
  AddSamplePrinter();
  if (HasFatalFailure()) return;
  std::ifstream list(root_ / "drive/c/Windows/System32/orvdb.ini");
  ASSERT_TRUE(list.good()) << "orvdb.ini written";
  std::string text((std::istreambuf_iterator<char>(list)), std::istreambuf_iterator<char>());
  for (const char* line : {"[pelora TK H3210]", "LoadDll=zemaui.dll", "ResDll=ZEMA32us.DLL", "Version=9.01"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

TEST_F(Zemahost, CallsTheSettingsApiOfAPrinterAsAnApplication) {
  AddSamplePrinter();
  if (HasFatalFailure()) return;

  // The package offers applications the whole API this driver implements.
  HostRun installed = Host("api 'Zema Sample' caps 0 1 58");
  EXPECT_EQ(installed.status, 0) << installed.output;
  EXPECT_NE(installed.output.find("API level 22\n"), std::string::npos) << installed.output;
  EXPECT_NE(installed.output.find("capability 0: 64 bytes, status numbers 1 2 3"), std::string::npos) << installed.output;
  EXPECT_NE(installed.output.find(" 268 269\ncapability 1 (settings API present): 1\n"), std::string::npos)
      << installed.output;

  // A driver INI without the API section leaves applications at level 3.
  std::ofstream(DriverFolder() / "zemacfg2.ini") << "[Models]\n";
  HostRun initial = Host("api 'Zema Sample' caps 0 1 58");
  EXPECT_EQ(initial.status, 0) << initial.output;
  EXPECT_NE(initial.output.find("API level 3\n"), std::string::npos) << initial.output;
  EXPECT_NE(initial.output.find("capability 0: 32 bytes, status numbers 1 2 3"), std::string::npos) << initial.output;
  EXPECT_NE(initial.output.find(" 34 35\ncapability 1 (settings API present): 1\ncapability 58 ((never answered)): 0\n"),
            std::string::npos)
      << initial.output;

  std::ofstream(DriverFolder() / "zemacfg2.ini") << "[ZEMAAPI]\nZEMAAPIVer=22\n";
  HostRun top = Host("api 'Zema Sample' caps");
  EXPECT_NE(top.output.find("API level 22\n"), std::string::npos) << top.output;
  EXPECT_NE(top.output.find(" 36 38 "), std::string::npos) << top.output;
  EXPECT_NE(top.output.find(" 83 84 257 258 259 260 261 262 264 265 266 267 268 269\ncapability 1 "), std::string::npos)
      << top.output;
  // Every capability by name, lists with their entries, and the last one before the last error.
  EXPECT_NE(top.output.find("capability 17 (most copies): 999\n"), std::string::npos) << top.output;
  EXPECT_NE(top.output.find("capability 11 (paper size names): 10: \"A3\" \"A4\" \"A5\""), std::string::npos) << top.output;
  EXPECT_NE(top.output.find("capability 12 (paper extents (0.1 mm)): 10: 2970x4200 2100x2970 "), std::string::npos)
      << top.output;
  EXPECT_NE(top.output.find("capability 0x50000"), std::string::npos) << top.output;
  // The binding margins answer the model's range in 0.1 mm (50 mm); the ranges the sample model
  // does not describe (the vertical shift among them) answer -1, which leaves last error 100.
  EXPECT_NE(top.output.find("capability 26 (largest odd-page margin): 500\n"), std::string::npos) << top.output;
  EXPECT_NE(top.output.find("capability 37 (largest vertical shift): -1\n"), std::string::npos) << top.output;
  EXPECT_NE(top.output.find("\nlast error: 100\n"), std::string::npos) << top.output;
  HostRun bulk = Host("api 'Zema Sample' caps 0x80000001");
  EXPECT_NE(bulk.output.find("bulk record at 0x"), std::string::npos) << bulk.output;
  EXPECT_NE(bulk.output.find("at most 999 copies\nbulk record freed: 1\n"), std::string::npos) << bulk.output;

  EXPECT_NE(Host("api 'No Such Printer' caps").status, 0);
  EXPECT_EQ(Host("api 'Zema Sample' caps x").status, 2);
}

TEST_F(Zemahost, PrintsWhatDeviceCapabilitiesAnswersAnApplication) {
  AddSamplePrinter();
  if (HasFatalFailure()) return;

  HostRun papers = Host("caps 'Zema Sample' DC_PAPERNAMES papersize 2 dc_bins");
  EXPECT_EQ(papers.status, 0) << papers.output;
  for (const char* line : {"DC_PAPERNAMES (16): 10\n  \"A3\"\n  \"A4\"\n", "DC_PAPERSIZE (3): 10\n  2970 x 4200\n  2100 x 2970\n",
                           "DC_PAPERS (2): 10\n  8\n  9\n", "DC_BINS (6): 4\n  7\n  1\n  3\n  4\n"})
    EXPECT_NE(papers.output.find(line), std::string::npos) << line << "\n" << papers.output;

  HostRun all = Host("caps 'Zema Sample'");
  EXPECT_EQ(all.status, 0) << all.output;
  for (const char* line : {"DC_COPIES (18): 999\n", "DC_ENUMRESOLUTIONS (13): 2\n  300 x 300\n  600 x 600\n",
                           "DC_NUP (33): 5\n  1\n  2\n  4\n  9\n  16\n", "DC_MODEL (24): not given\n",
                           "DC_PERSONALITY (25): 1\n  \"ZEMA\"\n"})
    EXPECT_NE(all.output.find(line), std::string::npos) << line << "\n" << all.output;

  EXPECT_EQ(Host("caps 'No Such Printer'").status, 1);
  EXPECT_EQ(Host("caps 'Zema Sample' DC_NOTHING").status, 2);
}

TEST_F(Zemahost, InstallsTheWholePackageAndTheDriverInitialisesItsPrinters) {
  ASSERT_EQ(Host("machine init").status, 0);
  const HostRun install = Host("driver install");
  ASSERT_EQ(install.status, 0) << install.output;
  EXPECT_NE(install.output.find(": zemaui.dll, zemagr.dll, zemaexc.dll, ZEMH3210.ZCD and "), std::string::npos)
      << install.output;
  for (const char* name : {"Office", "\\\\PRINTSRV\\Shared"}) {
    const HostRun add = Host(std::string("printer add '") + name + "'");
    EXPECT_EQ(add.status, 0) << add.output;
    EXPECT_NE(add.output.find("added and initialised by its driver"), std::string::npos) << add.output;
  }
  // The initialisation wrote the printer's own values.
  const HostRun data = Host("printer data Office");
  EXPECT_NE(data.output.find("ZEMAPrinterName\tREG_SZ\t\"Office\""), std::string::npos) << data.output;
}

// A command base from a text file (lines ended by LF alone, as an editor writes them here): the
// model's N-up rule puts the output paper size back to the paper's.
TEST_F(Zemahost, ResolvesACommandBaseOnThePrintersSettings) {
  AddSamplePrinter();
  if (HasFatalFailure()) return;
  const std::string required = "@PJL SET APLPAGESIZE = A4\n@PJL SET APLPAGELAYOUT = PORTRAIT\n@PJL SET TRAY = ALL\n";
  const auto base = root_ / "base.pjl";
  std::ofstream(base, std::ios::binary) << required << "@PJL SET PAPER = A3\n@PJL SET NUP = 4IN1P1\r\n";
  HostRun changed = Host("api 'Zema Sample' resolve " + base.string());
  EXPECT_EQ(changed.status, 0) << changed.output;
  EXPECT_EQ(changed.output, "@PJL SET PAPER = SAME \r\n");

  std::ofstream(base, std::ios::binary) << required << "@PJL SET PAPER = A3\n";
  EXPECT_EQ(Host("api 'Zema Sample' resolve " + base.string()).output, "no command changed\n");
  std::ofstream(base, std::ios::binary) << required;
  EXPECT_EQ(Host("api 'Zema Sample' resolve " + base.string()).status, 1) << "no PAPER";
  std::ofstream(base, std::ios::binary) << required << "@PJL SET PAPER=A3\n";
  EXPECT_EQ(Host("api 'Zema Sample' resolve " + base.string()).status, 1) << "a malformed line";
  EXPECT_EQ(Host("api 'Zema Sample' resolve " + (root_ / "missing.pjl").string()).status, 1);
  EXPECT_EQ(Host("api 'No Such Printer' resolve " + base.string()).status, 1);
  EXPECT_EQ(Host("api 'Zema Sample' resolve").status, 2);
}

// The devmode the settings API exports, with the printer's stored settings or a devmode applied.
TEST_F(Zemahost, PrintsTheDevmodeTheSettingsApiExports) {
  AddSamplePrinter();
  if (HasFatalFailure()) return;
  const HostRun rebuilt = Host("api 'Zema Sample' devmode");
  EXPECT_EQ(rebuilt.status, 0) << rebuilt.output;
  for (const char* field : {"dmDeviceName: Zema Sample\n", "dmSize: 220\n", "dmDriverExtra: 1016\n", "private part: \"ZEMA\"\n"})
    EXPECT_NE(rebuilt.output.find(field), std::string::npos) << field << rebuilt.output;
  const auto devmode = root_ / "short.dm";
  std::ofstream(devmode, std::ios::binary) << std::string(60, '\0');
  EXPECT_EQ(Host("api 'Zema Sample' devmode --ex " + devmode.string()).status, 1) << "no whole devmode";
  EXPECT_EQ(Host("api 'Zema Sample' devmode --ex").status, 2);
  EXPECT_EQ(Host("api 'No Such Printer' devmode").status, 1);
}

// A status record set from a file and read back; a refused record changes nothing.
TEST_F(Zemahost, SetsAndGetsAStatusRecordFromAFile) {
  AddSamplePrinter();
  if (HasFatalFailure()) return;
  const auto record = root_ / "copies.rec";
  std::ofstream(record, std::ios::binary) << std::string("\x01\0\0\0\x04\0\0\0", 8);
  const HostRun set = Host("api 'Zema Sample' status set 9 " + record.string());
  EXPECT_EQ(set.status, 0) << set.output;
  EXPECT_NE(set.output.find("status 9 set: 0"), std::string::npos) << set.output;
  EXPECT_NE(set.output.find("01 00 00 00 04 00 00 00"), std::string::npos) << set.output;
  // Another handle starts from the printer's stored settings.
  const HostRun got = Host("api 'Zema Sample' status get 9");
  EXPECT_EQ(got.status, 0) << got.output;
  EXPECT_NE(got.output.find("status 9: 32 bytes\n01 00 00 00 01 00 00 00"), std::string::npos) << got.output;

  const auto unlisted = root_ / "orientation.rec";
  std::ofstream(unlisted, std::ios::binary) << std::string("\x01\0\0\0\x77\x77\0\0", 8);
  const HostRun refused = Host("api 'Zema Sample' status set 6 " + unlisted.string());
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.output.find("status 6 set: -1 "), std::string::npos) << refused.output;
  const auto longer = root_ / "long.rec";
  std::ofstream(longer, std::ios::binary) << std::string(33, '\x01');
  EXPECT_EQ(Host("api 'Zema Sample' status set 9 " + longer.string()).status, 1) << "longer than the record";
  EXPECT_EQ(Host("api 'Zema Sample' status get 36").status, 1) << "no get handler";
  EXPECT_EQ(Host("api 'Zema Sample' status get").status, 2);
}

// Gets at API level 22 as an application makes them: a get whose record carries input fields
// takes them from a file (the tray of status 63), and every refusal is printed with the call that
// refused, its answer and the last error instead of ending the tool without a word.
TEST_F(Zemahost, AStatusGetTakesItsInputFromAFileAndTellsEveryRefusal) {
  AddSamplePrinter();
  if (HasFatalFailure()) return;
  std::ofstream(DriverFolder() / "zemacfg2.ini", std::ios::binary | std::ios::app) << "[ZEMAAPI]\r\nZEMAAPIVer=22\r\n";
  const auto tray = root_ / "tray.rec";
  std::ofstream(tray, std::ios::binary) << std::string("\x01\0\0\0\x07\0\0\0", 8);
  const HostRun listed = Host("api 'Zema Sample' status get 63 " + tray.string());
  EXPECT_EQ(listed.status, 0) << listed.output;
  EXPECT_NE(listed.output.find("status 63: 56 bytes\n01 00 00 00 07 00 00 00"), std::string::npos) << listed.output;
  const struct {
    const char* arguments;
    const char* said;
  } refusals[] = {
      // tray 0 is no tray of the printer
      {"status get 63", "status 63 get: -1 (last error 7: a value was refused or the set undone)"},
      // no settings file named
      {"status get 1", "status 1 get: -1 (last error 10: a path failed its check)"},
      // a row that is not usable
      {"status get 37", "status 37 size: -1 (last error 2: the status number is not supported)"},
      // no get handler: the error stays
      {"status get 36", "status 36 size: -1 (last error 0: no error)"},
      // the model offers no job-complete notice
      {"status get 52", "status 52 size: -1 (last error 100: the printer could not be reopened or the operation failed)"},
  };
  for (const auto& r : refusals) {
    const HostRun run = Host(std::string("api 'Zema Sample' ") + r.arguments);
    EXPECT_EQ(run.status, 1) << r.arguments;
    EXPECT_NE(run.output.find(r.said), std::string::npos) << r.arguments << "\n" << run.output;
  }
  const auto longer = root_ / "long.rec";
  std::ofstream(longer, std::ios::binary) << std::string(57, '\x01');
  EXPECT_EQ(Host("api 'Zema Sample' status get 63 " + longer.string()).status, 1) << "longer than the record";
}

// Set through the settings API, then printed, as an application does it: the sets and the devmode
// export in one session (a handle's settings live as long as the handle), the devmode handed to
// the print. A refused set writes no devmode.
TEST_F(Zemahost, PrintsWithTheDevmodeTheSettingsApiExportsAfterItsSets) {
  AddSamplePrinter();
  if (HasFatalFailure()) return;
  const auto landscape = root_ / "landscape.rec", copies = root_ / "copies.rec", devmode = root_ / "api.dm";
  std::ofstream(landscape, std::ios::binary) << std::string("\x01\0\0\0\x02\0\0\0", 8);
  std::ofstream(copies, std::ios::binary) << std::string("\x01\0\0\0\x03\0\0\0", 8);
  const HostRun set = Host("api 'Zema Sample' status set 6 " + landscape.string() + " 9 " + copies.string() +
                           " --devmode " + devmode.string());
  ASSERT_EQ(set.status, 0) << set.output;
  for (const char* said : {"status 6 set: 0", "status 9 set: 0", "dmOrientation: 2\n", "dmCopies: 3\n"})
    EXPECT_NE(set.output.find(said), std::string::npos) << said << "\n" << set.output;
  const auto job = root_ / "job.zjs";
  const HostRun printed = Host("print 'Zema Sample' --test-page --devmode " + devmode.string() + " -o " + job.string());
  ASSERT_EQ(printed.status, 0) << printed.output;
  EXPECT_NE(printed.output.find("paper 9, landscape, simplex)"), std::string::npos) << printed.output;
  std::ifstream in(job, std::ios::binary);
  const std::string stream((std::istreambuf_iterator<char>(in)), {});
  for (const char* line : {"@PJL SET ORIENTATION=LANDSCAPE", "@PJL SET COPIES = 3 "})
    EXPECT_NE(stream.find(line), std::string::npos) << line;

  const auto unlisted = root_ / "unlisted.rec", refused_devmode = root_ / "refused.dm";
  std::ofstream(unlisted, std::ios::binary) << std::string("\x01\0\0\0\x77\x77\0\0", 8);
  const HostRun refused = Host("api 'Zema Sample' status set 9 " + copies.string() + " 6 " + unlisted.string() +
                               " --devmode " + refused_devmode.string());
  EXPECT_EQ(refused.status, 1) << refused.output;
  EXPECT_NE(refused.output.find("status 6 set: -1 "), std::string::npos) << refused.output;
  EXPECT_FALSE(std::filesystem::exists(refused_devmode));
  for (const std::string& usage : {"status set 6 " + landscape.string() + " --devmode", "status set 6 " +
                                       landscape.string() + " 9", "status get 6 --devmode " + devmode.string()})
    EXPECT_EQ(Host("api 'Zema Sample' " + usage).status, 2) << usage;
}

// Every file of the machine holding `text` in ASCII or UTF-16LE.
bool MachineHolds(const std::filesystem::path& root, const std::string& text) {
  return !zema::testing::FilesHolding(root, text).empty();
}

TEST_F(Zemahost, ListsSetsAndDeletesJobCodeFieldsAndNeverShowsASecret) {
  AddSamplePrinter();
  HostRun first = Host("jobcode 'Zema Sample' list");
  ASSERT_EQ(first.status, 0) << first.output;
  // The printer's initialisation published the driver information.
  EXPECT_NE(first.output.find("256\tpdl\t\"ZEMA\""), std::string::npos) << first.output;
  EXPECT_NE(first.output.find("2\towner-name\tnot set"), std::string::npos) << first.output;

  EXPECT_EQ(Host("jobcode 'Zema Sample' set owner-name 'Ada Owner'").status, 0);
  EXPECT_EQ(Host("jobcode 'Zema Sample' set 258 0x409").status, 0);
  HostRun secret = Host("jobcode 'Zema Sample' set 3 Qz-8812-pw");
  EXPECT_EQ(secret.status, 0) << secret.output;
  EXPECT_EQ(secret.output.find("Qz-8812-pw"), std::string::npos) << secret.output;
  EXPECT_FALSE(MachineHolds(root_, "Qz-8812-pw"));

  HostRun listed = Host("jobcode 'Zema Sample' list");
  EXPECT_NE(listed.output.find("2\towner-name\t\"Ada Owner\""), std::string::npos) << listed.output;
  EXPECT_NE(listed.output.find("258\tlanguage\t1033"), std::string::npos) << listed.output;
  // A job password is kept sealed for the next process, and is never printed.
  EXPECT_NE(listed.output.find("3\tjob-password\tset"), std::string::npos) << listed.output;
  EXPECT_EQ(listed.output.find("Qz-8812-pw"), std::string::npos);

  EXPECT_EQ(Host("jobcode 'Zema Sample' delete owner-name").status, 0);
  EXPECT_NE(Host("jobcode 'Zema Sample' list").output.find("2\towner-name\tnot set"), std::string::npos);

  struct Refused {
    const char* arguments;
    const char* says;
    int status;  // 2: words that do not read
  };
  const Refused refused[] = {
      {"jobcode 'Zema Sample' set nothing 1", "no field \"nothing\"", 2},
      {"jobcode 'Zema Sample' set language English", "language takes a number", 2},
      {"jobcode 'Zema Sample' remove 2", "jobcode PRINTER list", 2},
      {"jobcode Nowhere list", "does not open a session", 1},
  };
  for (const Refused& r : refused) {
    HostRun run = Host(r.arguments);
    EXPECT_EQ(run.status, r.status) << r.arguments;
    EXPECT_NE(run.output.find(r.says), std::string::npos) << r.arguments << ": " << run.output;
  }
}

// `jobcode set` says where the library keeps each secret, which a later run's list bears out:
// sealed in the user's registry (listed as set by the next process) or in the process's memory
// only (gone with it).
TEST_F(Zemahost, JobCodeSetSaysTrulyWhereEachSecretIsKept) {
  AddSamplePrinter();
  const struct {
    const char* field;
    const char* says;
    const char* listed;
  } secrets[] = {
      {"user-code", "sealed in the user's registry", "1\tuser-code\tset"},
      {"job-password", "sealed in the user's registry", "3\tjob-password\tset"},
      {"stored-password", "sealed in the user's registry", "8\tstored-password\tset"},
      {"auth-user-name", "sealed in the user's registry", "9\tauth-user-name\tset"},
      {"auth-password", "for the life of this process only", "10\tauth-password\tnot set"},
      {"network-key", "sealed in the user's registry", "11\tnetwork-key\tset"},
  };
  for (const auto& secret : secrets) {
    SCOPED_TRACE(secret.field);
    const HostRun set = Host(std::string("jobcode 'Zema Sample' set ") + secret.field + " Wq-31-secret");
    EXPECT_EQ(set.status, 0) << set.output;
    EXPECT_NE(set.output.find(secret.says), std::string::npos) << set.output;
    const HostRun listed = Host("jobcode 'Zema Sample' list");
    EXPECT_NE(listed.output.find(secret.listed), std::string::npos) << listed.output;
  }
}

// A job-code store that cannot be read (the machine's hive damaged) is an error of the list, with
// a non-zero exit, and never shown as a field that is not set.
TEST_F(Zemahost, AJobCodeStoreThatCannotBeReadIsAnError) {
  AddSamplePrinter();
  const auto hive = root_ / "registry/machine.hive";
  std::string bytes = zema::testing::ReadFileBytes(hive);
  ASSERT_GT(bytes.size(), 512u);
  for (size_t at : {1, 5, 9, 17, 41}) bytes[at] = static_cast<char>(~bytes[at]);
  std::ofstream(hive, std::ios::binary | std::ios::trunc) << bytes;
  const HostRun listed = Host("jobcode 'Zema Sample' list");
  EXPECT_NE(listed.status, 0) << listed.output;
  for (const char* field : {"pdl", "driver-version", "language"}) {
    EXPECT_EQ(listed.output.find(std::string(field) + "\tnot set"), std::string::npos) << listed.output;
    EXPECT_NE(listed.output.find(std::string("the store of ") + field +
                                 " could not be read (error 1009: The configuration registry database is corrupt.)"),
              std::string::npos)
        << listed.output;
  }
}

TEST_F(Zemahost, APreparedSystemInstallIniIsAppliedWhenThePrinterIsAdded) {
  ASSERT_EQ(Host("machine init").status, 0);
  ASSERT_EQ(Host("driver install").status, 0);
  EXPECT_EQ(Host("install-ini 'Zema Sample' SetUserID uid0042").status, 0);
  EXPECT_EQ(Host("install-ini 'Zema Sample' SetOwnerID 'Ada Owner'").status, 0);
  const HostRun secret = Host("install-ini 'Zema Sample' SetAuthenticationNetworkKey Nk55rTkey");
  EXPECT_EQ(secret.status, 0) << secret.output;
  EXPECT_EQ(Host("install-ini 'Zema Sample' SetUserCode 73195284").status, 0);
  EXPECT_EQ(Host("install-ini 'Zema Sample' SetAuthenticationUserName cardholder7").status, 0);
  EXPECT_EQ(secret.output.find("Nk55rTkey"), std::string::npos) << secret.output;
  const HostRun prepared = Host("install-ini 'Zema Sample'");
  EXPECT_NE(prepared.output.find("SetAuthenticationNetworkKey=(set)"), std::string::npos) << prepared.output;
  EXPECT_EQ(prepared.output.find("Nk55rTkey"), std::string::npos) << prepared.output;

  const HostRun add = Host("printer add 'Zema Sample'");
  ASSERT_EQ(add.status, 0) << add.output;
  const HostRun applied = Host("install-ini 'Zema Sample'");
  // Marked done, then taken away again by the driver INI's package step of the initialisation.
  EXPECT_EQ(applied.output.find("BatchInstallDone"), std::string::npos) << applied.output;
  // The preset values are marked for the job-code store of the first user who opens the
  // printer; the spooler's own work on the new printer does not take them. The secret ones wait
  // sealed, never in the clear.
  EXPECT_NE(applied.output.find("DrvInstSet=1"), std::string::npos) << applied.output;
  EXPECT_EQ(applied.output.find("SetUserID"), std::string::npos) << applied.output;
  EXPECT_EQ(applied.output.find("SetUserCode"), std::string::npos) << applied.output;
  EXPECT_EQ(applied.output.find("SetAuthentication"), std::string::npos) << applied.output;
  for (const char* secret : {"Nk55rTkey", "73195284", "cardholder7"}) EXPECT_FALSE(MachineHolds(root_, secret)) << secret;
  // A person opens the printing preferences: the values reach the job-code store, once.
  const HostRun opened = Host("settings 'Zema Sample'");
  ASSERT_EQ(opened.status, 0) << opened.output;
  EXPECT_NE(Host("install-ini 'Zema Sample'").output.find("DrvInstSet=0"), std::string::npos);
  const HostRun fields = Host("jobcode 'Zema Sample' list");
  EXPECT_NE(fields.output.find("\"uid0042\""), std::string::npos) << fields.output;
  EXPECT_NE(fields.output.find("\"Ada Owner\""), std::string::npos) << fields.output;
}

// The administrator presets the secrets and adds the printer; another user, in another process,
// opens the printing preferences first and confirms them. The presets are that user's from then
// on (confirming the sheet keeps them), and no file of the machine ever holds them in the clear.
TEST_F(Zemahost, PresetSecretsAreTheFirstUsersOnceTheyConfirmTheSheet) {
  ASSERT_EQ(Host("machine init").status, 0);
  ASSERT_EQ(Host("driver install").status, 0);
  const std::pair<const char*, const char*> presets[] = {
      {"SetUserCode", "73195284"}, {"SetAuthenticationUserName", "cardholder7"}, {"SetAuthenticationNetworkKey", "Nk55rTkey"}};
  for (const auto& [key, secret] : presets)
    EXPECT_EQ(Host(std::string("install-ini 'Zema Sample' ") + key + " " + secret).status, 0) << key;
  ASSERT_EQ(Host("printer add 'Zema Sample'").status, 0);
  ASSERT_EQ(Host("machine user reader --no-admin").status, 0);
  const HostRun opened = Host("settings 'Zema Sample'");
  ASSERT_EQ(opened.status, 0) << opened.output;
  const HostRun fields = Host("jobcode 'Zema Sample' list");
  for (const char* line : {"1\tuser-code\tset", "9\tauth-user-name\tset", "11\tnetwork-key\tset"})
    EXPECT_NE(fields.output.find(line), std::string::npos) << line << "\n" << fields.output;
  for (const auto& [key, secret] : presets) {
    EXPECT_FALSE(MachineHolds(root_, secret)) << key;
    EXPECT_EQ(fields.output.find(secret), std::string::npos) << secret;
  }
}

TEST_F(Zemahost, RefusesAProfileWithValuesWindowsCannotHave) {
  ASSERT_EQ(Host("machine init").status, 0);
  std::ofstream(root_ / "machine.ini", std::ios::app) << "[locale]\nutc_bias_minutes=2000\n[user]\nuser=../x\n";
  HostRun show = Host("machine show");
  EXPECT_EQ(show.status, 1);
  EXPECT_NE(show.output.find("machine.ini: utc_bias_minutes=2000 is out of range (-840 to 720)"), std::string::npos)
      << show.output;
  EXPECT_NE(show.output.find("user=../x is not a user name"), std::string::npos) << show.output;
}

}  // namespace

namespace {

class ZemahostPrint : public Zemahost {
 protected:
  void SetUp() override {
    Zemahost::SetUp();
    ASSERT_EQ(Host("machine init").status, 0);
    const HostRun install = Host("driver install");
    ASSERT_EQ(install.status, 0) << install.output;
    ASSERT_EQ(Host("printer add Office").status, 0);
  }
};

TEST_F(ZemahostPrint, ATestPageLandsInTheSpoolerAndIsCopiedOut) {
  const auto copy = root_ / "page.zjs";
  const HostRun run = Host("print Office --test-page -o " + copy.string());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("job 1: "), std::string::npos) << run.output;
  std::ifstream in(copy, std::ios::binary);
  std::string stream((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(stream.size(), 8u);
  EXPECT_EQ(static_cast<unsigned char>(stream[0]), 0xF3);  // the job starts with its job-start text
  EXPECT_EQ(std::filesystem::file_size(root_ / "spooler/jobs/1.zjs"), stream.size());
}

TEST_F(ZemahostPrint, ALongDocumentShowsItsProgress) {
  const HostRun run = Host("print Office --test-page --pages 3");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("page 3 of 3"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("3 pages"), std::string::npos);
}

// Without a devmode of the person's the printer prints with its own settings (the sample model is
// a monochrome one); a devmode passed in is used instead, and the tool says which it used.
TEST_F(ZemahostPrint, PrintsWithThePrintersSettingsOrTheDevmodeGiven) {
  const HostRun own = Host("print Office --test-page --raster");
  ASSERT_EQ(own.status, 0) << own.output;
  EXPECT_NE(own.output.find("settings: the printer's settings (monochrome, 600 dpi, paper 9, portrait, simplex)"),
            std::string::npos)
      << own.output;
  std::ifstream job(root_ / "spooler/jobs/1.zjs", std::ios::binary);
  const std::string stream((std::istreambuf_iterator<char>(job)), {});
  EXPECT_EQ(stream.find("RENDERMODE=COLOR"), std::string::npos);

  // A devmode of the public part alone: landscape, printed on both sides.
  DEVMODEW dm{};
  dm.dmSize = sizeof dm;
  dm.dmFields = DM_ORIENTATION | DM_DUPLEX;
  dm.dmOrientation = DMORIENT_LANDSCAPE;
  dm.dmDuplex = DMDUP_VERTICAL;
  const auto file = root_ / "landscape.dm";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(&dm), sizeof dm);
  const HostRun given = Host("print Office --test-page --devmode " + file.string());
  ASSERT_EQ(given.status, 0) << given.output;
  EXPECT_NE(given.output.find("settings: the devmode in " + file.string() + " ("), std::string::npos) << given.output;
  EXPECT_NE(given.output.find("landscape, duplex (long edge))"), std::string::npos) << given.output;

  // What holds no devmode is refused before anything is printed.
  const auto bad = root_ / "bad.dm";
  dm.dmDriverExtra = 4000;
  std::ofstream(bad, std::ios::binary).write(reinterpret_cast<const char*>(&dm), sizeof dm);
  for (const std::string& path : {bad.string(), (root_ / "missing.dm").string(), root_.string()}) {
    const HostRun refused = Host("print Office --test-page --devmode " + path);
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(refused.output.find("zemahost: " + path + " "), std::string::npos) << refused.output;
    EXPECT_EQ(refused.output.find("job "), std::string::npos) << refused.output;
  }
}

// A printer whose install INI switches on both job-time dialogs asks for a billing code and then a
// login at each job: the answers of a script reach the job-code store, Escape does not get past
// the billing code, and dialogs nobody answers keep the stored values.
TEST_F(Zemahost, PrintingAsksTheJobTimeValuesAndTheScriptAnswersThem) {
  ASSERT_EQ(Host("machine init").status, 0);
  ASSERT_EQ(Host("driver install").status, 0);
  ASSERT_EQ(Host("install-ini Office UserCustomizePopup 3").status, 0);
  ASSERT_EQ(Host("printer add Office").status, 0);
  const HostRun data = Host("printer data Office");
  ASSERT_NE(data.output.find("UserCustomizePopup\tREG_DWORD\t3"), std::string::npos) << data.output;
  const auto script = root_ / "answers.txt";
  std::ofstream(script) << "type 3367 DEPT-7  # the billing code\nok\ntype 3370 adauser\ntype 3373 Pw-6612x\nok\n";
  const HostRun run = Host("print Office --test-page --script " + script.string());
  ASSERT_EQ(run.status, 0) << run.output;
  const size_t billing = run.output.find("dialog \"Pop Billing Code\": ok");
  const size_t login = run.output.find("dialog \"Pop Authentication\": ok");
  ASSERT_NE(billing, std::string::npos) << run.output;
  ASSERT_NE(login, std::string::npos) << run.output;
  EXPECT_LT(billing, login);
  EXPECT_EQ(run.output.find("Pw-6612x"), std::string::npos) << run.output;
  const HostRun fields = Host("jobcode Office list");
  EXPECT_NE(fields.output.find("16\tbilling-code\t\"DEPT-7\""), std::string::npos) << fields.output;
  // The login is a secret: the job-code library keeps it only in the memory of the printing
  // process, and nothing of it reaches the disk.
  std::filesystem::remove(script);
  EXPECT_FALSE(MachineHolds(root_, "Pw-6612x"));
  EXPECT_FALSE(MachineHolds(root_, "adauser"));

  // The dialogs show no Cancel button: Escape leaves the billing code asked until it is confirmed.
  std::ofstream(script) << "type 3367 NEW-1\ncancel\nok\ntype 3370 grace\nok\n";
  const HostRun escaped = Host("print Office --test-page --script " + script.string());
  ASSERT_EQ(escaped.status, 0) << escaped.output;
  const size_t cancel = escaped.output.find("dialog \"Pop Billing Code\": cancel");
  ASSERT_NE(cancel, std::string::npos) << escaped.output;
  EXPECT_NE(escaped.output.find("dialog \"Pop Billing Code\": ok", cancel), std::string::npos) << escaped.output;
  EXPECT_NE(escaped.output.find("dialog \"Pop Authentication\": ok"), std::string::npos) << escaped.output;
  const HostRun confirmed = Host("jobcode Office list");
  EXPECT_NE(confirmed.output.find("16\tbilling-code\t\"NEW-1\""), std::string::npos) << confirmed.output;

  // With nobody to answer, each dialog ends cancelled and the stored values stay.
  const HostRun unattended = Host("print Office --test-page");
  ASSERT_EQ(unattended.status, 0) << unattended.output;
  const HostRun kept = Host("jobcode Office list");
  EXPECT_NE(kept.output.find("16\tbilling-code\t\"NEW-1\""), std::string::npos) << kept.output;

  // Answers for a dialog the job never opens, or for a control the dialog does not have, fail the
  // run with what was left or the line.
  std::ofstream(script) << "type 3367 A-1\nok\ntype 3370 x\nok\nok\n";
  const HostRun extra = Host("print Office --test-page --script " + script.string());
  EXPECT_EQ(extra.status, 1) << extra.output;
  EXPECT_NE(extra.output.find(":5: \"ok\": the window was closed before this line"), std::string::npos)
      << extra.output;
  std::ofstream(script) << "type 3370 early\nok\nok\n";
  const HostRun wrong = Host("print Office --test-page --script " + script.string());
  EXPECT_EQ(wrong.status, 1) << wrong.output;
  EXPECT_NE(wrong.output.find(":1: control 3370: not found"), std::string::npos) << wrong.output;
}

TEST_F(ZemahostPrint, PrintingNeedsAPrinterAndATestPage) {
  EXPECT_EQ(Host("print Office").status, 2);
  EXPECT_EQ(Host("print Nowhere --test-page").status, 1);
}

}  // namespace

namespace {

// The document and device sheets run headless with a script: the answer, the resulting devmode,
// one picture per page, and a script that cannot be read refused with its line.
class ZemahostSettings : public ZemahostPrint {
 protected:
  std::string Script(const std::string& text) {
    const auto file = root_ / "script.txt";
    std::ofstream(file) << text;
    return file.string();
  }
  // The document sheet run with `script`, its pictures saved into `pictures`.
  HostRun Pictured(const std::string& script, const std::filesystem::path& pictures) {
    return Host("settings Office --script " + Script(script) + " --png " + pictures.string());
  }
  // The job stream of a test page printed without a devmode, as the spooler kept it.
  std::string PrintedStream() {
    const HostRun run = Host("print Office --test-page");
    EXPECT_EQ(run.status, 0) << run.output;
    const size_t at = run.output.find("job ");
    if (at == std::string::npos) {
      ADD_FAILURE() << "no job in\n" << run.output;
      return "";
    }
    std::ifstream in(root_ / "spooler/jobs" / (run.output.substr(at + 4, run.output.find(':', at) - at - 4) + ".zjs"),
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(ZemahostSettings, RunsTheSheetsWithAScript) {
  const auto pictures = root_ / "pictures";
  HostRun ok = Pictured("page 2  # Basic\nok\n", pictures);
  ASSERT_EQ(ok.status, 0) << ok.output;
  EXPECT_NE(ok.output.find("document sheet: OK"), std::string::npos) << ok.output;
  EXPECT_NE(ok.output.find("paper            9 (2100 x 2970, 0.1 mm)"), std::string::npos) << ok.output;
  size_t shown = 0;
  for (const auto& entry : std::filesystem::directory_iterator(pictures)) shown += entry.path().extension() == ".png";
  EXPECT_GT(shown, 1u);
  EXPECT_TRUE(std::filesystem::exists(pictures / "page-02-Basic.png")) << ok.output;

  HostRun cancel = Host("settings Office --script " + Script("cancel\n"));
  EXPECT_EQ(cancel.status, 0) << cancel.output;
  EXPECT_NE(cancel.output.find("document sheet: Cancel"), std::string::npos) << cancel.output;

  HostRun device = Host("settings Office --device");
  EXPECT_EQ(device.status, 0) << device.output;
  EXPECT_NE(device.output.find("device sheet: shown"), std::string::npos) << device.output;
}

// A script's changes reach the devmode the sheet hands back, and the pictures are taken of the
// changed pages.
TEST_F(ZemahostSettings, AScriptChangesTheSettings) {
  const auto pictures = root_ / "changed";
  HostRun run = Pictured("page 2\ntype 3524 5\nclick 2027\nok\n", pictures);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("orientation      2"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("copies, collate  5,"), std::string::npos) << run.output;
  EXPECT_TRUE(std::filesystem::exists(pictures / "page-02-Basic.png")) << run.output;
}

// The trays of the Basic page's paper-source picture: a scripted click on each picks it in the
// list, so the devmode's source is that tray's; the pointer over a tray (with time for its hint)
// leaves the page's picture to be saved with the pointer there.
TEST_F(ZemahostSettings, AClickOnATrayOfTheSourcePicturePicksIt) {
  struct Case {
    const char* point;
    const char* source;
  };
  const Case cases[] = {{"5 20", "source           4\n"}, {"40 5", "source           1\n"},
                        {"40 28", "source           3\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point);
    HostRun run = Host("settings Office --script " + Script(std::string("page 2\nclick 2067 ") + c.point + "\nok\n"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(c.source), std::string::npos) << run.output;
  }
  const auto pictures = root_ / "hover";
  HostRun hover = Pictured("page 2\npoint 2067 40 5\nwait 1100\ncancel\n", pictures);
  ASSERT_EQ(hover.status, 0) << hover.output;
  EXPECT_TRUE(std::filesystem::exists(pictures / "page-02-Basic.png")) << hover.output;
}

// A "picture" line saves the dialog in front of the sheet: the settings summary the quality
// page's status button opens is saved under its caption beside the sheet's pages.
TEST_F(ZemahostSettings, APictureLineSavesTheDialogInFront) {
  const auto pictures = root_ / "summary";
  HostRun run = Pictured("page 6\nclick 2137\npicture\nclick 1\nok\n", pictures);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("dialog \"Status\""), std::string::npos) << run.output;
  EXPECT_TRUE(std::filesystem::exists(pictures / "dialog-01-Status.png")) << run.output;
  EXPECT_TRUE(std::filesystem::exists(pictures / "page-06-Print-Quality.png")) << run.output;
}

// A sub-dialog a script opens is pictured before the script closes it, and what was typed in it
// and confirmed reaches the devmode: the text watermark of the Layout page.
TEST_F(ZemahostSettings, PicturesTheSubDialogsAScriptOpens) {
  const auto pictures = root_ / "dialogs";
  HostRun run = Host("settings Office --script " +
                     Script("page 3\nclick 2091  # a new text watermark\ntype 2310 Draft\ntype 2312 DRAFT\n"
                            "dialog ok\nok\n") +
                     " --png " + pictures.string());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(std::filesystem::exists(pictures / "dialog-01-Text-Watermark.png")) << run.output;
  EXPECT_NE(run.output.find("dialog \"Text Watermark\""), std::string::npos) << run.output;
}

// The demo's walks of both sheets run to their end on the sample printer fitted as the demo fits
// it (a second roll, the folding finisher: the Options and Folding dialogs need them), picture
// the dialogs the pages' buttons open and those the dialogs' own buttons open, by their titles;
// the document sheet's walk changes nothing: the sheet closes with the settings an OK alone gives.
TEST_F(ZemahostSettings, TheDemoWalksPictureEveryDialogTheyOpen) {
  ASSERT_EQ(Host("device Office set tray.52 '9 1 0'").status, 0);
  ASSERT_EQ(Host("device Office set options '35 42 116 126'").status, 0);
  struct Case {
    const char* script;
    const char* option;
    std::vector<const char*> titles;  // some of the dialogs, nested ones among them
  };
  const Case cases[] = {
      {"demo-document-sheet.txt", "", {"Manage-Presets", "Open", "Print-Type", "Cover-Sheet", "Folding", "Status"}},
      {"demo-device-sheet.txt", " --device", {"Options", "Sort", "About", "Custom-Paper-Size", "Units", "Administrator-Lock"}},
  };
  // What a run says without its lines about pictures: the settings the sheet closed with.
  const auto settings = [](const std::string& output) {
    std::istringstream lines(output);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
      if (!line.starts_with("page ") && !line.starts_with("dialog ")) kept += line + "\n";
    return kept;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const std::filesystem::path script = std::filesystem::path(ZEMA_SOURCE_DIR_PATH) / "scripts" / c.script;
    const auto pictures = root_ / c.script;
    HostRun run = Host(std::string("settings Office") + c.option + " --script " + script.string() + " --png " +
                       pictures.string());
    ASSERT_EQ(run.status, 0) << run.output;
    std::set<std::string> titles;
    for (const auto& entry : std::filesystem::directory_iterator(pictures)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("dialog-")) titles.insert(name.substr(10, name.size() - 14));
    }
    for (const char* title : c.titles) EXPECT_TRUE(titles.contains(title)) << title << "\n" << run.output;
    if (*c.option) continue;
    HostRun ok = Host("settings Office --script " + Script("ok\n"));
    ASSERT_EQ(ok.status, 0) << ok.output;
    EXPECT_EQ(settings(run.output), settings(ok.output));
  }
}

// "dialogs" walks the sheet's page in front: with a dialog open in front of the sheet the line
// fails and names itself.
TEST_F(ZemahostSettings, DialogsWalksOnlyThePageInFront) {
  HostRun run = Host("settings Office --script " + Script("page 6\nclick 2137\ndialogs\n"));
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find(":3: \"dialogs\": a dialog is open"), std::string::npos) << run.output;
}

// The sheet of detailed pages the Presets page's Change Settings opens is pictured page by page
// under its own dialog number, and the sheet's own pages keep their names.
TEST_F(ZemahostSettings, PicturesEveryPageOfASheetAButtonOpens) {
  const auto pictures = root_ / "nested";
  HostRun run = Pictured("page 1\nclick 2003\ndialog cancel\nok\n", pictures);
  ASSERT_EQ(run.status, 0) << run.output;
  std::vector<std::string> nested;
  for (const auto& entry : std::filesystem::directory_iterator(pictures)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("dialog-01-")) nested.push_back(name);
  }
  std::sort(nested.begin(), nested.end());
  ASSERT_GE(nested.size(), 2u) << run.output;
  EXPECT_NE(nested[0].find("-page-01-"), std::string::npos) << nested[0];
  EXPECT_NE(nested[1].find("-page-02-"), std::string::npos) << nested[1];
  EXPECT_TRUE(std::filesystem::exists(pictures / "page-01-Presets.png")) << run.output;
}

// An action the sheet cannot take fails the run and names its line: a control that is not
// there, one the rules disabled (N-up's kind while N-up is off), an entry a list does not have.
TEST_F(ZemahostSettings, AnActionThatCannotBeDoneFailsWithItsLine) {
  struct Case {
    const char* script;
    const char* said;
  } cases[] = {
      {"page 2\nclick 9999\nok\n", ":2: control 9999: not found"},
      {"page 3\n# N-up is off\nselect 2083 1\nok\n", ":3: control 2083: disabled or hidden"},
      {"page 2\nselect 2017 999\nok\n", ":2: control 2017: no such item"},
      // Lines that ask for a window the sheet does not have in front, or come after it closed.
      {"page 99\nok\n", ":1: \"page 99\": the sheet has no such page"},
      {"page 2\ndialog ok\n", ":2: \"dialog ok\": no dialog is open"},
      {"dialog cancel\n", ":1: \"dialog cancel\": no dialog is open"},
      {"page 6\nclick 2137\nok\n", ":3: \"ok\": a dialog is open"},
      {"key 27\nclick 2017\n", ":2: \"click 2017\": the window was closed before this line"},
      {"key 13\npage 2\n", ":2: \"page 2\": the window was closed before this line"},
      // Virtual-key codes run from 1 to 254.
      {"key -1\nok\n", ":1: cannot read \"key -1\""},
      {"key 4294967295\nok\n", ":1: cannot read \"key 4294967295\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    HostRun run = Host("settings Office --script " + Script(c.script));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
  }
}

// A locked job set in Printing Preferences prints from another process, as an application prints
// after the printer folder's sheet closed: the job carries the type, the user and the password,
// and no file of the machine but the job holds the password in the clear.
TEST_F(ZemahostSettings, ALockedJobChosenInPrintingPreferencesCarriesItsPasswordToTheNextPrint) {
  const std::string password = "Lq7W3x9k";
  const HostRun sheet = Host("settings Office --script " +
                             Script("page 2\nselect 2041 2\nclick 2042\ntype 2241 alice\ntype 2245 " + password +
                                    "\ndialog ok\ntype 2527 " + password + "\ndialog ok\nok\n"));
  ASSERT_EQ(sheet.status, 0) << sheet.output;
  const HostRun run = Host("print Office --test-page");
  ASSERT_EQ(run.status, 0) << run.output;
  const size_t at = run.output.find("job ");
  ASSERT_NE(at, std::string::npos) << run.output;
  const std::string job = run.output.substr(at + 4, run.output.find(':', at) - at - 4);
  const auto read = [](const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string stream = read(root_ / "spooler/jobs" / (job + ".zjs"));
  for (const std::string& line : {std::string("@PJL SET JOBTYPE=LOCKED\r\n"), std::string("@PJL SET USERID=\"alice\"\r\n"),
                                 "@PJL SET JOBPASSWORD=\"" + password + "\"\r\n"})
    EXPECT_NE(stream.find(line), std::string::npos) << line;
  // Only the job holds it, and the script that typed it: the test's own file beside the machine.
  for (const std::string& file : zema::testing::FilesHolding(root_, password)) {
    const std::filesystem::path path(file);
    EXPECT_TRUE(path.filename() == "script.txt" || path.parent_path() == root_ / "spooler/jobs") << file;
  }
}

// Printing Preferences keep a person's choice for their next prints, as on Windows: landscape
// confirmed there reaches the job of a print made without a devmode, raster or not, and the sheet
// opens on it next time. Cancel stores nothing, and an application's sheet no preferences: its
// confirmed devmode --save writes for print --devmode.
TEST_F(ZemahostSettings, PrintingPreferencesReachTheNextPrint) {
  const std::string landscape = "@PJL SET ORIENTATION=LANDSCAPE\r\n";
  // Prints a test page with `options`; the tool's output and the job stream.
  const auto print = [&](const std::string& options) {
    const HostRun run = Host("print Office --test-page" + options);
    EXPECT_EQ(run.status, 0) << run.output;
    const size_t at = run.output.find("job ");
    const std::string job = at == std::string::npos ? "0" : run.output.substr(at + 4, run.output.find(':', at) - at - 4);
    std::ifstream in(root_ / "spooler/jobs" / (job + ".zjs"), std::ios::binary);
    return std::pair<std::string, std::string>(run.output, std::string(std::istreambuf_iterator<char>(in), {}));
  };
  struct Unstored {
    const char* what;
    const char* options;
    const char* script;
    const char* says;
  };
  const Unstored unstored[] = {
      {"cancelled", "", "page 2\nclick 2027\ncancel\n", "cancelled: nothing stored"},
      {"an application's sheet", " --application", "page 2\nclick 2027\nok\n", "an application's sheet: no printing preferences stored"},
  };
  for (const Unstored& u : unstored) {
    SCOPED_TRACE(u.what);
    const HostRun sheet = Host(std::string("settings Office") + u.options + " --script " + Script(u.script));
    ASSERT_EQ(sheet.status, 0) << sheet.output;
    EXPECT_NE(sheet.output.find(u.says), std::string::npos) << sheet.output;
    const auto [output, stream] = print("");
    EXPECT_NE(output.find("settings: the printer's settings (monochrome, 600 dpi, paper 9, portrait, simplex)"),
              std::string::npos)
        << output;
    EXPECT_EQ(stream.find(landscape), std::string::npos);
  }

  const HostRun chosen = Host("settings Office --script " + Script("page 2\nclick 2027\nok\n"));
  ASSERT_EQ(chosen.status, 0) << chosen.output;
  EXPECT_NE(chosen.output.find("stored as the printing preferences of user zemauser for \"Office\""), std::string::npos)
      << chosen.output;
  for (const std::string options : {"", " --raster"}) {
    SCOPED_TRACE("print" + options);
    const auto [output, stream] = print(options);
    EXPECT_NE(output.find("settings: the user's printing preferences (monochrome, 600 dpi, paper 9, landscape, simplex)"),
              std::string::npos)
        << output;
    EXPECT_NE(stream.find(landscape), std::string::npos);
  }
  // The sheet opens on the stored choice, and OK without changes keeps it.
  const HostRun again = Host("settings Office --script " + Script("ok\n"));
  EXPECT_NE(again.output.find("orientation      2"), std::string::npos) << again.output;

  // An application's sheet saves what it confirmed to a file that print --devmode reads, and the
  // preferences stay as they were.
  const auto saved = root_ / "portrait.dm";
  const HostRun application =
      Host("settings Office --application --save " + saved.string() + " --script " + Script("page 2\nclick 2026\nok\n"));
  ASSERT_EQ(application.status, 0) << application.output;
  EXPECT_NE(application.output.find("devmode saved to " + saved.string()), std::string::npos) << application.output;
  const auto [from_file, file_stream] = print(" --devmode " + saved.string());
  EXPECT_NE(from_file.find("settings: the devmode in " + saved.string() + " (monochrome, 600 dpi, paper 9, portrait"),
            std::string::npos)
      << from_file;
  EXPECT_EQ(file_stream.find(landscape), std::string::npos);
  EXPECT_NE(print("").second.find(landscape), std::string::npos);
  EXPECT_EQ(Host("settings Office --device --save " + saved.string()).status, 2);
}

// Closing Manage Presets applies the chosen preset again. The package's presets hold the devmode's
// collate field at 0 beside their sorted copies; kept in the preferences, that field came back to
// the next sheet and the next print as an explicit request for uncollated copies, and the job
// printed them so while every sheet showed Collate ticked.
TEST_F(ZemahostSettings, ClosingManagePresetsKeepsTheCopiesCollated) {
  for (const char* script : {"page 2\nclick 2037\nkey 27\nok\n", "page 2\ntype 3524 5\nok\n"}) {
    const HostRun sheet = Host(std::string("settings Office --script ") + Script(script));
    ASSERT_EQ(sheet.status, 0) << sheet.output;
  }
  const std::string stream = PrintedStream();
  EXPECT_NE(stream.find("@PJL SET COPIES = 5 \r\n"), std::string::npos);
  EXPECT_NE(stream.find("@PJL SET COLLATE=SORT\r\n"), std::string::npos);
}

// The demo's change of the printing preferences prints what its sheet shows: five copies,
// landscape, two pages per sheet and the zoom of 80 % it types, which the zoom's field takes only
// with Scale on and the Zoom scale type chosen.
TEST_F(ZemahostSettings, TheDemosChangedPreferencesPrintWhatTheSheetShows) {
  const auto script = std::filesystem::path(ZEMA_SOURCE_DIR_PATH) / "scripts" / "demo-settings.txt";
  const HostRun sheet = Host("settings Office --script " + script.string());
  ASSERT_EQ(sheet.status, 0) << sheet.output;
  const std::string stream = PrintedStream();
  for (const char* line : {"@PJL SET COPIES = 5 \r\n", "@PJL SET ORIENTATION=LANDSCAPE\r\n", "@PJL SET NUP=2IN1P1\r\n",
                           "@PJL SET ZOOM=80\r\n"})
    EXPECT_NE(stream.find(line), std::string::npos) << line;
  EXPECT_EQ(stream.find("FITTOPAGE"), std::string::npos);
}

// A line that fails stops the script before anything after it acts: the sheet and any dialog
// left open end as Cancel ends them, and the printing preferences stored before stay as they
// were, also when the sheet was closed with OK before the failed line.
TEST_F(ZemahostSettings, AFailedLineStopsTheScriptAndStoresNothing) {
  const HostRun stored = Host("settings Office --script " + Script("page 2\nclick 2027\nok\n"));
  ASSERT_EQ(stored.status, 0) << stored.output;
  struct Case {
    const char* script;
    const char* said;
  } cases[] = {
      {"dialog ok\n", ":1: \"dialog ok\": no dialog is open"},
      {"page 2\nclick 2026\ndialog cancel\nok\n", ":3: \"dialog cancel\": no dialog is open"},
      {"page 2\ntype 3524 5\nclick 9999\nok\n", ":3: control 9999: not found"},
      {"page 2\nclick 2026\npage 99\nok\n", ":3: \"page 99\": the sheet has no such page"},
      {"page 2\ntype 3524 5\nselect 2017 999\nok\n", ":3: control 2017: no such item"},
      {"page 2\nclick 2026\npage 6\nclick 2137\nok\n", ":5: \"ok\": a dialog is open"},
      {"page 2\nclick 2026\nkey 13\npage 2\n", ":4: \"page 2\": the window was closed before this line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const HostRun run = Host("settings Office --script " + Script(c.script));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("stored as the printing preferences"), std::string::npos) << run.output;
    // An application's sheet starts from the stored preferences: landscape, one copy.
    const HostRun preferences = Host("settings Office --application");
    EXPECT_NE(preferences.output.find("orientation      2"), std::string::npos) << preferences.output;
    EXPECT_NE(preferences.output.find("copies, collate  1,"), std::string::npos) << preferences.output;
  }
  // A script whose only line fails ends with the sheet cancelled, not confirmed.
  const HostRun only = Host("settings Office --script " + Script("dialog ok\n"));
  EXPECT_NE(only.output.find("document sheet: Cancel"), std::string::npos) << only.output;
}

TEST_F(ZemahostSettings, RefusesAScriptItCannotRead) {
  HostRun bad = Host("settings Office --script " + Script("page 1\npress 12\n"));
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.output.find(":2: cannot read \"press 12\""), std::string::npos) << bad.output;
  HostRun late = Host("settings Office --script " + Script("ok\nclick 1\n"));
  EXPECT_EQ(late.status, 1);
  EXPECT_NE(late.output.find("the sheet is closed already"), std::string::npos) << late.output;
  EXPECT_EQ(Host("settings Office --png").status, 2);
  EXPECT_EQ(Host("settings Nowhere").status, 1);
}

}  // namespace

namespace {

// The simulated printer behind the queue of each sample model, set up and changed by zemahost
// device; the device sheet then asks it and prints what the driver took from it, and a
// switched-off device changes nothing.
TEST_F(Zemahost, TheDeviceSheetShowsTheTraysAndOptionsTheDeviceReported) {
  AddSamplePrinter();
  ASSERT_EQ(Host("driver install 'ORVEN pelora TK H4810 ZEMA' ZEMH4810.ZCD").status, 0);
  ASSERT_EQ(Host("printer add 'Zema Colour' 'ORVEN pelora TK H4810 ZEMA'").status, 0);
  struct Case {
    const char* printer;
    const char* device_model;
  } cases[] = {{"'Zema Sample'", "pelora TK H3210"}, {"'Zema Colour'", "pelora TK H4810"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    const std::string device = std::string("device ") + c.printer;
    HostRun shown = Host(device);
    EXPECT_EQ(shown.status, 0);
    EXPECT_NE(shown.output.find("has no device"), std::string::npos) << shown.output;
    ASSERT_EQ(Host(device + " set tray.52 '9 1 0'").status, 0);
    HostRun set = Host(device + " set options '35 42 116 126'");
    ASSERT_EQ(set.status, 0) << set.output;
    EXPECT_NE(set.output.find(std::string("model              ") + c.device_model), std::string::npos) << set.output;
    EXPECT_NE(Host(device + " set colour 1").status, 0) << "an unknown key is refused";

    const std::string settings = std::string("settings ") + c.printer + " --device";
    HostRun sheet = Host(settings);
    ASSERT_EQ(sheet.status, 0) << sheet.output;
    EXPECT_NE(sheet.output.find("device information from the printer: current"), std::string::npos) << sheet.output;
    const auto roll2 = sheet.output.find("tray 52   zdmTrayField1    fitted, paper 9, media 1");
    ASSERT_NE(roll2, std::string::npos) << sheet.output;
    EXPECT_NE(sheet.output.find("zdmOutputOption3TypeFoldingFan   installed"), std::string::npos) << sheet.output;
    EXPECT_NE(sheet.output.find("zdmOutputOptionTypeHDD           not installed"), std::string::npos) << sheet.output;
    EXPECT_NE(sheet.output.find("memory           256 MB"), std::string::npos) << sheet.output;

    // Switched off with the second roll taken out: the sheet still shows what was read before.
    ASSERT_EQ(Host(device + " set tray.52 ''").status, 0);
    ASSERT_EQ(Host(device + " offline").status, 0);
    HostRun offline = Host(settings);
    ASSERT_EQ(offline.status, 0) << offline.output;
    EXPECT_EQ(offline.output.substr(offline.output.find("tray 52")).substr(0, 80),
              sheet.output.substr(roll2).substr(0, 80));
  }
}

}  // namespace

namespace {

// The files under `folder` (recursively) whose text holds every one of `texts`.
std::vector<std::filesystem::path> FilesHoldingAll(const std::filesystem::path& folder,
                                                   std::initializer_list<std::string> texts) {
  std::vector<std::filesystem::path> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
    if (!entry.is_regular_file()) continue;
    const std::string body = zema::testing::ReadFileBytes(entry.path());
    bool all = true;
    for (const std::string& text : texts) all = all && body.find(text) != std::string::npos;
    if (all) found.push_back(entry.path());
  }
  return found;
}

// A machine set up to play a print server serves a connection of a terminal server: the printer's
// configuration comes over once and the sync is recorded in the printer's data.
TEST_F(Zemahost, AConnectionOfATerminalServerTakesItsPrintServersConfiguration) {
  const std::filesystem::path server = root_ / "server";
  ASSERT_EQ(Host("machine init", server).status, 0);
  ASSERT_EQ(Host("driver install", server).status, 0);
  ASSERT_EQ(Host("printer add SHARE", server).status, 0);
  ASSERT_EQ(Host("machine init --terminal-server").status, 0);
  ASSERT_EQ(Host("driver install").status, 0);
  EXPECT_EQ(Host("machine print-server SRV " + (root_ / "nowhere").string()).status, 1);
  const HostRun set_up = Host("machine print-server SRV " + server.string());
  ASSERT_EQ(set_up.status, 0) << set_up.output;
  ASSERT_EQ(Host("printer add '\\\\SRV\\SHARE'").status, 0);
  const HostRun data = Host("printer data '\\\\SRV\\SHARE'");
  EXPECT_NE(data.output.find("DelvosConnection\tREG_DWORD\t1"), std::string::npos) << data.output;
  EXPECT_TRUE(std::filesystem::exists(root_ / "drive/c/_zema/SRVSHARE/zemacfg.ini"));
}

// Settings saved with their batch-install package from one printer, the package handed to the
// system install INI of a second printer, which starts from them; the second printer renamed
// keeps them; another user of a terminal server gets a copy of the printer's settings of their
// own.
TEST_F(Zemahost, APackageExportedFromOnePrinterSetsUpTheNextAndARenameKeepsItsSettings) {
  ASSERT_EQ(Host("machine init --terminal-server").status, 0);
  ASSERT_EQ(Host("driver install").status, 0);
  ASSERT_EQ(Host("printer add 'Zema Sample'").status, 0);
  std::filesystem::create_directories(root_ / "drive/c/saved");
  const auto script = root_ / "script.txt";
  std::ofstream(script) << "page 2\ntype 3524 5\nclick 2027\nok\n";
  const HostRun exported = Host("settings 'Zema Sample' --export 'C:\\saved\\office.zst' --script " + script.string());
  ASSERT_EQ(exported.status, 0) << exported.output;
  EXPECT_NE(exported.output.find("copies, collate  5,"), std::string::npos) << exported.output;
  const auto listed = exported.output.find("listed in C:\\saved\\office.lst:\n  ");
  ASSERT_NE(listed, std::string::npos) << exported.output;
  const auto name_start = exported.output.find('\n', listed) + 3;
  const std::string main = exported.output.substr(name_start, exported.output.find('\n', name_start) - name_start);
  ASSERT_EQ(main.substr(main.size() - 4), ".zsb") << main;
  EXPECT_TRUE(std::filesystem::exists(root_ / "drive/c/saved/office.zst"));

  // The administrator hands the package to the driver folder and names it for the next printer.
  std::string host_folder = main.substr(3, main.rfind('\\') - 3);
  for (char& c : host_folder) c = c == '\\' ? '/' : c;
  for (const auto& entry : std::filesystem::directory_iterator(root_ / "drive/c" / host_folder))
    std::filesystem::copy_file(entry.path(), DriverFolder() / entry.path().filename(),
                               std::filesystem::copy_options::overwrite_existing);
  const std::string leaf = main.substr(main.rfind('\\') + 1);
  ASSERT_EQ(Host("install-ini 'Second Floor' DefaultZst " + leaf).status, 0);
  ASSERT_EQ(Host("printer add 'Second Floor'").status, 0);
  const HostRun second = Host("settings 'Second Floor'");
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_NE(second.output.find("copies, collate  5,"), std::string::npos) << second.output;
  EXPECT_NE(second.output.find("orientation      2"), std::string::npos) << second.output;
  // Applied once: the install INI no longer names it.
  EXPECT_EQ(Host("install-ini 'Second Floor'").output.find("DefaultZst=" + leaf), std::string::npos);
  ASSERT_EQ(FilesHoldingAll(root_ / "drive/c", {"[Second Floor]", "PackInstallDone=1"}).size(), 1u);

  const HostRun rename = Host("printer rename 'Second Floor' 'Front Desk'");
  ASSERT_EQ(rename.status, 0) << rename.output;
  const HostRun renamed = Host("settings 'Front Desk'");
  ASSERT_EQ(renamed.status, 0) << renamed.output;
  EXPECT_NE(renamed.output.find("copies, collate  5,"), std::string::npos) << renamed.output;
  EXPECT_EQ(FilesHoldingAll(root_ / "drive/c", {"[Front Desk]", "PackInstallDone=1"}).size(), 1u);
  EXPECT_NE(Host("printer rename 'Second Floor' Other").status, 0) << "the old name is gone";

  // Another user of the terminal server gets a copy of the printer's settings in their folder.
  const HostRun user = Host("machine user second --no-admin");
  ASSERT_EQ(user.status, 0) << user.output;
  EXPECT_NE(Host("machine show").output.find("user=second"), std::string::npos);
  ASSERT_EQ(Host("settings 'Front Desk'").status, 0);
  EXPECT_FALSE(FilesHoldingAll(root_ / "drive/c/Users/second", {"[Front Desk]"}).empty());
  EXPECT_NE(Host("machine user '../x'").status, 0);
}

// A package exported from the colour printer sets up a new black-and-white one: picking its
// first preset ("Standard") back in the Basic page's list after another hands the application a
// devmode that says black and white, as the printer's capabilities and the job it prints do.
TEST_F(Zemahost, AColourPackageOnABlackAndWhitePrinterHandsOutBlackAndWhite) {
  ASSERT_EQ(Host("machine init").status, 0);
  ASSERT_EQ(Host("driver install").status, 0);
  ASSERT_EQ(Host("driver install 'ORVEN pelora TK H4810 ZEMA' ZEMH4810.ZCD").status, 0);
  ASSERT_EQ(Host("printer add Source 'ORVEN pelora TK H4810 ZEMA'").status, 0);
  const std::string leaf = ExportCopiesToDriverFolder(2, "colour");
  ASSERT_FALSE(leaf.empty());
  ASSERT_EQ(Host("install-ini Mono DefaultZst " + leaf).status, 0);
  ASSERT_EQ(Host("printer add Mono").status, 0);
  const HostRun caps = Host("caps Mono DC_COLORDEVICE");
  EXPECT_NE(caps.output.find("DC_COLORDEVICE (32): 0"), std::string::npos) << caps.output;

  const auto script = root_ / "standard.txt", devmode = root_ / "standard.dm", job = root_ / "standard.zjs";
  std::ofstream(script) << "page 2\nselect 2036 1\nselect 2036 0\nok\n";
  const HostRun picked = Host("settings Mono --application --script " + script.string() + " --save " + devmode.string());
  ASSERT_EQ(picked.status, 0) << picked.output;
  EXPECT_NE(picked.output.find("colour, duplex   1,"), std::string::npos) << picked.output;
  const HostRun printed = Host("print Mono --test-page --devmode " + devmode.string() + " -o " + job.string());
  ASSERT_EQ(printed.status, 0) << printed.output;
  const std::string stream = zema::testing::ReadFileBytes(job);
  EXPECT_NE(stream.find("RENDERMODE=GRAYSCALE"), std::string::npos);
}

// A settings export of the document sheet, as `zemahost settings --export` runs it, killed at
// random instants inside its save: what a reader then finds is the saved file absent or with
// its settings, the list absent or naming a whole package, and every package folder empty or
// whole (as many files as a finished export writes, each with its header). The next export
// finishes and leaves none of the killed ones' work files behind.
TEST_F(Zemahost, AKilledSettingsExportLeavesEachPackageAbsentOrWhole) {
  AddSamplePrinter();
  std::filesystem::create_directories(root_ / "drive/c/saved");
  const auto script = root_ / "script.txt";
  std::ofstream(script) << "page 2\ntype 3524 5\nok\n";
  const std::string saved = "C:\\saved\\office.zst";
  const std::string export_arguments = "settings 'Zema Sample' --export '" + saved + "' --script " + script.string();
  const HostRun first = Host(export_arguments);
  ASSERT_EQ(first.status, 0) << first.output;
  const auto listed = first.output.find("office.lst:\n  ");
  ASSERT_NE(listed, std::string::npos) << first.output;
  const auto name_start = listed + 14;
  const std::string main = first.output.substr(name_start, first.output.find('\n', name_start) - name_start);
  const std::filesystem::path package = OnMachine(root_, main).parent_path(), zema = package.parent_path();
  const auto whole_files = std::distance(std::filesystem::directory_iterator(package), {});
  ASSERT_GE(whole_files, 2) << "a main file and the preset files";

  const auto check = [&](const std::string& round) {
    SCOPED_TRACE(round);
    const std::filesystem::path saved_file = OnMachine(root_, saved), list = saved_file.parent_path() / "office.lst";
    if (std::filesystem::exists(saved_file)) {
      const std::string text = zema::testing::ReadFileBytes(saved_file);
      EXPECT_NE(text.find("DrvInst="), std::string::npos) << "a saved file of " << text.size() << " bytes";
      EXPECT_NE(text.find("dmCopies="), std::string::npos) << "a saved file of " << text.size() << " bytes";
    }
    if (std::filesystem::exists(list)) {
      std::istringstream lines(zema::testing::ReadFileBytes(list));
      int named = 0;
      for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto equals = line.find('=');
        if (equals == std::string::npos || (line.rfind("DefaultZst=", 0) != 0 && line.rfind("OtherFiles", 0) != 0)) continue;
        ++named;
        const std::string text = zema::testing::ReadFileBytes(OnMachine(root_, line.substr(equals + 1)));
        EXPECT_NE(text.find("DrvInst="), std::string::npos) << "the list names " << line;
      }
      EXPECT_EQ(named, whole_files) << "the list names a whole package";
    }
    for (const auto& folder : std::filesystem::directory_iterator(zema)) {
      const std::string name = folder.path().filename().string();
      if (name[0] == '~') continue;  // where a killed export was building its package
      const auto files = std::distance(std::filesystem::directory_iterator(folder.path()), {});
      if (files == 0) continue;  // made for a package that never came
      EXPECT_EQ(files, whole_files) << name;
      for (const auto& file : std::filesystem::directory_iterator(folder.path()))
        EXPECT_NE(zema::testing::ReadFileBytes(file.path()).find("DrvInst="), std::string::npos) << file.path();
    }
  };

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // The kill comes after the export has begun its package (a folder the shared folder did not
  // hold appears), within the time the rest of a save may take on a loaded machine. The writes
  // may all fall in the first milliseconds of that time, so the pause is spread evenly over its
  // orders of magnitude (0.1 ms to 3 s), not over its length.
  std::uniform_real_distribution<double> pause_log(std::log(100.0), std::log(3'000'000.0));
  const std::string host = std::string(ZEMA_BIN_DIR_PATH) + "/zemahost";
  for (int round = 0; round < 6; ++round) {
    std::set<std::string> before;
    for (const auto& entry : std::filesystem::directory_iterator(zema)) before.insert(entry.path().filename().string());
    std::vector<std::string> words = {host, "--root", root_.string(), "settings", "Zema Sample", "--export", saved,
                                      "--script", script.string()};
    const pid_t child = SpawnQuiet(std::move(words));
    ASSERT_GT(child, 0);
    bool begun = false;
    int status = 0;
    while (!begun && waitpid(child, &status, WNOHANG) == 0) {
      for (const auto& entry : std::filesystem::directory_iterator(zema))
        begun = begun || !before.count(entry.path().filename().string());
      if (!begun) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (begun) {
      std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long long>(std::exp(pause_log(random)))));
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
    }
    check("round " + std::to_string(round));
    if (HasFailure()) return;
  }
  // An export over the files of an earlier one replaces them with a package of its own.
  const HostRun last = Host(export_arguments);
  ASSERT_EQ(last.status, 0) << last.output;
  EXPECT_EQ(last.output.find(main), std::string::npos) << last.output;
  check("after a finished export");
  for (const auto& entry : std::filesystem::directory_iterator(zema))
    EXPECT_NE(entry.path().filename().string()[0], '~') << entry.path();
  for (const auto& entry : std::filesystem::directory_iterator(root_ / "drive/c/saved"))
    EXPECT_EQ(entry.path().extension().string().find('~'), std::string::npos) << entry.path();
}

// A printer add killed at random instants of the driver's set-up, with an owner preset in the
// system install INI and a package named there that gives seven copies: each round leaves no
// printer, or one that the driver's next opening finishes whole (the owner in the job-code
// store, the package's copies, the set-up's mark in printer data).
TEST_F(Zemahost, AKilledPrinterAddIsFinishedByTheNextOpening) {
  ASSERT_EQ(Host("machine init").status, 0);
  ASSERT_EQ(Host("driver install").status, 0);
  ASSERT_EQ(Host("printer add Source").status, 0);
  const std::string leaf = ExportCopiesToDriverFolder(7, "seven");
  ASSERT_FALSE(leaf.empty());

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // The set-up's writes may fall anywhere from the first milliseconds to seconds into the add on
  // a loaded machine: the pause is spread evenly over its orders of magnitude (1 ms to 4 s).
  std::uniform_real_distribution<double> pause_log(std::log(1'000.0), std::log(4'000'000.0));
  const std::string host = std::string(ZEMA_BIN_DIR_PATH) + "/zemahost";
  int finished = 0;
  for (int round = 0; round < 8; ++round) {
    const std::string name = "Floor " + std::to_string(round);
    SCOPED_TRACE(name);
    ASSERT_EQ(Host("install-ini '" + name + "' SetOwnerID 'Ada Owner'").status, 0);
    ASSERT_EQ(Host("install-ini '" + name + "' DefaultZst " + leaf).status, 0);
    std::vector<std::string> words = {host, "--root", root_.string(), "printer", "add", name};
    const pid_t child = SpawnQuiet(std::move(words));
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long long>(std::exp(pause_log(random)))));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (Host("printer list").output.find(name + "\t") == std::string::npos) continue;
    ++finished;
    const HostRun opened = Host("settings '" + name + "' --application");
    EXPECT_EQ(opened.status, 0) << opened.output;
    EXPECT_NE(opened.output.find("copies, collate  7,"), std::string::npos) << opened.output;
    const HostRun data = Host("printer data '" + name + "'");
    EXPECT_NE(data.output.find("BatchInstallDone\tREG_BINARY\t01 00 00 00"), std::string::npos) << data.output;
    EXPECT_EQ(data.output.find("InstallPreparedSection"), std::string::npos) << data.output;
    const HostRun fields = Host("jobcode '" + name + "' list");
    EXPECT_NE(fields.output.find("\"Ada Owner\""), std::string::npos) << fields.output;
    if (HasFailure()) return;
  }
  std::printf("%d of 8 killed adds left a printer to finish\n", finished);
}

// The keys of each section of an INI file on the host.
std::map<std::string, std::set<std::string>> IniKeys(const std::filesystem::path& file) {
  std::map<std::string, std::set<std::string>> keys;
  std::ifstream in(file);
  std::string line, section;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
      section = line.substr(1, line.size() - 2);
    else if (const auto equals = line.find('='); equals != std::string::npos)
      keys[section].insert(line.substr(0, equals));
  }
  return keys;
}

// Where a child process is stopped: before the `count`-th rename that puts a file in place whose
// host path ends with `target`, or just after it.
struct ReplaceStop {
  std::string target;
  int count = 0;  // 0: never; the child runs to its end
  bool after = false;
};

// What a traced child did: the renames that put a file at the stop's target in place (all of them
// for a child that ran to its end), and whether it was killed at the stop.
struct TracedRun {
  int renames = -1;
  bool killed = false;
  bool untraceable = false;  // the machine refused the tracer or the filter: nothing was run
};

// Runs `words` as a child whose renames stop it (a seccomp filter hands each rename to this
// process, its tracer, before the rename runs), and kills it with SIGKILL at `stop`. The kill
// lands on the instant the test names, not on a pause's chance.
TracedRun RenamesUntilKilled(std::vector<std::string> words, const ReplaceStop& stop) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // A child that runs to its end is not checked for leaks: the checker stops the process's
  // threads by tracing them, which its tracer already does.
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry)
    if (std::string(*entry).rfind("ASAN_OPTIONS=", 0) != 0) environment.emplace_back(*entry);
  const char* asan = std::getenv("ASAN_OPTIONS");
  environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "detect_leaks=0");
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_rename, 3, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  const pid_t child = fork();
  if (child < 0) return {};
  if (child == 0) {
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(126);
    raise(SIGSTOP);
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
      _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return {};
  ptrace(PTRACE_SETOPTIONS, child, nullptr,
         PTRACE_O_TRACESECCOMP | PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACECLONE | PTRACE_O_TRACEFORK |
             PTRACE_O_TRACEVFORK | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
  ptrace(PTRACE_CONT, child, nullptr, nullptr);
  // The path a rename puts in place: the second path of rename, the fourth argument of renameat.
  const auto new_path = [](pid_t pid) {
    user_regs_struct regs{};
    ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
    const unsigned long long at = regs.orig_rax == SYS_rename ? regs.rsi : regs.r10;
    std::string path(4096, '\0');
    iovec local{path.data(), path.size()}, remote{reinterpret_cast<void*>(at), path.size()};
    const ssize_t got = process_vm_readv(pid, &local, 1, &remote, 1, 0);
    path.resize(got > 0 ? std::strlen(path.c_str()) : 0);
    return path;
  };
  std::set<pid_t> traced = {child};
  int renames = 0;
  bool killed = false;
  const auto kill_all = [&] {
    for (const pid_t pid : traced) kill(pid, SIGKILL);
    killed = true;
  };
  for (;;) {
    const pid_t pid = waitpid(-1, &status, __WALL);
    if (pid < 0) break;
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      traced.erase(pid);
      if (pid == child) {
        if (WIFEXITED(status) && WEXITSTATUS(status) == 126 && renames == 0) return {-1, false, true};
        break;
      }
      continue;
    }
    if (!WIFSTOPPED(status)) continue;
    traced.insert(pid);
    const int event = status >> 16;
    int deliver = 0;
    if (killed) {
      continue;
    } else if (event == PTRACE_EVENT_SECCOMP) {
      const std::string path = new_path(pid);
      const bool counted = path.size() >= stop.target.size() &&
                           strcasecmp(path.c_str() + path.size() - stop.target.size(), stop.target.c_str()) == 0;
      if (counted && ++renames == stop.count) {
        if (!stop.after) {
          --renames;  // killed before it ran
          kill_all();
          continue;
        }
        // On to the end of the rename, then the kill.
        ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr);
        int ended = 0;
        while (waitpid(pid, &ended, __WALL) == pid && WIFSTOPPED(ended) && WSTOPSIG(ended) != (SIGTRAP | 0x80))
          ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr);
        kill_all();
        continue;
      }
    } else if (event == 0 && WSTOPSIG(status) != SIGTRAP && WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      deliver = WSTOPSIG(status) == SIGSTOP ? 0 : WSTOPSIG(status);  // a signal for the child: handed on
    }
    ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<intptr_t>(deliver)));
  }
  for (int rest = 0; !traced.empty() && rest < 64; ++rest) {  // threads and children not yet reaped
    const pid_t pid = waitpid(-1, &status, __WALL | WNOHANG);
    if (pid <= 0) break;
    traced.erase(pid);
  }
  return {renames, killed};
}

// A printer add killed while it writes the settings INI leaves the file without the printer's
// section or with the whole of it as the set-up writes it (every key an add run to its end
// writes, but for the install stamps that follow the set-up): the set-up's keys go into the file
// in one step. The file changes only when a new one is renamed into its place, so the add is
// killed just before and just after each such rename, which are all the states a kill can leave:
// before the first the section is not there; after it, and at every later kill, it is whole.
TEST_F(Zemahost, AKilledPrinterAddLeavesTheSettingsIniWithoutThePrintersSectionOrWithAllOfIt) {
  ASSERT_EQ(Host("machine init").status, 0);
  ASSERT_EQ(Host("driver install").status, 0);
  ASSERT_EQ(Host("printer add Source").status, 0);
  const std::filesystem::path ini = root_ / "drive/c/_zema/zemacfg.ini";
  std::set<std::string> whole = IniKeys(ini)["Source"];
  for (const char* stamp : {"DrvInstTime", "DrvInstType", "DrvInstVersion", "DrvFirstInstTime"}) whole.erase(stamp);
  ASSERT_GT(whole.size(), 20u);
  const std::string host = std::string(ZEMA_BIN_DIR_PATH) + "/zemahost";
  const auto add = [&](const std::string& name) {
    return std::vector<std::string>{host, "--root", root_.string(), "printer", "add", name};
  };
  const std::string target = "/_zema/zemacfg.ini";
  const TracedRun counted = RenamesUntilKilled(add("Counted"), {target});
  if (counted.untraceable) GTEST_SKIP() << "this machine refuses a traced child its rename filter";
  ASSERT_FALSE(counted.killed);
  const int replaces = counted.renames;
  ASSERT_GE(replaces, 1) << "an add that ran to its end put the settings INI in place";
  for (int count = 1; count <= replaces; ++count) {
    for (const bool after : {false, true}) {
      const std::string name = "Floor " + std::to_string(count) + (after ? " after" : " before");
      SCOPED_TRACE(name);
      const TracedRun run = RenamesUntilKilled(add(name), {target, count, after});
      ASSERT_TRUE(run.killed);
      ASSERT_EQ(run.renames, after ? count : count - 1);
      const auto sections = IniKeys(ini);
      const auto section = sections.find(name);
      if (count == 1 && !after) {
        EXPECT_EQ(section, sections.end()) << "the section before the first replace";
        continue;
      }
      ASSERT_NE(section, sections.end());
      for (const std::string& key : whole) EXPECT_EQ(section->second.count(key), 1u) << key;
      if (HasFailure()) return;
    }
  }
}

// A store the set-up cannot read fails the add, which names it; the printer, added, is set up at
// its next opening once the store is whole again.
TEST_F(Zemahost, APrinterAddNamesTheStoreItCouldNotRead) {
  ASSERT_EQ(Host("machine init").status, 0);
  ASSERT_EQ(Host("driver install").status, 0);
  ASSERT_EQ(Host("printer add First").status, 0);
  const auto hive = root_ / "registry/machine.hive";
  const std::string whole = zema::testing::ReadFileBytes(hive);
  ASSERT_GT(whole.size(), 512u);
  struct Damage {
    const char* what;
    std::vector<size_t> flipped;  // bytes turned over, from the file's start
    size_t cut = 0;               // the file's length when cut short
  };
  const Damage damages[] = {
      {"five bytes of the header", {1, 5, 9, 17, 41}},
      {"five bytes of the key tree", {whole.size() / 6, whole.size() / 5, whole.size() / 4, whole.size() / 3,
                                      whole.size() / 2}},
      {"the file cut short", {}, whole.size() / 2},
  };
  int round = 0;
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    std::string bytes = damage.cut ? whole.substr(0, damage.cut) : whole;
    for (size_t at : damage.flipped) bytes[at] = static_cast<char>(~bytes[at]);
    std::ofstream(hive, std::ios::binary | std::ios::trunc) << bytes;
    const std::string name = "X" + std::to_string(++round);
    const HostRun add = Host("printer add " + name);
    EXPECT_NE(add.status, 0) << add.output;
    EXPECT_NE(add.output.find("the machine's registry hive cannot be read (error 1009: The configuration registry "
                              "database is corrupt.)"),
              std::string::npos)
        << add.output;
    EXPECT_EQ(add.output.find("added and initialised"), std::string::npos) << add.output;
    std::ofstream(hive, std::ios::binary | std::ios::trunc) << whole;
    const HostRun opened = Host("settings " + name + " --application");
    EXPECT_EQ(opened.status, 0) << opened.output;
    EXPECT_NE(Host("printer data " + name).output.find("BatchInstallDone\tREG_BINARY\t01 00 00 00"), std::string::npos);
    const HostRun fields = Host("jobcode " + name + " list");
    EXPECT_NE(fields.output.find("256\tpdl\t\"ZEMA\""), std::string::npos) << fields.output;
  }
}

// A default settings package whose main file changed after its export is refused: the add fails
// and names the package, nothing of the set-up is written (no mark, the install INI still names
// the package, the printer keeps the driver's copies), and the set-up runs at the first opening
// after the package is mended. The same package whole, or without its check (a package of an
// earlier export), sets the printer up.
TEST_F(Zemahost, APrinterAddRefusesAPackageDamagedAfterItsExport) {
  ASSERT_EQ(Host("machine init").status, 0);
  ASSERT_EQ(Host("driver install").status, 0);
  ASSERT_EQ(Host("printer add Source").status, 0);
  const std::string leaf = ExportCopiesToDriverFolder(3, "three");
  ASSERT_FALSE(leaf.empty());
  const auto package = DriverFolder() / leaf;
  const std::string whole = zema::testing::ReadFileBytes(package);
  const auto check = whole.find("PackageCheck=");
  ASSERT_NE(check, std::string::npos) << "the export writes the check";
  const auto copies = whole.find("dmCopies=3");
  ASSERT_NE(copies, std::string::npos);

  struct Damage {
    const char* what;
    std::vector<size_t> flipped;
    size_t cut = 0;
  };
  const Damage damages[] = {
      {"a byte of the copies' key", {copies}},
      {"a byte of the copies' value", {copies + 9}},
      {"the file cut short", {}, whole.size() / 2},
  };
  int round = 0;
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    const std::string name = "Damaged " + std::to_string(++round);
    std::string bytes = damage.cut ? whole.substr(0, damage.cut) : whole;
    for (size_t at : damage.flipped) bytes[at] = static_cast<char>(~bytes[at]);
    std::ofstream(package, std::ios::binary | std::ios::trunc) << bytes;
    ASSERT_EQ(Host("install-ini '" + name + "' DefaultZst " + leaf).status, 0);
    const HostRun add = Host("printer add '" + name + "'");
    EXPECT_NE(add.status, 0) << add.output;
    EXPECT_NE(add.output.find("the default settings package C:\\Windows\\System32\\spool\\drivers\\x64\\3\\" + leaf +
                              " cannot be read"),
              std::string::npos)
        << add.output;
    EXPECT_EQ(add.output.find("added and initialised"), std::string::npos) << add.output;
    const HostRun data = Host("printer data '" + name + "'");
    EXPECT_EQ(data.output.find("BatchInstallDone"), std::string::npos) << data.output;
    EXPECT_NE(Host("install-ini '" + name + "'").output.find("DefaultZst=" + leaf), std::string::npos)
        << "the package is still to be applied";
    EXPECT_EQ(FilesHoldingAll(root_ / "drive/c", {"[" + name + "]", "PackInstallDone=1"}).size(), 0u);
    const HostRun refused = Host("settings '" + name + "' --application");
    EXPECT_EQ(refused.output.find("copies, collate  3,"), std::string::npos) << refused.output;

    std::ofstream(package, std::ios::binary | std::ios::trunc) << whole;
    const HostRun opened = Host("settings '" + name + "' --application");
    EXPECT_EQ(opened.status, 0) << opened.output;
    EXPECT_NE(opened.output.find("copies, collate  3,"), std::string::npos) << opened.output;
    const HostRun mended = Host("printer data '" + name + "'");
    EXPECT_NE(mended.output.find("BatchInstallDone\tREG_BINARY\t01 00 00 00"), std::string::npos) << mended.output;
    EXPECT_EQ(mended.output.find("InstallRefusedPackage"), std::string::npos) << mended.output;
  }

  struct Whole {
    const char* what;
    std::string bytes;
  };
  std::string unchecked = whole;
  unchecked.erase(check, unchecked.find('\n', check) + 1 - check);
  const Whole packages[] = {{"the package as exported", whole}, {"the package without its check", unchecked}};
  for (const Whole& form : packages) {
    SCOPED_TRACE(form.what);
    const std::string name = "Whole " + std::to_string(++round);
    std::ofstream(package, std::ios::binary | std::ios::trunc) << form.bytes;
    ASSERT_EQ(Host("install-ini '" + name + "' DefaultZst " + leaf).status, 0);
    const HostRun add = Host("printer add '" + name + "'");
    EXPECT_EQ(add.status, 0) << add.output;
    const HostRun opened = Host("settings '" + name + "' --application");
    EXPECT_NE(opened.output.find("copies, collate  3,"), std::string::npos) << opened.output;
  }
}

// The names a printer's preset list shows, in list order ("PresetList<row>Name"), from the
// settings INI.
std::vector<std::string> PresetNames(const std::filesystem::path& ini, const std::string& printer) {
  std::map<int, std::string> names;
  const zema::testing::IniSections sections = zema::testing::ReadIni(ini);
  const auto section = sections.find(printer);
  if (section == sections.end()) return {};
  for (const auto& [key, value] : section->second)
    if (key.rfind("PresetList", 0) == 0 && key.size() > 14 && key.substr(key.size() - 4) == "Name" &&
        key.find_first_not_of("0123456789", 10) == key.size() - 4)
      names[std::stoi(key.substr(10))] = value;
  std::vector<std::string> ordered;
  for (const auto& [row, name] : names) ordered.push_back(name);
  return ordered;
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> FolderFiles(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file()) files[entry.path().filename().string()] = zema::testing::ReadFileBytes(entry.path());
  return files;
}

// A package named where its export wrote it takes its preset files from its own folder: one
// whose preset list also names a library, the driver INI behind the Windows folder's macro and
// the settings library itself, with files of those names beside it, leaves every file of the
// driver folder as it was, lists the presets it names (those of the printer it was exported
// from), and the printer's settings open.
TEST_F(Zemahost, APackageListingTheDriversFilesPlacesOnlyItsPresets) {
  ASSERT_EQ(Host("machine init").status, 0);
  ASSERT_EQ(Host("driver install").status, 0);
  ASSERT_EQ(Host("printer add Source").status, 0);
  const std::string main = ExportCopies(3, "hostile");
  ASSERT_FALSE(main.empty());
  const std::filesystem::path package = OnMachine(root_, main);

  // The package as a hostile hand leaves it: no check, and after its presets three entries that
  // name the driver's own files and one of no kind, with files of those names beside it.
  std::string text = zema::testing::ReadFileBytes(package);
  const auto check = text.find("PackageCheck=");
  if (check != std::string::npos) text.erase(check, text.find('\n', check) + 1 - check);
  const auto count_at = text.find("NumDeficonfiles=");
  ASSERT_NE(count_at, std::string::npos) << text;
  const auto count_end = text.find_first_of("\r\n", count_at);
  const int count = std::stoi(text.substr(count_at + 16, count_end - count_at - 16));
  ASSERT_GE(count, 1) << "the source printer lists the driver's presets";
  std::string added = "NumDeficonfiles=" + std::to_string(count + 3);
  const char* hostile[] = {"evil.dll", "%windir%\\zemacfg2.ini", "zemaui.dll"};
  for (int i = 0; i < 3; ++i) added += "\r\nDeficonfiles" + std::to_string(count + 1 + i) + "=" + hostile[i];
  text.replace(count_at, count_end - count_at, added);
  std::ofstream(package, std::ios::binary | std::ios::trunc) << text;
  for (const char* file : {"evil.dll", "zemacfg2.ini", "zemaui.dll"})
    std::ofstream(package.parent_path() / file, std::ios::binary) << "[zemacfg2]\r\nnot the driver's own\r\n";

  const auto ini = root_ / "drive/c/_zema/zemacfg.ini";
  const std::vector<std::string> presets = PresetNames(ini, "Source");
  ASSERT_EQ(presets.size(), static_cast<size_t>(count));
  const std::map<std::string, std::string> before = FolderFiles(DriverFolder());
  ASSERT_EQ(Host("install-ini 'Second Floor' DefaultZst '" + main + "'").status, 0);
  const HostRun add = Host("printer add 'Second Floor'");
  EXPECT_EQ(add.status, 0) << add.output;

  const std::map<std::string, std::string> after = FolderFiles(DriverFolder());
  for (const auto& [name, bytes] : after) {
    const auto was = before.find(name);
    EXPECT_TRUE(was != before.end()) << name << " was added to the driver folder";
    if (was != before.end()) {
      EXPECT_TRUE(was->second == bytes) << name << " was changed";
    }
  }
  EXPECT_EQ(after.size(), before.size());
  EXPECT_EQ(PresetNames(ini, "Second Floor"), presets);
  const HostRun opened = Host("settings 'Second Floor' --application");
  EXPECT_EQ(opened.status, 0) << opened.output;
  EXPECT_NE(opened.output.find("copies, collate  3,"), std::string::npos) << opened.output;
}

// A connection's set-up applies the driver's default settings package as a local printer's does:
// one changed after its export is refused, the add fails and names it, and the connection's
// settings are not written until its first use after the package is mended; a connection added
// with the package whole, or without its check, is set up.
TEST_F(Zemahost, AConnectionAddRefusesAPackageDamagedAfterItsExport) {
  ASSERT_EQ(Host("machine init").status, 0);
  ASSERT_EQ(Host("driver install").status, 0);
  const auto package = DriverFolder() / "ZDEFSETS.ZSB";
  const std::string whole = zema::testing::ReadFileBytes(package);
  const auto check = whole.find("PackageCheck=");
  ASSERT_NE(check, std::string::npos) << "the driver's package carries its check";
  const auto copies = whole.find("dmCopies=1");
  ASSERT_NE(copies, std::string::npos);
  std::string damaged = whole;
  damaged[copies + 9] = '7';
  std::string unchecked = whole;
  unchecked.erase(check, unchecked.find('\n', check) + 1 - check);

  std::ofstream(package, std::ios::binary | std::ios::trunc) << damaged;
  const HostRun refused = Host("printer add '\\\\SRV\\Refused'");
  EXPECT_NE(refused.status, 0) << refused.output;
  EXPECT_NE(refused.output.find("the default settings package C:\\Windows\\System32\\spool\\drivers\\x64\\3\\"
                                "ZDEFSETS.ZSB cannot be read"),
            std::string::npos)
      << refused.output;
  EXPECT_EQ(FilesHoldingAll(root_ / "drive/c", {"Refused]", "DrvInstVersion"}).size(), 0u);
  // Mended, the connection is set up at its next use.
  std::ofstream(package, std::ios::binary | std::ios::trunc) << whole;
  const HostRun used = Host("settings '\\\\SRV\\Refused' --application");
  EXPECT_EQ(used.status, 0) << used.output;
  EXPECT_EQ(FilesHoldingAll(root_ / "drive/c", {"Refused]", "DrvInstVersion"}).size(), 1u);

  struct Whole {
    const char* what;
    std::string bytes;
    const char* name;
  };
  const Whole packages[] = {{"the package as exported", whole, "Whole"},
                            {"the package without its check", unchecked, "Unchecked"}};
  for (const Whole& form : packages) {
    SCOPED_TRACE(form.what);
    std::ofstream(package, std::ios::binary | std::ios::trunc) << form.bytes;
    const HostRun add = Host("printer add '\\\\SRV\\" + std::string(form.name) + "'");
    EXPECT_EQ(add.status, 0) << add.output;
    EXPECT_EQ(add.output.find("cannot be read"), std::string::npos) << add.output;
    EXPECT_EQ(Host("printer data '\\\\SRV\\" + std::string(form.name) + "'").output.find("InstallRefusedPackage"),
              std::string::npos);
    EXPECT_EQ(FilesHoldingAll(root_ / "drive/c", {std::string(form.name) + "]", "DrvInstVersion"}).size(), 1u);
  }
}

// On a terminal server a user's copy of the printer's settings is built from the package the
// printer was set up from: changed after its export, it is refused, the sheet does not open and
// the user's folder keeps no copy; once the package is whole the same user's next opening makes it.
TEST_F(Zemahost, AUsersCopyRefusesAPackageDamagedAfterItsExport) {
  ASSERT_EQ(Host("machine init --terminal-server").status, 0);
  ASSERT_EQ(Host("driver install").status, 0);
  ASSERT_EQ(Host("printer add 'Zema Sample'").status, 0);
  const auto package = DriverFolder() / "ZDEFSETS.ZSB";
  const std::string whole = zema::testing::ReadFileBytes(package);
  const auto copies = whole.find("dmCopies=1");
  ASSERT_NE(copies, std::string::npos);
  std::string damaged = whole;
  damaged[copies + 9] = '7';
  std::ofstream(package, std::ios::binary | std::ios::trunc) << damaged;

  ASSERT_EQ(Host("machine user second --no-admin").status, 0);
  const HostRun refused = Host("settings 'Zema Sample'");
  EXPECT_NE(refused.status, 0) << refused.output;
  EXPECT_TRUE(FilesHoldingAll(root_ / "drive/c/Users/second", {"DrvInstTime"}).empty());
  // The sheet says which package to replace, not that the settings folder cannot be written.
  EXPECT_NE(refused.output.find("ZDEFSETS.ZSB of this printer was changed after it was made"), std::string::npos)
      << refused.output;
  EXPECT_EQ(refused.output.find("settings folder"), std::string::npos) << refused.output;

  std::ofstream(package, std::ios::binary | std::ios::trunc) << whole;
  const HostRun opened = Host("settings 'Zema Sample'");
  EXPECT_EQ(opened.status, 0) << opened.output;
  EXPECT_FALSE(FilesHoldingAll(root_ / "drive/c/Users/second", {"[Zema Sample]", "DrvInstTime"}).empty());
}

}  // namespace
