// The per-user set-up on a terminal server: the install-time comparison decides whether a user's
// copy of the printer's settings is missing, stale or current; each user of the machine gets a
// copy of their own with the printer's lists repointed into their folder, rebuilt when an
// administrator's stamp is newer; the list copy carries the package keys only when they exist,
// and refuses a package changed after its export.
#include <winsim/testing.h>

#include <cstring>
#include <fstream>

#include <winsim/user_script.h>

#include "install/package_export.h"
#include "install/user_setup.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "storage/package_check.h"
#include "sheets/sheet_entries.h"
#include "install_fixture.h"
#include "storage/paths.h"
#include "system/memory.h"
#include "system/services.h"
#include "system/services.h"

namespace zema::testing {
namespace {

winsim::MachineProfile TerminalServer(const std::string& user = "zemauser") {
  winsim::MachineProfile profile;
  profile.terminal_server = true;
  profile.user_name = user;
  return profile;
}

// A terminal server whose users have profile folders, with one initialised printer.
class UserSetup : public ::testing::Test {
 protected:
  UserSetup() : host_(kSampleModels[0], TerminalServer()) {
    SysForgetCachedAnswers();
    EXPECT_TRUE(host_.machine().InstallStandIn("orvtse.dll"));
    const char* bin = std::getenv("ZEMA_BIN_DIR");
    std::error_code error;
    if (bin)
      std::filesystem::copy_file(std::filesystem::path(bin) / "UserEnv.dll", host_.SystemFolder() / "UserEnv.dll",
                                 std::filesystem::copy_options::overwrite_existing, error);
    EXPECT_TRUE(bin && !error) << "set ZEMA_BIN_DIR to the built libraries";
    winsim::testing::FreezeClock(1000);
    EXPECT_EQ(host_.Init(kInstallLocal), 1);
  }
  ~UserSetup() override { SysForgetCachedAnswers(); }

  void BecomeUser(const std::string& user) {
    std::filesystem::create_directories(host_.machine().root() / "drive/c/Users" / user);
    host_.machine().SetProfile(TerminalServer(user));
  }
  std::u16string Ini(int kind) {
    char16_t path[MAX_PATH] = {};
    EXPECT_TRUE(PathGetSettingsIniOf(path, MAX_PATH, kind, host_.printer()));
    return path;
  }
  std::u16string Read(int kind, const char16_t* key, const char16_t* section = kSamplePrinter) {
    char16_t value[MAX_PATH] = {};
    GetPrivateProfileStringW(section, key, u"", value, MAX_PATH, Ini(kind).c_str());
    return value;
  }
  void Write(int kind, const char16_t* key, const char16_t* value) {
    WritePrivateProfileStringW(kSamplePrinter, key, value, Ini(kind).c_str());
  }
  std::uint16_t State() {
    std::uint16_t state = 99;
    EXPECT_EQ(InstallCompareInstallTime(host_.printer(), &state, nullptr), 1);
    return state;
  }

