/*
 * Pins how the storage code turns printer names, folder settings and file references into full
 * names, and which of them it refuses. The tests run against the fixture's simulated machine: they
 * change its registry, printer data or version profile, then compare the text the path functions
 * hand back. Many tests first open a context on the sample printer, since the paths depend on that
 * printer's driver folder and settings. Results kept between calls are part of what is tested:
 * some cases drop them by hand, others hold a ContextOpenMemo and check when it asks again.
 * Failure cases matter as much as successes, with short buffers, climbing paths and device names
 * among them.
 */
#include "storage/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "items/item_ids.h"
#include "system/memory.h"
#include "context/open_memo.h"
#include "system/services.h"
#include "items/item_access.h"
#include "storage/folders.h"
#include "storage/package_import.h"
#include "storage/path_text.h"
#include "storage/printer_data.h"
#include "storage_fixture.h"

namespace zema {
namespace {

using testing::StorageTest;

// Adds a switchable Windows version and a ready-made connection record to the storage fixture,
// which supplies the machine and the printer handle.
class PathsTest : public StorageTest {
 protected:
  // The cached answers are dropped after the profile is set, not before, so that nothing asked
  // under the old version is used for the new one. A test may call this several times, once for a
  // case.
  void UseVersion(DWORD major) {
    winsim::MachineProfile profile;
    profile.major_version = major;
    machine_.SetProfile(profile);
    SysForgetCachedAnswers();
  }
  // The cache is cleared last, after the base has taken its part down, so that neither the test
  // nor the teardown leaves answers behind for the next test's machine.
  void TearDown() override {
    StorageTest::TearDown();
    SysForgetCachedAnswers();
  }
  // Builds a record that looks like a network connection because its server name is set. The
  // record borrows its strings, so the name passed in must outlive it; a caller that wants a
  // printer that is no connection sets pServerName to null afterwards.
  PRINTER_INFO_2W Connection(const char16_t* name) {
    PRINTER_INFO_2W info{};
    info.pServerName = const_cast<LPWSTR>(u"\\\\srv");
    info.pPrinterName = const_cast<LPWSTR>(name);
    info.pDriverName = const_cast<LPWSTR>(testing::kSampleDriver);
    return info;
  }
};

// The rebuilt name is made of the two published values alone: "SRV" and "Laser 5" give
// "\\SRV\Laser 5", so both the domain part and "share5" of the original name are gone. Where the
// values are missing or the version is 5, the name comes back as it was.
TEST_F(PathsTest, ConnectionNamesAreRebuiltFromThePublishedNamesOnVistaAndLater) {
  struct Case {
    const char* what;
    DWORD major;
    bool published;
    const char16_t* name;
    const char16_t* expected;
  };
  // The "local printer" case still carries the server name "\\srv" from Connection, with both
  // values published, so the plain form of "Local 5" has to be enough to leave it unchanged.
  const Case cases[] = {
      {"fully qualified server", 10, true, u"\\\\srv.example.com\\share5", u"\\\\SRV\\Laser 5"},
      {"nothing published", 10, false, u"\\\\srv.example.com\\share5", u"\\\\srv.example.com\\share5"},
      {"before Vista", 5, true, u"\\\\srv.example.com\\share5", u"\\\\srv.example.com\\share5"},
      {"local printer", 10, true, u"Local 5", u"Local 5"},
  };
  for (const Case& c : cases) {
    UseVersion(c.major);
    // Both values are deleted before a case sets its own, because printer data lasts from case to
    // case: without this the second case would still find the names published by the first.
    DeletePrinterDataExW(printer_, u"DsSpooler", u"shortServerName");
    DeletePrinterDataExW(printer_, u"DsSpooler", u"printerName");
    if (c.published) {
      SetPublished(printer_, u"shortServerName", u"SRV");
      SetPublished(printer_, u"printerName", u"Laser 5");
    }
    PRINTER_INFO_2W info = Connection(c.name);
    char16_t name[kPrinterNameChars] = {};
    PathCopyInfoPrinterName(printer_, name, kPrinterNameChars, &info);
    EXPECT_EQ(std::u16string(name), c.expected) << c.what;
  }
}

// A client-side name has "CSR|" before its server. The server is taken from the name itself, up to
// the next backslash, and the published printer name replaces the rest: "\\CSR|srv\abc" with
// "Laser 5" gives "\\srv\Laser 5". No short server name is published here, so the result cannot
// come from one.
TEST_F(PathsTest, ClientSideConnectionsGetTheirServerSideName) {
  SetPublished(printer_, u"printerName", u"Laser 5");
  struct Case {
    const char* what;
    const char16_t* name;
    bool connection;
    const char16_t* expected;  // after PathGetInfoServerPrinterName
  };
  const Case cases[] = {
      {"client-side name", u"\\\\CSR|srv\\abc", true, u"\\\\srv\\Laser 5"},
      {"letters in other case", u"\\\\csr|srv\\abc", true, u"\\\\srv\\Laser 5"},
      {"no backslash after the server", u"\\\\CSR|srv", true, u"\\\\CSR|srv"},
      {"not a connection", u"\\\\CSR|srv\\abc", false, u"\\\\CSR|srv\\abc"},
      {"ordinary connection", u"\\\\srv\\abc", true, u"\\\\srv\\abc"},
  };
  for (const Case& c : cases) {
    PRINTER_INFO_2W info = Connection(c.name);
    // Clearing the server name turns the same record into one that is no connection; the
    // client-side form alone must then not trigger the rebuilding.
    if (!c.connection) info.pServerName = nullptr;
    char16_t name[kPrinterNameChars] = {};
    PathGetInfoServerPrinterName(printer_, name, kPrinterNameChars, &info);
    EXPECT_EQ(std::u16string(name), c.expected) << c.what;
  }
  // A name too long for the buffer is not rebuilt.
  PRINTER_INFO_2W info = Connection(u"\\\\CSR|srv\\abc");
  // The rebuilt "\\srv\Laser 5" is 13 characters and needs 14 with its terminator, two more than
  // this buffer has. The call still returns the buffer, but empty, so a caller must look at the
  // text; a null return is what a record without a printer name gives.
  char16_t small[12] = {};
  EXPECT_EQ(PathRebuildClientSideName(printer_, small, 12, &info), small);
  EXPECT_EQ(small[0], u'\0');
  PRINTER_INFO_2W nameless{};
  EXPECT_EQ(PathRebuildClientSideName(printer_, small, 12, &nameless), nullptr);
}

// For an ordinary local queue the server-side name falls back to the queue name, so the three
// getters agree.
TEST_F(PathsTest, AContextWithoutAClientSideNameUsesItsQueueName) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(std::u16string(ContextGetServerPrinterName(context)), testing::kSamplePrinter);
  EXPECT_EQ(std::u16string(ContextGetQueueName(context)), testing::kSamplePrinter);
  EXPECT_EQ(std::u16string(ContextGetPrinterName(context)), testing::kSamplePrinter);
}

TEST_F(PathsTest, SettingsIniLiesInTheSharedFolderInPerUserMode) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(std::u16string(PathGetSettingsIni(context)), u"C:\\_zema\\zemacfg.ini");
  // This goes straight to the registry with no open memo alive, so the very next call must see the
  // new folder.
  SetMachineText(u"SOFTWARE\\ORVEN\\ZemaDrv", u"_ZEMADirectory", u"C:\\Shared\\_zema");
  EXPECT_EQ(std::u16string(PathGetSettingsIni(context)), u"C:\\Shared\\_zema\\zemacfg.ini");
  char16_t path[MAX_PATH] = {};
  EXPECT_EQ(PathGetSettingsIniOf(path, MAX_PATH, 0, printer_), 1);
  EXPECT_EQ(std::u16string(path), u"C:\\Shared\\_zema\\zemacfg.ini");
  // The per-user folder: without the user's profile, the shared folder's own "_zema".
  EXPECT_EQ(PathGetSettingsIniOf(path, MAX_PATH, 1, printer_), 1);
  EXPECT_EQ(std::u16string(path), u"C:\\Shared\\_zema\\_zema\\zemacfg.ini");
  // The full path is 27 characters and needs 28 with its terminator, so 20 is too few. The buffer
  // still holds the earlier result at this point; failing must empty it, not leave the old path or
  // a cut one.
  EXPECT_EQ(PathGetSettingsIniOf(path, 20, 0, printer_), 0);
  EXPECT_EQ(path[0], u'\0');
}

