// The bidirectional client against the simulated printer of each sample model: a device with an
// extra tray and a finisher updates the settings, which a new process reads back; a device that
// is switched off, unreachable, of another model or out of contract leaves every device setting
// as it was; the switches, the quick update and the stores of the state.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "../../child_process.h"
#include "bidi_fixture.h"
#include "devmode/private_devmode.h"
#include "model/model_lookup.h"
#include "storage/item_persistence.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/printer_data.h"

namespace zema::testing {
namespace {

constexpr char kChildVariable[] = "ZEMA_BIDI_CHILD";

// The settings a device answer feeds, in one list so that "as they were" compares them all.
constexpr int kDeviceItems[] = {
    item::zdmTrayField0,            item::zdmTrayField1,           item::zdmTrayField27,
    item::zdmTrayField28,           item::zdmSourceOptionTypeRoll, item::zdmSourceOptionTypeSingle,
    item::zdmSourceOptionTypeCut,   item::zdmOutputOption3TypeFoldingFan, item::zdmOutputOptionTypeHDD,
    item::zdmPrinterMemory,         item::zdmCoverDefTray,         item::zdmMPDefTray,
    item::zdmTrayLock0,             item::zdmTrayChapterSep1,
};

std::vector<ItemValue> DeviceValues(DriverContext* context) {
  std::vector<ItemValue> values;
  for (int id : kDeviceItems) values.push_back(ItemGetValue(context, id, nullptr));
  return values;
}

// The factory device with a second roll (the extra tray) and the folding finisher fitted.
device::Profile Extended(const BidiMachine& machine) {
  device::Profile profile = machine.NewDevice();
  profile["tray.52"] = "9 1 0";
  profile["options"] = "35 42 116 126";
  return profile;
}

// What the extended device gives each device item, in the order of kDeviceItems: trays 1 and 2
// (the printer's 51 and 52) and the bypass tray (its sheet feeder, 60) fitted, the multi-purpose
// tray not; roll, second roll, cut paper and the finisher installed, no hard disk; 256 MB; the
// sheet feeder the covers' default, no bypass default.
std::vector<ItemValue> ExtendedValues() {
  const ItemValue cover = BidiMapTrayCode(60), bypass = BidiMapTrayCode(3);
  return {1, 1, 1, 0, 1, 1, 1, 1, 0, 256, cover, bypass, 0, 0};
}

class BidiDevice : public ::testing::TestWithParam<SampleModel> {
 protected:
  void SetUp() override { ASSERT_TRUE(machine_.Install(GetParam())) << "set ZEMA_BIN_DIR to the built libraries"; }
  void TearDown() override { winsim::testing::ResetUserScript(); }

