// A batch-install package exported from one printer and named by the system install INI gives a
// second printer the same settings and presets, once; the package keeps no secret; a package
// listing files outside its folder places none of them; a name that is no package is consumed.
#include "install/package_apply.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "context/devmode_sizes.h"
#include "items/item_helpers.h"
#include "items/model_item.h"
#include "events/printer_events.h"
#include "install/package_export.h"
#include "install/setup_journal.h"
#include "install_fixture.h"
#include "items/item_access.h"
#include "storage/package_check.h"
#include "storage/package_import.h"
#include "storage/paths.h"
#include "storage/settings_checks.h"
#include "storage/settings_file.h"
#include "install/system_ini.h"
#include "storage/preset_entries.h"
#include "storage/user_list_presets.h"
#include "storage/user_lists.h"

namespace zema::testing {
namespace {

constexpr char16_t kSecond[] = u"Second Floor";

class DefaultPackage : public ::testing::Test {
 protected:
  DefaultPackage() {
    EXPECT_EQ(host_.Init(kInstallLocal), 1);
    second_ = host_.machine().AddPrinter(kSecond);
    EXPECT_NE(second_, nullptr);
  }

  // Printer one's settings with a preset of its own, saved with their package.
  std::u16string Export() {
    DriverContext* context = host_.Open();
    EXPECT_NE(context, nullptr);
    if (!context) return {};
    ItemSetValue(context, item::zdmFuncSelectDuplex, 1);
    ItemSetValue(context, item::zdmMediaType, 3);
    ItemDescSetString(context, ItemFind(context, item::wdmAuthenticationNetworkKey), u"Nk55rTkey");
    char16_t file[MAX_PATH] = {};
    EXPECT_EQ(PresetAppendEntry(context, u"", u"Mine", u"kept"), 1);
    EXPECT_EQ(PresetEnsureFileName(context, 0, file), 1);
    EXPECT_EQ(PresetWriteFile(context, 0), 1);
    std::filesystem::create_directories(host_.machine().root() / "drive/c/saved");
    EXPECT_TRUE(InstallSaveSettingsWithPackage(host_.printer(), u"C:\\saved\\office.zst", context));
    char16_t main[MAX_PATH] = {};
    GetPrivateProfileStringW(u"ScenarioInstallData", u"DefaultZst", u"", main, MAX_PATH, u"C:\\saved\\office.lst");
    exported_ = context;
    return main;
  }

