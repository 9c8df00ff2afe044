// The user code: the provider library registered on the machine, the user-code INI of the
// settings folder (whose codes rest sealed), printer data set by the print server, and the path
// to the job's user-code field.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "clients/job_code_services.h"
#include "clients/outside_clients.h"
#include "clients/user_code.h"
#include "clients/user_code_interface.h"
#include "job_code_fixture.h"
#include "storage/paths.h"

namespace zema::testing {
namespace {

// The place where SetUp puts the provider. The call log is read and cleared through this same
// path, so the two must stay in step.
constexpr char16_t kProviderLibrary[] = u"C:\\Windows\\System32\\orvucprv.dll";
constexpr char16_t kClientKey[] = u"Software\\ORVEN\\orvucode\\Client";

class UserCodeTest : public JobCodeTest {
 protected:
  // The library has to lie in the simulated system folder before it is registered. The log is
  // cleared last, so that each test starts without calls.
  void SetUp() override {
    JobCodeTest::SetUp();
    const char* bin = std::getenv("ZEMA_BIN_DIR");
    // Checked before use, because a path cannot be built from a null pointer when the variable is
    // not set.
    ASSERT_NE(bin, nullptr);
    std::filesystem::copy_file(std::filesystem::path(bin) / "orvucprv.dll",
                               machine_.root() / "drive/c/Windows/System32/orvucprv.dll",
                               std::filesystem::copy_options::overwrite_existing);
    RegisterProvider(u"orvucprv.dll");
    ClearProviderLog();
  }

  // Hides the fixture's Open to make the INI's folder as well. Without the folder, profile writes
  // would fail and look like faults of the user code. A null context is passed on for the test to
  // handle.
  DriverContext* Open() {
    DriverContext* context = JobCodeTest::Open();
    if (context) IniPath(context);
    return context;
  }