  BidiMachine machine_;
};

TEST_P(BidiDevice, AnExtraTrayAndAFinisherReachTheSettingsAndANewProcessReadsThem) {
  machine_.SetDevice(Extended(machine_));
  DriverContext* context = machine_.Open();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(BidiUpdateSilent(context), 1) << machine_.Log();
  EXPECT_EQ(DeviceValues(context), ExtendedValues()) << machine_.Log();
  EXPECT_EQ(BlobText(context, item::zdmSystemVersion), "01.20");
  EXPECT_EQ(BlobText(context, item::zdmEmulationVersion), "E2.05");
  EXPECT_EQ(ItemGetValue(context, item::zdmMemoryType, nullptr), 1);
  EXPECT_EQ(ContextGetEnvFlag(context, EnvFlag::BidiQueried), 1);
  EXPECT_EQ(ContextGetBidiFunc(context), kBidiFuncCover);
  EXPECT_TRUE(BidiIsFlagOn(context));
  const std::string log = machine_.Log();
  EXPECT_NE(log.find("open port printer=Zema Sample state=on"), std::string::npos) << log;
  EXPECT_NE(log.find("start request flags=0x802011C"), std::string::npos) << log;
  EXPECT_NE(log.find("close port"), std::string::npos) << log;

  EXPECT_TRUE(zema_test::ChildSucceeded(zema_test::StartChild("BidiDeviceChild.Role", kChildVariable, "reader")));
}

// Each update starts the chapter separators from the printer's own default tray, then gives a
// separator the tray the device names its default; a default the device no longer names does
// not outlive the update.
TEST_P(BidiDevice, TheChapterSeparatorsDefaultTraysFollowTheDevice) {
  device::Profile profile = Extended(machine_);
  profile["tray.52"] = "9 1 0x20";
  machine_.SetDevice(profile);
  DriverContext* context = machine_.Open();
  ASSERT_NE(context, nullptr);
  constexpr int kSeparators[] = {item::zdmChapterDefTray1, item::zdmChapterDefTray2, item::zdmChapterDefTray3};
  for (int id : kSeparators) ItemSetValue(context, id, 77);
  ASSERT_EQ(BidiUpdateSilent(context), 1) << machine_.Log();
  const ItemValue own = BidiMapTrayCode(3);
  EXPECT_EQ(ItemGetValue(context, item::zdmChapterDefTray1, nullptr), BidiMapTrayCode(52));
  EXPECT_EQ(ItemGetValue(context, item::zdmChapterDefTray2, nullptr), own);
  EXPECT_EQ(ItemGetValue(context, item::zdmChapterDefTray3, nullptr), own);
  EXPECT_NE(ContextGetBidiFunc(context) & kBidiFuncChapter1, 0);

  profile["tray.52"] = "9 1 0";
  machine_.SetDevice(profile);
  ASSERT_EQ(BidiRequestUpdate(context, nullptr), 1) << machine_.Log();
  for (int id : kSeparators) EXPECT_EQ(ItemGetValue(context, id, nullptr), own) << id;
}

TEST(BidiDeviceChild, Role) {
  if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs only as the child of another test";
  CoreProcessAttach(CoreVariant::Ui);
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kSamplePrinter), &printer, nullptr));
  DriverContext* context = ContextOpenMode(printer, printer, kModeNoAdminCheck, kClassSheets);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(DeviceValues(context), ExtendedValues());
  EXPECT_TRUE(BidiIsFlagOn(context));
  // The sheet's check finds the stored state current and does not ask the device.
  EXPECT_EQ(BidiCheckOnOpen(context, nullptr), 1);
  EXPECT_EQ(ContextGetEnvFlag(context, EnvFlag::BidiQueried), 1);
  EXPECT_EQ(ContextGetBidiFunc(context), kBidiFuncCover);
  ContextRelease(context, kReleaseDestroy);
  ClosePrinter(printer);
  CoreProcessDetach();
}

TEST_P(BidiDevice, AnOfflineDeviceLeavesTheSettingsAsTheyWereAndTheUserIsTold) {
  ASSERT_TRUE(machine_.machine().InstallStandIn("ZEMA32us.DLL"));
  ASSERT_TRUE(machine_.machine().InstallStandIn("ZEMAC2XX.DLL"));
  device::Profile profile = Extended(machine_);
  machine_.SetDevice(profile);
  DriverContext* context = machine_.Open();
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(BidiUpdateSilent(context), 1) << machine_.Log();
  const std::vector<ItemValue> before = DeviceValues(context);

  profile["state"] = "off";
  machine_.SetDevice(profile);
  HWND owner = CreateWindowExW(0, u"STATIC", u"owner", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(BidiRequestUpdate(context, owner), 0);
  EXPECT_EQ(DeviceValues(context), before);
  EXPECT_EQ(ContextGetEnvFlag(context, EnvFlag::BidiQueried), 0);
  const auto boxes = winsim::testing::MessageBoxLog();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(u"could not be read"), std::u16string::npos);
  // The stored values are untouched: a new context reads what the last good update stored; but
  // they are no longer called current, so the next sheet asks the device again.
  EXPECT_FALSE(BidiIsFlagOn(context));
  DriverContext* fresh = machine_.Open();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(DeviceValues(fresh), before);
  DestroyWindow(owner);
}

