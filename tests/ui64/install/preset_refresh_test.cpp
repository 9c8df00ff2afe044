// The one-time preset refresh against a printer's package: what the model no longer allows goes,
// what the package newly offers comes, a cancelled question or an unreadable or damaged package
// changes nothing, and the refresh runs once per printer in the modes the sheets and the core use.
#include "storage/package_import.h"

#include <winsim/user_script.h>

#include <algorithm>
#include <string>
#include <vector>

#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "features/presets/preset_list.h"
#include "install/package_export.h"
#include "install_fixture.h"
#include "items/item_access.h"
#include "pages/page_ids.h"
#include "storage/ini_access.h"
#include "storage/package_check.h"
#include "storage/paths.h"
#include "storage/preset_entries.h"
#include "storage/printer_data.h"
#include "storage/user_list_presets.h"

namespace zema::testing {
namespace {

struct Entry {
  std::u16string path, name;
  bool operator==(const Entry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Entry& entry) {
  return out << std::string(entry.name.begin(), entry.name.end());
}

class PresetRefresh : public ::testing::Test {
 protected:
  PresetRefresh() {
    EXPECT_EQ(host_.Init(kInstallLocal), 1);
    context_ = host_.Open();
  }

  std::u16string Key(const std::u16string& key) {
    char16_t value[MAX_PATH] = {};
    IniReadString(ContextGetPrinterSection(context_), key.c_str(), u"", value, MAX_PATH, PathGetSettingsIni(context_));
    return value;
  }
  void SetKey(const char16_t* key, const char16_t* value) {
    IniWriteString(ContextGetPrinterSection(context_), key, value, PathGetSettingsIni(context_));
  }

  std::vector<Entry> List() {
    std::vector<Entry> list;
    for (int i = 0; i < PresetGetCount(context_); ++i) {
      const std::string digits = std::to_string(i);
      const std::u16string n = u"PresetList" + std::u16string(digits.begin(), digits.end());
      list.push_back({Key(n), Key(n + u"Name")});
    }
    return list;
  }

  // A preset of the working settings in the list, its file written; the watermark as given.
  void AddPreset(const char16_t* name, int watermark) {
    ItemSetValue(context_, item::zdmFuncSelectWaterMark, watermark);
    const int index = PresetGetCount(context_);
    char16_t file[MAX_PATH] = {};
    ASSERT_EQ(PresetAppendEntry(context_, u"", name, u""), 1);
    ASSERT_EQ(PresetEnsureFileName(context_, index, file), 1);
    ASSERT_EQ(PresetWriteFile(context_, index), 1);
    ItemSetValue(context_, item::zdmFuncSelectWaterMark, 0);
  }

  // The package of three presets "Base", "Water" (watermark on) and "New", handed to the driver
  // folder and named by the printer's settings; the printer's list then holds one preset of the
  // user's own and the package's "Water" (the copies the package install made).
  void MakePackage() {
    AddPreset(u"Base", 0);
    AddPreset(u"Water", 1);
    AddPreset(u"New", 0);
    std::filesystem::create_directories(host_.machine().root() / "drive/c/saved");
    ASSERT_TRUE(InstallSaveSettingsWithPackage(host_.printer(), u"C:\\saved\\office.zst", context_));
    char16_t main[MAX_PATH] = {};
    GetPrivateProfileStringW(u"ScenarioInstallData", u"DefaultZst", u"", main, MAX_PATH, u"C:\\saved\\office.lst");
    ASSERT_NE(main[0], u'\0');
    for (const auto& entry : std::filesystem::directory_iterator(host_.HostPath(main).parent_path()))
      std::filesystem::copy_file(entry.path(), host_.machine().DriverFolder() / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
    const std::u16string name = std::u16string(main).substr(std::u16string(main).rfind(u'\\') + 1);
    char16_t package[MAX_PATH] = {};
    ASSERT_TRUE(PathJoinContextDriverDir(package, MAX_PATH, name.c_str(), context_));
    package_ = package;
    // The package install: files placed first, then registered.
    for (std::uint32_t flags : {kImportPlace, kImportList})
      ASSERT_EQ(InstallImportPackagePresets(package, ContextGetLanguageCode(context_), flags, context_), 1);
    const std::vector<Entry> copies = List();
    ASSERT_EQ(copies.size(), 3u);
    water_ = copies[1];
    PresetClearList(context_);
    AddPreset(u"Mine", 0);
    ASSERT_EQ(PresetAppendEntry(context_, water_.path.c_str(), water_.name.c_str(), u""), 1);
    SetKey(u"DefaultZst", package_.c_str());
    mine_ = List()[0];
  }

  InstallMachine host_;
  DriverContext* context_ = nullptr;
  std::u16string package_;
  Entry water_, mine_;
};

TEST_F(PresetRefresh, KeepsAllowedPresetsDropsRefusedPackagePresetsAndAddsNewOnesButTheFirst) {
  ASSERT_NE(context_, nullptr);
  MakePackage();
  ASSERT_EQ(water_.name, u"Water");
  // The tint-block feature now refuses presets that turn the watermark on.
  ItemSetValue(context_, item::zdmFunc2SelectTintBlockUI, 1);
  EXPECT_EQ(InstallRefreshPackagePresets(context_, 0), 1);
  const std::vector<Entry> list = List();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], mine_);
  EXPECT_EQ(list[1].name, u"New");
  EXPECT_NE(list[1].path.find(u".zsr"), std::u16string::npos);

