// A renamed local printer: the device state the shared bidirectional INI keeps under the old name
// is there under the new one, the stored name follows even through a handle that may only use the
// printer and for a user who may not administer it, so the rename is handled once and a preset
// saved under the new name stays registered with its file; a change of letter case alone is no
// rename, and a section that cannot be moved whole leaves everything as it was so that the rename
// is tried again.
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "install/driver_ini_lists.h"
#include "install/user_setup.h"
#include "context/devmode_sizes.h"
#include "entry/entry_frame.h"
#include "events/printer_events.h"
#include "storage/ini_access.h"
#include "install_fixture.h"
#include "clients/bidi_client.h"
#include "features/presets/preset_list.h"
#include "storage/user_list_presets.h"
#include "storage/paths.h"
#include "storage/printer_data.h"
#include "system/memory.h"
#include "system/services.h"

namespace zema::testing {
namespace {

class PrinterRename : public ::testing::Test {
 protected:
  // `with_package`: the driver INI and the default settings package with its presets are there
  // when the printer is initialised.
  explicit PrinterRename(const winsim::MachineProfile& profile = {}, bool with_package = false)
      : profile_(profile), host_(kSampleModels[0], profile) {
    if (with_package) {
      EXPECT_TRUE(host_.machine().InstallDriverIni());
    }
    EXPECT_EQ(host_.Init(kInstallLocal), 1);
    char16_t path[MAX_PATH] = {};
    EXPECT_TRUE(PathGetSettingsIniOf(path, MAX_PATH, 0, host_.printer()));
    ini_ = sheet_ini_ = path;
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
  bool OpenAsSheets(const char16_t* name) { return OpenAsSheetsSeeing(name) == Seen::kHandled; }
  // What that opening saw: no rename, or a rename it handled or failed to handle.
  enum class Seen { kNoRename, kHandled, kNotHandled };
  Seen OpenAsSheetsSeeing(const char16_t* name) {
    HANDLE handle = nullptr;
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name), &handle, nullptr));
    if (!handle) return Seen::kNotHandled;
    PRINTER_INFO_2W* info = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(handle, 2));
    Seen seen = Seen::kNoRename;
    if (SysIsPrinterRenamed(handle, info)) {
      seen = Seen::kNotHandled;
      DriverContext* context = ContextOpenMode(handle, handle, kModeNoAdminCheck, kClassSheets);
      EXPECT_NE(context, nullptr);
      if (context) {
        if (InstallRenamePrinter(context)) seen = Seen::kHandled;
        ContextRelease(context, kReleaseDestroy);
      }
    }
    // The sheets then make sure the user's copy of the settings is ready, as at every opening.
    EXPECT_EQ(InstallEnsureUserSetup(handle, ui::kUserSetupNormal, info, nullptr, nullptr), 1);
    MemFree(info);
    ClosePrinter(handle);
    return seen;
  }
  // The spooler's conversion of a devmode for the printer `name`, as it makes one before any
  // sheet opens. True when the conversion answered success.
  bool Convert(const char16_t* name) {
    std::vector<std::uint8_t> in(DevmodeGetSize()), out(DevmodeGetSize());
    DriverContext* context = host_.Open();
    if (!context) return false;
    std::memcpy(in.data(), ContextGetDevmode(context), in.size());
    out = in;  // the output's header names the layout wanted
    LONG size = static_cast<LONG>(out.size());
    return ui::UiConvertDevMode(const_cast<LPWSTR>(name), reinterpret_cast<PDEVMODEW>(in.data()),
                                reinterpret_cast<PDEVMODEW>(out.data()), &size, CDM_CONVERT) != FALSE;
  }
  // The working settings saved as a new preset `name` from a sheet opened on the printer `printer`
  // names; the preset file's path, empty when nothing was saved.
  std::u16string SavePreset(const char16_t* printer, const char16_t* name) {
    HANDLE handle = nullptr;
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(printer), &handle, nullptr));
    if (!handle) return {};
    std::u16string path;
    if (DriverContext* context = ContextOpenMode(handle, handle, kModeNoAdminCheck, kClassSheets)) {
      ItemDescSetString(context, ItemFind(context, item::wdmPresetName), name);
      sheet_ini_ = PathGetSettingsIni(context);
      const int index = PresetSaveAsNew(context);
      char16_t file[kPresetValueChars] = {};
      if (index >= 0 && PresetReadListEntry(context, index, kPresetPartPath, file)) path = file;
      ContextRelease(context, kReleaseDestroy);
    }
    ClosePrinter(handle);
    return path;
  }
  // The path the list of the printer's section in the sheets' settings INI registers under the
  // preset name `name`; empty when no entry has that name.
  std::u16string Registered(const char16_t* section, const char16_t* name) {
    const int count = static_cast<int>(GetPrivateProfileIntW(section, u"Count", 0, sheet_ini_.c_str()));
    for (int i = 0; i < count; ++i) {
      char16_t path_key[48] = {}, name_key[48] = {};
      PresetFormatKey(path_key, i, kPresetPartPath);
      PresetFormatKey(name_key, i, kPresetPartName);
      if (ReadFrom(sheet_ini_, section, name_key) == name) return ReadFrom(sheet_ini_, section, path_key);
    }
    return {};
  }
  std::u16string StoredName() {
    char16_t name[261] = {};
    PrnDataReadPrinterNameOf(host_.printer(), name);
    return name;
  }

  // A preset saved from the sheet after the rename stays, whoever opens the printer first.
  void CheckAPresetSavedAfterTheRenameStays();
  // Presets saved before renames are listed after them, with their files.
  enum class HandledBy { kSheets, kConversion };
  void CheckPresetsSavedBeforeTheRenameFollowIt(HandledBy handled_by);
  int Listed(const char16_t* section) {
    return static_cast<int>(GetPrivateProfileIntW(section, u"Count", 0, sheet_ini_.c_str()));
  }

  winsim::MachineProfile profile_;
  InstallMachine host_;
  std::u16string ini_, bidi_, sheet_ini_;
};

