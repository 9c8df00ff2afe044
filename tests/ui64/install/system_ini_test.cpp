// The system install INI: a printer's prepared section applied by the printer initialisation of
// each sample model once, its preset keys deleted and its status keys written, the secret values
// only in the job-code library; which sections have work; and the preset keys' checks.
#include "install/system_ini.h"

#include "clients/outside_clients.h"
#include "context/devmode_sizes.h"
#include "install_fixture.h"
#include "storage/printer_data.h"
#include "winsim/testing_kernel.h"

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

// The job-code store keeps a secret for its own user only: what another user opening the printer
// finds there at first is nothing.
void ForgetSecrets(const char16_t* printer) {
  JobCodeClientState client{};
  ASSERT_EQ(JobCodeBindFile(&client, kJobCodeLibrary), 0u);
  jobcode::Session session = 0;
  ASSERT_EQ(client.iface->open_session(printer, &session), 0u);
  for (DWORD field : {kFieldUserCode, kFieldAuthUserName, kFieldNetworkKey}) client.iface->delete_field(session, field);
  client.iface->close_session(session);
  JobCodeUnbind(&client, nullptr);
}

TEST_P(SystemIniInstall, PresetSecretsReachTheStoreOfTheFirstUserToOpenThePrinterSealedMeanwhile) {
  InstallMachine::Write(host_.SystemIni(), kPreparedSection);
  ASSERT_EQ(host_.Init(), 1);
  ForgetSecrets(kSamplePrinter);
  for (const char* secret : {"Nk55rTkey", "cardholder7", "73195284"})
    EXPECT_EQ(host_.FilesHolding(secret), std::vector<std::string>{}) << secret << " kept in the clear";

  DriverContext* first = host_.Open();  // the first regular opening hands the values over
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetPrivateProfileIntW(kSamplePrinter, u"DrvInstSet", 9, u"C:\\Windows\\System32\\ZEMA.ini"), 0u);
  for (DWORD field : {kFieldUserCode, kFieldAuthUserName, kFieldNetworkKey})
    EXPECT_TRUE(JobCodeStored(kSamplePrinter, field)) << field;
  DriverContext* fetched = Fetched();
  ASSERT_NE(fetched, nullptr);
  EXPECT_EQ(host_.Text(fetched, item::zdmUserCode), u"73195284");
  EXPECT_EQ(host_.Text(fetched, item::wdmAuthenticationUserName), u"cardholder7");
  EXPECT_EQ(host_.Text(fetched, item::wdmAuthenticationNetworkKey), u"Nk55rTkey");

  // Handed over once: the sealed copies are gone and a later user's store stays as it is.
  ForgetSecrets(kSamplePrinter);
  ASSERT_NE(host_.Open(), nullptr);
  for (DWORD field : {kFieldUserCode, kFieldAuthUserName, kFieldNetworkKey})
    EXPECT_FALSE(JobCodeStored(kSamplePrinter, field)) << field;
}

TEST_P(SystemIniInstall, TheInitialisationItselfLeavesTheHandOverToTheFirstUser) {
  InstallMachine::Write(host_.SystemIni(), kPreparedSection);
  SetInstallationFlag(1);
  ASSERT_EQ(host_.Init(), 1);
  ASSERT_NE(host_.Open(), nullptr);  // a context the initialisation opens
  SetInstallationFlag(0);
  EXPECT_EQ(GetPrivateProfileIntW(kSamplePrinter, u"DrvInstSet", 9, u"C:\\Windows\\System32\\ZEMA.ini"), 1u);
  ForgetSecrets(kSamplePrinter);
  ASSERT_NE(host_.Open(), nullptr);
  EXPECT_TRUE(JobCodeStored(kSamplePrinter, kFieldUserCode));
}