// An open works the settings INI out once; a machine value the core writes during the open has it
// worked out again, and a later call sees the machine as it stands.
TEST_F(PathsTest, AnOpenKeepsTheSettingsIniUntilTheCoreWritesAMachineValue) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  {
    // The memo's lifetime is the span of the open, so the inner block decides when the kept path
    // ends. The first call inside it works the path out, and the later ones may be answered from
    // it.
    ContextOpenMemo open(context);
    EXPECT_EQ(std::u16string(PathGetSettingsIni(context)), u"C:\\_zema\\zemacfg.ini");
    const std::u16string folder = u"C:\\Other\\_zema";
    // The size is in bytes and counts the terminator: the folder has 14 characters, so 15 * 2 = 30
    // bytes are written. Going through PrnDataWriteDriverKey is what makes the memo work the path
    // out again.
    ASSERT_TRUE(PrnDataWriteDriverKey(u"_ZEMADirectory", folder.c_str(),
                                      static_cast<DWORD>((folder.size() + 1) * sizeof(char16_t))));
    EXPECT_EQ(std::u16string(PathGetSettingsIni(context)), u"C:\\Other\\_zema\\zemacfg.ini");
    // This write bypasses the core while the memo is still alive, so nothing is expected of the
    // path until the block has ended; the call after it must then find this folder.
    SetMachineText(u"SOFTWARE\\ORVEN\\ZemaDrv", u"_ZEMADirectory", u"C:\\Shared\\_zema");
  }
  EXPECT_EQ(std::u16string(PathGetSettingsIni(context)), u"C:\\Shared\\_zema\\zemacfg.ini");
}