// The same printer on a terminal server, where the sheets keep each user's settings apart.
class PrinterRenameOnTerminalServer : public PrinterRename {
 protected:
  PrinterRenameOnTerminalServer() : PrinterRename(TerminalServer()) {}

 public:
  static winsim::MachineProfile TerminalServer() {
    winsim::MachineProfile profile;
    profile.terminal_server = true;
    return profile;
  }
};

// The printer with the package's presets, on a plain machine and on a terminal server.
class PresetsFollowARename : public PrinterRename {
 protected:
  PresetsFollowARename() : PrinterRename({}, true) {}
};
class PresetsFollowARenameOnTerminalServer : public PrinterRename {
 protected:
  PresetsFollowARenameOnTerminalServer() : PrinterRename(PrinterRenameOnTerminalServer::TerminalServer(), true) {}
};

TEST_F(PrinterRename, TheDeviceStateFollowsTheNewNameOnce) {
  Rename(u"Front Desk");
  DriverContext* context = host_.Open();
  ASSERT_NE(context, nullptr);
  EXPECT_TRUE(InstallRenamePrinter(context));
  EXPECT_EQ(ReadFrom(bidi_, u"Front Desk", u"TrayState"), u"3");
  EXPECT_EQ(ReadFrom(bidi_, kSamplePrinter, u"TrayState"), u"3");  // the old section stays
  EXPECT_EQ(Registered(u"Front Desk", u"Mine"), u"C:\\_zema\\zema0001.zsr");  // the preset follows
  EXPECT_EQ(Read(kSamplePrinter, u"PresetList0Name"), u"Mine");                  // and stays where it was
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

// The renamed printer is opened first by an administrator or by a user who may not administer
// it (so may write no printer data through any handle); either way the rename is handled at that
// opening only, the device state follows from the name the last handled rename left (also when
// the user renamed again since), and a preset saved from the sheet afterwards stays registered,
// its file in place, through three more openings.
void PrinterRename::CheckAPresetSavedAfterTheRenameStays() {
  struct Case {
    const char* who;
    bool administrator;
    const char16_t* from;  // the name the last handled rename left
    const char16_t* to;    // the printer's name after the administrator's rename
  } cases[] = {{"an administrator", true, kSamplePrinter, u"Front Desk"},
               {"a user who may not administer the printer", false, u"Front Desk", u"Back Office"},
               {"that user again, printer data still naming the first", false, u"Back Office", u"Side Room"}};
  int state = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    winsim::MachineProfile profile = profile_;
    host_.machine().SetProfile(profile);
    const std::u16string tray = u"state " + std::u16string(1, static_cast<char16_t>(u'a' + state++ % 26));
    WritePrivateProfileStringW(c.from, u"TrayState", tray.c_str(), bidi_.c_str());
    Rename(c.to);
    profile.administrator = c.administrator;
    host_.machine().SetProfile(profile);
    EXPECT_EQ(OpenAsSheetsSeeing(c.to), Seen::kHandled);
    EXPECT_EQ(ReadFrom(bidi_, c.to, u"TrayState"), tray);
    const std::u16string preset = std::u16string(u"Desk of ") + c.to;
    const std::u16string file = SavePreset(c.to, preset.c_str());
    ASSERT_FALSE(file.empty());
    for (int opening = 1; opening <= 3; ++opening) {
      SCOPED_TRACE(::testing::Message() << "opening " << opening);
      EXPECT_EQ(OpenAsSheetsSeeing(c.to), Seen::kNoRename);
      EXPECT_EQ(Registered(c.to, preset.c_str()), file);
      EXPECT_TRUE(std::filesystem::exists(host_.HostPath(file)));
    }
  }
  // An administrator's later opening finds nothing to do and leaves printer data as it is;
  // printer data written with the current name leaves no record standing in for it.
  host_.machine().SetProfile(profile_);
  EXPECT_EQ(OpenAsSheetsSeeing(u"Side Room"), Seen::kNoRename);
  DriverContext* context = host_.Open();
  ASSERT_NE(context, nullptr);
  PRINTER_INFO_2W* info = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(host_.printer(), 2));
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(PrnDataWritePrinterName(host_.printer(), info));
  char16_t recorded[kIniSectionChars] = {};
  EXPECT_FALSE(PrnDataReadRenameRecord(host_.printer(), info, u"Side Room", recorded));
  EXPECT_EQ(SysIsPrinterRenamed(host_.printer(), info), 0);
  MemFree(info);
}

