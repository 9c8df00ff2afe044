// The job-code client through the job-code library of the driver package: fields stored from a
// context and read back in a new context and a new process, the secret ones never on any disk,
// and each way a library can be missing or out of contract.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../../child_process.h"
#include "clients/job_code_interface.h"
#include "context/devmode_sizes.h"
#include "devmode/private_devmode.h"
#include "job_code_fixture.h"
#include "library/attach.h"
#include "storage/printer_data.h"
#include "winsim/user_script.h"
#include "../narrow_text.h"

namespace zema::testing {
// Named for this file: the test files of a program are compiled together.
namespace job_code_client_test {

constexpr char kChildVariable[] = "ZEMA_JOBCODE_CHILD";
constexpr std::uint32_t kEveryField = 0x789F | 0x60;

struct FieldCase {
  DWORD field;
  int item;
  const char16_t* value;
  bool secret;
  bool per_process = false;  // a secret that dies with the process that set it
};

// One value per text field, each short enough for its item.
const FieldCase kFields[] = {
    {1, item::zdmUserCode, u"73195284", true},
    {2, item::zdmOwnerName, u"Ada Owner", false},
    {3, item::zdmJOBPassword, u"Jp4vX9q", true},
    {4, item::zdmUserID, u"uid0042", false},
    {5, item::zdmDocumentName, u"Quarterly", false},
    {6, item::zdmTelNo, u"0301234567", false},
    {8, item::zdmStoredPassword, u"Sp7mK2w", true},
    {16, item::wdmBillingCode, u"BILL-77", false},
    {9, item::wdmAuthenticationUserName, u"card.holder.ux", true},
    {10, item::wdmAuthenticationPassword, u"Ap-91zQ-secret", true, true},
    {11, item::wdmAuthenticationNetworkKey, u"Nk-55rT-key", true},
};

class JobCodeClient : public JobCodeTest {
 protected:
  void SetAll(DriverContext* context) {
    for (const FieldCase& c : kFields) ItemDescSetString(context, ItemFind(context, c.item), c.value);
    ItemSetValue(context, item::zdmTelLine, 12);
  }
  void ExpectNoSecretOnDisk(const char* after) {
    for (const FieldCase& c : kFields) {
      if (!c.secret) continue;
      EXPECT_EQ(FilesHolding(NarrowText(c.value)), std::vector<std::string>{}) << after << ": field " << c.field;
    }
  }
  // A new context whose job-code items were emptied and then fetched from the library.
  DriverContext* Fetched() {
    DriverContext* context = Open();
    if (!context) return nullptr;
    JobCodeClearItems(context, kEveryField);
    EXPECT_EQ(JobCodeFetchFields(context, kEveryField), 0u);
    return context;
  }
  bool Stored(DWORD field) { return JobCodeStored(kSamplePrinter, field); }
};

TEST_F(JobCodeClient, FieldsStoredFromOneContextAreReadBackInANewOneAndNoSecretReachesADisk) {
  DriverContext* first = Open();
  ASSERT_NE(first, nullptr);
  SetAll(first);
  EXPECT_EQ(JobCodeStoreFields(first, kEveryField), 0u);
  ExpectNoSecretOnDisk("store");
  // The scan finds what is on a disk: the plain fields are, in the library's registry keys.
  EXPECT_NE(FilesHolding("Ada Owner"), std::vector<std::string>{});
  const std::string log = Log();
  EXPECT_NE(log.find("open printer=Zema Sample"), std::string::npos) << log;
  EXPECT_NE(log.find("set field=11 size="), std::string::npos) << log;
  EXPECT_NE(log.find("JCDisposeInterface"), std::string::npos) << log;
  EXPECT_EQ(first->work->job_code.module, nullptr) << "a store ends unbound";

  DriverContext* second = Fetched();
  ASSERT_NE(second, nullptr);
  for (const FieldCase& c : kFields) EXPECT_EQ(Text(second, c.item), c.value) << "field " << c.field;
  EXPECT_EQ(ItemGetValue(second, item::zdmTelLine, nullptr), 12);
  ExpectNoSecretOnDisk("fetch");

  // A field emptied and written is gone from the store; the others stay.
  ItemDescSetString(second, ItemFind(second, item::zdmOwnerName), u"");
  ItemDescSetString(second, ItemFind(second, item::zdmJOBPassword), u"");
  EXPECT_EQ(JobCodeStoreFields(second, 0x6), 0u);
  EXPECT_FALSE(Stored(2));
  EXPECT_FALSE(Stored(3));
  EXPECT_TRUE(Stored(4));
  ExpectNoSecretOnDisk("empty");
}

TEST_F(JobCodeClient, ASheetsOkStoresTheDocumentFieldsAndTakesTheStoresValuesBack) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  SetAll(context);
  PrnDataCommitDeviceSettings(context);
  ExpectNoSecretOnDisk("commit");
  // The document fields of the commit, and nothing of the user code or the network key.
  for (DWORD field : {2u, 3u, 4u, 5u, 8u, 9u, 10u, 16u}) EXPECT_TRUE(Stored(field)) << field;
  for (DWORD field : {1u, 11u}) EXPECT_FALSE(Stored(field)) << field;