// An open asks the spooler for the driver record once and keeps it to its end; the next open asks
// again and sees a driver the printer was given meanwhile, and another handle is asked for itself.
TEST_F(PathsTest, AnOpenKeepsTheDriverRecordOnlyForItself) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  ASSERT_TRUE(machine_.InstallDriver(u"Other Driver", "OTHER"));
  // Turns a missing record or name into an empty text, so a failed lookup shows up as a failed
  // comparison and not as a crash.
  auto name_of = [](const DRIVER_INFO_3W* driver) { return driver && driver->pName ? std::u16string(driver->pName) : u""; };
  // Reads the whole level 2 record, swaps the driver name and writes it back, so the printer's
  // other settings stay as they were. The block from SysGetPrinter belongs to the caller and is
  // freed only after SetPrinterW has read it.
  auto set_driver = [&](const char16_t* name) {
    auto* info = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(printer_, 2));
    ASSERT_NE(info, nullptr);
    info->pDriverName = const_cast<LPWSTR>(name);
    EXPECT_TRUE(SetPrinterW(printer_, 2, reinterpret_cast<BYTE*>(info), 0));
    MemFree(info);
  };
  {
    ContextOpenMemo open(context);
    EXPECT_EQ(name_of(open.DriverRecord(printer_)), testing::kSampleDriver);
    set_driver(u"Other Driver");
    EXPECT_EQ(name_of(open.DriverRecord(printer_)), testing::kSampleDriver);
    // A null handle must not be answered with the record kept for printer_; it is looked up for
    // itself and finds nothing.
    EXPECT_EQ(open.DriverRecord(nullptr), nullptr);
  }
  // A second memo on the same context starts with nothing kept, so it finds the driver set during
  // the first one. The data file is compared as well as the name, to show that the whole record is
  // the new driver's.
  ContextOpenMemo next(context);
  const DRIVER_INFO_3W* driver = next.DriverRecord(printer_);
  EXPECT_EQ(name_of(driver), u"Other Driver");
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(std::u16string(driver->pDataFile), std::u16string(testing::kDriverFolder) + u"OTHER.ZCD");
  set_driver(testing::kSampleDriver);
}

