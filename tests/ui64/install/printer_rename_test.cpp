// A renamed local printer: the device state the shared bidirectional INI keeps under the old name
// is there under the new one, the stored name follows even through a handle that may only use the
// printer, so the rename is handled once and settings saved under the new name stay; a change of
// letter case alone is no rename, and a section that cannot be moved whole leaves everything as it
// was so that the rename is tried again.
#include "install/driver_ini_lists.h"
#include "install_fixture.h"
#include "clients/bidi_client.h"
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
    DriverContext* context = host_.Open();
    char16_t bidi[MAX_PATH] = {};
    EXPECT_TRUE(context && BidiIniPath(context, bidi));
    bidi_ = bidi;
    WritePrivateProfileStringW(kSamplePrinter, u"TrayState", u"3", bidi_.c_str());
  }

  void Rename(const char16_t* name) {
    DWORD needed = 0;
    GetPrinterW(host_.printer(), 2, nullptr, 0, &needed);
    std::vector<BYTE> block(needed);
    ASSERT_TRUE(GetPrinterW(host_.printer(), 2, block.data(), needed, &needed));
    reinterpret_cast<PRINTER_INFO_2W*>(block.data())->pPrinterName = const_cast<LPWSTR>(name);
    ASSERT_TRUE(SetPrinterW(host_.printer(), 2, block.data(), 0));
  }
  std::u16string Read(const char16_t* section, const char16_t* key) { return ReadFrom(ini_, section, key); }
  static std::u16string ReadFrom(const std::u16string& file, const char16_t* section, const char16_t* key) {
    char16_t value[MAX_PATH] = {};
    GetPrivateProfileStringW(section, key, u"", value, MAX_PATH, file.c_str());
    return value;
  }
  // The property sheets' opening of the printer by its new name: a handle that may only use it,
  // a context on it, and the rename handled when the stored name differs. True when it did.
  bool OpenAsSheets(const char16_t* name) {
    HANDLE handle = nullptr;
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name), &handle, nullptr));
    if (!handle) return false;
    PRINTER_INFO_2W* info = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(handle, 2));
    bool handled = false;
    if (SysIsPrinterRenamed(handle, info)) {
      DriverContext* context = ContextOpenMode(handle, handle, kModeNoAdminCheck, kClassSheets);
      EXPECT_NE(context, nullptr);
      if (context) {
        handled = InstallRenamePrinter(context);
        ContextRelease(context, kReleaseDestroy);
      }
    }
    MemFree(info);
    ClosePrinter(handle);
    return handled;
  }
  std::u16string StoredName() {
    char16_t name[261] = {};
    PrnDataReadPrinterNameOf(host_.printer(), name);
    return name;
  }

  InstallMachine host_;
  std::u16string ini_, bidi_;
};

TEST_F(PrinterRename, TheDeviceStateFollowsTheNewNameOnce) {
  Rename(u"Front Desk");
  DriverContext* context = host_.Open();
  ASSERT_NE(context, nullptr);
  EXPECT_TRUE(InstallRenamePrinter(context));
  EXPECT_EQ(ReadFrom(bidi_, u"Front Desk", u"TrayState"), u"3");
  EXPECT_EQ(ReadFrom(bidi_, kSamplePrinter, u"TrayState"), u"3");  // the old section stays
  EXPECT_EQ(Read(u"Front Desk", u"PresetList0Name"), u"");         // the settings section is not copied
  EXPECT_EQ(Read(kSamplePrinter, u"PresetList0Name"), u"Mine");
  EXPECT_EQ(StoredName(), u"Front Desk");
  EXPECT_FALSE(InstallRenamePrinter(context));  // handled once
}

TEST_F(PrinterRename, APresetSavedAfterTheRenameSurvivesLaterOpenings) {
  Rename(u"Front Desk");
  EXPECT_TRUE(OpenAsSheets(u"Front Desk"));
  EXPECT_EQ(StoredName(), u"Front Desk");  // written although the sheets' handle may only use it
  WritePrivateProfileStringW(u"Front Desk", u"Count", u"1", ini_.c_str());
  WritePrivateProfileStringW(u"Front Desk", u"PresetList0", u"C:\\_zema\\zema0002.zsr", ini_.c_str());
  WritePrivateProfileStringW(u"Front Desk", u"PresetList0Name", u"Desk", ini_.c_str());
  for (int opening = 1; opening <= 3; ++opening) {
    EXPECT_FALSE(OpenAsSheets(u"Front Desk")) << "opening " << opening;
    EXPECT_EQ(Read(u"Front Desk", u"PresetList0"), u"C:\\_zema\\zema0002.zsr") << "opening " << opening;
    EXPECT_EQ(Read(u"Front Desk", u"PresetList0Name"), u"Desk") << "opening " << opening;
  }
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
  for (int i = 0; i < 40; ++i) {
    const std::u16string key = u"Filler" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                               std::u16string(1, static_cast<char16_t>(u'a' + i / 26));
    WritePrivateProfileStringW(kSamplePrinter, key.c_str(), long_value.c_str(), bidi_.c_str());
  }
  Rename(u"Front Desk");
  DriverContext* context = host_.Open();
  ASSERT_NE(context, nullptr);
  const std::string before = InstallMachine::Read(host_.HostPath(bidi_));
  EXPECT_FALSE(InstallRenamePrinter(context));
  EXPECT_EQ(ReadFrom(bidi_, u"Front Desk", u"TrayState"), u"");
  EXPECT_EQ(StoredName(), kSamplePrinter);
  EXPECT_EQ(InstallMachine::Read(host_.HostPath(bidi_)), before);
}

}  // namespace
}  // namespace zema::testing
