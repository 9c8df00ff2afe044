// The spooler routes document properties, device capabilities and printer events to the printer
// driver's configuration library.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "winsim/testing.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace {

// Runs the print API against a driver whose configuration library is a real loadable library, and
// checks that the driver's answers come back through the spooler. The fixture installs the driver
// and one printer, "Office", on a simulated machine, and the tests then reach that printer by name
// or by handle. What happened inside the library is read from two text logs under the machine's
// root, one for printer events and one for sheets shown. Clicks on sheets are queued beforehand,
// because the call that shows a sheet returns once it is closed.
class Routing : public ::testing::Test {
 protected:
  void SetUp() override {
    auto folder = machine_.root() / "drive/c/Windows/System32/spool/drivers/x64/3";
    // The configuration library has to be loadable, so a built one is copied in; the other two
    // driver files need no more than to exist and hold a single byte.
    std::filesystem::copy_file(ZEMA_TEST_CONFIG_LIBRARY, folder / "ZEMAUI.DLL");
    for (const char* file : {"zemagr.dll", "model.zcd"}) std::ofstream(folder / file) << "x";
    DRIVER_INFO_2W driver{3, const_cast<LPWSTR>(u"Routed"), nullptr, const_cast<LPWSTR>(u"zemagr.dll"),
                          const_cast<LPWSTR>(u"model.zcd"), const_cast<LPWSTR>(u"zemaui.dll")};
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&driver)));
    PRINTER_INFO_2W info{};
    info.pPrinterName = const_cast<LPWSTR>(u"Office");
    info.pDriverName = const_cast<LPWSTR>(u"Routed");
    info.pPortName = const_cast<LPWSTR>(u"LPT1:");
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(h, nullptr);
    // Closing the handle leaves the printer installed, so the tests can open it again with the
    // rights they need.
    ClosePrinter(h);
  }

  // A log that was never created reads as an empty string, because the failed open leaves nothing
  // to copy.
  std::string Events() {
    std::ifstream in(machine_.root() / "events.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  winsim::testing::TestMachine machine_;
};

TEST_F(Routing, AddAndDeleteSendTheirEvents) {
  // The fixture's AddPrinterW has already run, so its event is in the log before this test does
  // anything.
  EXPECT_EQ(Events(), "3 Office\n");  // PRINTER_EVENT_INITIALIZE
  HANDLE h = nullptr;
  // Deleting needs more than the right to print, so the handle asks for full access.
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &h, &all));
  ASSERT_TRUE(DeletePrinter(h));
  ClosePrinter(h);
  EXPECT_EQ(Events(), "3 Office\n4 Office\n");  // then PRINTER_EVENT_DELETE
}

TEST_F(Routing, DocumentPropertiesAsksTheDriver) {
  // With mode 0 and no buffers the call returns the bytes a devmode needs: the public structure
  // plus the 8 private bytes of this driver.
  LONG size = DocumentPropertiesW(nullptr, nullptr, const_cast<LPWSTR>(u"Office"), nullptr, nullptr, 0);
  ASSERT_EQ(size, static_cast<LONG>(sizeof(DEVMODEW) + 8));
  std::vector<BYTE> out(size);
  // The input has a public part alone, with dmDriverExtra left at 0. The output still reports 8
  // private bytes, so the driver built a full devmode and took the copies from the input.
  DEVMODEW in{};
  in.dmSize = sizeof in;
  in.dmCopies = 3;
  auto* devmode = reinterpret_cast<DEVMODEW*>(out.data());
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, const_cast<LPWSTR>(u"Office"), devmode, &in, DM_IN_BUFFER | DM_OUT_BUFFER),
            IDOK);
  EXPECT_EQ(std::u16string(devmode->dmDeviceName), u"Office");
  EXPECT_EQ(devmode->dmCopies, 3);
  EXPECT_EQ(devmode->dmDriverExtra, 8);

  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, const_cast<LPWSTR>(u"Nobody"), nullptr, nullptr, 0), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  // Without an output devmode the advanced call is a size query too and gives the same number.
  EXPECT_EQ(AdvancedDocumentPropertiesW(nullptr, nullptr, const_cast<LPWSTR>(u"Office"), nullptr, nullptr), size);
}