// A driver file is the driver folder followed by a bare name. The context form answers a refused
// name with an empty text, while the form for a printer handle returns false.
TEST_F(PathsTest, DriverFilesAreBareNamesInTheDriverFolder) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  const std::u16string folder = testing::kDriverFolder;
  EXPECT_EQ(std::u16string(PathGetDriverDir(context)), folder);
  EXPECT_EQ(std::u16string(PathDriverFile(context, u"ORVJC64.DLL")), folder + u"ORVJC64.DLL");
  EXPECT_EQ(std::u16string(PathGetDriverIni(context)), folder + u"zemacfg2.ini");
  EXPECT_EQ(std::u16string(PathGetInstallIni(context)), folder + u"QVINST.INI");
  // Each of these could lead out of the driver folder or names no file in it: a climb, a
  // subfolder, a drive-relative name, the parent itself, an empty name and a leading slash.
  for (const char16_t* name : {u"..\\System32\\x.dll", u"sub\\x.dll", u"C:x.dll", u"..", u"", u"/x.dll"})
    EXPECT_EQ(std::u16string(PathDriverFile(context, name)), u"");
  char16_t path[MAX_PATH] = {};
  EXPECT_FALSE(PathDriverFileOf(printer_, path, u"..\\x.dll"));
  EXPECT_TRUE(PathDriverFileOf(printer_, path, u"x.dll"));
  EXPECT_EQ(std::u16string(path), folder + u"x.dll");

  // Without any driver information: the system's own folder of version-3 drivers.
  char16_t fallback[MAX_PATH] = {};
  ASSERT_TRUE(PathGetDriverFolder(nullptr, nullptr, fallback, MAX_PATH));
  EXPECT_EQ(std::u16string(fallback), folder);
  EXPECT_FALSE(PathGetDriverFolder(nullptr, nullptr, fallback, 10));
}

// A device name opens the device in whatever folder it is joined to: the bare-name check refuses
// it, with or without an extension, as the plain-local-file check does, and so does every path
// that takes a name from data (a driver file, a package's listed preset, a file placed from a
// package's folder). Names that only start like one are files.
TEST_F(PathsTest, DeviceNamesAreNoBareNames) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  char16_t settings[MAX_PATH] = {};
  ASSERT_GT(PathGetSettingsDir(settings, MAX_PATH, context), 0);
  // The settings folder comes without a closing backslash, so one is added here for the joins
  // below.
  const std::u16string folder = std::u16string(settings) + u"\\";
  const std::u16string package = folder + u"device.zsb", source = u"C:\\devsrc\\";
  // The extra "x" has create_directories make the folder above it too; the cases then put their
  // files directly into the source and settings folders.
  std::filesystem::create_directories(Host(source + u"x"));
  std::filesystem::create_directories(Host(folder + u"x"));
  const char16_t* language = ContextGetLanguageCode(context);
  // The package declares one preset, so entry 1, which the loop rewrites for each name, lies
  // within its count.
  WritePrivateProfileStringW(language, u"NumDeficonfiles", u"1", package.c_str());
  struct Case {
    const char16_t* name;
    bool device;
  };
  // What counts is the part before the first dot, in either case of letters and without trailing
  // blanks: "aux .zsd" and "PRN.tmp.zsd" are devices. "COM10", "LPT" and "nul1" miss the exact
  // form of a device name and stay files.
  const Case cases[] = {
      {u"CON", true},        {u"nul", true},          {u"COM1", true},       {u"lpt1", true},
      {u"AUX", true},        {u"PRN", true},          {u"con.zsd", true},    {u"NUL.zsd", true},
      {u"Com1.zsq", true},   {u"LPT1.ini", true},     {u"aux .zsd", true},   {u"PRN.tmp.zsd", true},
      {u"CONSOLE.zsd", false}, {u"COM10.zsd", false}, {u"LPT.zsd", false},   {u"nul1.zsd", false},
  };
  for (const Case& c : cases) {
    const std::u16string name = c.name;
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    EXPECT_EQ(PathIsBareName(c.name), !c.device);
    EXPECT_EQ(PathIsPlainLocalFile((folder + name).c_str()), !c.device);
    EXPECT_EQ(std::u16string(PathDriverFile(context, c.name)).empty(), c.device);
    // The package's preset entry, bare and behind the settings folder's macro.
    for (const std::u16string& entry : {name, u"%sysdir%\\" + name}) {
      WritePrivateProfileStringW(language, u"Deficonfiles1", entry.c_str(), package.c_str());
      char16_t file[MAX_PATH] = {};
      if (c.device) {
        EXPECT_FALSE(InstallReadPackagePresetEntry(package.c_str(), language, 1, file, context));
      }
    }
    // Placed from a package's folder: nothing read from the device, nothing written.
    std::ofstream(Host(source + name), std::ios::binary) << "package";
    // The source file was written just before for device names too, so a result of 0 is meant to
    // come from the name and not from a missing file. The temporary stream closed at the end of
    // its statement, so the contents are complete when they are read.
    const int placed = PathPlaceFileFromFolder((folder + name).c_str(), source.c_str(), 1);
    EXPECT_EQ(placed, c.device ? 0 : 1);
    if (!c.device) std::filesystem::remove(Host(folder + name));
  }
}

