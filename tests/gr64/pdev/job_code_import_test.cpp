// The job-code import of document start against the job-code library of the driver folder: the
// stored texts reach their items (passwords only through the cipher table), fields the store
// does not hold keep their items, a library that refuses any step changes nothing, and a card
// login takes only the authentication texts it can use.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../common/clients/job_code_fixture.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "library/core_variant.h"
#include "pdev/job_code_import.h"
#include "item_texts.h"
#include "pdev/job_settings.h"
#include "winsim/spooler.h"

namespace zema::gr {
namespace {

using zema::testing::JobCodeStore;
using zema::testing::kSamplePrinter;

// Runs the job-code import end to end: a test stores texts in the job-code library by field
// number, calls JobCodeImport on an open printer context and reads the item texts back from that
// context. AllFields ties each field to its item and expected text, and the library's log shows
// which tables and ciphers were used. Switches make single steps of the library fail, and the code
// that sets one also puts it back to 0. Stored fields can outlive a test, so SetUp erases them
// before the body runs. CardLogin puts a card-login printer on top of the same fixture.
class JobCodeImportTest : public zema::testing::JobCodeTest {
 protected:
  void SetUp() override {
    SetCoreVariant(CoreVariant::Gr);
    JobCodeTest::SetUp();
    context_ = ContextOpen(printer_, printer_, kClassRenderingAsPassed);
    ASSERT_NE(context_, nullptr);
    // Handed to the base fixture's list; the TearDown of this class does not release the context
    // itself.
    opened_.push_back(context_);
    // Nothing an earlier test stored: the library keeps some fields for the process, some for the user.
    for (DWORD field : {1, 2, 3, 4, 5, 8, 9, 10, 11, 16}) Erase(field);
  }
  void TearDown() override {
    JobCodeTest::TearDown();
    SetCoreVariant(CoreVariant::Ui);
  }
  void Store(DWORD field, const std::u16string& value) { JobCodeStore(kSamplePrinter, field, value); }
  // Uses a client and session of its own, closed and unbound again before the import binds the
  // library. The result of the delete is not checked, as SetUp also erases fields that may hold
  // nothing.
  void Erase(DWORD field) {
    JobCodeClientState client{};
    ASSERT_EQ(JobCodeBindFile(&client, zema::testing::kJobCodeLibrary), 0u);
    jobcode::Session session = 0;
    ASSERT_EQ(client.iface->open_session(kSamplePrinter, &session), 0u);
    client.iface->delete_field(session, field);
    client.iface->close_session(session);
    JobCodeUnbind(&client, nullptr);
  }
  void SetText(int id, const std::string& text) { testing::SetItemText(context_, id, text); }
  std::string Text(int id) { return testing::ItemText(context_, id); }

  // The mode is kept in the printer's data, not in an item of the context, so it is written before
  // the import runs.
  void SetSecureMode(DWORD value) {
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"AuthenticationSecureMode"), REG_DWORD,
                              reinterpret_cast<LPBYTE>(&value), sizeof value),
              ERROR_SUCCESS);
  }

  DriverContext* context_ = nullptr;
};

// Every imported field, the item it lands in and what the store held.
struct Field {
  DWORD field;
  int item;
  std::u16string stored;
  // What the item holds afterwards, in narrow characters; it can be shorter than the stored text.
  std::string imported;
};

// Field 2 shows the cut to the item: of the 33 characters stored, the first 16 arrive, "An Owner
// Name Lo". Fields 3, 8 and 10 are the passwords that go through the cipher; the network key,
// field 11, is not one of them.
const std::vector<Field>& AllFields() {
  static const std::vector<Field> fields = {
      {1, item::zdmUserCode, u"12345678", "12345678"},
      {2, item::zdmOwnerName, u"An Owner Name Longer Than Sixteen", "An Owner Name Lo"},
      {3, item::wdmJOBPassword, u"job-secret-3", "job-secret-3"},
      {4, item::zdmUserID, u"uid42", "uid42"},
      {5, item::zdmDocumentName, u"Minutes", "Minutes"},
      {8, item::wdmStoredPassword, u"stored-secret-8", "stored-secret-8"},
      {16, item::wdmBillingCode, u"BILL-7", "BILL-7"},
      {9, item::wdmAuthenticationUserName, u"alice", "alice"},
      {10, item::wdmAuthenticationPassword, u"auth-secret-10", "auth-secret-10"},
      {11, item::wdmAuthenticationNetworkKey, u"net-key-11", "net-key-11"},
  };
  return fields;
}