// An application's sheets get a handle that may only use the printer: the sealed copies leave
// printer data all the same once handed over, so no copy of a secret outlives the hand-over.
TEST_P(SystemIniInstall, HandedOverSecretsLeavePrinterDataThoughTheSheetsHandleMayOnlyUseIt) {
  InstallMachine::Write(host_.SystemIni(), kPreparedSection);
  ASSERT_EQ(host_.Init(), 1);
  ForgetSecrets(kSamplePrinter);
  std::u16string name(kSamplePrinter);
  PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
  HANDLE handle = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &handle, &use));
  DriverContext* context = ContextOpenMode(handle, handle, kModeNoAdminCheck, kClassSheets);
  ASSERT_NE(context, nullptr);
  ContextRelease(context, kReleaseDestroy);
  ClosePrinter(handle);
  for (DWORD field : {kFieldUserCode, kFieldAuthUserName, kFieldNetworkKey})
    EXPECT_TRUE(JobCodeStored(kSamplePrinter, field)) << field;
  for (std::u16string value : {u"InstallSealedUserCode", u"InstallSealedUserName", u"InstallSealedNetworkKey"}) {
    DWORD type = 0, needed = 0;
    EXPECT_EQ(GetPrinterDataW(host_.printer(), value.data(), &type, nullptr, 0, &needed), DWORD{ERROR_FILE_NOT_FOUND})
        << std::string(value.begin(), value.end());
  }
}

struct PresetModeCase {
  const char* lines;
  ItemValue mode, secure_mode;  // of the printer once initialised
};

// The driver INI's package, which every initialisation without a package of the system install
// INI takes, carries authentication modes of its own (off): the preset ones stay, also through
// the initialisation of the first default devmode. With the mode lost, the first user's sheet
// would take authentication as off and drop the preset user name.
TEST_P(SystemIniInstall, PresetAuthenticationModesOutlastTheDriverIniPackage) {
  const PresetModeCase cases[] = {
      {"SetAuthenticationNetworkKey=Nk55rTkey\n", 1, 1},
      {"SetAuthenticationUserName=cardholder7\n", 1, 0},
      {"SetAuthenticationMode=1\n", 1, 0},
      {"SetAuthenticationSecureMode=1\n", 1, 1},
      {"SetUserID=uid0042\n", 0, 0},
  };
  for (const PresetModeCase& c : cases) {
    SCOPED_TRACE(c.lines);
    InstallMachine host(GetParam());
    ASSERT_TRUE(host.machine().InstallDriverIni());
    InstallMachine::Write(host.SystemIni(), std::string("[Zema Sample]\n") + c.lines);
    ASSERT_EQ(host.Init(), 1);
    // The spooler then asks for the new printer's first default devmode, which initialises it
    // again with the section applied.
    std::vector<std::uint8_t> devmode(DevmodeGetSize());
    ASSERT_EQ(host.Init(kInstallDefaultDevmode, devmode.data()), 1);
    DriverContext* context = host.Open();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(ItemGetValue(context, item::zdmPrnFuncAuthenticationMode, nullptr), c.mode);
    EXPECT_EQ(ItemGetValue(context, item::zdmPrnFuncAuthenticationSecureMode, nullptr), c.secure_mode);
  }
}

