// The model-list INI: the driver INI's models with their libraries and versions written into
// "orvdb.ini" of the system folder by the printer initialisation, and rewritten only when an
// entry is out of date.
#include "install/model_list_ini.h"

#include "install_fixture.h"

namespace zema::testing {
namespace {

constexpr char16_t kListIni[] = u"C:\\Windows\\System32\\orvdb.ini";

// "(none)" comes back when the file, the section or the key is missing, so a test can tell that
// nothing was listed.
std::u16string Listed(const char16_t* model, const char16_t* key) {
  char16_t value[MAX_PATH] = {};
  GetPrivateProfileStringW(model, key, u"(none)", value, MAX_PATH, kListIni);
  return value;
}

class ModelList : public ::testing::Test {
 protected:
  void SetUp() override {
    // LoadDll32 and Version32 here become LoadDll and Version in the list. ZEM B has no section on
    // purpose, and ZEM C has one so that its absence from the list can only come from the
    // numbering.
    InstallMachine::Write(host_.machine().DriverFolder() / "QVINST.INI",
                          "[ZEM H3210]\nLoadDll32=zmh32.dll\nVersion32=1.20\n"
                          "[ZEM A]\nLoadDll32=a32.dll\nVersion32=2.00\n"
                          "[ZEM C]\nLoadDll32=c32.dll\nVersion32=3.00\n");
  }
  // The given lines land in the driver's own section, so they must end with a line break or the
  // "[ZEM A]" header would join the last of them.
  void DriverIni(const std::string& models) {
    InstallMachine::Write(host_.DriverIni(), "[ORVEN pelora TK H3210 ZEMA]\n" + models +
                                                 "[ZEM A]\nResDll=ares.dll\n[ZEM B]\nResDll=bres.dll\n");
  }

  InstallMachine host_;
};

TEST_F(ModelList, TheInitialisationListsTheSingleModelWithTheModelLibrary) {
  DriverIni("Models=  ZEM H3210\n");
  ASSERT_EQ(host_.Init(), 1);
  EXPECT_EQ(Listed(u"ZEM H3210", u"LoadDll"), u"zmh32.dll");
  // Neither INI names this library for ZEM H3210, so it comes from the installed model itself.
  EXPECT_EQ(Listed(u"ZEM H3210", u"ResDll"), u"TK321d64.dll");
  EXPECT_EQ(Listed(u"ZEM H3210", u"Version"), u"1.20");
}

TEST_F(ModelList, TheMultiModelFormStopsAtTheFirstMissingNumberAndWritesNoEmptyKey) {
  // Models3 is missing, so the reading ends after ZEM B and Models4 is never reached.
  DriverIni("Models1=ZEM A\nModels2=ZEM B\nModels4=ZEM C\n");
  DriverContext* context = host_.Open();
  ASSERT_NE(context, nullptr);
  EXPECT_TRUE(InstallWriteModelListIni(context));
  EXPECT_EQ(Listed(u"ZEM A", u"LoadDll"), u"a32.dll");
  EXPECT_EQ(Listed(u"ZEM A", u"ResDll"), u"ares.dll");
  EXPECT_EQ(Listed(u"ZEM B", u"ResDll"), u"bres.dll");
  EXPECT_EQ(Listed(u"ZEM B", u"LoadDll"), u"(none)") << "no value, no key";
  EXPECT_EQ(Listed(u"ZEM C", u"LoadDll"), u"(none)") << "after the gap";
}

TEST_F(ModelList, WithoutAModelNameNothingIsWritten) {
  DriverIni("");
  DriverContext* context = host_.Open();
  ASSERT_NE(context, nullptr);
  EXPECT_FALSE(InstallWriteModelListIni(context));
  EXPECT_EQ(ModelGetDeviceModelName(context), nullptr);
  // The list file is not even created, rather than being left empty.
  EXPECT_FALSE(std::filesystem::exists(host_.SystemFolder() / "orvdb.ini"));
}

struct RefreshCase {
  const char* stored;  // the model's section of the list as found
  const char16_t* version_after;
  // Tells a kept entry from a rewritten one by its letter case: "ZMH32.DLL" survives only if the
  // entry was left alone.
  const char16_t* load_dll_after;
};

TEST_F(ModelList, AnOutOfDateEntryIsRewrittenAndOneThatDiffersOnlyInCaseIsKept) {
  // The second entry differs only in case and is kept. The third has the same library but version
  // 1.10 against 1.20, so the whole entry is rewritten and its library name turns to lower case. A
  // different library or an empty section leads to a rewrite as well.
  const RefreshCase cases[] = {
      {"LoadDll=zmh32.dll\nResDll=TK321d64.dll\nVersion=1.20\n", u"1.20", u"zmh32.dll"},
      {"LoadDll=ZMH32.DLL\nResDll=tk321D64.dll\nVersion=1.20\n", u"1.20", u"ZMH32.DLL"},
      {"LoadDll=ZMH32.DLL\nResDll=TK321d64.dll\nVersion=1.10\n", u"1.20", u"zmh32.dll"},
      {"LoadDll=old.dll\nResDll=TK321d64.dll\nVersion=1.20\n", u"1.20", u"zmh32.dll"},
      {"", u"1.20", u"zmh32.dll"},
  };
  DriverIni("Models=ZEM H3210\n");
  DriverContext* context = host_.Open();
  ASSERT_NE(context, nullptr);
  for (const RefreshCase& c : cases) {
    SCOPED_TRACE(c.stored);
    // Replaces the whole list, so each case starts from its own entry although the context is
    // shared.
    InstallMachine::Write(host_.SystemFolder() / "orvdb.ini", std::string("[ZEM H3210]\n") + c.stored);
    // True both when the entry is rewritten and when it is kept, so the stored values have to show
    // which happened.
    EXPECT_TRUE(InstallRefreshModelListIni(context));
    EXPECT_EQ(Listed(u"ZEM H3210", u"Version"), c.version_after);
    EXPECT_EQ(Listed(u"ZEM H3210", u"LoadDll"), c.load_dll_after);
  }
}

}  // namespace
}  // namespace zema::testing
