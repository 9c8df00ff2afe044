/*
 * These tests drive small services around a driver context: the install mark in the system INI,
 * the printer's bidirectional flag, the locale defaults, the settings-file version check and the
 * capture of locked settings. Each test prepares the simulated machine, calls one service, and
 * reads the outcome back through the INI, the printer data or the context's items. The first two
 * need an installed printer and open a context on it; the others create one from the template.
 * Whoever obtains a context ends it with the matching call, ContextRelease or
 * ContextDestroyFromTemplate.
 */
#include <gtest/gtest.h>

#include "../driver_machine.h"
#include "clients/install_services.h"
#include "clients/module_services.h"
#include "clients/outside_clients.h"
#include "context/context_basic.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "context/model_record.h"
#include "items/item_access.h"
#include "items/item_ids.h"

namespace zema {
namespace {

using testing::PrinterTest;

constexpr char16_t kSystemIni[] = u"C:\\Windows\\System32\\ZEMA.ini";

class NeighbourServicesTest : public PrinterTest {};

// A null value makes WritePrivateProfileStringW delete the key, which gives the absent case. 1 and
// 7 both answer 1, while 32767, though not zero, answers 0.
TEST_F(NeighbourServicesTest, TheInstallMarkCountsWhenPresentAndNonZero) {
  struct Case {
    const char16_t* value;  // null: no key
    int expected;
  } cases[] = {{nullptr, 0}, {u"0", 0}, {u"1", 1}, {u"7", 1}, {u"32767", 0}};
  for (const auto& c : cases) {
    WritePrivateProfileStringW(u"P", u"DrvInstSet", c.value, kSystemIni);
    EXPECT_EQ(InstallIsDrvInstSet(kSystemIni, u"P"), c.expected) << (c.value ? "set" : "absent");
  }
  EXPECT_EQ(InstallIsDrvInstSet(kSystemIni, nullptr), 0);
  EXPECT_EQ(InstallSetDrvInstSet(kSystemIni, u"P", 0), 1);
  // The default 9 separates a written 0 from an absent key: had the call above only deleted the
  // key, 9 would come back.
  EXPECT_EQ(GetPrivateProfileIntW(u"P", u"DrvInstSet", 9, kSystemIni), 0u);

  DriverContext* context = ContextOpen(printer_, printer_, kClassSheets);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(std::u16string(InstallGetSystemIniPath(context)), kSystemIni);
  ContextRelease(context, kReleaseDestroy);
}

TEST_F(NeighbourServicesTest, TheBidiFlagIsWritableWhenItCanBeReadAndWrittenBack) {
  DriverContext* context = ContextOpen(printer_, printer_, kClassSheets);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(BidiCanWriteFlag(context), 0);
  DWORD flag = 3;
  SetPrinterDataW(printer_, const_cast<LPWSTR>(u"BidiFlag"), REG_DWORD, reinterpret_cast<BYTE*>(&flag), 4);
  EXPECT_EQ(BidiCanWriteFlag(context), 1);
  // Clearing the variable first means the 3 can only come from the printer data, so the check must
  // have left the stored value unchanged.
  flag = 0;
  DWORD type = 0, needed = 0;
  GetPrinterDataW(printer_, const_cast<LPWSTR>(u"BidiFlag"), &type, reinterpret_cast<BYTE*>(&flag), 4, &needed);
  EXPECT_EQ(flag, 3u);
  ContextRelease(context, kReleaseDestroy);
}

// Country 52 is kept as 5 and 27 as 2, both giving unit 1 and paper 1; 81 starts with 8, so 0 is
// kept with unit 0 and paper 9. The single digit 3 falls in the second group too.
TEST(InstallLocale, TheFirstDigitOfTheCountryCodeChoosesLetterAndInchOrA4AndMillimetres) {
  struct Case {
    int country;
    std::int32_t kept;
    std::uint16_t unit;
    std::uint16_t paper;
  } cases[] = {{1, 1, 1, 1},  {2, 2, 1, 1},  {5, 5, 1, 1},  {52, 5, 1, 1}, {27, 2, 1, 1},
               {44, 0, 0, 9}, {81, 0, 0, 9}, {33, 0, 0, 9}, {3, 0, 0, 9},  {49, 0, 0, 9}};
  for (const auto& c : cases) {
    winsim::MachineProfile profile;
    profile.country = c.country;
    winsim::testing::TestMachine machine(profile);
    DriverContext* context = ContextCreateFromTemplate();
    ASSERT_NE(context, nullptr);
    InstallApplyLocaleCountry(context);
    EXPECT_EQ(context->work->country, c.kept) << c.country;
    EXPECT_EQ(context->work->def_unit, c.unit) << c.country;
    EXPECT_EQ(context->work->def_paper, c.paper) << c.country;
    EXPECT_EQ(InstallGetLocaleCountry(context), c.kept) << c.country;
    EXPECT_EQ(ItemGetValue(context, item::zdmLocaleID, nullptr), c.kept) << c.country;
    ContextDestroyFromTemplate(context);
  }
}

// With 310 in the record only the 3 is compared: 300 and 399 are unchanged, 299 and 400 differ. An
// absent key counts as changed and also sets the missing mark.
TEST(InstallSettingsVersion, OnlyTheHundredsOfTheVersionCount) {
  winsim::testing::TestMachine machine;
  DriverContext* context = ContextCreateFromTemplate();
  ASSERT_NE(context, nullptr);
  context->record->settings_file_version = 310;
  constexpr char16_t kIni[] = u"C:\\settings.ini";
  struct Case {
    const char16_t* stored;  // null: no key
    bool changed;
    int missing;
  } cases[] = {{nullptr, true, 1}, {u"310", false, 0}, {u"399", false, 0}, {u"300", false, 0},
               {u"299", true, 0},  {u"400", true, 0}};
  for (const auto& c : cases) {
    WritePrivateProfileStringW(ContextGetLanguageSection(context), u"ZstVersion", c.stored, kIni);
    int missing = 0;
    EXPECT_EQ(InstallIsSettingsVersionChanged(kIni, nullptr, &missing, context), c.changed)
        << (c.stored ? "stored" : "absent");
    EXPECT_EQ(missing, c.missing);
  }
  ContextDestroyFromTemplate(context);
}

TEST(LockCapture, TheLockedSettingsCurrentValuesGoIntoTheLockInfoItems) {
  DriverContext* context = ContextCreateFromTemplate();
  ASSERT_NE(context, nullptr);
  // Each pair is the lock-info item followed by the setting it is copied from. The settings
  // receive 2 to 7, all different, so a copy from the wrong setting shows up.
  const int pairs[][2] = {{1236, 13}, {1237, 54}, {1238, 91}, {1241, 209}, {1242, 10442}, {1243, 15}};
  int value = 2;
  for (const auto& pair : pairs) ItemSetValue(context, pair[1], value++);
  EXPECT_EQ(LockCaptureValues(context), 1);
  value = 2;
  for (const auto& pair : pairs) EXPECT_EQ(ItemGetValue(context, pair[0], nullptr), value++) << pair[0];
  ContextDestroyFromTemplate(context);
}

}  // namespace
}  // namespace zema