TEST_F(JobCodeImportTest, StoredValuesReachTheirItemsAndPasswordsGoThroughTheCipher) {
  for (const Field& f : AllFields()) Store(f.field, f.stored);
  SetText(item::zdmTelNo, "kept");
  // Emptied after the fields are stored, so the checks below see only what the import logged.
  ClearLog();
  EXPECT_EQ(JobCodeImport(context_, printer_, 0, kJobCodeImportFields), 1);
  for (const Field& f : AllFields()) EXPECT_EQ(Text(f.item), f.imported) << f.field;
  EXPECT_EQ(Text(item::zdmTelNo), "kept") << "not a field of the import";
  // Each stored password went through a store-form context and one of the item's form; both
  // tables were given back, and no value is in the library's log.
  const std::string log = Log();
  EXPECT_NE(log.find("JCGetInterface version=642"), std::string::npos) << log;
  EXPECT_NE(log.find("cipher open mode=4"), std::string::npos) << log;
  EXPECT_NE(log.find("cipher open mode=1"), std::string::npos) << log;
  EXPECT_NE(log.find("JCDisposeInterface version=642"), std::string::npos) << log;
  EXPECT_NE(log.find("JCDisposeInterface version=517"), std::string::npos) << log;
  EXPECT_NE(log.find("close"), std::string::npos) << log;
  // Plain fields count as well: a user code or document name in the log fails the test just as a
  // password does.
  for (const Field& f : AllFields()) EXPECT_EQ(log.find(f.imported), std::string::npos) << f.imported;
  // The secrets went nowhere on disk.
  for (const char* secret : {"job-secret-3", "stored-secret-8", "auth-secret-10"})
    EXPECT_TRUE(FilesHolding(secret).empty()) << secret;
}

TEST_F(JobCodeImportTest, FieldsTheStoreDoesNotHoldKeepTheirItems) {
  Store(1, u"4321");
  SetText(item::zdmOwnerName, "Before");
  SetText(item::wdmBillingCode, "B-0");
  SetText(item::wdmJOBPassword, "old-password");
  // One stored field is enough for the result 1; fields without a stored value are no failure.
  EXPECT_EQ(JobCodeImport(context_, printer_, 0, kJobCodeImportFields), 1);
  EXPECT_EQ(Text(item::zdmUserCode), "4321");
  EXPECT_EQ(Text(item::zdmOwnerName), "Before");
  EXPECT_EQ(Text(item::wdmBillingCode), "B-0");
  EXPECT_EQ(Text(item::wdmJOBPassword), "") << "the job password is cleared before the fetch";
  // Only the masked fields are walked.
  Store(2, u"Masked out");
  // Field 2 is stored by now, but the mask 0x1 leaves it out, so the owner name is not replaced.
  EXPECT_EQ(JobCodeImport(context_, printer_, 0, 0x1), 1);
  EXPECT_EQ(Text(item::zdmOwnerName), "Before");
}

