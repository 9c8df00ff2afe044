// The settings-folder install INI: values prepared for a printer with "ZemaInstDone" = 0 are loaded
// once, by the printer initialisation of each sample model; without them the user's locale gives
// Letter and inches or A4 and millimetres, written into the file.
#include "install/settings_install_ini.h"

#include <initializer_list>
#include <utility>

#include "context/model_record.h"
#include "storage/folders.h"
#include "install_fixture.h"

namespace zema::testing {
namespace {

using Keys = std::initializer_list<std::pair<const char16_t*, const char16_t*>>;

// The load needs both a "ZemaInstDone" of 0 and a "DispLang". The user code is a distinctive digit
// string, so a search through the machine's files can tell whether it was left behind.
const Keys kWaiting = {{u"ZemaInstDone", u"0"}, {u"DispLang", u"1"},    {u"DefPaper", u"1"},
                       {u"DefUnit", u"1"},      {u"UserCode", u"1"},    {u"UserCodeFIX", u"1"},
                       {u"UserCodeString", u"86420975"}};

// The file in the printer's settings folder (made first, as the initialisation makes it).
std::u16string SettingsIni(InstallMachine& host) {
  PathCreateSharedDirOf(host.printer());
  char16_t path[MAX_PATH] = {};
  EXPECT_TRUE(InstallGetSettingsIniPath(path, host.Open()));
  return path;
}

// Keys are merged into the printer's section: a key already there gets the new value and the
// others stay. A key can therefore not be given twice this way.
void Prepare(const std::u16string& ini, const Keys& keys) {
  for (const auto& [key, value] : keys) WritePrivateProfileStringW(kSamplePrinter, key, value, ini.c_str());
}

// A missing key gives the fallback, and -1 comes back as 0xFFFFFFFF, so an absent key can't pass
// for a stored 0 or 1.
UINT Key(const std::u16string& ini, const char16_t* key, INT fallback = -1) {
  return GetPrivateProfileIntW(kSamplePrinter, key, fallback, ini.c_str());
}

class SettingsIniInstall : public ::testing::TestWithParam<SampleModel> {
 protected:
  // The test framework builds a new fixture for each test and model, so no file or stored code
  // carries over between them.
  InstallMachine host_{GetParam()};
};

TEST_P(SettingsIniInstall, WaitingValuesAreLoadedOnceByThePrinterInitialisation) {
  const std::u16string ini = SettingsIni(host_);
  Prepare(ini, kWaiting);
  // The file has to be complete before this call, since the initialisation does the loading and
  // sets the flag to 1.
  ASSERT_EQ(host_.Init(), 1);
  EXPECT_EQ(Key(ini, u"ZemaInstDone"), 1u);
  EXPECT_EQ(Key(ini, u"DefUnit"), 1u);
  EXPECT_EQ(Key(ini, u"DispLang"), 1u);
  // The prepared user code went into the job-code library and left the file.
  EXPECT_TRUE(JobCodeStored(kSamplePrinter, 1));
  EXPECT_EQ(host_.FilesHolding("86420975"), std::vector<std::string>{});

  DriverContext* context = host_.Open();
  ASSERT_NE(context, nullptr);
  EXPECT_FALSE(InstallLoadInstallIni(kSamplePrinter, context)) << "loaded values do not wait again";
  // Only the flag goes back to 0. The other keys are still in the file from the first load, so
  // they can be loaded again.
  Prepare(ini, {{u"ZemaInstDone", u"0"}});
  EXPECT_TRUE(InstallLoadInstallIni(kSamplePrinter, context));
  EXPECT_EQ(context->work->def_user_code_on, 1);
  EXPECT_EQ(context->work->def_user_code_fixed, 1);
  // The code string left the file at the first load, so the second finds "UserCode" = 1 but no
  // text to go with it.
  EXPECT_EQ(std::u16string(context->work->def_user_code), u"");
  EXPECT_EQ(context->work->def_unit, 1);
  EXPECT_EQ(Key(ini, u"ZemaInstDone"), 1u);
}

// A user code written twice (a person's editor keeps both lines) leaves the file whole: a second
// line would stay in the clear.
TEST_P(SettingsIniInstall, AUserCodeGivenTwiceLeavesNoLineInTheFile) {
  const std::u16string ini = SettingsIni(host_);
  // Written as raw text because the profile functions would replace the first "UserCodeString"
  // instead of adding a second line.
  InstallMachine::Write(host_.HostPath(ini),
                        "[Zema Sample]\nZemaInstDone=0\nDispLang=1\nDefPaper=1\nDefUnit=1\nUserCode=1\n"
                        "UserCodeString=86420975\nUserCodeString=97531864\n");
  ASSERT_EQ(host_.Init(), 1);
  EXPECT_TRUE(JobCodeStored(kSamplePrinter, 1));
  for (const char* code : {"86420975", "97531864"})
    EXPECT_EQ(host_.FilesHolding(code), std::vector<std::string>{}) << code << " left in the clear";
  // Looks for the key name too, so a line left with an empty value would also fail.
  EXPECT_EQ(InstallMachine::Read(host_.HostPath(ini)).find("UserCodeString"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(SampleModels, SettingsIniInstall, ::testing::ValuesIn(kSampleModels), ModelName);

TEST(SettingsIni, ValuesWithoutALanguageDoNotWaitAndStayAsTheyAre) {
  InstallMachine host;
  const std::u16string ini = SettingsIni(host);
  Prepare(ini, {{u"ZemaInstDone", u"0"}, {u"DefPaper", u"1"}});
  DriverContext* context = host.Open();
  ASSERT_NE(context, nullptr);
  EXPECT_FALSE(InstallLoadInstallIni(kSamplePrinter, context));
  // 0 rather than the fallback shows that the flag is still in the file and that the refused load
  // did not mark it done.
  EXPECT_EQ(Key(ini, u"ZemaInstDone"), 0u);
  DeleteFileW(ini.c_str());
  EXPECT_FALSE(InstallLoadInstallIni(kSamplePrinter, context)) << "no file, nothing waits";
}

struct LocaleCase {
  const char* name;
  LCID locale;
  // Goes into the machine profile beside the locale. The Mexico case keeps locale 0x0409 but has
  // code 52: paper and unit stay 1 while the country item becomes 5.
  int country_code;
  std::int32_t sub_model;
  // Expected item values: paper 1 is Letter and 9 is A4, unit 1 is inches and 0 millimetres.
  // Without a sub-model, the US case gets paper 9 but keeps unit 1.
  ItemValue paper, unit, country;
};

TEST(SettingsIni, TheUsersLocaleGivesTheDefaultsAndTheyAreWrittenIntoTheFile) {
  const LocaleCase cases[] = {
      {"US", 0x0409, 1, 1, 1, 1, 1},
      {"US English with the country code of Mexico", 0x0409, 52, 1, 1, 1, 5},
      {"Germany", 0x0407, 49, 1, 9, 0, 0},
      {"France", 0x040C, 33, 1, 9, 0, 0},
      // A model without sub-models always takes A4, whatever the locale.
      {"US without sub-model", 0x0409, 1, 0, 9, 1, 1},
  };
  for (const LocaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    winsim::MachineProfile profile;
    profile.locale = c.locale;
    profile.country = c.country_code;
    // Each case needs its own machine, as the defaults written for one locale would otherwise be
    // in the file for the next.
    InstallMachine host(kSampleModels[0], profile);
    const std::u16string ini = SettingsIni(host);
    DriverContext* context = host.Open();
    ASSERT_NE(context, nullptr);
    // Must be set before the defaults are applied, because the choice of paper depends on it.
    context->record->sub_model = c.sub_model;
    InstallApplyInstallIni(kSamplePrinter, context);
    EXPECT_EQ(ItemGetValue(context, item::dmPaperSize, nullptr), c.paper);
    EXPECT_EQ(ItemGetValue(context, item::zdmDspUnit, nullptr), c.unit);
    EXPECT_EQ(ItemGetValue(context, item::zdmLocaleID, nullptr), c.country);
    EXPECT_EQ(Key(ini, u"DefPaper"), static_cast<UINT>(c.paper));
    EXPECT_EQ(Key(ini, u"DefUnit"), static_cast<UINT>(c.unit));
    // Getting the fallback 0x7FFF back means the key is absent, which a stored 0 or 1 could not
    // give.
    EXPECT_EQ(Key(ini, u"ZemaInstDone", 0x7FFF), 0x7FFFu) << "locale defaults are not waiting values";
  }
}

TEST(SettingsIni, RewritingKeepsThePrintersCurrentValuesAsLoadedDefaults) {
  InstallMachine host;
  const std::u16string ini = SettingsIni(host);
  DriverContext* context = host.Open();
  ASSERT_NE(context, nullptr);
  ItemSetValue(context, item::zdmLocaleID, 5);
  ItemSetValue(context, item::zdmDspUnit, 1);
  ItemSetValue(context, item::zdmLogCodeUse, 1);
  ItemDescSetString(context, ItemFind(context, item::zdmLogCode), u"9876");
  EXPECT_EQ(InstallRewriteInstallIni(kSamplePrinter, context), 1);
  EXPECT_EQ(Key(ini, u"DefPaper"), 1u);
  EXPECT_EQ(Key(ini, u"DefUnit"), 1u);
  EXPECT_EQ(Key(ini, u"UserCode"), 1u);
  EXPECT_EQ(Key(ini, u"UserCodeFIX"), 1u);
  // Written as 1, so the next load does not take these values as waiting.
  EXPECT_EQ(Key(ini, u"ZemaInstDone"), 1u);
  EXPECT_EQ(host.FilesHolding("9876"), std::vector<std::string>{}) << "the user code stays out of the file";
}

}  // namespace
}  // namespace zema::testing