  // Allowed again, the package's preset comes back; what the list holds is not added twice.
  ItemSetValue(context_, item::zdmFunc2SelectTintBlockUI, 0);
  EXPECT_EQ(InstallRefreshPackagePresets(context_, 0), 1);
  std::vector<Entry> again = list;
  again.push_back(water_);
  EXPECT_EQ(List(), again);
  EXPECT_EQ(InstallRefreshPackagePresets(context_, 0), 1);
  EXPECT_EQ(List(), again);
}

TEST_F(PresetRefresh, ACancelledQuestionOrAnUnreadablePackageLeavesTheListAsItWas) {
  ASSERT_NE(context_, nullptr);
  MakePackage();
  const std::vector<Entry> before = List();
  ItemSetValue(context_, item::zdmFunc2SelectTintBlockUI, 1);
  winsim::testing::QueueMessageBoxAnswers({IDCANCEL});
  EXPECT_EQ(InstallRefreshPackagePresets(context_, 1), 0);
  EXPECT_EQ(List(), before);

  // A package changed after its export (a byte of a preset's name turned over) refuses it.
  const std::filesystem::path package = host_.HostPath(package_);
  const std::string whole = InstallMachine::Read(package);
  std::string text = whole;
  const auto named = text.find("Deficonfiles2=");
  ASSERT_NE(named, std::string::npos);
  text[named + 14] = static_cast<char>(~text[named + 14]);
  InstallMachine::Write(package, text);
  EXPECT_EQ(InstallRefreshPackagePresets(context_, 0), 0);
  EXPECT_EQ(List(), before);

  // A package entry outside the package folder refuses the whole refresh, its check written
  // again or not.
  text = whole;
  const auto at = text.find("Deficonfiles2=");
  text.replace(at, text.find('\n', at) - at, "Deficonfiles2=C:\\Windows\\win.ini");
  InstallMachine::Write(package, text);
  ASSERT_TRUE(PackageCheckWrite(package_.c_str()));
  EXPECT_EQ(InstallRefreshPackagePresets(context_, 0), 0);
  EXPECT_EQ(List(), before);

  // Without a package named there is nothing to refresh against.
  SetKey(u"DefaultZst", nullptr);
  EXPECT_EQ(InstallRefreshPackagePresets(context_, 0), 0);
  EXPECT_EQ(List(), before);
}

TEST_F(PresetRefresh, APackageOfMorePresetsThanTheListHoldsFillsItToSixteen) {
  ASSERT_NE(context_, nullptr);
  MakePackage();
  // Twenty entries, each a new file name and title, all copies of "New".
  const std::filesystem::path package = host_.HostPath(package_);
  std::string text = InstallMachine::Read(package);
  const auto at = text.find("Deficonfiles3=");
  ASSERT_NE(at, std::string::npos);
  char16_t third[MAX_PATH] = {};
  ASSERT_TRUE(InstallReadPackagePresetEntry(package_.c_str(), ContextGetLanguageCode(context_), 3, third, context_));
  const std::filesystem::path source = host_.HostPath(third);
  std::string added;
  for (int i = 4; i <= 20; ++i) {
    const std::string name = "Y" + std::to_string(1000000 + i) + ".zsd";
    std::string body = InstallMachine::Read(source);
    const auto title = body.find("setname=New");
    ASSERT_NE(title, std::string::npos);
    body.replace(title, 11, "setname=Extra" + std::to_string(i));
    InstallMachine::Write(source.parent_path() / name, body);
    added += "Deficonfiles" + std::to_string(i) + "=%sysdir%\\" + name + "\n";
  }
  text.insert(at, added);
  text.replace(text.find("NumDeficonfiles=3"), 17, "NumDeficonfiles=20");
  InstallMachine::Write(package, text);
  // As an administrator who edits a package writes its check again.
  ASSERT_TRUE(PackageCheckWrite(package_.c_str()));
  EXPECT_EQ(InstallRefreshPackagePresets(context_, 0), 1);
  const std::vector<Entry> list = List();
  ASSERT_EQ(list.size(), 16u);
  EXPECT_EQ(list[0], mine_);
  EXPECT_EQ(list[1], water_);
  EXPECT_EQ(list[2].name, u"New");
  EXPECT_EQ(list[15].name, u"Extra16");
}

TEST_F(PresetRefresh, LookingAtAPresetFileLeavesTheWorkingSettingsAsTheyWere) {
  ASSERT_NE(context_, nullptr);
  ItemSetValue(context_, item::dmCopies, 7);
  AddPreset(u"Seven", 0);
  ItemSetValue(context_, item::dmCopies, 2);
  const std::vector<std::uint8_t> before(context_->working_devmode, context_->working_devmode + DevmodeGetSize());
  const std::u16string file = List()[0].path;
  EXPECT_TRUE(PresetIsFileAllowed(file.c_str(), context_));
  // A file of another model is not this model's to judge: allowed.
  const std::u16string foreign = file.substr(0, file.rfind(u'\\') + 1) + u"foreign.zst";
  IniWriteString(ContextGetPrinterSection(context_), u"ZstMachine", u"Another Model", foreign.c_str());
  IniWriteString(ContextGetPrinterSection(context_), u"dmCopies", u"9", foreign.c_str());
  EXPECT_TRUE(PresetIsFileAllowed(foreign.c_str(), context_));
  EXPECT_TRUE(std::equal(before.begin(), before.end(), context_->working_devmode));
  EXPECT_EQ(ItemGetValue(context_, item::dmCopies, nullptr), 2);
}

TEST(PresetRefreshNames, AnOldPresetIsFoundByItsFileNameStartOrItsTitle) {
  RememberedPreset list[2] = {};
  lstrcpyW(list[0].path, u"C:\\s\\Z0000010.zsr");
  lstrcpyW(list[0].name, u"Office");
  lstrcpyW(list[1].path, u"C:\\s\\mine.zst");
  lstrcpyW(list[1].name, u"A title of more than thirty-six characters, first");
  struct Case {
    const char16_t* copy;
    const char16_t* name;
    int found;
  } cases[] = {
      {u"D:\\other\\z0000010.zsr", u"Else", 0},   // eight characters, any case and folder
      {u"C:\\s\\Z0000011.zsr", u"OFFICE", 0},      // by the title
      {u"C:\\s\\Z0000011.zsr", u"A title of more than thirty-six characters, second", 1},
      {u"C:\\s\\Z0000011.zsr", u"Offic", -1},
      {u"C:\\s\\mine2.zst", u"", -1},
  };
  for (const Case& c : cases) {
    int found = 7;
    EXPECT_EQ(InstallFindOldPreset(c.copy, c.name, 2, list, &found), c.found >= 0);
    EXPECT_EQ(found, c.found);
  }
}

// What the option page would do: record its opening, and leave with OK or Cancel.
struct OpenedPage {
  static inline std::vector<int> pages;
  static inline bool accept = false;
  static INT_PTR Open(DriverContext* context, int mode, int page_id, HWND) {
    EXPECT_EQ(mode, 4);
    EXPECT_EQ(context->work->one_time_preset_refresh, 1);
    pages.push_back(page_id);
    context->work->sub_dialog_ok = accept ? 1 : 0;
    return accept ? IDOK : IDCANCEL;
  }
};

TEST_F(PresetRefresh, RunsOncePerPrinterInEachMode) {
  ASSERT_NE(context_, nullptr);
  MakePackage();
  struct Case {
    const char* what;
    int mode;
    const char16_t* pack_install_done;
    bool accept;
    bool refreshed;
    std::vector<int> pages;
  } cases[] = {
      {"mode 1 refreshes", 1, u"0", false, true, {}},
      {"mode 2 after a package install does nothing", 2, u"1", false, false, {}},
      {"mode 2 tells and refreshes", 2, u"0", false, true, {}},
      {"mode 0 after a package install refreshes", 0, u"1", false, true, {}},
      {"mode 0 cancelled on the option page does nothing", 0, u"0", false, false, {page::ZPD_IDD_DIALOG_OPTION}},
      {"mode 0 with OK on the option page refreshes", 0, u"0", true, true, {page::ZPD_IDD_DIALOG_OPTION}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetKey(u"PresetRefresh", u"0");
    SetKey(u"PackInstallDone", c.pack_install_done);
    DWORD mark = 0;
    PrnDataWriteValue(host_.printer(), &mark, sizeof mark, REG_BINARY, u"PresetRefresh");
    OpenedPage::pages.clear();
    OpenedPage::accept = c.accept;
    EXPECT_EQ(InstallRefreshPresetsOnce(context_, c.mode, OpenedPage::Open), 1);
    EXPECT_EQ(OpenedPage::pages, c.pages);
    EXPECT_EQ(context_->work->one_time_preset_refresh, 0);
    EXPECT_EQ(Key(u"PresetRefresh"), c.refreshed ? u"1" : u"0");
    mark = 0;
    PrnDataReadValue(host_.printer(), &mark, sizeof mark, u"PresetRefresh");
    EXPECT_EQ(mark, c.refreshed ? 1u : 0u);
    if (!c.refreshed) continue;
    // Once marked, no mode runs it again.
    OpenedPage::pages.clear();
    const std::vector<Entry> list = List();
    SetKey(u"PackInstallDone", u"0");
    EXPECT_EQ(InstallRefreshPresetsOnce(context_, 0, OpenedPage::Open), 1);
    EXPECT_TRUE(OpenedPage::pages.empty());
    EXPECT_EQ(List(), list);
  }
}

}  // namespace
}  // namespace zema::testing
