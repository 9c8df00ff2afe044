// DrvPrinterEvent and DrvUpgradePrinter through the loaded library: each event's answer and what
// it leaves in printer data and the settings INI, run as the spooler with the client's identity
// restored before it returns.
#include <filesystem>
#include <fstream>

#include "../ui_library.h"
#include "context/context_open.h"
#include "storage/paths.h"
#include "winsim/spooler.h"
#include "winsim/testing_files.h"
#include "winsim/testing_spooler.h"

namespace zema::testing {
namespace {

// Unescaped this is \\PRINTSRV\Shared, the server and printer name that the connection test
// registers separately.
constexpr char16_t kServerPrinter[] = u"\\\\PRINTSRV\\Shared";

class PrinterEvents : public UiLibraryTest {
 protected:
  // Every event of these tests goes through here, so the check that the thread no longer runs as
  // the spooler follows each call, failed ones included. It is non-fatal and the answer still
  // reaches the test.
  BOOL Event(int event, const char16_t* name = kSamplePrinter) {
    const BOOL result = ui_.event(const_cast<LPWSTR>(name), event, 0, 0);
    EXPECT_FALSE(winsim::testing::ThreadRunsAsSpooler()) << "the client's identity is back";
    return result;
  }

  std::filesystem::path DriverIni() { return machine_.DriverFolder() / "zemacfg2.ini"; }
  // A file that cannot be opened reads as an empty string, so a test that expects a key to be gone
  // should also look for one that stays.
  std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(PrinterEvents, OtherEventsAnswerTrueAndDoNothing) {
  // Removes what the printer's set-up stored, so that the value coming back would betray an
  // initialisation.
  DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"ZEMAPrinterName"));
  for (int event : {PRINTER_EVENT_CACHE_REFRESH, PRINTER_EVENT_CACHE_DELETE, PRINTER_EVENT_ATTRIBUTES_CHANGED, 99})
    EXPECT_TRUE(Event(event)) << event;
  EXPECT_EQ(PrinterText(u"ZEMAPrinterName"), u"");
}

struct PrinterGoneCase {
  int event;
  BOOL result;
};

TEST_F(PrinterEvents, APrinterThatCannotBeOpenedFailsOnlyTheEventsThatInitialise) {
  const PrinterGoneCase cases[] = {{PRINTER_EVENT_ADD_CONNECTION, FALSE},
                                   {PRINTER_EVENT_DELETE_CONNECTION, TRUE},
                                   {PRINTER_EVENT_INITIALIZE, FALSE},
                                   {PRINTER_EVENT_DELETE, TRUE}};
  // The two deletion events answer TRUE even without a printer to open, while adding a connection
  // and initialising fail.
  for (const auto& c : cases) EXPECT_EQ(Event(c.event, u"No Such Printer"), c.result) << c.event;
}

TEST_F(PrinterEvents, InitialiseSetsUpAPrinterOnlyUntilABatchInstallDidIt) {
  DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"ZEMAPrinterName"));
  EXPECT_TRUE(Event(PRINTER_EVENT_INITIALIZE));
  EXPECT_EQ(PrinterText(u"ZEMAPrinterName"), kSamplePrinter);

  DWORD done = 1;
  // From here on the event still answers TRUE but leaves the printer alone, so the deleted name
  // stays empty.
  SetPrinterDataW(printer_, const_cast<LPWSTR>(u"BatchInstallDone"), REG_DWORD, reinterpret_cast<BYTE*>(&done),
                  sizeof done);
  DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"ZEMAPrinterName"));
  EXPECT_TRUE(Event(PRINTER_EVENT_INITIALIZE));
  EXPECT_EQ(PrinterText(u"ZEMAPrinterName"), u"");
}

struct PopupCase {
  const char* text;
  DWORD value;
};

// A printer's set-up writes several hundred keys of the settings INI: the file is put in place a
// handful of times over the whole add, not once per key.
TEST_F(PrinterEvents, AddingAPrinterReplacesTheSettingsIniAHandfulOfTimes) {
  char16_t ini[MAX_PATH] = {};
  ASSERT_TRUE(PathGetSettingsIniOf(ini, MAX_PATH, 0, printer_));
  std::u16string key(ini);
  for (char16_t& c : key) c = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
  // Counting covers the add alone. The counts are copied before it is switched off, and it is
  // switched off before the first check that could end the test.
  winsim::testing::CountFileWrites(true);
  HANDLE second = machine_.AddPrinter(u"Second Desk");
  const auto counts = winsim::testing::FileWriteCounts();
  winsim::testing::CountFileWrites(false);
  ASSERT_NE(second, nullptr);
  ClosePrinter(second);
  // The key was built from the sample printer's path, yet the writes come from adding the second
  // one: both keep their settings in the same INI.
  const auto written = counts.find(key);
  ASSERT_NE(written, counts.end()) << "the add wrote the settings INI";
  EXPECT_LE(written->second, 4);
}