  // The package's files handed to the driver folder, as an administrator distributes them.
  void Distribute(const std::u16string& main) {
    for (const auto& entry : std::filesystem::directory_iterator(host_.HostPath(main).parent_path()))
      std::filesystem::copy_file(entry.path(), host_.machine().DriverFolder() / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
  }

  DriverContext* OpenSecond() {
    DriverContext* context = ContextOpenMode(second_, second_, kModeNoAdminCheck, kClassSheets);
    EXPECT_NE(context, nullptr);
    if (context) opened_.push_back(context);
    return context;
  }
  ~DefaultPackage() override {
    for (DriverContext* context : opened_) ContextRelease(context, kReleaseDestroy);
  }

  InstallMachine host_;
  HANDLE second_ = nullptr;
  DriverContext* exported_ = nullptr;
  std::vector<DriverContext*> opened_;
};

TEST_F(DefaultPackage, APackageOfOnePrinterGivesTheSecondTheSameSettingsAndPresetsOnce) {
  const std::u16string main = Export();
  ASSERT_FALSE(main.empty());
  EXPECT_TRUE(std::filesystem::exists(host_.HostPath(main)));
  Distribute(main);
  const std::u16string name = main.substr(main.rfind(u'\\') + 1);
  const std::string name8(name.begin(), name.end());
  InstallMachine::Write(host_.SystemIni(), "[Second Floor]\nDefaultZst=" + name8 + "\n");
  // The spooler's first default devmode of the second printer initialises it.
  std::vector<std::uint8_t> devmode(DevmodeGetSize());
  ASSERT_EQ(InstallInitPrinter(second_, devmode.data(), kInstallDefaultDevmode), 1);

  const std::string ini = InstallMachine::Read(host_.SystemIni());
  EXPECT_EQ(ini.find("DefaultZst="), std::string::npos) << ini;
  EXPECT_NE(ini.find("DefaultZstName=" + name8), std::string::npos) << ini;

  DriverContext* second = OpenSecond();
  ASSERT_NE(second, nullptr);
  std::memcpy(second->working_devmode, devmode.data(), devmode.size());
  EXPECT_EQ(ItemGetValue(second, item::zdmFuncSelectDuplex, nullptr), 1);
  EXPECT_EQ(ItemGetValue(second, item::zdmMediaType, nullptr), 3);
  // Every item the package carries is the exporting printer's.
  std::vector<int> differing;
  int compared = 0;
  for (int id = 0; id < 0x10000; ++id) {
    const char16_t* key = ItemGetName(second, id);
    if (!ItemFind(second, id) || !key || !*key) continue;
    char16_t value[8] = {};
    GetPrivateProfileStringW(ContextGetLanguageCode(second), key, u"\x01", value, 8, main.c_str());
    if (value[0] == 1 && value[1] == 0) continue;
    // The public devmode fields are rebuilt from the private ones; the installation's own user
    // ID and owner survive a package by design.
    // The font tables are each printer's own.
    if ((key[0] == u'd' && key[1] == u'm') || id == item::zdmUserID || id == item::zdmOwnerName ||
        (id >= item::zdmFontTableNum && id <= item::zdmOptionFont))
      continue;
    ++compared;
    const bool same = ItemKind(*ItemFind(second, id)) == 10
                          ? host_.Text(second, id) == host_.Text(exported_, id)
                          : ItemGetValue(second, id, nullptr) == ItemGetValue(exported_, id, nullptr);
    if (!same) differing.push_back(id);
  }
  EXPECT_GT(compared, 100);
  EXPECT_EQ(differing, std::vector<int>{});
  ASSERT_EQ(PresetGetCount(second), 1);
  char16_t preset_name[MAX_PATH] = {};
  GetPrivateProfileStringW(ContextGetPrinterSection(second), u"PresetList0Name", u"", preset_name, MAX_PATH,
                           PathGetSettingsIni(second));
  EXPECT_EQ(std::u16string(preset_name), u"Mine");
  for (const char* secret : {"Nk55rTkey"})
    EXPECT_EQ(host_.FilesHolding(secret), std::vector<std::string>{}) << secret << " reached a disk";

  // Applied once: a second initialisation finds no package to apply again.
  ASSERT_EQ(InstallInitPrinter(second_, nullptr, kInstallLocal), 1);
  EXPECT_EQ(InstallMachine::Read(host_.SystemIni()).find("DefaultZst="), std::string::npos);
  DriverContext* again = OpenSecond();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(PresetGetCount(again), 1);
}

// A device name opens the device, whatever folder and extension it is given: no package is read
// by one, as a plain name of the same look is.
TEST_F(DefaultPackage, ADeviceNameIsNoPackage) {
  const std::filesystem::path folder = host_.machine().DriverFolder();
  struct Case {
    const char* name;
    bool package;
  };
  const Case cases[] = {{"NUL.zsb", false}, {"con.zsb", false}, {"COM1.zsb", false}, {"lpt1.zsb", false},
                        {"AUX.zsb", false}, {"prn.zsb", false}, {"office.zsb", true}, {"console.zsb", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(folder / c.name, std::ios::binary) << "[us]\r\nNumDeficonfiles=0\r\n";
    const std::string windows = "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\" + std::string(c.name);
    const std::u16string path(windows.begin(), windows.end());
    EXPECT_EQ(InstallIsPackageFile(path.c_str()), c.package);
    EXPECT_EQ(InstallIsBatchPackageFile(path.c_str()), c.package);
  }
}

// The package's presets reach the printer it is applied to whether the administrator delivered
// the package in the driver folder and named it there or named it where its export wrote it:
// each preset's copy is the package's preset, one this printer reads.
TEST_F(DefaultPackage, ThePackagesPresetsReachThePrinterWhereverThePackageIsNamed) {
  const std::u16string main = Export();
  ASSERT_FALSE(main.empty());
  struct Case {
    const char* what;
    bool delivered;  // its files copied into the driver folder and named by the bare name
  };
  const Case cases[] = {
      // First, while the driver folder holds none of its files.
      {"named where its export wrote it", false},
      {"delivered in the driver folder", true},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string printer_name = "Floor " + std::to_string(++round);
    HANDLE printer = host_.machine().AddPrinter(std::u16string(printer_name.begin(), printer_name.end()));
    ASSERT_NE(printer, nullptr);
    if (c.delivered) Distribute(main);
    const std::u16string named = c.delivered ? main.substr(main.rfind(u'\\') + 1) : main;
    InstallMachine::Write(host_.SystemIni(),
                          "[" + printer_name + "]\nDefaultZst=" + std::string(named.begin(), named.end()) + "\n");
    ASSERT_EQ(InstallInitPrinter(printer, nullptr, kInstallLocal), 1);

    DriverContext* context = ContextOpenMode(printer, printer, kModeNoAdminCheck, kClassSheets);
    ASSERT_NE(context, nullptr);
    opened_.push_back(context);
    ASSERT_EQ(PresetGetCount(context), 1);
    char16_t copy[MAX_PATH] = {};
    GetPrivateProfileStringW(ContextGetPrinterSection(context), u"PresetList0", u"", copy, MAX_PATH,
                             PathGetSettingsIni(context));
    ASSERT_TRUE(copy[0]);
    EXPECT_TRUE(SettingsFileCheckHeader({copy, ContextGetPrinterSection(context), nullptr}, kZstQuiet, context,
                                        nullptr)
                    .accepted);
    ItemSetValue(context, item::zdmFuncSelectDuplex, 0);
    ItemSetValue(context, item::zdmMediaType, 1);
    EXPECT_EQ(PresetApply(context, 0), 1);
    EXPECT_EQ(ItemGetValue(context, item::zdmFuncSelectDuplex, nullptr), 1);
    EXPECT_EQ(ItemGetValue(context, item::zdmMediaType, nullptr), 3);
    // The next case places its own: the preset and its copy of this one go (both lie in the
    // settings folder, which every printer of the machine shares).
    const std::filesystem::path placed = host_.HostPath(copy);
    for (const auto& entry : std::filesystem::directory_iterator(placed.parent_path()))
      if (entry.path().stem() == placed.stem()) std::filesystem::remove(entry.path());
  }
}

// The spooler stores the devmode a set-up answers only after the set-up ended: cut in between, the
// printer is set up, its package consumed, and has no devmode. The next request for its default
// answers the set-up's devmode, not the model's defaults.
TEST_F(DefaultPackage, ASetUpWhoseDevmodeWasNeverStoredAnswersItAgain) {
  const std::u16string main = Export();
  ASSERT_FALSE(main.empty());
  Distribute(main);
  const std::u16string name = main.substr(main.rfind(u'\\') + 1);
  InstallMachine::Write(host_.SystemIni(), "[Second Floor]\nDefaultZst=" + std::string(name.begin(), name.end()) + "\n");
  std::vector<std::uint8_t> answered(DevmodeGetSize());
  ASSERT_EQ(InstallInitPrinter(second_, answered.data(), kInstallDefaultDevmode), 1);
  ASSERT_TRUE(InstallIsSetUpComplete(second_));
  ASSERT_EQ(InstallMachine::Read(host_.SystemIni()).find("DefaultZst="), std::string::npos);

  LONG size = static_cast<LONG>(answered.size());
  std::vector<std::uint8_t> again(answered.size());
  ASSERT_TRUE(ui::UiConvertDevMode(const_cast<LPWSTR>(kSecond), nullptr, reinterpret_cast<PDEVMODEW>(again.data()),
                                   &size, CDM_DRIVER_DEFAULT));
  DriverContext* second = OpenSecond();
  ASSERT_NE(second, nullptr);
  std::memcpy(second->working_devmode, again.data(), again.size());
  EXPECT_EQ(ItemGetValue(second, item::zdmFuncSelectDuplex, nullptr), 1);
  EXPECT_EQ(ItemGetValue(second, item::zdmMediaType, nullptr), 3);
  // The same devmode but for the device name, which the conversion fills in.
  constexpr std::size_t kAfterName = CCHDEVICENAME * sizeof(char16_t);
  EXPECT_EQ(std::vector<std::uint8_t>(again.begin() + kAfterName, again.end()),
            std::vector<std::uint8_t>(answered.begin() + kAfterName, answered.end()));
}

TEST_F(DefaultPackage, AListedFileOutsideThePackageFolderIsPassedOver) {
  const std::u16string main = Export();
  ASSERT_FALSE(main.empty());
  Distribute(main);
  const std::filesystem::path package = host_.machine().DriverFolder() / host_.HostPath(main).filename();
  // The list now names files anywhere on the machine.
  std::string text = InstallMachine::Read(package);
  for (const char* entry : {"Deficonfiles1=", "Defqualityfiles1="}) {
    const auto at = text.find(entry);
    if (at == std::string::npos) continue;
    text.replace(at, text.find('\n', at) - at, std::string(entry) + "%sysdir%\\..\\..\\evil.zsd");
  }
  const auto at = text.find("NumDeficonfiles=");
  ASSERT_NE(at, std::string::npos);
  text.insert(at, "Deficonfiles2=C:\\Windows\\win.ini\nDeficonfiles3=%sysdir%\\sub\\x.zsd\n");
  text.replace(text.find("NumDeficonfiles="), std::string("NumDeficonfiles=1").size(), "NumDeficonfiles=3");
  InstallMachine::Write(package, text);
  const std::u16string name = main.substr(main.rfind(u'\\') + 1);
  // The package's check guards against damage only: whoever writes such a list writes the check
  // again, and the list itself must still be refused.
  const std::u16string in_driver_folder = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\" + name;
  ASSERT_TRUE(PackageCheckWrite(in_driver_folder.c_str()));
  InstallMachine::Write(host_.SystemIni(), "[Second Floor]\nDefaultZst=" + std::string(name.begin(), name.end()) + "\n");
  ASSERT_EQ(InstallInitPrinter(second_, nullptr, kInstallLocal), 1);
  DriverContext* second = OpenSecond();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(PresetGetCount(second), 0);
}

// A package whose main file changed after its export is not applied value by value: each set-up
// that would apply it (a local printer's, a connection's, its first use, the rebuild after an
// upgrade) is refused before it writes anything (the install INI still names the package, no
// mark, no preset, the printer's media the model's), and runs whole once the file is as exported
// (the package's preset listed).
// The same package without its check (an earlier export's) is applied as before.
TEST_F(DefaultPackage, APackageChangedAfterItsExportRefusesEachSetUpUntilItIsWhole) {
  const std::u16string main = Export();
  ASSERT_FALSE(main.empty());
  Distribute(main);
  const std::u16string name = main.substr(main.rfind(u'\\') + 1);
  const std::string name8(name.begin(), name.end());
  const std::filesystem::path package = host_.machine().DriverFolder() / host_.HostPath(main).filename();
  const std::string whole = InstallMachine::Read(package);
  const auto [damaged, unchecked] = InstallMachine::DamagedAndUnchecked(whole, "zdmMediaType=3");
  ASSERT_FALSE(damaged.empty());

  struct Case {
    const char* what;
    int type;
  };
  const Case cases[] = {
      {"a local printer", kInstallLocal},
      {"a connection", kInstallConnection},
      {"a connection's first use", kInstallFirstUse},
      {"the rebuild after an upgrade", kInstallAfterUpgrade},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string refused_name = "Refused " + std::to_string(++round);
    const std::string plain_name = "Unchecked " + std::to_string(round);
    HANDLE refused_printer = host_.machine().AddPrinter(std::u16string(refused_name.begin(), refused_name.end()));
    HANDLE plain_printer = host_.machine().AddPrinter(std::u16string(plain_name.begin(), plain_name.end()));
    ASSERT_NE(refused_printer, nullptr);
    ASSERT_NE(plain_printer, nullptr);
    const auto open = [&](HANDLE printer) {
      DriverContext* context = ContextOpenMode(printer, printer, kModeNoAdminCheck, kClassSheets);
      EXPECT_NE(context, nullptr);
      if (context) opened_.push_back(context);
      return context;
    };
    const auto refused_value = [](HANDLE printer, char16_t* refused) {
      DWORD type = 0, size = 0;
      return GetPrinterDataW(printer, const_cast<LPWSTR>(u"InstallRefusedPackage"), &type,
                             reinterpret_cast<BYTE*>(refused), MAX_PATH * sizeof(char16_t), &size) == ERROR_SUCCESS;
    };

    InstallMachine::Write(package, damaged);
    const std::string prepared = "[" + refused_name + "]\nDefaultZst=" + name8 + "\n";
    InstallMachine::Write(host_.SystemIni(), prepared);
    EXPECT_EQ(InstallInitPrinter(refused_printer, nullptr, c.type), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    EXPECT_EQ(InstallMachine::Read(host_.SystemIni()), prepared);
    EXPECT_FALSE(InstallIsBatchInstallDone(refused_printer));
    char16_t refused[MAX_PATH] = {};
    ASSERT_TRUE(refused_value(refused_printer, refused));
    EXPECT_EQ(std::u16string(refused), u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\" + name);
    DriverContext* refused_context = open(refused_printer);
    ASSERT_NE(refused_context, nullptr);
    EXPECT_EQ(PresetGetCount(refused_context), 0);
    EXPECT_NE(ItemGetValue(refused_context, item::zdmMediaType, nullptr), 3);

    InstallMachine::Write(package, whole);
    ASSERT_EQ(InstallInitPrinter(refused_printer, nullptr, c.type), 1);
    EXPECT_TRUE(InstallIsBatchInstallDone(refused_printer));
    EXPECT_EQ(InstallMachine::Read(host_.SystemIni()).find("DefaultZst="), std::string::npos);
    EXPECT_FALSE(refused_value(refused_printer, refused));
    DriverContext* mended = open(refused_printer);
    ASSERT_NE(mended, nullptr);
    EXPECT_EQ(PresetGetCount(mended), 1);

    InstallMachine::Write(package, unchecked);
    InstallMachine::Write(host_.SystemIni(), "[" + plain_name + "]\nDefaultZst=" + name8 + "\n");
    ASSERT_EQ(InstallInitPrinter(plain_printer, nullptr, c.type), 1);
    EXPECT_EQ(InstallMachine::Read(host_.SystemIni()).find("DefaultZst="), std::string::npos);
    DriverContext* plain = open(plain_printer);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(PresetGetCount(plain), 1);
  }
}

// A refresh of the first-run defaults (a connection's new driver version, a user's copy brought up
// to date) imports the driver's own package: changed after its export, it is refused before
// anything is placed or imported, so the refresh is not stamped done and runs again once the
// package is whole.
TEST_F(DefaultPackage, TheFirstRunDefaultsRefuseADriverPackageChangedAfterItsExport) {
  // The driver's package and the driver INI that names it, as the driver package ships them.
  const char* bin = std::getenv("ZEMA_BIN_DIR");
  ASSERT_NE(bin, nullptr) << "set ZEMA_BIN_DIR to the built libraries";
  for (const char* file : {"zemacfg2.ini", "ZDEFSETS.ZSB", "ZDEFSET1.ZSD", "ZDEFSET2.ZSD", "ZDEFSET3.ZSD", "ZDEFSET4.ZSD"})
    std::filesystem::copy_file(std::filesystem::path(bin) / file, host_.machine().DriverFolder() / file,
                               std::filesystem::copy_options::overwrite_existing);
  const std::filesystem::path package = host_.machine().DriverFolder() / "ZDEFSETS.ZSB";
  const std::string whole = InstallMachine::Read(package);
  const auto [damaged, unchecked] = InstallMachine::DamagedAndUnchecked(whole, "dmCopies=1");
  ASSERT_FALSE(damaged.empty());
  DriverContext* context = host_.Open();
  ASSERT_NE(context, nullptr);
  // The package's preset files the defaults place beside the settings INI.
  const std::filesystem::path folder = host_.HostPath(PathGetSettingsIni(context)).parent_path();
  const auto placed = [&] {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().filename().string().rfind("ZDEFSET", 0) == 0) ++count;
    return count;
  };
  const auto remove_placed = [&] {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().filename().string().rfind("ZDEFSET", 0) == 0) std::filesystem::remove(entry.path());
  };

  remove_placed();
  InstallMachine::Write(package, damaged);
  SetLastError(0);
  EXPECT_EQ(InstallApplyFirstRunDefaults(context, kImportKeepCopies), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_EQ(placed(), 0);

  for (const std::string& form : {whole, unchecked}) {
    remove_placed();
    InstallMachine::Write(package, form);
    EXPECT_NE(InstallApplyFirstRunDefaults(context, kImportKeepCopies), 0);
    EXPECT_GT(placed(), 0);
  }
}

// A package exported from a printer of the monochrome model and named for a printer of the colour
// model gives it the settings the package holds, as to any printer (both models carry the one
// model code of the package's header). What kind of machine the printer is stays its own model's:
// the devmode its set-up answers, which the printer's capabilities read, still says a colour model.
TEST_F(DefaultPackage, APackageOfTheOtherModelGivesItsSettingsAndLeavesThePrintersModel) {
  const std::u16string main = Export();
  ASSERT_FALSE(main.empty());
  Distribute(main);
  const SampleModel& colour_model = kSampleModels[1];
  ASSERT_TRUE(host_.machine().InstallDriver(colour_model.driver, colour_model.model));
  HANDLE colour = host_.machine().AddPrinter(u"Colour Floor", colour_model.driver);
  ASSERT_NE(colour, nullptr);
  const std::u16string name = main.substr(main.rfind(u'\\') + 1);
  InstallMachine::Write(host_.SystemIni(), "[Colour Floor]\nDefaultZst=" + std::string(name.begin(), name.end()) + "\n");
  std::vector<std::uint8_t> devmode(DevmodeGetSize());
  ASSERT_EQ(InstallInitPrinter(colour, devmode.data(), kInstallDefaultDevmode), 1);

  DriverContext* context = ContextOpenMode(colour, colour, kModeNoAdminCheck, kClassSheets);
  ASSERT_NE(context, nullptr);
  opened_.push_back(context);
  std::memcpy(context->working_devmode, devmode.data(), devmode.size());
  EXPECT_EQ(ItemGetValue(context, item::zdmFuncSelectDuplex, nullptr), 1);
  EXPECT_EQ(ItemGetValue(context, item::zdmMediaType, nullptr), 3);
  EXPECT_EQ(ItemGetValue(context, item::zdmMachineTypeColor, nullptr), 1);
}

TEST_F(DefaultPackage, ANameThatIsNoPackageIsConsumedAndRecorded) {
  InstallMachine::Write(host_.SystemIni(), "[Second Floor]\nDefaultZst=missing.zsb\n");
  ASSERT_EQ(InstallInitPrinter(second_, nullptr, kInstallLocal), 1);
  const std::string ini = InstallMachine::Read(host_.SystemIni());
  EXPECT_EQ(ini.find("DefaultZst="), std::string::npos) << ini;
  // The driver INI's package step that follows takes the recorded name away again.
  EXPECT_EQ(ini.find("DefaultZstName"), std::string::npos) << ini;
  EXPECT_TRUE(InstallIsBatchInstallDone(second_));
}

TEST(PackageNames, SecondsAndBase36NamesStepWithCarry) {
  SYSTEMTIME one{};
  one.wYear = 1970;
  one.wMonth = 1;
  one.wDay = 1;
  one.wSecond = 1;
  EXPECT_EQ(InstallPackageSeconds(one), 1u);
  char16_t name[7] = {};
  InstallEncodeBase36(1, name);
  EXPECT_EQ(std::u16string(name), u"000001");
  struct Step {
    const char16_t* from;
    const char16_t* next;
  };
  for (const Step& step : {Step{u"000001", u"000002"}, Step{u"00000Z", u"000010"}, Step{u"ZZZZZZ", u"000000"},
                           Step{u"000009", u"00000A"}}) {
    std::u16string text(step.from);
    InstallNextPackageName(text.data());
    EXPECT_EQ(text, step.next);
    InstallPrevPackageName(text.data());
    EXPECT_EQ(text, step.from);
  }
}

}  // namespace
}  // namespace zema::testing
