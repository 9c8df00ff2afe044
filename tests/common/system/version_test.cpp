// The operating-system version tests and the terminal-server test.
#include <gtest/gtest.h>

#include "../driver_machine.h"
#include "system/services.h"

namespace zema {
namespace {

// Checks the operating-system version and terminal-server answers on simulated machines whose
// profile reports a chosen version. The table tests build a fresh machine for each case from
// VersionProfile and compare the answers with the row. Two answers are cached outside the machine
// and outlive it, so the tests of those call SysForgetCachedAnswers before they set up a machine.
winsim::MachineProfile VersionProfile(DWORD major, DWORD minor, BYTE product) {
  winsim::MachineProfile profile;
  profile.major_version = major;
  profile.minor_version = minor;
  profile.product_type = product;
  return profile;
}

struct VersionCase {
  DWORD major;
  DWORD minor;
  BYTE product;
  WORD service_pack;
  int vista;
  int server2003;
  int before_sp4;
  int sp4;
};

// Version 5.2 counts as Server 2003 when the product is a server, not when it is a workstation,
// while 6.0 and 10.0 count even as workstations. The service pack answers concern 5.0: pack 3 is
// before SP4, pack 4 is SP4, and pack 5 is neither.
TEST(SysVersion, TestsFollowTheReportedVersion) {
  const VersionCase cases[] = {
      {5, 0, VER_NT_WORKSTATION, 3, 0, 0, 1, 0}, {5, 0, VER_NT_SERVER, 4, 0, 0, 0, 1},
      {5, 0, VER_NT_WORKSTATION, 5, 0, 0, 0, 0}, {5, 1, VER_NT_WORKSTATION, 2, 0, 0, 0, 0},
      {5, 2, VER_NT_WORKSTATION, 2, 0, 0, 0, 0}, {5, 2, VER_NT_SERVER, 1, 0, 1, 0, 0},
      {6, 0, VER_NT_WORKSTATION, 0, 1, 1, 0, 0}, {10, 0, VER_NT_WORKSTATION, 0, 1, 1, 0, 0},
  };
  for (const auto& c : cases) {
    winsim::MachineProfile profile = VersionProfile(c.major, c.minor, c.product);
    profile.service_pack_major = c.service_pack;
    winsim::testing::TestMachine machine(profile);
    // The product is cast to int because a BYTE would be printed as a character.
    SCOPED_TRACE(::testing::Message() << c.major << "." << c.minor << " product " << int(c.product) << " sp "
                                    << c.service_pack);
    EXPECT_EQ(SysIsVistaOrLater(), c.vista);
    EXPECT_EQ(SysIsServer2003OrLater(), c.server2003);
    EXPECT_EQ(SysIsWin2000BeforeSp4(), c.before_sp4);
    EXPECT_EQ(SysIsWin2000Sp4(), c.sp4);
    OSVERSIONINFOW info;
    ASSERT_TRUE(SysGetVersion(&info));
    // The structure was passed in uninitialised, so the function has to set the size itself: five
    // 4-byte fields and 128 two-byte characters make 20 + 256 = 276.
    EXPECT_EQ(info.dwOSVersionInfoSize, 276u);
    EXPECT_EQ(info.dwMajorVersion, c.major);
  }
}

TEST(SysVersion, PerUserModeKeepsItsFirstAnswer) {
  SysForgetCachedAnswers();
  winsim::MachineProfile nt4;
  nt4.major_version = 4;
  winsim::testing::TestMachine machine(nt4);
  EXPECT_EQ(SysIsPerUserMode(), 0);
  // The new profile would answer 1, as the last check shows, but the 0 learnt under version 4
  // stays until it is forgotten.
  machine.SetProfile(winsim::MachineProfile{});
  EXPECT_EQ(SysIsPerUserMode(), 0);
  SysForgetCachedAnswers();
  EXPECT_EQ(SysIsPerUserMode(), 1);
}

// The terminal-server test of a printer asks the library in the printer's driver folder.
struct TerminalServerCase {
  const char* what;
  DWORD major;
  DWORD minor;
  BYTE product;
  // Set in the machine's profile. It decides the answer in the rows where the library is installed
  // and asked; without the library, Server 2003 answers 0 even when this is true.
  bool terminal_server;
  bool library_installed;
  bool give_printer;
  int expected;
};

TEST(SysTerminalServer, AsksTheDriverFoldersLibraryFromServer2003On) {
  const TerminalServerCase cases[] = {
      {"server 2003, library says yes", 5, 2, VER_NT_SERVER, true, true, true, 1},
      {"server 2003, library says no", 5, 2, VER_NT_SERVER, false, true, true, 0},
      {"server 2003 without the library", 5, 2, VER_NT_SERVER, true, false, true, 0},
      {"current system, library says yes", 10, 0, VER_NT_WORKSTATION, true, true, true, 1},
      // Before Server 2003 or without a printer the system's suite mask answers; terminal
      // services are part of every such system.
      {"xp without the library", 5, 1, VER_NT_WORKSTATION, false, false, true, 1},
      {"no printer", 10, 0, VER_NT_WORKSTATION, false, false, false, 1},
  };
  for (const auto& c : cases) {
    winsim::MachineProfile profile = VersionProfile(c.major, c.minor, c.product);
    profile.terminal_server = c.terminal_server;
    testing::DriverMachine machine(CoreVariant::Ui, profile);
    ASSERT_TRUE(machine.InstallDriver());
    HANDLE printer = machine.AddPrinter();
    ASSERT_NE(printer, nullptr);
    // The library goes into the driver folder, so the driver is installed before it. If it was not
    // built, the skip ends the whole test, not just this case.
    if (c.library_installed && !machine.InstallStandIn("orvtse.dll")) GTEST_SKIP() << "orvtse.dll is not built";
    EXPECT_EQ(SysIsTerminalServer(c.give_printer ? printer : nullptr), c.expected) << c.what;
    const char16_t* driver_file = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zemagr.dll";
    EXPECT_EQ(SysIsTerminalServerFor(c.give_printer ? printer : nullptr, driver_file), c.expected) << c.what;
  }
}

TEST(SysTerminalServer, TheCachedAnswerIsTheFirstOneWhateverPrinterIsAsked) {
  SysForgetCachedAnswers();
  winsim::MachineProfile profile;
  profile.terminal_server = true;
  testing::DriverMachine machine(CoreVariant::Ui, profile);
  ASSERT_TRUE(machine.InstallDriver());
  HANDLE printer = machine.AddPrinter();
  if (!machine.InstallStandIn("orvtse.dll")) GTEST_SKIP() << "orvtse.dll is not built";
  EXPECT_EQ(SysIsTerminalServerCached(printer), 1);
  std::filesystem::remove(machine.DriverFolder() / "orvtse.dll");
  // With the library gone a fresh query answers 0, while the cached one keeps its 1.
  EXPECT_EQ(SysIsTerminalServer(printer), 0);
  EXPECT_EQ(SysIsTerminalServerCached(printer), 1);
  EXPECT_EQ(SysIsTerminalServerCachedFor(nullptr, nullptr), 1);
  // Drops the cached 1 so that it does not reach a later test in the same process.
  SysForgetCachedAnswers();
}

}  // namespace
}  // namespace zema