// Without a devmode of the caller's the driver is handed the user's default devmode, when the
// user stored one, with and without a sheet; a devmode the caller passes is the one used.
TEST_F(Routing, DocumentPropertiesStartsFromTheUsersDefaultDevmode) {
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &h, nullptr));
  // Here the handle names the printer and the name argument stays null.
  const LONG size = DocumentPropertiesW(nullptr, h, nullptr, nullptr, nullptr, 0);
  ASSERT_EQ(size, static_cast<LONG>(sizeof(DEVMODEW) + 8));
  DEVMODEW stored{};
  stored.dmSize = sizeof stored;
  // Copies 3 with vertical duplex differ from both the caller's devmode below (4 and 0) and a
  // zeroed buffer, so the result shows which devmode the driver was given.
  stored.dmFields = DM_COPIES | DM_DUPLEX;
  stored.dmCopies = 3;
  stored.dmDuplex = DMDUP_VERTICAL;
  PRINTER_INFO_9W preferences{&stored};
  // Level 9 holds the current user's default devmode, apart from the printer-wide one of level 8.
  ASSERT_TRUE(SetPrinterW(h, 9, reinterpret_cast<LPBYTE>(&preferences), 0));
  EXPECT_EQ(DocumentPropertiesW(nullptr, h, nullptr, nullptr, nullptr, 0), size) << "a size query takes no devmode";

  DEVMODEW given{};
  given.dmSize = sizeof given;
  given.dmCopies = 4;
  struct Case {
    const char* what;
    DEVMODEW* input;
    short copies;
    short duplex;
  } cases[] = {{"none given", nullptr, 3, DMDUP_VERTICAL}, {"one given", &given, 4, 0}};
  for (const Case& c : cases) {
    // A new zeroed buffer per case, so that nothing from the previous case can pass for an answer.
    std::vector<BYTE> out(static_cast<size_t>(size));
    auto* devmode = reinterpret_cast<DEVMODEW*>(out.data());
    // DM_IN_BUFFER is set when there is an input devmode; without it the stored default is
    // expected to step in.
    const DWORD mode = DM_OUT_BUFFER | (c.input ? DM_IN_BUFFER : 0);
    ASSERT_EQ(DocumentPropertiesW(nullptr, h, nullptr, devmode, c.input, mode), IDOK) << c.what;
    EXPECT_EQ(devmode->dmCopies, c.copies) << c.what;
    // The sheet starts from the same devmode (its OK keeps all but the copies).
    winsim::testing::ResetUserScript();
    winsim::testing::QueueUiActions({winsim::testing::ui::Click(IDOK)});
    ASSERT_EQ(DocumentPropertiesW(nullptr, h, nullptr, devmode, c.input, mode | DM_IN_PROMPT), IDOK) << c.what;
    // Duplex is the field compared here, because OK on the fixture's sheet puts its own number in
    // the copies.
    EXPECT_EQ(devmode->dmDuplex, c.duplex) << c.what;
  }
  // Setting level 9 with a null devmode removes the user's default, so the next call has none to
  // start from.
  preferences.pDevMode = nullptr;
  ASSERT_TRUE(SetPrinterW(h, 9, reinterpret_cast<LPBYTE>(&preferences), 0));
  std::vector<BYTE> out(static_cast<size_t>(size));
  ASSERT_EQ(DocumentPropertiesW(nullptr, h, nullptr, reinterpret_cast<DEVMODEW*>(out.data()), nullptr, DM_OUT_BUFFER),
            IDOK);
  EXPECT_EQ(reinterpret_cast<DEVMODEW*>(out.data())->dmCopies, 0) << "removed: the driver is given none";
  ClosePrinter(h);
}

TEST_F(Routing, APrinterAddedWithoutADevmodeTakesTheDriverDefault) {
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &h, nullptr));
  DWORD needed = 0;
  // This call is made for the size alone and is expected to fail, so its result isn't checked.
  GetPrinterW(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> block(needed);
  ASSERT_TRUE(GetPrinterW(h, 2, block.data(), needed, &needed));
  const DEVMODEW* devmode = reinterpret_cast<PRINTER_INFO_2W*>(block.data())->pDevMode;
  ASSERT_NE(devmode, nullptr);
  EXPECT_EQ(std::u16string(devmode->dmDeviceName), u"Office");
  // The fixture passed no devmode to AddPrinterW, so the 2 copies and 8 private bytes can come
  // from nowhere but the driver's default.
  EXPECT_EQ(devmode->dmCopies, 2);
  EXPECT_EQ(devmode->dmDriverExtra, 8);
  ClosePrinter(h);
}