  DriverContext* fresh = Fetched();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(Text(fresh, item::zdmOwnerName), u"Ada Owner");
  EXPECT_EQ(Text(fresh, item::zdmJOBPassword), u"Jp4vX9q");
  EXPECT_EQ(Text(fresh, item::zdmUserCode), u"");
}

// The document sheet of zemaui.dll, opened as an application opens it and confirmed with OK:
// the job-code fields of the devmode it was given reach the library, and neither the devmode it
// hands back nor any disk holds a secret.
TEST_F(JobCodeClient, TheDocumentSheetsOkStoresTheFieldsOfItsDevmode) {
  for (const char* file : {"zemaui.dll", "ZEMA32us.DLL", "ZEMAC2XX.DLL"}) ASSERT_TRUE(machine_.InstallStandIn(file));
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  ItemDescSetString(context, ItemFind(context, item::zdmOwnerName), u"Sheet Owner");
  ItemDescSetString(context, ItemFind(context, item::zdmDocumentName), u"Sheet Doc");
  ItemDescSetString(context, ItemFind(context, item::zdmJOBPassword), u"Jp4vX9q");
  std::vector<BYTE> in(ContextGetDevmode(context), ContextGetDevmode(context) + DevmodeGetSize());
  std::vector<BYTE> out(in.size(), 0);
  winsim::testing::ResetUserScript();
  winsim::testing::QueueUiActions({winsim::testing::ui::Click(IDOK)});
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kSamplePrinter),
                                reinterpret_cast<DEVMODEW*>(out.data()), reinterpret_cast<DEVMODEW*>(in.data()),
                                DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER),
            IDOK);
  winsim::testing::ResetUserScript();
  EXPECT_TRUE(Stored(2));
  EXPECT_TRUE(Stored(5));
  const std::string handed_out(out.begin(), out.end());
  EXPECT_EQ(handed_out.find("Jp4vX9q"), std::string::npos);
  ExpectNoSecretOnDisk("sheet OK");

  DriverContext* fresh = Fetched();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(Text(fresh, item::zdmOwnerName), u"Sheet Owner");
  EXPECT_EQ(Text(fresh, item::zdmDocumentName), u"Sheet Doc");
}

TEST(JobCodeChild, Role) {
  const char* role = std::getenv(kChildVariable);
  if (!role) GTEST_SKIP() << "runs only as the child of another test";
  CoreProcessAttach(CoreVariant::Ui);
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kSamplePrinter), &printer, nullptr));
  DriverContext* context = ContextOpenMode(printer, printer, kModeNoAdminCheck, kClassSheets);
  ASSERT_NE(context, nullptr);
  JobCodeClearItems(context, kEveryField);
  EXPECT_EQ(JobCodeFetchFields(context, kEveryField), 0u);
  // The plain fields come from the library's store, and so do the user code, the job and
  // stored-job passwords and the authentication name and key (sealed there); the authentication
  // password lived only in the memory of the process that set it.
  for (const FieldCase& c : kFields) {
    char16_t text[300] = {};
    ItemDescGetString(context, ItemFind(context, c.item), text, 300);
    EXPECT_EQ(std::u16string(text), c.per_process ? u"" : c.value) << "field " << c.field;
  }
  EXPECT_EQ(ItemGetValue(context, item::zdmTelLine, nullptr), 12);
  ContextRelease(context, kReleaseDestroy);
  ClosePrinter(printer);
  CoreProcessDetach();
}

TEST_F(JobCodeClient, ANewProcessReadsEveryFieldButTheLoginPasswordFromTheStore) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  SetAll(context);
  ASSERT_EQ(JobCodeStoreFields(context, kEveryField), 0u);
  EXPECT_TRUE(zema_test::ChildSucceeded(zema_test::StartChild("JobCodeChild.Role", kChildVariable, "reader")));
  ExpectNoSecretOnDisk("another process");
}