  InstallMachine host_;
};

struct TimeCase {
  const char* what;
  const char16_t* user_time;  // null: no per-user INI at all
  const char16_t* first_time;
  const char16_t* shared_time;
  DWORD admin_change;
  std::uint16_t state;
};

TEST_F(UserSetup, TheInstallTimesSayWhetherTheUsersCopyIsMissingStaleOrCurrent) {
  const TimeCase cases[] = {
      {"no per-user INI", nullptr, u"", u"", 0, kUserCopyMissing},
      {"no per-user time", u"", u"", u"", 0, kUserCopyMissing},
      {"older than the first install", u"20150101120000", u"20160101120000", u"", 0, kUserCopyMissing},
      {"administrator stamped later", u"20160101120000", u"20150101120000", u"20170101120000", 0, kUserCopyStale},
      {"later, after an administrator's change", u"20160101120000", u"", u"20170101120000", 1, kUserCopyStaleAdmin},
      {"only the first 14 characters count", u"20160101120000x", u"", u"20160101120000a", 0, kUserCopyCurrent},
      {"user's copy is newer", u"20180101120000", u"20150101120000", u"20170101120000", 1, kUserCopyCurrent},
  };
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(host_.HostPath(Ini(1)));
    if (c.user_time) {
      std::filesystem::create_directories(host_.HostPath(Ini(1)).parent_path());
      Write(1, u"DrvInstTime", c.user_time);
    }
    Write(0, u"DrvFirstInstTime", c.first_time);
    Write(0, u"DrvInstTime", c.shared_time);
    SetPrinterDataW(host_.printer(), const_cast<LPWSTR>(u"AdminChange"), REG_DWORD,
                    reinterpret_cast<BYTE*>(const_cast<DWORD*>(&c.admin_change)), sizeof(DWORD));
    EXPECT_EQ(State(), c.state);
  }
}

TEST_F(UserSetup, EachUserGetsACopyOfTheirOwnRebuiltWhenTheAdministratorStampsLater) {
  // The administrator's installation, with one registered preset in the settings folder.
  ASSERT_EQ(InstallStampInstallTime(host_.printer(), 1, kStampFirstInstall), 1);
  InstallMachine::Write(host_.HostPath(Ini(0)).parent_path() / "zema0001.zsr",
                        "[Zema Sample]\nsetname=Mine\n[condition]\nc=1\n");
  char16_t windows_path[MAX_PATH] = {};
  ASSERT_TRUE(PathGetSettingsIniOf(windows_path, MAX_PATH, 0, host_.printer()));
  std::u16string preset_path(windows_path);
  preset_path = preset_path.substr(0, preset_path.rfind(u'\\') + 1) + u"zema0001.zsr";
  Write(0, u"Count", u"1");
  Write(0, u"PresetList0", preset_path.c_str());
  Write(0, u"PresetList0Name", u"Mine");
  // The lists travel into a user's copy with the batch-install package they came with.
  Write(0, u"DefaultZst", u"C:\\pkg\\settings.zsb");
  Write(0, u"BatchInstZst", u"C:\\pkg\\settings.zsb");

  for (const char* user : {"zemauser", "second"}) {
    SCOPED_TRACE(user);
    BecomeUser(user);
    EXPECT_EQ(State(), kUserCopyMissing);
    EXPECT_EQ(InstallEnsureUserSetup(host_.printer(), kUserSetupConnectionFirstUse, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(State(), kUserCopyCurrent);
    const std::u16string user_ini = Ini(1);
    EXPECT_NE(user_ini.find(u"\\Users\\" + std::u16string(user, user + std::strlen(user)) + u"\\"), std::u16string::npos);
    const std::u16string entry = Read(1, u"PresetList0");
    EXPECT_EQ(entry, user_ini.substr(0, user_ini.rfind(u'\\') + 1) + u"zema0001.zsr");
    EXPECT_EQ(Read(1, u"PresetList0Name"), u"Mine");
    char16_t condition[8] = {};
    GetPrivateProfileStringW(u"condition", u"c", u"", condition, 8, entry.c_str());
    EXPECT_EQ(std::u16string(condition), u"1");
  }
  const std::u16string second_time = Read(1, u"DrvInstTime");

  // An upgrade an hour later raises the settings version and stamps the settings folder: the
  // user's copy of the older version is stale and brought up to date.
  DriverContext* context = host_.Open();
  ASSERT_NE(context, nullptr);
  const std::u16string language = ContextGetLanguageCode(context);
  WritePrivateProfileStringW(language.c_str(), u"ZstVersion", u"330", Ini(1).c_str());
  WritePrivateProfileStringW(language.c_str(), u"ZstVersion", u"335", Ini(0).c_str());
  winsim::testing::AdvanceClock(3600 * 1000);
  ASSERT_EQ(InstallStampInstallTime(host_.printer(), 1, kStampSettingsFolder), 1);
  EXPECT_EQ(State(), kUserCopyStale);
  EXPECT_EQ(InstallEnsureUserSetup(host_.printer(), 0, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(State(), kUserCopyCurrent);
  EXPECT_GT(Read(1, u"DrvInstTime"), second_time);
  EXPECT_EQ(Read(1, u"DrvInstTime"), Read(0, u"DrvInstTime"));

  // The first user's copy is still the one of before the upgrade.
  BecomeUser("zemauser");
  EXPECT_EQ(State(), kUserCopyStale);
}

TEST_F(UserSetup, TheListCopyCarriesThePackageKeysOnlyWhereTheSettingsFolderHasThem) {
  struct Case {
    const char16_t* default_package;
    const char16_t* batch_package;
  };
  const Case cases[] = {{nullptr, nullptr}, {u"C:\\pkg\\a.zst", nullptr}, {u"C:\\pkg\\a.zst", u"C:\\pkg\\b.zsb"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.default_package ? "with DefaultZst" : "without");
    std::filesystem::remove(host_.HostPath(Ini(1)));
    std::filesystem::create_directories(host_.HostPath(Ini(1)).parent_path());
    Write(1, u"Marker", u"1");
    Write(0, u"DefaultZst", c.default_package);
    Write(0, u"BatchInstZst", c.batch_package);
    PRINTER_INFO_2W* info = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(host_.printer(), 2));
    EXPECT_EQ(InstallCopyPresetListsToUser(host_.printer(), info), 0);
    MemFree(info);
    EXPECT_EQ(Read(1, u"DefaultZst"), c.default_package ? c.default_package : u"");
    EXPECT_EQ(Read(1, u"BatchInstZst"), c.default_package && c.batch_package ? c.batch_package : u"");
  }
}

// Each registered preset and quality entry brings the settings file beside it, the one of its
// kind's extension, into the user's folder, as it stands there; an entry registered without an
// extension still names its file.
TEST_F(UserSetup, TheFilesBesideTheListEntriesComeIntoTheUsersFolder) {
  struct Case {
    const char16_t* key;
    const char16_t* registered;
    const char* beside;
  };
  const Case cases[] = {{u"PresetList1", u"C:\\lists\\p1.zst", "p1.zsd"},
                        {u"QualityList0", u"C:\\lists\\q1.zst", "q1.zsq"},
                        {u"QualityList1", u"C:\\lists\\q2", "q2.zsq"}};
  const std::filesystem::path lists = host_.machine().root() / "drive/c/lists";
  std::filesystem::create_directories(lists);
  Write(0, u"Count", u"2");
  Write(0, u"QualityCount", u"2");
  // Each file holds its own name, so a copy of the wrong file, or an empty one, shows.
  const auto text = [](const Case& c) { return std::string("[x]\r\nfile=") + c.beside + "\r\n"; };
  for (const Case& c : cases) {
    Write(0, c.key, c.registered);
    InstallMachine::Write(lists / c.beside, text(c));
  }
  PRINTER_INFO_2W* info = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(host_.printer(), 2));
  EXPECT_EQ(InstallCopyPresetFilesToUser(host_.printer(), info), 1);
  MemFree(info);
  const std::filesystem::path user_dir = host_.HostPath(Ini(1)).parent_path();
  for (const Case& c : cases) EXPECT_EQ(InstallMachine::Read(user_dir / c.beside), text(c)) << c.beside;
}

// A user's copy takes the settings of the package the printer was set up from. A package whose
// main file changed after its export is refused before the copy begins: no per-user settings, no
// stamp (the copy is still missing, so the next opening tries again), and the list copy on its own
// copies no key either. Once the package is as exported the same user gets the copy; a package
// without its check (an earlier export's) is copied as before.
TEST_F(UserSetup, AUsersCopyRefusesAPackageChangedAfterItsExport) {
  DriverContext* exporting = host_.Open();
  ASSERT_NE(exporting, nullptr);
  ItemSetValue(exporting, item::zdmMediaType, 3);
  std::filesystem::create_directories(host_.machine().root() / "drive/c/saved");
  ASSERT_TRUE(InstallSaveSettingsWithPackage(host_.printer(), u"C:\\saved\\office.zst", exporting));
  char16_t main[MAX_PATH] = {};
  GetPrivateProfileStringW(u"ScenarioInstallData", u"DefaultZst", u"", main, MAX_PATH, u"C:\\saved\\office.lst");
  ASSERT_TRUE(main[0]);
  const std::filesystem::path package = host_.HostPath(main);
  const std::string whole = InstallMachine::Read(package);
  const auto [damaged, unchecked] = InstallMachine::DamagedAndUnchecked(whole, "zdmMediaType=3");
  ASSERT_FALSE(damaged.empty());
  ASSERT_EQ(InstallStampInstallTime(host_.printer(), 1, kStampFirstInstall), 1);
  Write(0, u"DefaultZst", main);
  Write(0, u"BatchInstZst", main);

  BecomeUser("refused");
  InstallMachine::Write(package, damaged);
  EXPECT_EQ(InstallEnsureUserSetup(host_.printer(), kUserSetupConnectionFirstUse, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_EQ(State(), kUserCopyMissing);
  EXPECT_EQ(Read(1, u"DrvInstTime"), u"");
  EXPECT_EQ(Read(1, u"BatchInstZst"), u"");
  PRINTER_INFO_2W* info = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(host_.printer(), 2));
  EXPECT_EQ(InstallCopyPresetListsToUser(host_.printer(), info), 1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_EQ(Read(1, u"DefaultZst"), u"");
  EXPECT_EQ(Read(1, u"BatchInstZst"), u"");

  InstallMachine::Write(package, whole);
  EXPECT_EQ(InstallEnsureUserSetup(host_.printer(), kUserSetupConnectionFirstUse, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(State(), kUserCopyCurrent);
  EXPECT_EQ(Read(1, u"BatchInstZst"), std::u16string(main));

  BecomeUser("unchecked");
  InstallMachine::Write(package, unchecked);
  EXPECT_EQ(InstallEnsureUserSetup(host_.printer(), kUserSetupConnectionFirstUse, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(State(), kUserCopyCurrent);
  EXPECT_EQ(Read(1, u"BatchInstZst"), std::u16string(main));
  EXPECT_EQ(InstallCopyPresetListsToUser(host_.printer(), info), 0);
  MemFree(info);
}

TEST_F(UserSetup, OutsideTerminalServerModeTheGateChangesNothing) {
  host_.machine().SetProfile(winsim::MachineProfile{});
  SysForgetCachedAnswers();
  const auto before = host_.FilesHolding("DrvInstTime");
  EXPECT_EQ(InstallEnsureUserSetup(host_.printer(), kUserSetupConnectionFirstUse, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(InstallStampInstallTime(host_.printer(), 1, kStampFirstInstall), 1);
  EXPECT_EQ(host_.FilesHolding("DrvInstTime"), before);
}

// A user whose copy of the settings cannot be made (a file stands where their settings folder
// belongs) is told why the printing preferences or the printer properties do not open, instead of
// a sheet that closes without a word: whether the copy fails at the sheet's first step or, for a
// printer renamed since its settings were last handled, after the sheet opened its settings for
// the rename.
TEST_F(UserSetup, ASheetThatCannotMakeTheUsersCopySaysWhy) {
  for (const char* file : {"ZEMA32us.DLL", "ZEMAC2XX.DLL"}) ASSERT_TRUE(host_.machine().InstallStandIn(file)) << file;
  struct Case {
    const char* what;
    const char* user;
    bool renamed;
    bool device;           // the printer properties, else the printing preferences
    const char16_t* says;  // what the message names
  };
  const Case cases[] = {
      {"preferences, the printer keeps its name", "blocked", false, false, u"printing preferences"},
      {"preferences, the printer was renamed", "blocked-renamed", true, false, u"printing preferences"},
      {"properties, the printer keeps its name", "blocked-device", false, true, u"printer properties"},
      {"properties, the printer was renamed", "blocked-device-renamed", true, true, u"printer properties"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BecomeUser(c.user);
    SysForgetCachedAnswers();
    const std::filesystem::path folder = host_.HostPath(Ini(1)).parent_path();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder.parent_path());
    std::ofstream(folder) << "not a folder";
    if (c.renamed) {
      char16_t old_name[] = u"Old Name";
      ASSERT_EQ(SetPrinterDataW(host_.printer(), const_cast<LPWSTR>(u"ZEMAPrinterName"), REG_SZ,
                                reinterpret_cast<BYTE*>(old_name), sizeof old_name),
                static_cast<DWORD>(ERROR_SUCCESS));
    }
    winsim::testing::ResetUserScript();

    DOCUMENTPROPERTYHEADER document{};
    document.cbSize = sizeof document;
    document.hPrinter = host_.printer();
    document.pszPrinterName = const_cast<LPWSTR>(kSamplePrinter);
    DEVICEPROPERTYHEADER device{};
    device.cbSize = sizeof device;
    device.hPrinter = host_.printer();
    device.pszPrinterName = const_cast<LPWSTR>(kSamplePrinter);
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof info;
    info.Reason = PROPSHEETUI_REASON_INIT;
    info.lParamInit = c.device ? reinterpret_cast<LPARAM>(&device) : reinterpret_cast<LPARAM>(&document);
    EXPECT_EQ(c.device ? ui::UiDevicePropertySheets(&info, 0) : ui::UiDocumentPropertySheets(&info, 0), -1);

    const auto boxes = winsim::testing::MessageBoxLog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"settings folder"), std::u16string::npos);
    EXPECT_NE(boxes[0].text.find(c.says), std::u16string::npos);
    EXPECT_TRUE(boxes[0].flags & MB_ICONERROR);
    winsim::testing::ResetUserScript();
  }
}

}  // namespace
}  // namespace zema::testing