// The language library and the help file both carry the language's letters, "us" for English,
// while the common library's name has none. A HelpFileName in the printer data takes precedence,
// as long as it is a bare name.
TEST_F(PathsTest, ResourceAndHelpFilesFollowTheModelsLibraryName) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  // The display language (item 169) names the language library: English, then Japanese.
  ItemSetValue(context, item::zdmLanguageID, 1);
  const std::u16string folder = testing::kDriverFolder;
  EXPECT_EQ(std::u16string(PathGetLanguageResourceFile(context)), folder + u"ZEMA32us.DLL");
  EXPECT_EQ(std::u16string(PathGetCommonResourceFile(context)), folder + u"ZEMAC2XX.DLL");
  EXPECT_FALSE(PathIsJapaneseResourceFile(context));
  ItemSetValue(context, item::zdmLanguageID, 0);
  EXPECT_TRUE(PathIsJapaneseResourceFile(context));
  // English is set again before the help checks, because the expected help file carries "us" too.
  ItemSetValue(context, item::zdmLanguageID, 1);
  // The sample model asks for HTML help.
  EXPECT_EQ(std::u16string(PathGetHelpFile(context)), folder + u"ZEMA32us.chm");
  SetPrinterText(printer_, u"HelpFileName", u"ZEMAFR.CHM");
  EXPECT_EQ(std::u16string(PathGetHelpFile(context)), folder + u"ZEMAFR.CHM");
  // A help file named from printer data stays a file of the driver folder.
  SetPrinterText(printer_, u"HelpFileName", u"..\\..\\evil.chm");
  // The climbing name is not trimmed to "evil.chm"; it is dropped whole, and the model's own help
  // file is used again.
  EXPECT_EQ(std::u16string(PathGetHelpFile(context)), folder + u"ZEMA32us.chm");
}

TEST_F(PathsTest, JoinsAreBoundedByTheirBuffer) {
  const std::u16string system = SystemDir();
  char16_t path[MAX_PATH] = {};
  // The exact need: the folder, one backslash, the five characters of "a.ini" and the terminator.
  // One character less must give an empty text, not a cut path.
  const int fits = static_cast<int>(system.size() + 1 + 5 + 1);
  EXPECT_EQ(std::u16string(PathJoinSystemDir(path, fits, u"a.ini")), system + u"\\a.ini");
  EXPECT_EQ(std::u16string(PathJoinSystemDir(path, fits - 1, u"a.ini")), u"");
  EXPECT_EQ(std::u16string(PathJoinWindowsDir(path, MAX_PATH, u"b.ini")), u"C:\\Windows\\b.ini");
  path[0] = u'x';
  PathJoinSystemDir(path, MAX_PATH, nullptr);
  EXPECT_EQ(path[0], u'x');  // a null name leaves the buffer alone
}

