// The system install INI: a printer's prepared section applied by the printer initialisation of
// each sample model once, its preset keys deleted and its status keys written, the secret values
// only in the job-code library; which sections have work; and the preset keys' checks.
#include "install/system_ini.h"

#include "clients/outside_clients.h"
#include "install_fixture.h"
#include "storage/printer_data.h"

namespace zema::testing {
namespace {

constexpr DWORD kFieldUserCode = 1, kFieldOwner = 2, kFieldUserId = 4, kFieldAuthUserName = 9, kFieldNetworkKey = 11;
constexpr std::uint32_t kPresetFields = 0x1 | 0x2 | 0x8 | 0x800 | 0x2000;

const char kPreparedSection[] =
    "[Zema Sample]\n"
    "SetUserID=uid0042\n"
    "SetOwnerID=Ada Owner\n"
    "SetUserCode=73195284\n"
    "SetAuthenticationNetworkKey=Nk55rTkey\n"
    "SetAuthenticationUserName=cardholder7\n"
    "Comment=kept\n"
    "[Other Printer]\n"
    "SetUserID=other01\n";

class SystemIniInstall : public ::testing::TestWithParam<SampleModel> {
 protected:
  // The job-code items of a new context, fetched from the library.
  DriverContext* Fetched() {
    DriverContext* context = host_.Open();
    if (!context) return nullptr;
    JobCodeClearItems(context, kPresetFields);
    JobCodeFetchFields(context, kPresetFields);
    return context;
  }