TEST_F(JobCodeImportTest, ALibraryThatRefusesAnyStepChangesNothing) {
  for (const Field& f : AllFields()) Store(f.field, f.stored);
  const struct {
    const char16_t* name;
    DWORD value;
  } refusals[] = {{u"Refuse", 0x32}, {u"RefuseCipher", 0x32}, {u"RefuseSession", 0x6BA}, {u"ShortTable", 1}};
  for (const auto& refusal : refusals) {
    // Every item gets a known text, the job password too. A completed import clears that one
    // before its fetch, so finding "sentinel" there shows that a refused import leaves even this
    // item as it was.
    for (const Field& f : AllFields()) SetText(f.item, "sentinel");
    SetSwitch(refusal.name, refusal.value);
    ClearLog();
    // Narrows character by character, which is enough for the ASCII switch names.
    const std::string name(refusal.name, refusal.name + std::char_traits<char16_t>::length(refusal.name));
    EXPECT_EQ(JobCodeImport(context_, printer_, 0, kJobCodeImportFields), 0) << name;
    // Switched off before the checks, so the next pass meets one refusal only.
    SetSwitch(refusal.name, 0);
    for (const Field& f : AllFields()) EXPECT_EQ(Text(f.item), "sentinel") << name << " " << f.field;
    // Whatever was handed out was given back.
    const std::string log = Log();
    const auto count = [&](const std::string& what) {
      std::size_t n = 0;
      for (std::size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
      return n;
    };
    // The two switches with the value 0x32 refuse a table, and a refused request is logged but has
    // nothing to give back: two requests with one refused call for one disposal. For the other two
    // switches the counts have to be equal.
    EXPECT_EQ(count("JCDisposeInterface"), count("JCGetInterface") - (refusal.value == 0x32 ? 1 : 0))
        << name << "\n" << log;
  }
  // Comes last because the import has no library from here on. The items still hold the "sentinel"
  // of the loop's last pass.
  std::filesystem::remove(machine_.DriverFolder() / "ORVJC64.DLL");
  EXPECT_EQ(JobCodeImport(context_, printer_, 0, kJobCodeImportFields), 0) << "no library";
  EXPECT_EQ(Text(item::zdmUserCode), "sentinel");
}

TEST_F(JobCodeImportTest, APasswordTheCipherCannotTransformLeavesItsItemEmpty) {
  for (const Field& f : AllFields()) Store(f.field, f.stored);
  for (const Field& f : AllFields()) SetText(f.item, "sentinel");
  SetSwitch(u"RefuseTransform", 1);
  // A failed transform does not refuse the import as a whole: the result is 1 and the plain fields
  // arrive.
  EXPECT_EQ(JobCodeImport(context_, printer_, 0, kJobCodeImportFields), 1);
  SetSwitch(u"RefuseTransform", 0);
  for (const Field& f : AllFields()) {
    // These items must end empty and not at "sentinel", so a password from before is not taken for
    // the stored one.
    const bool password = f.field == 3 || f.field == 8 || f.field == 10;
    EXPECT_EQ(Text(f.item), password ? "" : f.imported) << f.field;
  }
}

TEST_F(JobCodeImportTest, TheSecureFormTakesTheStoredUserAndNetworkKey) {
  SetSecureMode(1);
  Store(9, u"alice");
  Store(10, u"auth-secret-10");
  Store(11, u"net-key-11");
  ClearLog();
  EXPECT_EQ(JobCodeImport(context_, printer_, 0, kJobCodeImportFields), 1);
  EXPECT_EQ(Text(item::wdmAuthenticationPassword), "auth-secret-10");
  const std::string log = Log();
  EXPECT_NE(log.find("cipher open mode=2"), std::string::npos) << log;
  EXPECT_NE(log.find("cipher parameter 256 length=16"), std::string::npos) << log;

  // Without a stored user the library refuses the secure form: the password stays empty.
  Erase(9);
  SetText(item::wdmAuthenticationPassword, "sentinel");
  // Still 1, since only the password is lost with the missing user.
  EXPECT_EQ(JobCodeImport(context_, printer_, 0, kJobCodeImportFields), 1);
  EXPECT_EQ(Text(item::wdmAuthenticationPassword), "");
}

TEST_F(JobCodeImportTest, AJobOwnedByUnknownImportsUnderTheLoggedOnUser) {
  winsim::MachineProfile profile;
  // The job has to start while this is the user's name, and the default profile has to be back
  // before the import, so that the job's owner and the logged-on user differ.
  profile.user_name = "UNKNOWN";
  machine_.SetProfile(profile);
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"Doc"), nullptr, const_cast<LPWSTR>(u"RAW")};
  const DWORD job = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(job, 0u);
  machine_.SetProfile(winsim::MachineProfile{});
  Store(1, u"7777");
  // Passes the job's number, where the other tests pass 0.
  EXPECT_EQ(JobCodeImport(context_, printer_, job, kJobCodeImportFields), 1);
  EXPECT_EQ(Text(item::zdmUserCode), "7777");
  EndDocPrinter(printer_);
}