// The duplex unit, the upper bin and the finishers but the shifting one are not in what the
// device reports: an update leaves them at the model's default, or at what the user set on the
// device sheet, in the context and in the printer data that DC_DUPLEX reads. What the device does
// report follows it, the shifting finisher among it.
TEST_P(BidiDevice, OptionsTheDeviceCannotReportKeepTheModelsDefaultOrTheUsersWord) {
  static constexpr int kUnreported[] = {item::zdmSourceOptionTypeDuplex, item::zdmOutputOptionTypeUpperBin,
                                 item::zdmOutputOption2TypeFin50};
  machine_.SetDevice(Extended(machine_));
  DriverContext* context = machine_.Open();
  ASSERT_NE(context, nullptr);
  std::vector<ItemValue> defaults;
  for (int id : kUnreported) defaults.push_back(ModelGetItemDefault(id, context));
  ASSERT_EQ(defaults[0], 1) << "both sample models ship with the duplex unit";
  auto unreported = [](DriverContext* c) {
    std::vector<ItemValue> values;
    for (int id : kUnreported) values.push_back(ItemGetValue(c, id, nullptr));
    return values;
  };
  auto stored_duplex = [&] {
    DWORD value = 7;
    return PrnDataReadValue(machine_.printer(), &value, sizeof value, u"Duplex") ? value : DWORD{7};
  };
  ASSERT_EQ(BidiUpdateSilent(context), 1) << machine_.Log();
  EXPECT_EQ(unreported(context), defaults);
  EXPECT_NE(stored_duplex(), 0u) << "no unit taken off in printer data";
  EXPECT_EQ(ItemGetValue(context, item::zdmSourceOptionTypeCut, nullptr), 1) << "reported";
  EXPECT_EQ(ItemGetValue(context, item::zdmOutputOptionTypeHDD, nullptr), 0) << "not reported";
  EXPECT_EQ(ItemGetValue(context, item::zdmOutputOption2TypeFinMF, nullptr), 0) << "not reported";

  // The user takes the duplex unit off; the next update keeps that.
  ItemSetValue(context, item::zdmSourceOptionTypeDuplex, 0);
  ASSERT_EQ(PrnDataSaveDeviceItems(machine_.printer(), context), 1);
  ASSERT_EQ(BidiUpdateSilent(context), 1) << machine_.Log();
  EXPECT_EQ(ItemGetValue(context, item::zdmSourceOptionTypeDuplex, nullptr), 0);
  EXPECT_EQ(stored_duplex(), 0u);
  DriverContext* fresh = machine_.Open();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(ItemGetValue(fresh, item::zdmSourceOptionTypeDuplex, nullptr), 0);
}

INSTANTIATE_TEST_SUITE_P(Models, BidiDevice, ::testing::ValuesIn(kSampleModels),
                         [](const auto& info) { return std::string(info.param.model_file); });

struct FaultCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> changes;
  bool succeeds;
};

// Each way the exchange can fail or answer out of contract, after a good update: the device
// settings stay as that update left them.
TEST(BidiFaults, EveryRefusedOrMalformedAnswerLeavesTheDeviceSettingsAsTheyWere) {
  const FaultCase cases[] = {
      {"switched off", {{"state", "off"}}, false},
      {"unreachable", {{"state", "unreachable"}}, false},
      {"another model", {{"model", "pelora TK X9999"}}, false},
      {"request refused", {{"refuse-start", "1"}}, false},
      {"more trays than bytes", {{"answer.1", "5 8 3300000034000000"}}, false},
      {"answer beyond the largest", {{"answer.1", "1 0x100000 33000000"}}, false},
      {"more options than bytes", {{"answer.2", "100 4 2a000000"}}, false},
      {"more tray details than asked", {{"answer.20", "3 0x20000 09000000"}}, false},
      {"memory query failed", {{"answer.11", "0xFFFFFFFF 4 00000400"}}, true},
      {"no extended request", {{"no-extended", "1"}}, true},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    BidiMachine machine;
    ASSERT_TRUE(machine.Install(kSampleModels[0])) << "set ZEMA_BIN_DIR to the built libraries";
    device::Profile profile = Extended(machine);
    machine.SetDevice(profile);
    DriverContext* context = machine.Open();
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(BidiUpdateSilent(context), 1) << machine.Log();
    const std::vector<ItemValue> before = DeviceValues(context);
    for (const auto& [key, value] : c.changes) profile[key] = value;
    machine.SetDevice(profile);
    EXPECT_EQ(BidiUpdateSilent(context), c.succeeds ? 1 : 0) << machine.Log();
    EXPECT_EQ(DeviceValues(context), before);
    DriverContext* fresh = machine.Open();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(DeviceValues(fresh), before) << "the stored state";
  }
}