  // The type is a parameter so that a test can register the right text under the wrong registry
  // type. The size counts bytes with the terminator: the 12 characters of "orvucprv.dll" give 26.
  void RegisterProvider(const std::u16string& value, DWORD type = REG_SZ) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, usercode::kProviderKey, &key), ERROR_SUCCESS);
    RegSetValueExW(key, usercode::kProviderValue, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
  }
  // What the provider knows of the signed-in user: a code (empty: none) and refusals.
  void SetClient(const std::u16string& code, DWORD refuse_open = 0, DWORD refuse_get = 0) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, kClientKey, &key), ERROR_SUCCESS);
    // An empty code removes the value, so the provider sees no code at all instead of an empty
    // one.
    if (code.empty())
      RegDeleteValueW(key, u"Code");
    else
      RegSetValueExW(key, u"Code", 0, REG_SZ, reinterpret_cast<const BYTE*>(code.c_str()),
                     static_cast<DWORD>((code.size() + 1) * sizeof(char16_t)));
    // Both refusals are written on every call, so the defaults of 0 undo those of an earlier case.
    RegSetValueExW(key, u"RefuseOpen", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&refuse_open), 4);
    RegSetValueExW(key, u"RefuseGet", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&refuse_get), 4);
    RegCloseKey(key);
  }

  std::string ProviderLog() { return StandInCallLog(kProviderLibrary, "ZucCallLog"); }
  void ClearProviderLog() { StandInClearLog(kProviderLibrary, "ZucClearLog"); }

  // The INI's path, its folder made as the installation makes it.
  std::u16string IniPath(DriverContext* context) {
    char16_t path[MAX_PATH] = {};
    PathJoinSettingsDir(path, MAX_PATH, kUserCodeIniName, context);
    const std::u16string file = path;
    // The search starts at index 3, behind "C:\", and creates one parent after another: for
    // C:\a\b\x.ini first C:\a, then C:\a\b. CreateDirectoryW fails for a folder that exists, which
    // is harmless here, so its result is ignored.
    for (std::size_t at = file.find(u'\\', 3); at != std::u16string::npos; at = file.find(u'\\', at + 1))
      CreateDirectoryW(file.substr(0, at).c_str(), nullptr);
    return file;
  }
  bool IniExists(DriverContext* context) {
    // Asking for the path creates the folder but not the file, so the check still tells whether
    // the code under test wrote an INI.
    return GetFileAttributesW(IniPath(context).c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  std::u16string IniText(DriverContext* context, const char16_t* section, const char16_t* key) {
    char16_t text[300] = {};
    // The default text tells a missing key from one that is stored empty, a difference the tests
    // on created keys rely on. The text comes back as stored, so a code appears here in its sealed
    // form.
    GetPrivateProfileStringW(section, key, u"<absent>", text, 300, IniPath(context).c_str());
    return text;
  }
  std::u16string StoredCode(DriverContext* context, const char16_t* section, const char16_t* key) {
    char16_t code[kUserCodeChars + 1];
    // Reads through the product's own function, which opens the seal, where IniText shows the raw
    // text. The buffer has one place more than the longest code for the terminator.
    UserCodeReadStored(section, key, code, IniPath(context).c_str());
    return code;
  }
  void SetCodeItems(DriverContext* context, int use, const char16_t* code) {
    ItemSetValue(context, item::zdmLogCodeUse, use);
    ItemDescSetString(context, ItemFind(context, item::zdmLogCode), code);
  }
  BYTE PrinterByte(const char16_t* name) {
    // 0xEE stands for a value that could not be read, distinct from the 0 and 1 stored as flags.
    // With a buffer of one byte, longer data fails the call and also gives 0xEE.
    BYTE value = 0xEE;
    DWORD type = 0, needed = 0;
    if (GetPrinterDataW(printer_, const_cast<LPWSTR>(name), &type, &value, 1, &needed) != ERROR_SUCCESS) return 0xEE;
    return value;
  }
};

TEST_F(UserCodeTest, TheProviderAnswerSetsTheCodeItemsAndFlags) {
  struct Case {
    const char* what;
    std::u16string code;
    DWORD refuse_open, refuse_get;
    bool supplied;
    int use;
    std::u16string log_code;
    const char* log;
  };
  // An answer of no code still counts as supplied: it switches the use off and empties the code. A
  // code of 11 characters is cut to its first 8. If the query fails the session is still closed,
  // but after a failed open there is nothing to close.
  const Case cases[] = {
      {"a code", u"4711", 0, 0, true, 1, u"4711", "open 0 1 0 -> 0\nget -> 0\nclose -> 0\n"},
      {"no code for the user", u"", 0, 0, true, 0, u"", "open 0 1 0 -> 0\nget -> 232\nclose -> 0\n"},
      {"a code too long", u"123456789AB", 0, 0, true, 1, u"12345678", "open 0 1 0 -> 0\nget -> 0\nclose -> 0\n"},
      {"the query fails", u"4711", 0, 5, false, 1, u"1111", "open 0 1 0 -> 0\nget -> 5\nclose -> 0\n"},
      {"the open fails", u"4711", 5, 0, false, 1, u"1111", "open 0 1 0 -> 5\n"},
  };
  for (const Case& c : cases) {
    DriverContext* context = Open();
    // The starting code 1111 shows which cases leave the items alone: it must survive both
    // failures and be replaced by every answer.
    SetCodeItems(context, 1, u"1111");
    SetClient(c.code, c.refuse_open, c.refuse_get);
    ClearProviderLog();
    EXPECT_EQ(UserCodeAskProvider(context), c.supplied) << c.what;
    EXPECT_EQ(ProviderLog(), c.log) << c.what;
    EXPECT_EQ(ItemGetValue(context, item::zdmLogCodeUse, nullptr), c.use) << c.what;
    EXPECT_EQ(Text(context, item::zdmLogCode), c.log_code) << c.what;
    EXPECT_EQ(ContextGetProviderUserCode(context), c.supplied ? 1 : 0) << c.what;
    // The printer is the same in all cases, so after three supplied answers this byte holds 1. The
    // two failures therefore have to write it back to 0, not just leave it.
    EXPECT_EQ(PrinterByte(u"DllUserCodeUse"), c.supplied ? 1 : 0) << c.what;
    if (c.supplied) {
      EXPECT_EQ(Text(context, item::zdmDllLogCode), c.log_code) << c.what;
      // The fix flag follows the code: it is 1 for 4711 and for the shortened code, and 0 when the
      // provider answered that the user has none.
      EXPECT_EQ(ContextGetUserCodeFix(context), c.log_code.empty() ? 0 : 1) << c.what;
      // The INI remembers the provider's code, sealed, as the printer's and as the recent one.
      EXPECT_EQ(StoredCode(context, ContextGetPrinterSection(context), u"UserCodeString"), c.log_code) << c.what;
      EXPECT_EQ(StoredCode(context, u"ORVEN UserCode", u"MRUUserCode"), c.log_code) << c.what;
    }
  }
}

TEST_F(UserCodeTest, OnlyAProviderOfTheSystemFolderIsLoaded) {
  // A working copy of the library lies in the Temp folder, so the paths leading there are refused
  // for their place and not because the file is missing.
  std::filesystem::create_directories(machine_.root() / "drive/c/Temp");
  std::filesystem::copy_file(machine_.root() / "drive/c/Windows/System32/orvucprv.dll",
                             machine_.root() / "drive/c/Temp/orvucprv.dll");
  struct Case {
    std::u16string value;
    DWORD type;
    bool loaded;
  };
  // A bare name and a full path into the system folder both load, whatever their case. Paths that
  // climb out with ".." are judged by where they end, not by how they begin. The right name stored
  // as REG_EXPAND_SZ is refused for its type alone.
  const Case cases[] = {
      {u"orvucprv.dll", REG_SZ, true},
      {u"C:\\Windows\\System32\\orvucprv.dll", REG_SZ, true},
      {u"c:\\windows\\system32\\ORVUCPRV.DLL", REG_SZ, true},
      {u"C:\\Temp\\orvucprv.dll", REG_SZ, false},
      {u"..\\..\\Temp\\orvucprv.dll", REG_SZ, false},
      {u"C:\\Windows\\System32\\..\\..\\Temp\\orvucprv.dll", REG_SZ, false},
      {u"", REG_SZ, false},
      {u"orvucprv.dll", REG_EXPAND_SZ, false},
      {u"missing.dll", REG_SZ, false},
  };
  SetClient(u"4711");
  for (const Case& c : cases) {
    DriverContext* context = Open();
    RegisterProvider(c.value, c.type);
    ClearProviderLog();
    EXPECT_EQ(UserCodeAskProvider(context), c.loaded) << std::string(c.value.begin(), c.value.end());
    // The return value alone would not tell a library that was refused from one that was loaded
    // and failed, so the call log has to agree with it.
    EXPECT_EQ(!ProviderLog().empty(), c.loaded) << std::string(c.value.begin(), c.value.end());
  }
}

TEST_F(UserCodeTest, TheProvidersCodeReachesTheJobFieldAndRestsNowhereInTheClear) {
  // The code is spelled twice: narrow for the search through the files, wide for the provider. It
  // has to be distinctive, since a chance match in some other file would count as a holder.
  const std::string code = "Q7Z4K2";
  SetClient(u"Q7Z4K2");
  DriverContext* context = Open();
  ASSERT_TRUE(UserCodeAskProvider(context));
  // Empties the job's field, so that the code found there afterwards can only come from the store
  // step that follows.
  ItemDescSetString(context, ItemFind(context, item::zdmUserCode), u"");
  JobCodeStoreLogCode(context);
  EXPECT_EQ(Text(context, item::zdmUserCode), u"Q7Z4K2");
  EXPECT_EQ(Text(context, item::zdmLogCode), u"Q7Z4K2");
  // Only the provider's own store (the user's hive) holds it; the INI keeps it sealed, the
  // printer data not at all.
  const auto holders = FilesHolding(code);
  // Fatal, because the next line reads the first entry of the list.
  ASSERT_EQ(holders.size(), 1u) << ::testing::PrintToString(holders);
  EXPECT_NE(holders[0].find("registry"), std::string::npos) << holders[0];
  // Reading the code back shows that the INI does hold it. Otherwise the search above would also
  // pass if nothing had been written.
  EXPECT_EQ(StoredCode(context, ContextGetPrinterSection(context), u"UserCodeString"), u"Q7Z4K2");
}

TEST_F(UserCodeTest, SavingRecordsTheProvidersCodeAndGivesTheDevmodeTheUsersBack) {
  SetClient(u"4711");
  DriverContext* context = Open();
  // Three codes keep the sources apart: 2222 is the user's own before the provider is asked, 4711
  // the provider's, and 3333 a later change of the item. Saving stores 4711 and puts 2222 back, so
  // asking must have kept the earlier code.
  SetCodeItems(context, 1, u"2222");
  ASSERT_TRUE(UserCodeAskProvider(context));
  ItemDescSetString(context, ItemFind(context, item::zdmLogCode), u"3333");
  ASSERT_EQ(UserCodeSaveIni(context), 1);
  EXPECT_EQ(StoredCode(context, ContextGetPrinterSection(context), u"UserCodeString"), u"4711");
  EXPECT_EQ(Text(context, item::zdmLogCode), u"2222");

  // Without a provider's answer the devmode's own code is written.
  SetClient(u"", 5);
  ASSERT_FALSE(UserCodeAskProvider(context));
  SetCodeItems(context, 1, u"5555");
  ASSERT_EQ(UserCodeSaveIni(context), 1);
  EXPECT_EQ(StoredCode(context, ContextGetPrinterSection(context), u"UserCodeString"), u"5555");
  EXPECT_EQ(IniText(context, ContextGetPrinterSection(context), u"UserCode"), u"1");
  EXPECT_EQ(IniText(context, ContextGetPrinterSection(context), u"UserCodeFIX"), u"1");
}

TEST_F(UserCodeTest, ReadingTheIniMakesMissingKeysAndSharesTheRecentCode) {
  DriverContext* context = Open();
  // Values that differ from what an absent INI yields, so the 0 and the empty code below show that
  // reading replaces the items.
  SetCodeItems(context, 1, u"9999");
  ASSERT_EQ(UserCodeReadIni(context), 1);
  const char16_t* section = ContextGetPrinterSection(context);
  // Reading creates the keys it misses: the answers are "0" and empty text, not the "<absent>"
  // that IniText gives for a key that is not there.
  EXPECT_EQ(IniText(context, section, u"UserCode"), u"0");
  EXPECT_EQ(IniText(context, section, u"UserCodeString"), u"");
  EXPECT_EQ(IniText(context, u"ORVEN UserCode", u"MRUUserCode"), u"");
  EXPECT_EQ(ItemGetValue(context, item::zdmLogCodeUse, nullptr), 0);
  EXPECT_EQ(Text(context, item::zdmLogCode), u"");

  SetCodeItems(context, 1, u"8080");
  ASSERT_EQ(UserCodeWriteIni(context), 1);
  // Clears the items between writing and reading, so that 8080 can only come back from the file.
  SetCodeItems(context, 0, u"");
  ASSERT_EQ(UserCodeReadIni(context), 1);
  EXPECT_EQ(ItemGetValue(context, item::zdmLogCodeUse, nullptr), 1);
  EXPECT_EQ(Text(context, item::zdmLogCode), u"8080");
  EXPECT_EQ(Text(context, item::zdmDllLogCode), u"8080");
  EXPECT_EQ(ContextGetUserCodeFix(context), 1);

  // A printer without keys of its own takes the recent code, without using it.
  ASSERT_TRUE(machine_.AddPrinter(u"Second"));
  // The second printer has no section of its own yet but finds the recent code 8080 left by the
  // first. Its use stays 0, because the shared code is only a proposal until the user switches it
  // on.
  HANDLE second = machine_.OpenPrinter(u"Second");
  DriverContext* other = ContextOpenMode(second, second, kModeNoAdminCheck, kClassSheets);
  ASSERT_NE(other, nullptr);
  opened_.push_back(other);
  ASSERT_EQ(UserCodeReadIni(other), 1);
  EXPECT_EQ(ItemGetValue(other, item::zdmLogCodeUse, nullptr), 0);
  EXPECT_EQ(Text(other, item::zdmLogCode), u"8080");
  EXPECT_EQ(IniText(other, ContextGetPrinterSection(other), u"UserCode"), u"0");
}

TEST_F(UserCodeTest, TheStoredCodeIsSealedAndOnlyAnIntactSealOpens) {
  DriverContext* context = Open();
  const std::u16string file = IniPath(context);
  const char16_t* section = ContextGetPrinterSection(context);
  ASSERT_TRUE(UserCodeWriteStored(section, u"UserCodeString", u"ZX81ZX81", file.c_str()));
  EXPECT_TRUE(FilesHolding("ZX81ZX81").empty());
  EXPECT_EQ(StoredCode(context, section, u"UserCodeString"), u"ZX81ZX81");

  struct Case {
    const char* what;
    std::u16string value;
    std::u16string code;
  };
  std::u16string sealed = IniText(context, section, u"UserCodeString");
  std::u16string changed = sealed;
  // Changes one character in the middle and picks a replacement that differs from the one there: a
  // 0 becomes 1 and anything else becomes 0. Writing a fixed character could leave the seal as it
  // was.
  changed[changed.size() / 2] = changed[changed.size() / 2] == u'0' ? u'1' : u'0';
  // Short plain text is still accepted as a code, so older files stay readable. A damaged seal and
  // long text that is no seal both give an empty code, not an error and not the raw text.
  const Case cases[] = {
      {"a plain code of an older file", u"1234", u"1234"},
      {"a changed seal", changed, u""},
      {"a cut seal", sealed.substr(0, sealed.size() - 2), u""},
      {"text that is no seal", u"not-a-sealed-code-at-all", u""},
      {"empty", u"", u""},
  };
  for (const Case& c : cases) {
    // Written past the product's own function, which would seal the text and so never leave these
    // values in the file.
    WritePrivateProfileStringW(section, u"UserCodeString", c.value.c_str(), file.c_str());
    EXPECT_EQ(StoredCode(context, section, u"UserCodeString"), c.code) << c.what;
  }

  // A seal that cannot be made leaves the stored code as it was and writes nothing plain.
  ASSERT_TRUE(UserCodeWriteStored(section, u"UserCodeString", u"ZX81ZX81", file.c_str()));
  // Making a seal needs a registry key, so refusing this call is enough to make it fail. The valid
  // code is stored again first, because the loop left an empty one.
  winsim::testing::InjectFault("RegCreateKeyExW", ERROR_ACCESS_DENIED);
  EXPECT_FALSE(UserCodeWriteStored(section, u"UserCodeString", u"NEWCODE1", file.c_str()));
  winsim::testing::ClearFaults();
  // Read only after the fault is cleared, so that opening the old seal is not disturbed by it.
  EXPECT_EQ(StoredCode(context, section, u"UserCodeString"), u"ZX81ZX81");
  EXPECT_TRUE(FilesHolding("NEWCODE1").empty());
}

TEST_F(UserCodeTest, InstallationSettlesTheIniOnce) {
  struct Case {
    const char* what;
    bool file, printer_keys, recent, from_install;
    int use;
    std::u16string code, ini_use, ini_fix, ini_code, ini_recent;
  };
  // The devmode enters with use 1 and code "6060"; the file, when there is one, holds the
  // printer's code "1212" and the recent code "3434".
  const Case cases[] = {
      {"set by the install INI", true, true, true, true, 1, u"6060", u"1", u"1", u"6060", u"6060"},
      {"no file", false, false, false, false, 1, u"6060", u"0", u"0", u"", u""},
      {"recent code only", true, false, true, false, 0, u"3434", u"0", u"0", u"3434", u"3434"},
      {"neither code", true, false, false, false, 1, u"6060", u"0", u"0", u"", u""},
      {"the printer's code", true, true, true, false, 0, u"1212", u"0", u"0", u"1212", u"1212"},
  };
  for (const Case& c : cases) {
    DriverContext* context = Open();
    const std::u16string file = IniPath(context);
    const char16_t* section = ContextGetPrinterSection(context);
    // Cases share the printer and so the file, and leftovers from the previous one would count as
    // stored codes.
    DeleteFileW(file.c_str());
    if (c.file) {
      // An unrelated key makes the file exist without any user code in it, which the case with
      // neither code needs to differ from the one without a file.
      WritePrivateProfileStringW(u"Other", u"Key", u"1", file.c_str());
      if (c.printer_keys) {
        WritePrivateProfileStringW(section, u"UserCode", u"1", file.c_str());
        UserCodeWriteStored(section, u"UserCodeString", u"1212", file.c_str());
        WritePrivateProfileStringW(section, u"UserCodeFIX", u"1", file.c_str());
      }
      if (c.recent) UserCodeWriteStored(u"ORVEN UserCode", u"MRUUserCode", u"3434", file.c_str());
    }
    SetCodeItems(context, 1, u"6060");
    // Set in both directions, so that no case rests on the state a context starts with.
    c.from_install ? ContextSetInstallUserCodeOn(context) : ContextSetInstallUserCodeOff(context);
    ASSERT_EQ(UserCodeSettleIni(context), 1) << c.what;
    EXPECT_EQ(ItemGetValue(context, item::zdmLogCodeUse, nullptr), c.use) << c.what;
    EXPECT_EQ(Text(context, item::zdmLogCode), c.code) << c.what;
    EXPECT_EQ(IniText(context, section, u"UserCode"), c.ini_use) << c.what;
    // In the case of the printer's code the file starts with UserCode and UserCodeFIX at 1 and
    // ends with both at 0: settling keeps the code but withdraws its use.
    EXPECT_EQ(IniText(context, section, u"UserCodeFIX"), c.ini_fix) << c.what;
    EXPECT_EQ(StoredCode(context, section, u"UserCodeString"), c.ini_code) << c.what;
    EXPECT_EQ(StoredCode(context, u"ORVEN UserCode", u"MRUUserCode"), c.ini_recent) << c.what;
  }
}

TEST_F(UserCodeTest, TheJobTakesTheServersCodeFromPrinterData) {
  DriverContext* context = Open();
  const BYTE one = 1;
  // ServerUse decides the source: with 1 the job takes its code from the printer data, with 0 from
  // the INI.
  SetPrinterDataW(printer_, const_cast<LPWSTR>(u"ServerUse"), REG_BINARY, const_cast<BYTE*>(&one), 1);
  SetPrinterDataW(printer_, const_cast<LPWSTR>(u"UserCodeUse"), REG_BINARY, const_cast<BYTE*>(&one), 1);
  char nine[9];
  // Nine bytes without a terminator, copied with memcpy because a literal of nine characters needs
  // ten places. The reader must not depend on a terminator, and it keeps only the first 8
  // characters.
  std::memcpy(nine, "ABCDEFGHI", 9);
  SetPrinterDataW(printer_, const_cast<LPWSTR>(u"UserCode"), REG_BINARY, reinterpret_cast<BYTE*>(nine), 9);
  ASSERT_EQ(UserCodeLoadForJob(context), 1);
  EXPECT_EQ(ItemGetValue(context, item::zdmLogCodeUse, nullptr), 1);
  EXPECT_EQ(Text(context, item::zdmLogCode), u"ABCDEFGH");
  JobCodeStoreLogCode(context);
  EXPECT_EQ(Text(context, item::zdmUserCode), u"ABCDEFGH");
  // The INI is not consulted then.
  EXPECT_FALSE(IniExists(context));

  const BYTE zero = 0;
  SetPrinterDataW(printer_, const_cast<LPWSTR>(u"ServerUse"), REG_BINARY, const_cast<BYTE*>(&zero), 1);
  SetCodeItems(context, 1, u"7777");
  ASSERT_EQ(UserCodeLoadForJob(context), 1);
  EXPECT_EQ(Text(context, item::zdmLogCode), u"");  // from the INI, which has none yet

  // With this state the load answers 0 and touches nothing. The items are set again in the next
  // line because the load before it emptied them, so 7777 shows that they were left alone.
  context->work->connection_state = 1;
  SetCodeItems(context, 1, u"7777");
  EXPECT_EQ(UserCodeLoadForJob(context), 0);
  EXPECT_EQ(Text(context, item::zdmLogCode), u"7777");
}

TEST_F(UserCodeTest, WithTheSwitchOffNothingIsReadWrittenOrAsked) {
  // The provider has a code to give, so an empty log at the end means that it was not asked, not
  // that it had nothing to say.
  SetClient(u"4711");
  DriverContext* context = Open();
  SetCodeItems(context, 1, u"2468");
  // These are the outer entry points, which heed the switch; the tests above call the inner steps
  // directly. Loading answers 1 although it does nothing, while asking and saving answer 0.
  EXPECT_EQ(UserCodeLoad(context), 1);
  EXPECT_EQ(UserCodeQueryProvider(context), 0);
  EXPECT_EQ(UserCodeSave(context), 0);
  EXPECT_EQ(ProviderLog(), "");
  EXPECT_EQ(Text(context, item::zdmLogCode), u"2468");
  EXPECT_FALSE(IniExists(context));
}

}  // namespace
}  // namespace zema::testing