TEST_F(JobCodeClient, PrinterEventsDeleteTheConnectionsFieldsAndThePrintersDriverInformation) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  SetAll(context);
  ASSERT_EQ(JobCodeStoreFields(context, kEveryField | kJobCodeDriverInfoFields), 0u);
  for (DWORD field : {2u, 3u, 9u, 16u, 256u, 257u, 258u}) ASSERT_TRUE(Stored(field)) << field;

  ASSERT_TRUE(machine_.InstallStandIn("zemaui.dll"));
  HMODULE ui = LoadLibraryW(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zemaui.dll");
  ASSERT_NE(ui, nullptr);
  auto event =
      reinterpret_cast<PFN_DrvPrinterEvent>(reinterpret_cast<void (*)()>(GetProcAddress(ui, "DrvPrinterEvent")));
  ASSERT_NE(event, nullptr);

  EXPECT_TRUE(event(const_cast<LPWSTR>(kSamplePrinter), PRINTER_EVENT_DELETE_CONNECTION, 0, 0));
  for (DWORD field : {2u, 3u, 4u, 5u, 8u, 9u, 10u}) EXPECT_FALSE(Stored(field)) << field;
  for (DWORD field : {1u, 6u, 11u, 16u, 256u, 257u, 258u}) EXPECT_TRUE(Stored(field)) << field;
  ExpectNoSecretOnDisk("connection deleted");

  EXPECT_TRUE(event(const_cast<LPWSTR>(kSamplePrinter), PRINTER_EVENT_DELETE, 0, 0));
  for (DWORD field : {256u, 257u, 258u}) EXPECT_FALSE(Stored(field)) << field;
  FreeLibrary(ui);
}

struct FaultCase {
  const char* what;
  const char16_t* switch_name;  // null: the library file itself is the fault
  DWORD switch_value;
  const char* library;  // null: no library in the driver folder
  DWORD open_result;
};

// Checks, in a process that never mapped the job-code library, what the client makes of the
// library file it finds: `role` is the expected result of the open.
TEST(JobCodeFaultChild, Role) {
  const char* role = std::getenv(kChildVariable);
  if (!role || std::string(role).rfind("open=", 0) != 0) GTEST_SKIP() << "runs only as the child of another test";
  const DWORD expected = static_cast<DWORD>(std::strtoul(role + 5, nullptr, 10));
  CoreProcessAttach(CoreVariant::Ui);
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kSamplePrinter), &printer, nullptr));
  DriverContext* context = ContextOpenMode(printer, printer, kModeNoAdminCheck, kClassSheets);
  ASSERT_NE(context, nullptr);
  ItemDescSetString(context, ItemFind(context, item::zdmOwnerName), u"kept");
  EXPECT_EQ(JobCodeFetchFields(context, kEveryField), expected);
  EXPECT_EQ(JobCodeOpen(context), expected);
  EXPECT_EQ(context->work->job_code.module, nullptr);
  EXPECT_EQ(JobCodeClose(context), 0);
  char16_t text[32] = {};
  ItemDescGetString(context, ItemFind(context, item::zdmOwnerName), text, 32);
  EXPECT_EQ(std::u16string(text), u"kept");
  ContextRelease(context, kReleaseDestroy);
  ClosePrinter(printer);
  CoreProcessDetach();
}

// Another library under the job-code library's name: it loads, but exports neither function.
// (A process maps a library once per path, so this runs in a process of its own.)
TEST_F(JobCodeTest, ALibraryWithoutTheExportsIsTreatedAsMissing) {
  std::filesystem::remove(machine_.DriverFolder() / "ORVJC64.DLL");
  ASSERT_TRUE(machine_.InstallStandIn("orvtse.dll"));
  std::filesystem::rename(machine_.DriverFolder() / "orvtse.dll", machine_.DriverFolder() / "ORVJC64.DLL");
  const std::string role = "open=" + std::to_string(ERROR_PROC_NOT_FOUND);
  EXPECT_TRUE(zema_test::ChildSucceeded(zema_test::StartChild("JobCodeFaultChild.Role", kChildVariable, role)));
}

TEST_F(JobCodeClient, AMissingOrOutOfContractLibraryLeavesEveryItemAndEndsUnbound) {
  const FaultCase cases[] = {
      {"no library", nullptr, 0, nullptr, ERROR_MOD_NOT_FOUND},
      {"version refused", u"Refuse", 0x57, "ORVJC64.DLL", 0x57},
      {"short table", u"ShortTable", 1, "ORVJC64.DLL", kJobCodeLibraryFault},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(machine_.DriverFolder() / "ORVJC64.DLL");
    if (c.library) {
      ASSERT_TRUE(machine_.InstallStandIn(c.library));
    }
    if (c.switch_name) SetSwitch(c.switch_name, c.switch_value);
    DriverContext* context = Open();
    ASSERT_NE(context, nullptr);
    ItemDescSetString(context, ItemFind(context, item::zdmOwnerName), u"kept");
    // A library that cannot be bound leaves the provider flags as they are.
    ContextSetProviderUserCodeOn(context);
    EXPECT_EQ(JobCodeFetchFields(context, kEveryField), c.open_result);
    EXPECT_EQ(ContextGetEnvFlag(context, EnvFlag::ProviderUserCode), 1);
    EXPECT_EQ(JobCodeOpen(context), c.open_result);
    EXPECT_EQ(context->work->job_code.module, nullptr);
    EXPECT_EQ(context->work->job_code.iface, nullptr);
    EXPECT_EQ(JobCodeReadFields(context, kEveryField), 0);
    EXPECT_EQ(JobCodeClose(context), 0);
    EXPECT_EQ(Text(context, item::zdmOwnerName), u"kept");
    if (c.switch_name) SetSwitch(c.switch_name, 0);
  }
  // The short table was handed back to the library that made it.
  EXPECT_NE(Log().find("JCDisposeInterface"), std::string::npos);
}