TEST(BidiFaults, AMissingOrForeignLibraryFailsTheUpdateAndLeavesTheSettings) {
  for (const char* stand_in : {"", "orvtse.dll"}) {
    SCOPED_TRACE(*stand_in ? stand_in : "no library");
    BidiMachine machine;
    ASSERT_TRUE(machine.Install(kSampleModels[0])) << "set ZEMA_BIN_DIR to the built libraries";
    machine.SetDevice(Extended(machine));
    DriverContext* context = machine.Open();
    ASSERT_NE(context, nullptr);
    const std::vector<ItemValue> before = DeviceValues(context);
    const auto library = machine.machine().DriverFolder() / "qv4man64.dll";
    std::filesystem::remove(library);
    if (*stand_in) {
      ASSERT_TRUE(machine.machine().InstallStandIn(stand_in));
      std::filesystem::rename(machine.machine().DriverFolder() / stand_in, library);
    }
    EXPECT_EQ(BidiUpdateSilent(context), 0);
    EXPECT_EQ(DeviceValues(context), before);
    EXPECT_FALSE(BidiIsFlagOn(context));
    char address[64] = {};
    EXPECT_FALSE(BidiGetPrinterAddress(context, address, sizeof address));
  }
}

class BidiSwitches : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(machine_.Install(kSampleModels[0])) << "set ZEMA_BIN_DIR to the built libraries";
    machine_.SetDevice(Extended(machine_));
    context_ = machine_.Open();
    ASSERT_NE(context_, nullptr);
    // The settings folders are made by the installation, which this machine skipped.
    char16_t shared[MAX_PATH] = {};
    ASSERT_TRUE(BidiIniPath(context_, shared));
    for (std::u16string file : {std::u16string(PathGetSettingsIni(context_)), std::u16string(shared)})
      CreateDirectoryW(file.substr(0, file.rfind(u'\\')).c_str(), nullptr);
    machine_.ClearLog();
  }
  void SetSwitch(const char16_t* key, const char16_t* value) {
    ASSERT_TRUE(IniWriteString(ContextGetLanguageCode(context_), key, value, PathGetSettingsIni(context_)));
  }
  void SetDriverIni(const std::string& text) {
    std::ofstream(machine_.machine().DriverFolder() / "zemacfg2.ini") << text;
  }
  std::string Models(const std::string& list) {
    return "[Models]\nORVEN pelora TK H3210 ZEMA=pelora TK H3210\n" + list;
  }

  BidiMachine machine_;
  DriverContext* context_ = nullptr;
};

TEST_F(BidiSwitches, SupportIsOnOnlyForTheValueOneAndOffAsksNothing) {
  EXPECT_TRUE(BidiIsSupportOn(context_)) << "absent";
  SetSwitch(u"bIsBIDISupportForZEMA", u"2");
  EXPECT_FALSE(BidiIsSupportOn(context_));
  EXPECT_EQ(BidiUpdateSilent(context_), 1);
  EXPECT_EQ(ContextGetEnvFlag(context_, EnvFlag::BidiQueried), 0);
  EXPECT_EQ(machine_.Log(), "");
  SetSwitch(u"bIsBIDISupportForZEMA", u"1");
  EXPECT_TRUE(BidiIsSupportOn(context_));
}