  InstallMachine host_{GetParam()};
};

TEST_P(SystemIniInstall, APreparedSectionIsAppliedOnceItsKeysDeletedAndItsStatusWritten) {
  InstallMachine::Write(host_.SystemIni(), kPreparedSection);
  ASSERT_EQ(host_.Init(), 1);

  const std::string ini = InstallMachine::Read(host_.SystemIni());
  for (const char* key : {"SetUserID=uid", "SetOwnerID", "SetUserCode", "SetAuthentication"})
    EXPECT_EQ(ini.find(key), std::string::npos) << key << " applied and deleted:\n" << ini;
  EXPECT_NE(ini.find("Comment=kept"), std::string::npos) << ini;
  EXPECT_NE(ini.find("DrvInstSet=1"), std::string::npos) << ini;
  // Marked done, then taken away again by the driver INI's package step, which every
  // initialisation without a package of the system install INI runs.
  EXPECT_EQ(ini.find("BatchInstallDone"), std::string::npos) << ini;
  EXPECT_NE(ini.find("SetUserID=other01"), std::string::npos) << "another printer's section stays:\n" << ini;
  EXPECT_TRUE(InstallIsBatchInstallDone(host_.printer()));

  for (DWORD field : {kFieldUserCode, kFieldOwner, kFieldUserId, kFieldAuthUserName, kFieldNetworkKey})
    EXPECT_TRUE(JobCodeStored(kSamplePrinter, field)) << field;
  DriverContext* fetched = Fetched();
  ASSERT_NE(fetched, nullptr);
  EXPECT_EQ(host_.Text(fetched, item::zdmUserID), u"uid0042");
  EXPECT_EQ(host_.Text(fetched, item::zdmOwnerName), u"Ada Owner");
  EXPECT_EQ(host_.Text(fetched, item::wdmAuthenticationNetworkKey), u"Nk55rTkey");
  EXPECT_EQ(host_.Text(fetched, item::wdmAuthenticationUserName), u"cardholder7");
  EXPECT_EQ(host_.Text(fetched, item::zdmUserCode), u"73195284");
  for (const char* secret : {"Nk55rTkey", "cardholder7", "73195284"})
    EXPECT_EQ(host_.FilesHolding(secret), std::vector<std::string>{}) << secret << " reached a disk";

  // A second initialisation finds nothing to apply: a value changed since stays changed.
  ItemDescSetString(fetched, ItemFind(fetched, item::zdmUserID), u"changed1");
  JobCodeStoreFields(fetched, 0x8);
  const std::string before = InstallMachine::Read(host_.SystemIni());
  ASSERT_EQ(host_.Init(), 1);
  EXPECT_EQ(InstallMachine::Read(host_.SystemIni()), before);
  DriverContext* again = Fetched();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(host_.Text(again, item::zdmUserID), u"changed1");
  EXPECT_EQ(host_.Text(again, item::zdmOwnerName), u"Ada Owner");
}

INSTANTIATE_TEST_SUITE_P(SampleModels, SystemIniInstall, ::testing::ValuesIn(kSampleModels), ModelName);

struct IdleCase {
  const char* lines;
  bool idle;
};

TEST(SystemIniSection, OnlyPresetPackageAndFolderKeysAreWork) {
  const IdleCase cases[] = {
      {"", true},
      {"SpoolDirectory=C:\\Spool\nSpoolDirectoryAll=ON\n", true},
      {"SetUserCode=*\nSetUserID=\nSetOwnerID=\nZEMADirectory=*\n", true},
      {"SetAuthenticationMode=*\nSetAuthenticationNetworkKey=*\n", true},
      {"BatchInstallDone=1\nDrvInstSet=1\nDefaultZstName=a.zst\n", true},
      {"SetUserCode=\n", false},
      {"SetUserCode=12ab\n", false},
      {"SetUserID=u1\n", false},
      {"DefaultZst=pack.zst\n", false},
      {"SetAuthenticationMode=\n", false},
      {"SetAuthenticationSecureMode=1\n", false},
      {"ZEMADirectory=\n", false},
      {"ZEMADirectoryClient=C:\\x\n", false},
  };
  InstallMachine host;
  for (const IdleCase& c : cases) {
    InstallMachine::Write(host.SystemIni(), std::string("[Zema Sample]\n") + c.lines);
    const std::u16string ini = u"C:\\Windows\\System32\\ZEMA.ini";
    EXPECT_EQ(InstallIniSectionIsIdle(ini.c_str(), kSamplePrinter), c.idle) << c.lines;
    EXPECT_EQ(InstallSystemIniHasWork(kSamplePrinter), !c.idle) << c.lines;
    EXPECT_EQ(InstallSystemIniHasPrinterWork(host.printer()), !c.idle) << c.lines;
  }
  std::filesystem::remove(host.SystemIni());
  EXPECT_FALSE(InstallSystemIniHasWork(kSamplePrinter)) << "a missing file has no work";
}

struct UserCodeCase {
  const char* line;  // null: no key
  int changed;
  ItemValue use;
  const char16_t* code;
};

TEST(SystemIniSection, SetUserCodeSetsClearsOrDropsTheLogCodeAndIsAlwaysDeleted) {
  const UserCodeCase cases[] = {
      {"SetUserCode=73195284", 1, 1, u"73195284"},
      {"SetUserCode=", 1, 0, u""},
      {"SetUserCode=*", 0, 7, u"5555"},
      {"SetUserCode=12ab", 1, 7, u"5555"},
      {nullptr, 0, 7, u"5555"},
  };
  InstallMachine host;
  const std::u16string ini = u"C:\\Windows\\System32\\ZEMA.ini";
  for (const UserCodeCase& c : cases) {
    SCOPED_TRACE(c.line ? c.line : "(absent)");
    InstallMachine::Write(host.SystemIni(), std::string("[Zema Sample]\n") + (c.line ? c.line : "") + "\n");
    DriverContext* context = host.Open();
    ASSERT_NE(context, nullptr);
    ItemSetValue(context, item::zdmLogCodeUse, 7);
    ItemDescSetString(context, ItemFind(context, item::zdmLogCode), u"5555");
    int changed = -1;
    EXPECT_EQ(InstallApplySetUserCode(ini.c_str(), kSamplePrinter, &changed, context), 1);
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(ItemGetValue(context, item::zdmLogCodeUse, nullptr), c.use);
    EXPECT_EQ(host.Text(context, item::zdmLogCode), c.code);
    EXPECT_EQ(InstallMachine::Read(host.SystemIni()).find("SetUserCode"), std::string::npos);
  }
}

struct IdentityCase {
  const char* lines;
  ItemValue mode, secure_mode;
  const char16_t* network_key;
  bool result;
};

TEST(SystemIniSection, AuthenticationKeysSetTheModesAndDropValuesThatFailTheirChecks) {
  const IdentityCase cases[] = {
      {"SetAuthenticationNetworkKey=Key123\n", 1, 1, u"Key123", true},
      {"SetAuthenticationNetworkKey=abcdefghijklmnopqrstuvwxyzabcdefg\n", 1, 1, u"old", true},
      {"SetAuthenticationNetworkKey=has space\n", 1, 1, u"old", true},
      {"SetAuthenticationSecureMode=2\nSetAuthenticationMode=0\n", 1, 0, u"old", true},
      {"SetAuthenticationSecureMode=1\n", 1, 1, u"old", true},
      {"SetAuthenticationMode=\n", 0, 0, u"old", true},
      {"SetAuthenticationMode=*\nSetUserID=toolong123\n", 0, 0, u"old", true},
      {"", 0, 0, u"old", false},
  };
  InstallMachine host;
  const std::u16string ini = u"C:\\Windows\\System32\\ZEMA.ini";
  for (const IdentityCase& c : cases) {
    SCOPED_TRACE(c.lines);
    InstallMachine::Write(host.SystemIni(), std::string("[Zema Sample]\n") + c.lines);
    DriverContext* context = host.Open();
    ASSERT_NE(context, nullptr);
    ItemSetValue(context, item::zdmPrnFuncAuthenticationMode, 0);
    ItemSetValue(context, item::zdmPrnFuncAuthenticationSecureMode, 0);
    ItemDescSetString(context, ItemFind(context, item::wdmAuthenticationNetworkKey), u"old");
    EXPECT_EQ(InstallApplySetIdentityKeys(ini.c_str(), kSamplePrinter, context), c.result);
    EXPECT_EQ(ItemGetValue(context, item::zdmPrnFuncAuthenticationMode, nullptr), c.mode);
    EXPECT_EQ(ItemGetValue(context, item::zdmPrnFuncAuthenticationSecureMode, nullptr), c.secure_mode);
    EXPECT_EQ(host.Text(context, item::wdmAuthenticationNetworkKey), c.network_key);
    const std::string left = InstallMachine::Read(host.SystemIni());
    EXPECT_EQ(left.find("SetAuthentication"), std::string::npos) << left;
    EXPECT_EQ(left.find("SetUserID"), std::string::npos) << left;
  }
}

}  // namespace
}  // namespace zema::testing