TEST_F(JobCodeClient, AnOversizedFieldDropsTheLibraryAndChangesNoItem) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  SetAll(context);
  ASSERT_EQ(JobCodeStoreFields(context, kEveryField), 0u);
  for (DWORD mode : {1u, 2u}) {
    SCOPED_TRACE(mode);
    SetSwitch(u"OversizedField", mode);
    for (const FieldCase& c : kFields) ItemDescSetString(context, ItemFind(context, c.item), u"kept");
    ASSERT_EQ(JobCodeOpen(context), 0u);
    EXPECT_EQ(JobCodeReadField(context, 2), kJobCodeLibraryFault);
    EXPECT_EQ(context->work->job_code.module, nullptr) << "the library is dropped at the first fault";
    EXPECT_EQ(JobCodeReadFields(context, kEveryField), 0);
    EXPECT_EQ(JobCodeClose(context), 0);
    for (const FieldCase& c : kFields) EXPECT_EQ(Text(context, c.item), u"kept") << c.field;
    ClearLog();
    EXPECT_EQ(JobCodeFetchFields(context, kEveryField), 0u);
    for (const FieldCase& c : kFields) EXPECT_EQ(Text(context, c.item), u"kept") << c.field;
    const std::string log = Log();
    EXPECT_EQ(log.find("get field=4"), std::string::npos) << "the walk ends at the first field: " << log;
    EXPECT_NE(log.find("close"), std::string::npos) << log;
  }
  SetSwitch(u"OversizedField", 0);
}

TEST_F(JobCodeClient, ARefusedSessionStaysBoundUntilCloseAndAFetchStillClearsTheProviderFlags) {
  SetSwitch(u"RefuseSession", 0x6BA);
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(JobCodeOpen(context), 0x6BAu);
  EXPECT_NE(context->work->job_code.module, nullptr);
  EXPECT_EQ(JobCodeWriteFields(context, kEveryField), 0);
  EXPECT_EQ(JobCodeClose(context), 0);
  EXPECT_EQ(context->work->job_code.module, nullptr);
  ContextSetProviderUserCodeOn(context);
  ContextSetProviderUserCode2On(context);
  EXPECT_EQ(JobCodeFetchFields(context, kEveryField), 0x6BAu);
  EXPECT_EQ(ContextGetEnvFlag(context, EnvFlag::ProviderUserCode), 0);
  EXPECT_EQ(ContextGetEnvFlag(context, EnvFlag::ProviderUserCode2), 0);
  EXPECT_EQ(Log().find("set field"), std::string::npos);
  EXPECT_FALSE(JobCodeIsAvailable(context));
  SetSwitch(u"RefuseSession", 0);
  EXPECT_TRUE(JobCodeIsAvailable(context));
  EXPECT_EQ(context->work->job_code.module, nullptr);
}

TEST_F(JobCodeClient, OperationsWithoutASessionOrWithAnUnknownCodeCallNothing) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(JobCodeClose(context), 0);
  EXPECT_EQ(JobCodeDispatch(context, 0x12345, kEveryField), 0u);
  EXPECT_EQ(JobCodeDeleteField(context, 2), 0u);
  EXPECT_EQ(JobCodeReadField(context, 2), 0u);
  EXPECT_EQ(JobCodeWriteField(context, 2, kJobCodeWrite), 0u);
  EXPECT_EQ(JobCodeSendLanguage(context), 0u);
  EXPECT_EQ(Log(), "");
  // With a session, a field the table does not know is refused by the client itself.
  ASSERT_EQ(JobCodeOpen(context), 0u);
  for (DWORD field : {12u, 15u, 300u}) {
    EXPECT_EQ(JobCodeReadField(context, field), jobcode::kUnknownField) << field;
    EXPECT_EQ(JobCodeWriteField(context, field, kJobCodeWrite), jobcode::kUnknownField) << field;
  }
  EXPECT_EQ(JobCodeClose(context), 0);
}

}  // namespace job_code_client_test
}  // namespace zema::testing