TEST_F(BidiSwitches, TheModelListDecidesWhichDevicesAnswer) {
  struct Case {
    const char* name;
    std::string ini;
    const char16_t* check;
    const char* device;
    bool answers;
  };
  const Case cases[] = {
      {"empty list, check on, own model", Models(""), u"1", "pelora TK H3210", true},
      {"empty list, check on, other model", Models(""), u"1", "pelora TK H4810", false},
      {"empty list, check off, other model", Models(""), u"0", "pelora TK H4810", true},
      {"listed second, check on", Models("[Models1]\nORVEN pelora TK H3210 ZEMA=alpha\n[Models2]\n"
                                           "ORVEN pelora TK H3210 ZEMA=beta\n"),
       u"1", "beta", true},
      {"not listed, check on", Models("[Models1]\nORVEN pelora TK H3210 ZEMA=alpha\n"), u"1", "gamma", false},
      {"listed, check off", Models("[Models1]\nORVEN pelora TK H3210 ZEMA=pelora TK H3210\n"), u"0",
       "pelora TK H3210", false},
      {"no Models entry, check off", "[Models]\n", u"0", "pelora TK H3210", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetDriverIni(c.ini);
    SetSwitch(u"bIsBIDISupportForZEMAModel", c.check);
    device::Profile profile = Extended(machine_);
    profile["model"] = c.device;
    machine_.SetDevice(profile);
    EXPECT_EQ(BidiQueryDevice(context_, kBidiFullSilent), c.answers);
  }
}

TEST_F(BidiSwitches, AQuickUpdateReadsTheVersionsOnlyAndKeepsTheStoredState) {
  device::Profile profile = Extended(machine_);
  profile["system-version"] = "02.00";
  machine_.SetDevice(profile);
  EXPECT_EQ(BidiQuickUpdate(context_, nullptr), 1);
  EXPECT_EQ(BlobText(context_, item::zdmSystemVersion), "02.00");
  EXPECT_EQ(ItemGetValue(context_, item::zdmTrayField1, nullptr), 0) << "no tray was asked";
  DWORD flag = 0;
  EXPECT_FALSE(PrnDataReadValue(context_->printer, &flag, sizeof flag, u"BidiFlag"));
  const std::string log = machine_.Log();
  EXPECT_NE(log.find("start request flags=0x104"), std::string::npos) << log;
  EXPECT_EQ(log.find("query 1 "), std::string::npos) << log;
  // A device gone off: only the two version blobs are cleared.
  profile["state"] = "off";
  machine_.SetDevice(profile);
  EXPECT_EQ(BidiQuickUpdate(context_, nullptr), 0);
  EXPECT_EQ(BlobText(context_, item::zdmSystemVersion), "");
  EXPECT_FALSE(PrnDataReadValue(context_->printer, &flag, sizeof flag, u"BidiFlag"));
}

TEST_F(BidiSwitches, ACurrentStoredStateGivesItsSummaryByteAsEveryVersionStoredIt) {
  struct Case {
    const char* name;
    DWORD type;
    DWORD size;
  };
  // The summary is one byte; earlier versions stored it, and the flag, as four-byte numbers.
  const Case cases[] = {{"one binary byte", REG_BINARY, 1}, {"four-byte number", REG_DWORD, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DWORD flag = 1, summary = kBidiFuncCover | kBidiFuncChapter1;
    ASSERT_EQ(SetPrinterDataW(context_->printer, const_cast<LPWSTR>(u"BidiFlag"), c.type,
                              reinterpret_cast<LPBYTE>(const_cast<DWORD*>(&flag)), 4),
              ERROR_SUCCESS);
    ASSERT_EQ(SetPrinterDataW(context_->printer, const_cast<LPWSTR>(u"BidiFunc"), c.type,
                              reinterpret_cast<LPBYTE>(const_cast<DWORD*>(&summary)), c.size),
              ERROR_SUCCESS);
    ContextSetBidiFunc(context_, 0);
    machine_.ClearLog();
    EXPECT_EQ(BidiCheckOnOpen(context_, nullptr), 1);
    EXPECT_EQ(ContextGetBidiFunc(context_), summary);
    EXPECT_EQ(machine_.Log(), "") << "a current state asks the device nothing";
  }
}

TEST_F(BidiSwitches, TheSharedIniCarriesTheDeviceStateToAnotherContext) {
  ASSERT_EQ(BidiUpdateSilent(context_), 1);
  const std::vector<ItemValue> updated = DeviceValues(context_);
  EXPECT_EQ(BidiIniSaveSection(context_), 1);
  EXPECT_TRUE(BidiIniHasFlag(context_));
  EXPECT_TRUE(BidiIniGetFlag(context_));
  EXPECT_TRUE(BidiIniHasExFlag(context_));
  // Device items reset in the context come back from the section.
  for (int id : kDeviceItems) ItemSetValue(context_, id, 0);
  ContextSetBidiFunc(context_, 0);
  EXPECT_EQ(BidiIniImportSection(context_), 1);
  EXPECT_EQ(DeviceValues(context_), updated);
  EXPECT_EQ(ContextGetBidiFunc(context_), kBidiFuncCover);
  // A sheet's context of a user who may write printer data moves the section into printer data.
  DriverContext* other = machine_.Open();
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(BidiIniHasFlag(other));
  EXPECT_EQ(DeviceValues(other), updated);
  EXPECT_EQ(BidiIniDeleteSection(context_), 1);
}

TEST_F(BidiSwitches, AFailedUpdateNoLongerCallsTheStoredDeviceInformationCurrent) {
  for (bool in_ini : {false, true}) {
    SCOPED_TRACE(in_ini ? "state kept in the shared INI too" : "state in printer data");
    device::Profile profile = Extended(machine_);
    machine_.SetDevice(profile);
    ASSERT_EQ(BidiUpdateSilent(context_), 1);
    if (in_ini) {
      ASSERT_EQ(BidiIniSaveSection(context_), 1);
    }
    ASSERT_TRUE(BidiIsFlagOn(context_));
    profile["state"] = "off";
    machine_.SetDevice(profile);
    EXPECT_EQ(BidiUpdateSilent(context_), 0);
    EXPECT_EQ(ContextGetEnvFlag(context_, EnvFlag::BidiQueried), 0);
    EXPECT_FALSE(BidiIsFlagOn(context_));
    EXPECT_FALSE(BidiIniGetFlag(context_));
    EXPECT_EQ(BidiIniHasFlag(context_), in_ini) << "the section stays, saying not current";
    // The next sheet asks the device again instead of trusting the old answers.
    machine_.ClearLog();
    BidiCheckOnOpen(context_, nullptr);
    EXPECT_NE(machine_.Log(), "");
    BidiIniDeleteSection(context_);
  }
}

// A user whose handle may only print cannot reset the printer-data flag an administrator's
// update set: the failed update then says "not current" in the printer's shared INI section,
// which readers prefer, so the next sheet of that user asks the device again and nothing calls
// the old answers current; once the device answers again, the state is current again.
TEST_F(BidiSwitches, AFailedUpdateOfAUserWhoMayOnlyPrintIsNotCalledCurrentEither) {
  ASSERT_EQ(BidiUpdateSilent(context_), 1) << machine_.Log();
  ASSERT_TRUE(BidiIsFlagOn(context_));
  HANDLE user = nullptr;
  PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ACCESS_USE};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kSamplePrinter), &user, &rights));
  const auto open_user_context = [&] { return ContextOpenMode(user, user, kModeNoAdminCheck, kClassSheets); };
  DriverContext* failed = open_user_context();
  ASSERT_NE(failed, nullptr);
  ASSERT_FALSE(BidiSetFlag(failed, 1)) << "the user's handle may not write printer data";

  device::Profile profile = Extended(machine_);
  profile["state"] = "off";
  machine_.SetDevice(profile);
  EXPECT_EQ(BidiUpdateSilent(failed), 0);
  ContextRelease(failed, kReleaseDestroy);

  DriverContext* next = open_user_context();
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(BidiIsStateCurrent(next));
  machine_.ClearLog();
  BidiCheckOnOpen(next, nullptr);
  EXPECT_NE(machine_.Log(), "") << "the next sheet asks the device again";
  EXPECT_FALSE(BidiIsStateCurrent(next));

  machine_.SetDevice(Extended(machine_));
  EXPECT_EQ(BidiUpdateSilent(next), 1) << machine_.Log();
  EXPECT_TRUE(BidiIsStateCurrent(next));
  machine_.ClearLog();
  BidiCheckOnOpen(next, nullptr);
  EXPECT_EQ(machine_.Log(), "") << "a current state is not asked for again";
  ContextRelease(next, kReleaseDestroy);
  ClosePrinter(user);
  BidiIniDeleteSection(context_);
}