// The bytes of the devmode a printer-info record at `level` of the handle's printer holds;
// empty when it holds none.
std::vector<BYTE> StoredDevmode(HANDLE h, DWORD level) {
  DWORD needed = 0;
  GetPrinterW(h, level, nullptr, 0, &needed);
  std::vector<BYTE> block(needed);
  // An unknown size or a failed read counts as no devmode, so callers that rely on a stored one
  // should check for an empty result first.
  if (!needed || !GetPrinterW(h, level, block.data(), needed, &needed)) return {};
  // Levels 8 and 9 are both a structure of one devmode pointer, so a single cast serves the two.
  const DEVMODEW* devmode = level == 2 ? reinterpret_cast<PRINTER_INFO_2W*>(block.data())->pDevMode
                                       : reinterpret_cast<PRINTER_INFO_9W*>(block.data())->pDevMode;
  if (!devmode) return {};
  const auto* bytes = reinterpret_cast<const BYTE*>(devmode);
  // The bytes are copied out because the pointer leads into the local block. Public and private
  // parts are both taken, so a comparison also notices a change in the driver's private bytes.
  return {bytes, bytes + devmode->dmSize + devmode->dmDriverExtra};
}

// A caller's devmode is read only within the sizes a devmode of the printer's driver can have:
// one whose sizes lie about its buffer (held here in a block of exactly the bytes it really has,
// so that a read past it shows under the address sanitizer) is refused with
// ERROR_INVALID_PARAMETER by SetPrinterW levels 2, 8 and 9, OpenPrinterW's defaults and
// AddPrinterW, and whatever the printer had stored stays. A devmode of the driver's own size
// is taken at every entry.
TEST_F(Routing, ADevmodeWhoseSizesLieIsRefusedAtEveryEntryAndTheStoredOnesKept) {
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &h, &all));
  constexpr WORD kDriverExtra = 8;  // the private part of the fixture driver's devmode
  // The block has the driver's true size whatever the header claims; size and extra go into the
  // header fields and don't change the allocation.
  const auto devmode = [](WORD size, WORD extra, short copies) {
    std::vector<BYTE> bytes(sizeof(DEVMODEW) + kDriverExtra, 0);
    auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
    dm->dmSize = size;
    dm->dmDriverExtra = extra;
    dm->dmFields = DM_COPIES;
    dm->dmCopies = copies;
    return bytes;
  };
  auto user = devmode(sizeof(DEVMODEW), kDriverExtra, 4);
  PRINTER_INFO_9W user_info{reinterpret_cast<DEVMODEW*>(user.data())};
  ASSERT_TRUE(SetPrinterW(h, 9, reinterpret_cast<LPBYTE>(&user_info), 0));
  // Snapshots in the order level 2, 8, 9, taken once the user's devmode is set, so all three
  // entries have a known state to be compared with later.
  const std::vector<BYTE> kept[] = {StoredDevmode(h, 2), StoredDevmode(h, 8), StoredDevmode(h, 9)};
  ASSERT_FALSE(kept[0].empty());
  // Level 9 gives back the caller's bytes unchanged, private part included.
  ASSERT_EQ(kept[2], user);

  struct Case {
    const char* what;
    WORD size;
    WORD extra;
  };
  // The block really holds sizeof(DEVMODEW) + 8 bytes. The first three cases claim far more, and
  // the last claims one byte too many, which catches a bound that is off by one. The size of 40
  // errs the other way: it ends inside the 64-byte device name, so dmFields lies outside the
  // claimed public part.
  const Case cases[] = {
      {"a private part of 60000 bytes", sizeof(DEVMODEW), 60000},
      {"a private part of 65535 bytes", sizeof(DEVMODEW), 0xFFFF},
      {"a public part of 65535 bytes", 0xFFFF, kDriverExtra},
      {"a public part under dmFields", 40, kDriverExtra},
      {"a private part one byte past the driver's", sizeof(DEVMODEW), kDriverExtra + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Copies 9 differs from the stored 4, so a devmode taken by mistake would show in the
    // comparison at the end of the loop.
    auto bad = devmode(c.size, c.extra, 9);
    auto* dm = reinterpret_cast<DEVMODEW*>(bad.data());
    PRINTER_INFO_9W info{dm};
    for (DWORD level : {8u, 9u}) {
      SCOPED_TRACE("level " + std::to_string(level));
      // Clearing the last error first means the code checked below was set by this call and isn't
      // left from the one before.
      SetLastError(0);
      EXPECT_FALSE(SetPrinterW(h, level, reinterpret_cast<LPBYTE>(&info), 0));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    {
      SCOPED_TRACE("level 2");
      DWORD needed = 0;
      GetPrinterW(h, 2, nullptr, 0, &needed);
      // The record is read from the printer itself, so its names are valid and the devmode is what
      // the call has to object to.
      std::vector<BYTE> record(needed);
      ASSERT_TRUE(GetPrinterW(h, 2, record.data(), needed, &needed));
      auto* info2 = reinterpret_cast<PRINTER_INFO_2W*>(record.data());
      info2->pDevMode = dm;
      info2->pComment = const_cast<LPWSTR>(u"changed with a lying devmode");
      SetLastError(0);
      EXPECT_FALSE(SetPrinterW(h, 2, record.data(), 0));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    {
      SCOPED_TRACE("OpenPrinterW");
      // The access asked for is the plain right to print, so the refusal can't be taken for a
      // missing right.
      PRINTER_DEFAULTSW defaults{nullptr, dm, PRINTER_ACCESS_USE};
      HANDLE opened = nullptr;
      SetLastError(0);
      EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &opened, &defaults));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
      if (opened) ClosePrinter(opened);
    }
    {
      SCOPED_TRACE("AddPrinterW");
      PRINTER_INFO_2W added{};
      added.pPrinterName = const_cast<LPWSTR>(u"Lied To");
      added.pDriverName = const_cast<LPWSTR>(u"Routed");
      added.pPortName = const_cast<LPWSTR>(u"LPT1:");
      added.pDevMode = dm;
      SetLastError(0);
      HANDLE made = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&added));
      EXPECT_EQ(made, nullptr);
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
      // If the printer was created after all, it is removed, so that the next case doesn't fail on
      // a name already in use and hide its own result.
      if (made) {
        DeletePrinter(made);
        ClosePrinter(made);
      }
    }
    // Compared after all the refused calls of the case, so a devmode stored by a call that still
    // reported failure is caught as well.
    EXPECT_EQ(StoredDevmode(h, 2), kept[0]);
    EXPECT_EQ(StoredDevmode(h, 8), kept[1]);
    EXPECT_EQ(StoredDevmode(h, 9), kept[2]);
  }

  // The driver's own size is taken everywhere.
  auto good = devmode(sizeof(DEVMODEW), kDriverExtra, 6);
  auto* dm = reinterpret_cast<DEVMODEW*>(good.data());
  PRINTER_INFO_9W info{dm};
  // Same block and same builder as the refused ones, now with true sizes, which shows that it was
  // the sizes that were refused.
  EXPECT_TRUE(SetPrinterW(h, 8, reinterpret_cast<LPBYTE>(&info), 0));
  EXPECT_EQ(StoredDevmode(h, 8), good);
  PRINTER_DEFAULTSW defaults{nullptr, dm, PRINTER_ACCESS_USE};
  HANDLE opened = nullptr;
  EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &opened, &defaults));
  if (opened) ClosePrinter(opened);
  ClosePrinter(h);
}