// References are expanded in place. A macro stands for its folder with a closing backslash, so
// "%windir%\a.ini" keeps two of them. Plain names and ".\" go to the system folder in mode 0 and
// to the driver folder in mode 1.
TEST_F(PathsTest, MacroReferencesExpandInsideTheirFolders) {
  const std::u16string system = SystemDir();
  const std::u16string driver = testing::kDriverFolder;
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  struct Case {
    const char16_t* reference;
    int mode;
    const char16_t* expected;  // null: fails
  };
  // Held in a named string because the cases keep bare pointers into it; a temporary would be gone
  // before the loop reads them.
  const std::u16string sys_a = system + u"\\a.ini";
  // Each leading "..\" climbs one level from the system folder: one reaches C:\Windows, two reach
  // C:\, and a third fails for want of a parent. Climbs behind a macro or a subfolder are refused,
  // while a full path with a drive passes unchanged.
  const Case cases[] = {
      {u"%windir%\\a.ini", 0, u"C:\\Windows\\\\a.ini"},
      {u"%WINDIR%a.ini", 0, u"C:\\Windows\\a.ini"},
      {u"%sysdir%a.ini", 0, sys_a.c_str()},
      {u".\\a.ini", 0, sys_a.c_str()},
      {u"a.ini", 0, sys_a.c_str()},
      {u"..\\x.ini", 0, u"C:\\Windows\\x.ini"},
      {u"..\\..\\x.ini", 0, u"C:\\x.ini"},
      {u"..\\..\\..\\x.ini", 0, nullptr},
      {u"D:\\any\\x.ini", 0, u"D:\\any\\x.ini"},
      {u"%windir%\\..\\..\\x.ini", 0, nullptr},
      {u"sub\\..\\..\\x.ini", 0, nullptr},
  };
  for (const Case& c : cases) {
    char16_t buffer[MAX_PATH] = {};
    lstrcpynW(buffer, c.reference, MAX_PATH);
    const int ok = PathExpandFileReference(buffer, MAX_PATH, c.mode, context);
    if (!c.expected) {
      EXPECT_EQ(ok, 0) << std::string(c.reference, c.reference + lstrlenW(c.reference));
      continue;
    }
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(std::u16string(buffer), c.expected);
  }
  // Per-user expansion puts plain names, ".\" and "%windir%" references in the driver folder.
  char16_t buffer[MAX_PATH] = u".\\a.ini";
  EXPECT_EQ(PathExpandFileReference(buffer, MAX_PATH, 1, context), 1);
  EXPECT_EQ(std::u16string(buffer), driver + u"a.ini");
  lstrcpynW(buffer, u"a.ini", MAX_PATH);
  EXPECT_EQ(PathExpandUserFile(buffer, MAX_PATH, context), 1);
  EXPECT_EQ(std::u16string(buffer), driver + u"a.ini");
  // The same plain name with another extension is refused, so the user-file form is stricter than
  // a mere join.
  lstrcpynW(buffer, u"a.html", MAX_PATH);
  EXPECT_EQ(PathExpandUserFile(buffer, MAX_PATH, context), 0);

  // A reference of 260 characters fails in every form.
  std::u16string long_reference = u"%windir%" + std::u16string(252, u'a');
  // "%windir%" has 8 characters and 252 more make 260, so the whole reference needs 261 with its
  // terminator. With MAX_PATH as the copy's limit it would be cut to 259 and the test would try a
  // shorter reference than it means to.
  char16_t long_buffer[MAX_PATH + 1] = {};
  lstrcpynW(long_buffer, long_reference.c_str(), MAX_PATH + 1);
  EXPECT_EQ(PathExpandFileReference(long_buffer, MAX_PATH + 1, 0, context), 0);
}

TEST_F(PathsTest, SystemMacrosNameTheSystemDriveAndRoot) {
  struct Case {
    const char16_t* reference;
    const char16_t* expected;  // null: fails
  };
  // The drive macro already ends in a backslash, so one typed after it is doubled. Unlike the file
  // references above, a plain name gets no default folder here and fails, and so does a climb
  // behind a macro.
  const Case cases[] = {
      {u"%SYSTEMDRIVE%\\users.txt", u"C:\\\\users.txt"},
      {u"%SystemDrive%users.txt", u"C:\\users.txt"},
      {u"%SYSTEMROOT%users.txt", u"C:\\Windows\\users.txt"},
      {u"E:\\users.txt", u"E:\\users.txt"},
      {u"users.txt", nullptr},
      {u"%SYSTEMDRIVE%..\\x", nullptr},
  };
  for (const Case& c : cases) {
    char16_t buffer[MAX_PATH] = {};
    lstrcpynW(buffer, c.reference, MAX_PATH);
    const int ok = PathExpandSystemMacros(buffer, MAX_PATH, nullptr);
    EXPECT_EQ(ok, c.expected ? 1 : 0);
    if (c.expected) {
      EXPECT_EQ(std::u16string(buffer), c.expected);
    }
  }
}

}  // namespace
}  // namespace zema