TEST_F(BidiSwitches, FunctionDataGoesToTheStoreThatHoldsIt) {
  struct Case {
    const char* name;
    DWORD stored;
    int item;
    bool on;
    DWORD expected;
  };
  const Case cases[] = {
      {"two-colour off keeps the other bits", 0x06, item::zdmBidiFuncDataTwoColorPrint, false, 0x06},
      {"two-colour off clears bit 0", 0x07, item::zdmBidiFuncDataTwoColorPrint, false, 0x06},
      {"two-colour on sets bit 0", 0x06, item::zdmBidiFuncDataTwoColorPrint, true, 0x07},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrnDataWriteBinary(context_->printer, &c.stored, sizeof c.stored, u"BidiFuncData");
    BidiStoreFuncData(context_, c.item, c.on);
    DWORD now = 0;
    ASSERT_TRUE(PrnDataReadValue(context_->printer, &now, sizeof now, u"BidiFuncData"));
    EXPECT_EQ(now, c.expected);
  }
  // An INI key of "0" sends the marking to printer data; a key of "1" keeps it in the INI.
  char16_t ini[MAX_PATH] = {};
  ASSERT_TRUE(BidiIniPath(context_, ini));
  const char16_t* section = ContextGetPrinterName(context_);
  IniWriteString(section, u"zdmBidiFuncDataMarking", u"0", ini);
  BidiStoreFuncData(context_, item::zdmBidiFuncDataMarking, true);
  DWORD marking = 0;
  ASSERT_TRUE(PrnDataReadValue(context_->printer, &marking, sizeof marking, u"BidiFuncDataMarking"));
  EXPECT_EQ(marking, 1u);
  IniWriteString(section, u"zdmBidiFuncDataMarking", u"1", ini);
  BidiStoreFuncData(context_, item::zdmBidiFuncDataMarking, false);
  EXPECT_EQ(IniReadInt(section, u"zdmBidiFuncDataMarking", 7, ini), 0u);
  ASSERT_TRUE(PrnDataReadValue(context_->printer, &marking, sizeof marking, u"BidiFuncDataMarking"));
  EXPECT_EQ(marking, 1u) << "printer data untouched";
}