// A printer that logs users in by card: the authentication texts come only as the card login
// takes them, and the password only after its user.
class CardLogin : public JobCodeImportTest {
 protected:
  void SetUp() override {
    JobCodeImportTest::SetUp();
    // Follows the base SetUp, since the item set next needs the open context.
    SetSwitch(u"CardAuthentication", 1);
    ItemSetValue(context_, item::zdmPrnFuncAuthenticationMode, 1);
  }
  void TearDown() override {
    SetSwitch(u"CardAuthentication", 0);
    JobCodeImportTest::TearDown();
  }
};

TEST_F(CardLogin, TakesOnlyAuthenticationTextsTheLoginCanUse) {
  const struct {
    std::u16string user;
    bool taken;
  } cases[] = {
      {u"alice", true},
      {std::u16string(128, u'u'), true},
      {std::u16string(129, u'u'), false},  // 129 characters and more: no card login takes it
      {u"al\"ice", false},                // a double quote is no free-text character
  };
  for (const auto& c : cases) {
    Store(9, c.user);
    Store(10, u"card-secret");
    // Both items are filled first, so an empty text afterwards shows that a user the login cannot
    // take clears them and does not merely leave them alone.
    SetText(item::wdmAuthenticationUserName, "sentinel");
    SetText(item::wdmAuthenticationPassword, "sentinel");
    ClearLog();
    // A text that is not taken is no failure of the import.
    EXPECT_EQ(JobCodeImport(context_, printer_, 0, kJobCodeImportFields), 1);
    const std::string user(c.user.begin(), c.user.end());
    EXPECT_EQ(Text(item::wdmAuthenticationUserName), c.taken ? user : "") << user.size();
    EXPECT_EQ(Text(item::wdmAuthenticationPassword), c.taken ? "card-secret" : "") << user.size();
    const std::string log = Log();
    // Looked for whether the user is taken or not: the flag that is set has to be cleared on both
    // paths. The search shows that both entries exist, not their order.
    EXPECT_NE(log.find("flags set=2 clear=0"), std::string::npos) << log;
    EXPECT_NE(log.find("flags set=0 clear=2"), std::string::npos) << log;
  }
}

TEST_F(CardLogin, AUserNameWithADoubleByteCharacterIsNotTaken) {
  winsim::MachineProfile japanese;
  japanese.ansi_code_page = 932;
  japanese.locale = 0x0411;
  // Set before the import, so the user name is judged under code page 932, where its first
  // character takes two bytes, 0x82 0xA0. The direct check below passes the same two bytes.
  machine_.SetProfile(japanese);
  Store(9, u"\u3042lice");
  Store(10, u"card-secret");
  SetText(item::wdmAuthenticationPassword, "sentinel");
  EXPECT_EQ(JobCodeImport(context_, printer_, 0, kJobCodeImportFields), 1);
  EXPECT_EQ(Text(item::wdmAuthenticationUserName), "");
  EXPECT_EQ(Text(item::wdmAuthenticationPassword), "") << "no password without its user";
  EXPECT_FALSE(JobCodeTextAcceptable("\x82\xa0", 9));
  // The same text is judged by its field: the quote is refused for the user name, field 9, and
  // accepted for the password, field 10.
  EXPECT_FALSE(JobCodeTextAcceptable("a\"b", 9));
  EXPECT_TRUE(JobCodeTextAcceptable("a\"b", 10)) << "a password is printable text, not free text";
  EXPECT_TRUE(JobCodeTextAcceptable("", 9));
  // Put back only after the direct checks, which also run under the Japanese profile.
  machine_.SetProfile(winsim::MachineProfile{});
}

TEST_F(JobCodeImportTest, DocumentStartImportsAfterTheRefresh) {
  Store(2, u"From the library");
  SetText(item::zdmOwnerName, "Escape owner");
  // The refresh alone keeps an owner name set by an escape; the library's text wins here because
  // the import runs after it.
  EXPECT_EQ(JobSettingsRefresh(context_, nullptr, 0x20008, printer_, 0), 1);
  EXPECT_EQ(Text(item::zdmOwnerName), "From the library");
}

}  // namespace
}  // namespace zema::gr