TEST_F(PrinterRename, APresetSavedAfterTheRenameStaysWhoeverOpensThePrinter) {
  CheckAPresetSavedAfterTheRenameStays();
}

TEST_F(PrinterRenameOnTerminalServer, APresetSavedAfterTheRenameStaysWhoeverOpensThePrinter) {
  CheckAPresetSavedAfterTheRenameStays();
}

// A preset saved on the printer under each name it had is listed under its name of now, with
// its file, next to the package's presets, whoever made it and whoever opens the printer next:
// an administrator's sheets, the sheets of a user who may not administer the printer (whose
// opening cannot store the new name in printer data), or the spooler's devmode conversion before
// any sheet opens; also when the printer was renamed twice between two openings. The device state
// follows too, and the rename is handled once.
void PrinterRename::CheckPresetsSavedBeforeTheRenameFollowIt(HandledBy handled_by) {
  struct Case {
    const char* who;
    bool administrator;                   // of the user who saves the preset and opens the printer
    std::vector<const char16_t*> names;  // the names the administrator renames the printer to
  } cases[] = {{"an administrator", true, {u"Front Desk"}},
               {"a user who may not administer the printer", false, {u"Back Office"}},
               {"two renames before the next opening", true, {u"Side Room", u"Top Floor"}}};
  std::u16string current = kSamplePrinter;
  std::vector<std::pair<std::u16string, std::u16string>> saved;  // preset name, file
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    winsim::MachineProfile user = profile_;
    user.administrator = c.administrator;
    host_.machine().SetProfile(user);
    const std::u16string preset = u"Before " + current;
    const std::u16string file = SavePreset(current.c_str(), preset.c_str());
    ASSERT_FALSE(file.empty());
    saved.emplace_back(preset, file);
    const std::u16string tray = u"tray of " + current;
    WritePrivateProfileStringW(current.c_str(), u"TrayState", tray.c_str(), bidi_.c_str());

    host_.machine().SetProfile(profile_);
    for (const char16_t* name : c.names) Rename(name);
    current = c.names.back();
    // The spooler converts with its own rights, before the user opens the printer.
    const bool converted = handled_by == HandledBy::kConversion && Convert(current.c_str());
    EXPECT_EQ(converted, handled_by == HandledBy::kConversion);
    host_.machine().SetProfile(user);
    if (handled_by == HandledBy::kConversion) {
      EXPECT_EQ(OpenAsSheetsSeeing(current.c_str()), Seen::kNoRename) << "the conversion handled the rename";
    } else {
      EXPECT_EQ(OpenAsSheetsSeeing(current.c_str()), Seen::kHandled);
      EXPECT_EQ(OpenAsSheetsSeeing(current.c_str()), Seen::kNoRename) << "handled once";
    }
    EXPECT_EQ(ReadFrom(bidi_, current.c_str(), u"TrayState"), tray);
    for (const auto& [name, path] : saved) {
      SCOPED_TRACE(std::string(name.begin(), name.end()));
      EXPECT_EQ(Registered(current.c_str(), name.c_str()), path);
      EXPECT_TRUE(std::filesystem::exists(host_.HostPath(path)));
    }
    EXPECT_GT(Listed(current.c_str()), static_cast<int>(saved.size())) << "the package's presets are listed too";
  }
}

TEST_F(PresetsFollowARename, WhenTheSheetsHandleIt) { CheckPresetsSavedBeforeTheRenameFollowIt(HandledBy::kSheets); }

TEST_F(PresetsFollowARename, WhenAConversionHandlesIt) {
  CheckPresetsSavedBeforeTheRenameFollowIt(HandledBy::kConversion);
}

TEST_F(PresetsFollowARenameOnTerminalServer, WhenTheSheetsHandleIt) {
  CheckPresetsSavedBeforeTheRenameFollowIt(HandledBy::kSheets);
}

TEST_F(PresetsFollowARenameOnTerminalServer, WhenAConversionHandlesIt) {
  CheckPresetsSavedBeforeTheRenameFollowIt(HandledBy::kConversion);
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
