// The one-time corrections of a user's copy: entries that still point into the settings folder
// are repointed into the user's folder with their sections, an entry without a name stops the
// correction unmarked so the copy is rebuilt, and a user without a LocalLow folder is marked done.
#include "install/user_corrections.h"
#include "install_fixture.h"
#include "storage/paths.h"
#include "system/memory.h"
#include "system/services.h"
#include "texts/languages.h"

namespace zema::testing {
namespace {

// Prepares an initialised sample printer and resolves two settings INI paths for it: kind 1 is the
// user's copy, kind 0 the settings folder's. The constructor creates the user's folder but writes
// no INI there, so a test's first Write brings the copy into being. Tests seed list entries
// through Write, run a check or correction, then judge it by its return code and by the keys and
// markers that Read finds in the user's INI.
class UserCorrections : public ::testing::Test {
 protected:
  UserCorrections() {
    EXPECT_EQ(host_.Init(kInstallLocal), 1);
    info_ = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(host_.printer(), 2));
    char16_t path[MAX_PATH] = {};
    EXPECT_TRUE(PathGetSettingsIniOf(path, MAX_PATH, 1, host_.printer()));
    user_ini_ = path;
    EXPECT_TRUE(PathGetSettingsIniOf(path, MAX_PATH, 0, host_.printer()));
    shared_ini_ = path;
    std::filesystem::create_directories(host_.HostPath(user_ini_).parent_path());
  }
  // This body runs before the members are destroyed, so the printer information is released while
  // host_ still exists.
  ~UserCorrections() override { MemFree(info_); }

  // Keeps the trailing backslash so a file name can be appended directly: C:\a\b.ini gives C:\a\.
  static std::u16string Folder(const std::u16string& ini) { return ini.substr(0, ini.rfind(u'\\') + 1); }
  // A missing key or file reads as an empty string, which is how a test sees that a marker was not
  // written.
  std::u16string Read(const char16_t* key, const char16_t* section = kSamplePrinter) {
    char16_t value[MAX_PATH] = {};
    GetPrivateProfileStringW(section, key, u"", value, MAX_PATH, user_ini_.c_str());
    return value;
  }
  void Write(const char16_t* key, const std::u16string& value) {
    WritePrivateProfileStringW(kSamplePrinter, key, value.c_str(), user_ini_.c_str());
  }

  InstallMachine host_;
  PRINTER_INFO_2W* info_ = nullptr;
  std::u16string user_ini_, shared_ini_;
};

TEST_F(UserCorrections, EntriesInTheSettingsFolderMoveIntoTheUsersFolderWithTheirSections) {
  if (Folder(user_ini_) == Folder(shared_ini_)) GTEST_SKIP() << "the user's folder is the settings folder";
  // This must precede the first Write, which would create the user's INI.
  EXPECT_EQ(InstallCheckTsIniCorrection(host_.printer(), info_), kCorrectionRebuild);  // no copy yet
  const std::u16string shared_preset = Folder(shared_ini_) + u"zema0001.zsr";
  WritePrivateProfileStringW(kSamplePrinter, u"setname", u"Shared", shared_preset.c_str());
  // A section besides the printer's own, read back below from the moved file to show that the
  // whole preset travelled.
  WritePrivateProfileStringW(u"disable", u"d", u"1", shared_preset.c_str());
  const std::u16string own_preset = Folder(user_ini_) + u"zema0002.zsr";
  Write(u"Count", u"2");
  Write(u"PresetList0", shared_preset);
  Write(u"PresetList0Name", u"Shared");
  // This entry already points into the user's folder, so it must come through unchanged.
  Write(u"PresetList1", own_preset);
  Write(u"PresetList1Name", u"Own");
  EXPECT_EQ(InstallCheckTsIniCorrection(host_.printer(), info_), kCorrectionNeeded);

  EXPECT_EQ(InstallCorrectTsIni(host_.printer(), info_), kCorrectionDone);
  const std::u16string moved = Folder(user_ini_) + u"zema0001.zsr";
  EXPECT_EQ(Read(u"PresetList0"), moved);
  EXPECT_EQ(Read(u"PresetList1"), own_preset);
  char16_t value[16] = {};
  GetPrivateProfileStringW(u"disable", u"d", u"", value, 16, moved.c_str());
  EXPECT_EQ(std::u16string(value), u"1");
  EXPECT_EQ(Read(u"TSIniCorrectDone"), u"1");
  EXPECT_EQ(InstallCheckTsIniCorrection(host_.printer(), info_), kCorrectionDone);
}

TEST_F(UserCorrections, AnEntryWithoutANameStopsTheCorrectionUnmarked) {
  Write(u"Count", u"1");
  Write(u"PresetList0", Folder(shared_ini_) + u"zema0001.zsr");
  EXPECT_EQ(InstallCorrectTsIni(host_.printer(), info_), kCorrectionRebuild);
  EXPECT_EQ(Read(u"TSIniCorrectDone"), u"");
  // The user's INI exists but carries no marker, so the check still asks for the correction.
  EXPECT_EQ(InstallCheckTsIniCorrection(host_.printer(), info_), kCorrectionNeeded);
}

TEST_F(UserCorrections, AUserWithoutALocalLowFolderIsMarkedDoneBothWays) {
  EXPECT_EQ(InstallCorrectLocalLow(host_.printer(), nullptr), 1);
  EXPECT_EQ(InstallCorrectLocalLow(host_.printer(), info_), 1);
  EXPECT_EQ(Read(u"LocalLowCorrectDone"), u"1");
  char16_t language[4] = {};
  ResGetHelpLanguageCodeOf(host_.printer(), language);
  // Without a language code there is no section name to look under, so the second marker is
  // checked only when one is returned.
  if (language[0]) {
    EXPECT_EQ(Read(u"LocalLowCorrectDone", language), u"1");
  }
}

}  // namespace
}  // namespace zema::testing