TEST_F(Routing, DeviceCapabilitiesAsksTheDriver) {
  // The three indexes get three different answers, so the index must have reached the driver; -1
  // is its answer for the staple query.
  EXPECT_EQ(DeviceCapabilitiesW(u"Office", u"LPT1:", DC_COPIES, nullptr, nullptr), 99);
  EXPECT_EQ(DeviceCapabilitiesW(u"Office", u"LPT1:", DC_VERSION, nullptr, nullptr), 0x401);
  EXPECT_EQ(DeviceCapabilitiesW(u"Office", u"LPT1:", DC_STAPLE, nullptr, nullptr), -1);
}

}  // namespace

namespace {

// Reads the log of sheets shown. No file means no sheet was opened and gives an empty string,
// which one test relies on.
std::string SheetLog(const winsim::testing::TestMachine& machine) {
  std::ifstream in(machine.root() / "sheets.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// DM_IN_PROMPT shows the driver's document sheets through the common property-sheet component:
// OK answers IDOK with the devmode the sheet made, Cancel answers IDCANCEL and leaves it.
TEST_F(Routing, DocumentPropertiesWithAPromptShowsTheDriversSheets) {
  const LONG size = DocumentPropertiesW(nullptr, nullptr, const_cast<LPWSTR>(u"Office"), nullptr, nullptr, 0);
  ASSERT_GT(size, 0);
  DEVMODEW in{};
  in.dmSize = sizeof in;
  in.dmCopies = 2;
  // The input asks for 2 copies. OK must return the sheet's own 7, and Cancel must leave the
  // zeroed output at 0, so neither the input nor the sheet's value may leak into it.
  struct Case {
    const char* what;
    int button;
    LONG answer;
    short copies;
  } cases[] = {{"ok", IDOK, IDOK, 7}, {"cancel", IDCANCEL, IDCANCEL, 0}};
  for (const Case& c : cases) {
    // The script is emptied for each case, so a click left by a failed case can't answer the next
    // sheet.
    winsim::testing::ResetUserScript();
    winsim::testing::QueueUiActions({winsim::testing::ui::Click(c.button)});
    std::vector<BYTE> out(static_cast<size_t>(size));
    auto* devmode = reinterpret_cast<DEVMODEW*>(out.data());
    EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, const_cast<LPWSTR>(u"Office"), devmode, &in,
                                  DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER),
              c.answer)
        << c.what;
    EXPECT_EQ(devmode->dmCopies, c.copies) << c.what;
    EXPECT_TRUE(winsim::testing::UiScriptErrors().empty()) << c.what;
    // The advanced sheet is the same sheet; it answers 1 for OK and 0 for Cancel.
    winsim::testing::QueueUiActions({winsim::testing::ui::Click(c.button)});
    EXPECT_EQ(AdvancedDocumentPropertiesW(nullptr, nullptr, const_cast<LPWSTR>(u"Office"), devmode, &in),
              c.answer == IDOK ? 1 : 0)
        << c.what;
  }
  // The sheets see the prompt and output modes and the size of the caller's buffer.
  const std::string shown = "document mode=" + std::to_string(DM_IN_PROMPT | DM_OUT_BUFFER) + " size=" + std::to_string(size) + "\n";
  EXPECT_EQ(SheetLog(machine_), shown + shown + shown + shown);
}

// The printer's sheets come from DrvDevicePropertySheets; a handle that may not administer the
// printer shows them without permission.
TEST_F(Routing, PrinterPropertiesShowsTheDevicesSheets) {
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
  // The order matters, because the log is compared as a whole: full access gives flags 0 on the
  // first line, and use access gives DPS_NOPERMISSION on the second.
  for (PRINTER_DEFAULTSW* rights : {&admin, &use}) {
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &h, rights));
    winsim::testing::ResetUserScript();
    winsim::testing::QueueUiActions({winsim::testing::ui::Click(IDOK)});
    EXPECT_TRUE(PrinterProperties(nullptr, h));
    ClosePrinter(h);
  }
  EXPECT_EQ(SheetLog(machine_), "device flags=0\ndevice flags=" + std::to_string(DPS_NOPERMISSION) + "\n");
  EXPECT_FALSE(PrinterProperties(nullptr, nullptr));
}