TEST_F(BidiSwitches, TheDevicesDefaultTraysAreAppliedOnceUntilConfirmed) {
  ASSERT_EQ(BidiUpdateSilent(context_), 1);
  const DWORD off = 0;
  PrnDataWriteBinary(context_->printer, &off, sizeof off, u"BidiExFlag");
  ItemSetValue(context_, item::zdmCoverInputTray, 0);
  BidiApplyDefaultTrays(context_);
  EXPECT_EQ(ItemGetValue(context_, item::zdmCoverInputTray, nullptr), BidiMapTrayCode(60));
  BidiStoreExFlagOn(context_);
  EXPECT_TRUE(BidiIsExFlagOn(context_));
  ItemSetValue(context_, item::zdmCoverInputTray, 0);
  BidiApplyDefaultTrays(context_);
  EXPECT_EQ(ItemGetValue(context_, item::zdmCoverInputTray, nullptr), 0) << "confirmed already";
}

TEST(BidiTrays, ThePreferredTrayIsTheFirstOfThePriorityList) {
  struct Case {
    std::vector<std::uint32_t> trays;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {{4, 3}, 3}, {{0, 0}, 0}, {{60, 51}, 51}, {{999}, 0}, {{102, 103}, 102}, {{}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BidiPickPreferredTray(c.trays.data(), static_cast<int>(c.trays.size())), c.expected);
}

}  // namespace
}  // namespace zema::testing