// A package named twice is applied once: no line of the key waits for a later initialisation.
TEST_P(SystemIniInstall, ADefaultPackageNamedTwiceLeavesNoLineForALaterInitialisation) {
  InstallMachine::Write(host_.SystemIni(), "[Zema Sample]\nDefaultZst=missing.zsb\nDefaultZst=later.zsb\n");
  ASSERT_EQ(host_.Init(), 1);
  const std::string ini = InstallMachine::Read(host_.SystemIni());
  EXPECT_EQ(ini.find("DefaultZst="), std::string::npos) << ini;
  EXPECT_FALSE(InstallSystemIniHasWork(kSamplePrinter)) << ini;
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

// An install INI as a UTF-16 editor saves it.
void WriteUtf16(const std::filesystem::path& file, const std::u16string& text) {
  std::ofstream out(file, std::ios::binary);
  out.write("\xFF\xFE", 2);
  for (char16_t c : text) {
    const char bytes[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    out.write(bytes, 2);
  }
}

struct InputCase {
  const char* what;
  std::u16string lines;
  const char16_t* user_id;  // after the keys were applied, twice
  const char16_t* owner;
  const char16_t* network_key;
  bool refused;             // a refusal was reported
};

TEST(SystemIniSection, AKeyGivenTwiceActsOnceAndATextTheCodePageCannotHoldIsRefused) {
  const InputCase cases[] = {
      {"user ID twice", u"SetUserID=first01\r\nSetUserID=second2\r\n", u"first01", u"old owner", u"old", false},
      {"owner twice", u"SetOwnerID=Ada\r\nSetOwnerID=Bob\r\n", u"old", u"Ada", u"old", false},
      {"network key twice", u"SetAuthenticationNetworkKey=Key1\r\nSetAuthenticationNetworkKey=Key2\r\n", u"old",
       u"old owner", u"Key1", false},
      {"Japanese owner", u"SetOwnerID=\u5C71\u7530\u592A\u90CE\r\n", u"old", u"old owner", u"old", true},
      {"owner of the code page", u"SetOwnerID=Ren\u00E9e\r\n", u"old", u"Ren\u00E9e", u"old", false},
      {"full-width network key", u"SetAuthenticationNetworkKey=\uFF2B\uFF45\uFF59\r\n", u"old", u"old owner", u"old",
       true},
  };
  InstallMachine host;  // a code page 1252 machine
  const std::u16string ini = u"C:\\Windows\\System32\\ZEMA.ini";
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteUtf16(host.SystemIni(), u"[Zema Sample]\r\n" + c.lines);
    DriverContext* context = host.Open();
    ASSERT_NE(context, nullptr);
    ItemDescSetString(context, ItemFind(context, item::zdmUserID), u"old");
    ItemDescSetString(context, ItemFind(context, item::zdmOwnerName), u"old owner");
    ItemDescSetString(context, ItemFind(context, item::wdmAuthenticationNetworkKey), u"old");
    winsim::testing::ClearDebugOutput();
    InstallApplySetIdentityKeys(ini.c_str(), kSamplePrinter, context);
    InstallApplySetIdentityKeys(ini.c_str(), kSamplePrinter, context);  // a later initialisation
    EXPECT_EQ(host.Text(context, item::zdmUserID), c.user_id);
    EXPECT_EQ(host.Text(context, item::zdmOwnerName), c.owner);
    EXPECT_EQ(host.Text(context, item::wdmAuthenticationNetworkKey), c.network_key);
    char16_t keys[256] = {};
    GetPrivateProfileStringW(kSamplePrinter, nullptr, u"", keys, 256, ini.c_str());
    for (const char16_t* key = keys; *key; key += std::char_traits<char16_t>::length(key) + 1)
      EXPECT_NE(std::u16string_view(key).substr(0, 3), u"Set") << "a preset key left in the file";
    bool reported = false;
    for (const std::u16string& text : winsim::testing::DebugOutput())
      reported = reported || text.find(u"code page cannot hold") != std::u16string::npos;
    EXPECT_EQ(reported, c.refused);
  }
}

// The whole initialisation of a code page 1252 machine: an owner name the code page cannot hold
// is refused with its message and reaches neither the job-code store nor printer data, while
// the section's other presets are applied.
TEST(SystemIniSection, AnOwnerNameTheCodePageCannotHoldReachesNoStoreThroughTheInitialisation) {
  InstallMachine host;
  WriteUtf16(host.SystemIni(), u"[Zema Sample]\r\nSetOwnerID=\u5C71\u7530\u592A\u90CE\r\nSetUserID=uid0042\r\n");
  winsim::testing::ClearDebugOutput();
  ASSERT_EQ(host.Init(), 1);
  EXPECT_FALSE(JobCodeStored(kSamplePrinter, kFieldOwner));
  EXPECT_TRUE(JobCodeStored(kSamplePrinter, kFieldUserId));
  bool reported = false;
  for (const std::u16string& text : winsim::testing::DebugOutput())
    reported = reported || text.find(u"(SetOwnerID): the machine's code page cannot hold") != std::u16string::npos;
  EXPECT_TRUE(reported);
  DriverContext* context = host.Open();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(host.Text(context, item::zdmOwnerName).find(u'?'), std::u16string::npos);
  char16_t left[64] = {};
  GetPrivateProfileStringW(kSamplePrinter, u"SetOwnerID", u"(gone)", left, 64, u"C:\\Windows\\System32\\ZEMA.ini");
  EXPECT_EQ(std::u16string(left), u"(gone)");
}

}  // namespace
}  // namespace zema::testing