TEST_F(PrinterEvents, InitialiseTakesThePopUpSettingOfTheDriverIniIntoPrinterData) {
  // Text that does not start with a number, and empty text, are stored as 0.
  const PopupCase cases[] = {{"12", 12}, {"x1", 0}, {"", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Opening the stream truncates the file, so each case starts with its key in place again
    // although the event before it removed that key. The temporary closes before the event reads
    // the file.
    std::ofstream(DriverIni()) << "[Zema Sample]\nUserCustomizePopup=" << c.text << "\nOther=1\n";
    EXPECT_TRUE(Event(PRINTER_EVENT_INITIALIZE));
    // Differs from the expected values, so a 0 found afterwards was really read from printer data.
    DWORD value = 0xFFFF;
    EXPECT_TRUE(PrinterNumber(u"UserCustomizePopup", &value));
    EXPECT_EQ(value, c.value);
    const std::string ini = ReadFile(DriverIni());
    // The setting is moved, not copied: its line leaves the driver INI while the neighbouring key
    // stays.
    EXPECT_EQ(ini.find("UserCustomizePopup"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Other=1"), std::string::npos) << ini;
  }
}

TEST_F(PrinterEvents, AConnectionIsAddedAndDeletedWithItsUserSettings) {
  // The server and the printer name are given apart here, and the connection is later opened by
  // the two joined, as in kServerPrinter.
  PRINTER_INFO_2W info{};
  info.pServerName = const_cast<LPWSTR>(u"\\\\PRINTSRV");
  info.pPrinterName = const_cast<LPWSTR>(u"Shared");
  info.pDriverName = const_cast<LPWSTR>(kSampleDriver);
  info.pPortName = const_cast<LPWSTR>(u"LPT1:");
  info.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
  info.pDatatype = const_cast<LPWSTR>(u"RAW");
  HANDLE shared = AddPrinterW(const_cast<LPWSTR>(u"\\\\PRINTSRV"), 2, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(shared, nullptr) << GetLastError();
  ClosePrinter(shared);
  EXPECT_TRUE(Event(PRINTER_EVENT_ADD_CONNECTION, kServerPrinter));

  // The user's settings of the connection forget the batch install and the installed version.
  HANDLE connection = machine_.OpenPrinter(kServerPrinter);
  ASSERT_NE(connection, nullptr);
  // Opened only to learn which INI and which section belong to this user's connection. Both are
  // kept as strings before the context is closed.
  DriverContext* context = ContextOpen(connection, connection, kClassSheets);
  ASSERT_NE(context, nullptr);
  const std::u16string ini = PathGetSettingsIni(context), section = ContextGetPrinterSection(context);
  ContextClose(context);
  // The settings folder as the installation makes it.
  const std::u16string folder = ini.substr(0, ini.rfind(u'\\'));
  CreateDirectoryW(folder.c_str(), nullptr);
  // Gives the deletion something to reset: afterwards the batch install reads 0 and the version is
  // empty.
  ASSERT_TRUE(WritePrivateProfileStringW(section.c_str(), u"BatchInstallDone", u"1", ini.c_str()));
  WritePrivateProfileStringW(section.c_str(), u"DrvInstVersion", u"9.01", ini.c_str());
  EXPECT_TRUE(Event(PRINTER_EVENT_DELETE_CONNECTION, kServerPrinter));
  char16_t text[32] = {};
  GetPrivateProfileStringW(section.c_str(), u"BatchInstallDone", u"none", text, 32, ini.c_str());
  EXPECT_EQ(std::u16string(text), u"0");
  // The default "none" tells a missing key from an empty one, so reading an empty text means the
  // key is still there without a value.
  GetPrivateProfileStringW(section.c_str(), u"DrvInstVersion", u"none", text, 32, ini.c_str());
  EXPECT_EQ(std::u16string(text), u"");

  EXPECT_TRUE(Event(PRINTER_EVENT_DELETE, kServerPrinter));
}

struct UpgradeCase {
  const char* name;
  DWORD level;
  const char16_t* printer;  // null: no DRIVER_UPGRADE_INFO_1
  BOOL result;
};

TEST_F(PrinterEvents, UpgradeRewritesTheDriverFilesAndRefusesABadCall) {
  // Each refused case spoils one thing only: level 2 comes with good info, and the missing info
  // and the unknown printer come with the accepted level.
  const UpgradeCase cases[] = {
      {"level 1", 1, kSamplePrinter, TRUE},
      {"level 2", 2, kSamplePrinter, FALSE},
      {"no info", 1, nullptr, FALSE},
      {"unknown printer", 1, u"No Such Printer", FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case succeeds and stores this value, so it is deleted on each pass; otherwise the
    // refused cases would find it left over.
    DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"SPLUserModePrinterDriver"));
    DRIVER_UPGRADE_INFO_1W info{const_cast<LPWSTR>(c.printer), const_cast<LPWSTR>(u"C:\\old")};
    SetLastError(0);
    const BOOL result = ui_.upgrade(c.level, c.printer ? reinterpret_cast<LPBYTE>(&info) : nullptr);
    EXPECT_EQ(result, c.result);
    if (result) {
      EXPECT_EQ(PrinterText(u"SPLUserModePrinterDriver"), u"zemaspl.dll");
    } else {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
      EXPECT_EQ(PrinterText(u"SPLUserModePrinterDriver"), u"");
    }
  }
}

}  // namespace
}  // namespace zema::testing
