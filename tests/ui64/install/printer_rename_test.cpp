// A renamed local printer: what its settings INI keeps under the old name is there under the new
// one, the stored name follows, a change of letter case alone is no rename, and a section that
// cannot be moved whole leaves everything as it was so that the rename is tried again.
#include "install/driver_ini_lists.h"
#include "install_fixture.h"
#include "storage/paths.h"
#include "storage/printer_data.h"
#include "system/memory.h"
#include "system/services.h"

namespace zema::testing {
namespace {

class PrinterRename : public ::testing::Test {
 protected:
  PrinterRename() {
    EXPECT_EQ(host_.Init(kInstallLocal), 1);
    char16_t path[MAX_PATH] = {};
    EXPECT_TRUE(PathGetSettingsIniOf(path, MAX_PATH, 0, host_.printer()));
    ini_ = path;
    WritePrivateProfileStringW(kSamplePrinter, u"Count", u"1", ini_.c_str());
    WritePrivateProfileStringW(kSamplePrinter, u"PresetList0", u"C:\\_zema\\zema0001.zsr", ini_.c_str());
    WritePrivateProfileStringW(kSamplePrinter, u"PresetList0Name", u"Mine", ini_.c_str());
  }

  void Rename(const char16_t* name) {
    DWORD needed = 0;
    GetPrinterW(host_.printer(), 2, nullptr, 0, &needed);
    std::vector<BYTE> block(needed);
    ASSERT_TRUE(GetPrinterW(host_.printer(), 2, block.data(), needed, &needed));
    reinterpret_cast<PRINTER_INFO_2W*>(block.data())->pPrinterName = const_cast<LPWSTR>(name);
    ASSERT_TRUE(SetPrinterW(host_.printer(), 2, block.data(), 0));
  }
  std::u16string Read(const char16_t* section, const char16_t* key) {
    char16_t value[MAX_PATH] = {};
    GetPrivateProfileStringW(section, key, u"", value, MAX_PATH, ini_.c_str());
    return value;
  }
  std::u16string StoredName() {
    char16_t name[261] = {};
    PrnDataReadPrinterNameOf(host_.printer(), name);
    return name;
  }

  InstallMachine host_;
  std::u16string ini_;
};

TEST_F(PrinterRename, TheSettingsFollowTheNewName) {
  Rename(u"Front Desk");
  DriverContext* context = host_.Open();
  ASSERT_NE(context, nullptr);
  EXPECT_TRUE(InstallRenamePrinter(context));
  EXPECT_EQ(Read(u"Front Desk", u"Count"), u"1");
  EXPECT_EQ(Read(u"Front Desk", u"PresetList0"), u"C:\\_zema\\zema0001.zsr");
  EXPECT_EQ(Read(u"Front Desk", u"PresetList0Name"), u"Mine");
  EXPECT_EQ(Read(kSamplePrinter, u"PresetList0Name"), u"Mine");  // the old section stays
  EXPECT_EQ(StoredName(), u"Front Desk");
  EXPECT_FALSE(InstallRenamePrinter(context));  // handled once
}

TEST_F(PrinterRename, ALetterCaseChangeIsNoRename) {
  Rename(u"ZEMA SAMPLE");
  DriverContext* context = host_.Open();
  ASSERT_NE(context, nullptr);
  EXPECT_FALSE(InstallRenamePrinter(context));
  EXPECT_EQ(StoredName(), kSamplePrinter);
}

TEST_F(PrinterRename, ASectionThatCannotMoveWholeLeavesEverythingAsItWas) {
  // A section larger than the move's buffer.
  const std::u16string long_value(1000, u'x');
  for (int i = 0; i < 80; ++i) {
    const std::u16string key = u"Filler" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                               std::u16string(1, static_cast<char16_t>(u'a' + i / 26));
    WritePrivateProfileStringW(kSamplePrinter, key.c_str(), long_value.c_str(), ini_.c_str());
  }
  Rename(u"Front Desk");
  DriverContext* context = host_.Open();
  ASSERT_NE(context, nullptr);
  const std::string before = InstallMachine::Read(host_.HostPath(ini_));
  EXPECT_FALSE(InstallRenamePrinter(context));
  EXPECT_EQ(Read(u"Front Desk", u"Count"), u"");
  EXPECT_EQ(StoredName(), kSamplePrinter);
  EXPECT_EQ(InstallMachine::Read(host_.HostPath(ini_)), before);
}

}  // namespace
}  // namespace zema::testing