// A configuration library without the sheet exports: both calls fail with ERROR_PROC_NOT_FOUND
// and show nothing.
TEST_F(Routing, ADriverWithoutSheetsAnswersAClearFailure) {
  auto folder = machine_.root() / "drive/c/Windows/System32/spool/drivers/x64/3";
  std::filesystem::copy_file(ZEMA_TEST_BARE_CONFIG_LIBRARY, folder / "BAREUI.DLL");
  // The driver shares zemagr.dll and model.zcd with the fixture's driver and differs in its
  // configuration library.
  DRIVER_INFO_2W driver{3, const_cast<LPWSTR>(u"Bare"), nullptr, const_cast<LPWSTR>(u"zemagr.dll"),
                        const_cast<LPWSTR>(u"model.zcd"), const_cast<LPWSTR>(u"bareui.dll")};
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&driver)));
  PRINTER_INFO_2W info{};
  info.pPrinterName = const_cast<LPWSTR>(u"Plain");
  info.pDriverName = const_cast<LPWSTR>(u"Bare");
  info.pPortName = const_cast<LPWSTR>(u"LPT1:");
  // Adding the printer works without the sheet exports; they are missed when a sheet is asked for.
  HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(h, nullptr);
  winsim::testing::ResetUserScript();
  EXPECT_EQ(DocumentPropertiesW(nullptr, h, nullptr, nullptr, nullptr, DM_IN_PROMPT), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_FALSE(PrinterProperties(nullptr, h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  // An empty log confirms that neither call got as far as a sheet.
  EXPECT_EQ(SheetLog(machine_), "");
  ClosePrinter(h);
}

}  // namespace
