// What the spooler lets through: printer and driver file names, and the rights of a standard
// user and of an administrator on printers, the server and connections.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "spooler/handle.h"
#include "spooler_fixture.h"

namespace {

using winsim_tests::kDriver;
using winsim_tests::Spooler;

// Tries names, paths and access rights on the simulated spooler and compares each answer with a
// table or a fixed error code. The user's rights come from the machine's profile, which tests
// replace before they open handles. The access tests then look at the mask a handle was granted,
// or at what the spooler lets that handle do. Errors are read with GetLastError straight after the
// refused call, before another call can change them.
class SpoolerRules : public Spooler {
 protected:
  void BecomeStandardUser() {
    winsim::MachineProfile user;
    user.administrator = false;
    machine_.SetProfile(user);
  }
  // Reads the mask kept with the handle. The lookup's result is used unchecked, so pass only a
  // handle that was opened successfully.
  static ACCESS_MASK Granted(HANDLE handle) { return winsim::spooler::GetPrinterHandle(handle)->access; }
};

TEST_F(SpoolerRules, PrinterNamesThatWouldBreakItsFormsAreRefused) {
  struct Case {
    const char16_t* name;
    // 0 means the name is accepted.
    DWORD error;
  };
  // Surrogates have to come in pairs: U+1F5A8 is stored as D83D DDA8 and passes, while the last
  // row ends after a D83D and is refused.
  const Case cases[] = {
      {u"Front desk", 0},
      {u"Caf\u00e9 \U0001F5A8", 0},  // a pair of surrogates is one character
      {u"Front,desk", ERROR_INVALID_PRINTER_NAME},
      {u"Front\\desk", ERROR_INVALID_PRINTER_NAME},
      {u"Lone \xD800 high", ERROR_INVALID_PRINTER_NAME},
      {u"Lone low \xDC00", ERROR_INVALID_PRINTER_NAME},
      {u"Ends high \xD83D", ERROR_INVALID_PRINTER_NAME},
  };
  for (const Case& c : cases) {
    // Narrows each UTF-16 unit to a char, which loses non-ASCII characters; the text serves only
    // as a label in failure messages.
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    HANDLE added = AddPrinter(nullptr, c.name);
    EXPECT_EQ(added != nullptr, c.error == 0);
    if (c.error) {
      EXPECT_EQ(GetLastError(), c.error);
    }
    if (added) {
      // Deleted at once, so the rename below has the name to itself.
      EXPECT_TRUE(DeletePrinter(added));
      ClosePrinter(added);
    }
    // A rename is held to the same rules.
    HANDLE office = Open(u"Office", PRINTER_ALL_ACCESS);
    // Level 2 describes the whole printer, so the driver is named along with the new printer name.
    PRINTER_INFO_2W info{};
    info.pPrinterName = const_cast<LPWSTR>(c.name);
    info.pDriverName = const_cast<LPWSTR>(kDriver);
    EXPECT_EQ(SetPrinterW(office, 2, reinterpret_cast<LPBYTE>(&info), 0) != FALSE, c.error == 0);
    // Puts the old name back after an accepted rename, since the next round opens the printer as
    // Office again. After a refused one the name is still Office.
    info.pPrinterName = const_cast<LPWSTR>(u"Office");
    SetPrinterW(office, 2, reinterpret_cast<LPBYTE>(&info), 0);
    ClosePrinter(office);
  }
}

TEST_F(SpoolerRules, DriverFilesAreFilesOfTheDriverFolder) {
  const auto folder = machine_.root() / "drive/c/Windows/System32/spool/drivers/x64/3";
  std::filesystem::create_directory(folder / "sub.dll");
  // This file really exists, so the refusal of its full path below is due to where it lies and not
  // to its absence. The temporary stream closes it at the end of the statement.
  std::ofstream(machine_.root() / "drive/c/Windows/evil.dll") << "x";
  struct Case {
    const char16_t* driver_path;
    DWORD error;
  };
  // Two kinds of refusal: a path that is not a plain file name or a full path into the driver
  // folder is an invalid parameter, while a well-formed one that names no file there is not found.
  // Letter case makes no difference, as the third row shows.
  const Case cases[] = {
      {u"zemagr.dll", 0},
      {u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zemagr.dll", 0},
      {u"c:\\windows\\system32\\SPOOL\\drivers\\x64\\3\\zemagr.dll", 0},
      {u"..", ERROR_INVALID_PARAMETER},
      {u".", ERROR_INVALID_PARAMETER},
      {u"..\\..\\..\\..\\evil.dll", ERROR_INVALID_PARAMETER},
      {u"C:\\Windows\\evil.dll", ERROR_INVALID_PARAMETER},
      {u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\..\\..\\..\\..\\evil.dll", ERROR_INVALID_PARAMETER},
      {u"sub\\zemagr.dll", ERROR_INVALID_PARAMETER},
      {u"C:zemagr.dll", ERROR_INVALID_PARAMETER},
      {u"zem*.dll", ERROR_INVALID_PARAMETER},
      {u"sub.dll", ERROR_FILE_NOT_FOUND},  // a folder, not a file
      {u"absent.dll", ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.driver_path, c.driver_path + std::char_traits<char16_t>::length(c.driver_path)));
    // Only the driver path varies; the data and configuration files stay the same, so they cannot
    // explain a difference between rows. The three accepted rows add the same driver name again,
    // which has to succeed each time.
    DRIVER_INFO_2W driver{3, const_cast<LPWSTR>(u"Checked"), nullptr, const_cast<LPWSTR>(c.driver_path),
                          const_cast<LPWSTR>(u"model.zcd"), const_cast<LPWSTR>(u"zemaui.dll")};
    BOOL added = AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&driver));
    EXPECT_EQ(added != FALSE, c.error == 0);
    if (!added) {
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
  // Dependent files are held to the same rules.
  DRIVER_INFO_3W driver{};
  driver.pName = const_cast<LPWSTR>(u"Checked");
  driver.pDriverPath = const_cast<LPWSTR>(u"zemagr.dll");
  driver.pDataFile = const_cast<LPWSTR>(u"model.zcd");
  driver.pConfigFile = const_cast<LPWSTR>(u"zemaui.dll");
  // The list holds strings that each end in a null, with one more null after the last: the written
  // \0 ends the second name and the literal's own terminator ends the list.
  driver.pDependentFiles = const_cast<LPWSTR>(u"a.ini\0..\\evil.dll\0");
  EXPECT_FALSE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(SpoolerRules, OpensMapGenericRightsAsTheSpoolerDoes) {
  struct Case {
    const char16_t* name;  // null: the server
    ACCESS_MASK asked;
    ACCESS_MASK administrator;  // what an administrator gets; 0 when refused
    ACCESS_MASK user;           // what a standard user gets
  };
  // A request is granted whole or refused: GENERIC_ALL gives a standard user nothing, not a
  // reduced set. MAXIMUM_ALLOWED asks for whatever the caller may have, so it succeeds for both.
  // Asking for a single right such as WRITE_DAC on a printer also brings PRINTER_ACCESS_USE.
  const Case cases[] = {
      {u"Office", GENERIC_READ, PRINTER_READ, PRINTER_READ},
      {u"Office", GENERIC_WRITE, PRINTER_WRITE, PRINTER_WRITE},
      {u"Office", GENERIC_EXECUTE, PRINTER_EXECUTE, PRINTER_EXECUTE},
      {u"Office", GENERIC_ALL, PRINTER_ALL_ACCESS, 0},
      {u"Office", MAXIMUM_ALLOWED, PRINTER_ALL_ACCESS, PRINTER_READ},
      {u"Office", PRINTER_ACCESS_ADMINISTER, PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE, 0},
      {u"Office", WRITE_DAC, WRITE_DAC | PRINTER_ACCESS_USE, 0},
      {nullptr, GENERIC_READ, SERVER_READ, SERVER_READ},
      {nullptr, GENERIC_WRITE, SERVER_WRITE, 0},
      {nullptr, GENERIC_EXECUTE, SERVER_EXECUTE, SERVER_EXECUTE},
      {nullptr, GENERIC_ALL, SERVER_ALL_ACCESS, 0},
      {nullptr, MAXIMUM_ALLOWED, SERVER_ALL_ACCESS, SERVER_READ},
  };
  for (bool administrator : {true, false}) {
    winsim::MachineProfile profile;
    profile.administrator = administrator;
    // Set before the opens, because the rights are decided for the user of that moment.
    machine_.SetProfile(profile);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (c.name ? "printer" : "server") << " asked 0x" << std::hex << c.asked
                                      << (administrator ? " by an administrator" : " by a user"));
      const ACCESS_MASK expected = administrator ? c.administrator : c.user;
      HANDLE handle = Open(c.name, c.asked);
      EXPECT_EQ(handle != nullptr, expected != 0);
      if (!handle) {
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        // Granted needs an open handle, so a refused row ends here.
        continue;
      }
      // Compared for equality, so a right too many fails as surely as one missing.
      EXPECT_EQ(Granted(handle), expected);
      ClosePrinter(handle);
    }
  }
}

TEST_F(SpoolerRules, QueueCommandsNeedTheRightToAdminister) {
  HANDLE use = Open(u"Office", PRINTER_ACCESS_USE);
  // At level 0 the last argument carries a queue command and no printer information is passed.
  EXPECT_FALSE(SetPrinterW(use, 0, nullptr, PRINTER_CONTROL_PAUSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ClosePrinter(use);
  HANDLE admin = Open(u"Office", PRINTER_ALL_ACCESS);
  for (DWORD command : {PRINTER_CONTROL_PAUSE, PRINTER_CONTROL_RESUME, PRINTER_CONTROL_PURGE})
    EXPECT_TRUE(SetPrinterW(admin, 0, nullptr, command));
  // Full access does not help with an unknown command: the error now concerns the command, not the
  // rights.
  EXPECT_FALSE(SetPrinterW(admin, 0, nullptr, 99));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_COMMAND));
  ClosePrinter(admin);
}

TEST_F(SpoolerRules, OnlyAnAdministratorRemovesTheMachinesConnection) {
  // Adding a printer on a named server leaves a connection that is opened as \\SERVER\Shared.
  HANDLE connection = AddPrinter(u"\\\\SERVER", u"Shared");
  ASSERT_NE(connection, nullptr);
  ClosePrinter(connection);
  BecomeStandardUser();
  EXPECT_FALSE(DeletePrinterConnectionW(const_cast<LPWSTR>(u"\\\\SERVER\\Shared")));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // The refused removal must leave the connection in place, and a standard user can still open it.
  HANDLE still = Open(u"\\\\SERVER\\Shared");
  EXPECT_NE(still, nullptr);
  ClosePrinter(still);
  // The default profile has the administrator's right, so the same removal now succeeds.
  machine_.SetProfile(winsim::MachineProfile{});
  EXPECT_TRUE(DeletePrinterConnectionW(const_cast<LPWSTR>(u"\\\\SERVER\\Shared")));
  // The open returns null once the connection is gone, so there is no handle to close.
  EXPECT_EQ(Open(u"\\\\SERVER\\Shared"), nullptr);
}

}  // namespace
