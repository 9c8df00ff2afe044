// The job-code fields one by one through the job-code library of the driver package: values cut
// to their items, the fax line as decimal text, the display language as a LANGID, card
// authentication, erasing against clearing, and the printer-data copies that never carry a secret.
#include <gtest/gtest.h>

#include "clients/job_code_interface.h"
#include "job_code_fixture.h"
#include "model/model_lookup.h"
#include "texts/languages.h"
#include "storage/printer_data.h"

namespace zema::testing {
namespace {

// Checks how single job-code fields move between a context's items, the library's store and
// printer data. The fixture's helpers reach the store without going through the context: each
// binds its own client state and opens its own session, so a test can plant a value for the client
// to read, or look at what the client wrote, while the context's session is still open. Reads and
// writes of a single field sit between JobCodeOpen and JobCodeClose; storing, clearing, saving and
// loading are called without that pair.
class JobCodeFields : public JobCodeTest {
 protected:
  // Stores `value` (text, or with `number` a 32-bit number) for the sample printer directly in
  // the library, and reads a field's raw value back.
  DWORD Put(DWORD field, const std::u16string& value) {
    return WithSession([&](const jobcode::Interface& table, jobcode::Session session) {
      // The size is in bytes and counts the terminating zero: u"12" is passed as (2 + 1) * 2 = 6.
      return table.set_field(session, field, jobcode::kValueText, value.c_str(),
                             static_cast<DWORD>((value.size() + 1) * 2));
    });
  }
  std::u16string Get(DWORD field) {
    // 200 characters match the 400 bytes offered to the library. The buffer starts zeroed, so a
    // failed bind or open yields an empty string rather than an error.
    std::u16string text(200, u'\0');
    WithSession([&](const jobcode::Interface& table, jobcode::Session session) {
      DWORD size = 0;
      return table.get_field(session, field, jobcode::kValueText, text.data(), 400, &size);
    });
    return text.c_str();
  }
  DWORD GetNumber(DWORD field) {
    // Stays 0 when no session could be opened, since the result of the call is dropped.
    DWORD value = 0;
    WithSession([&](const jobcode::Interface& table, jobcode::Session session) {
      DWORD size = 0;
      return table.get_field(session, field, jobcode::kValueNumber, &value, 4, &size);
    });
    return value;
  }
  template <class F>
  DWORD WithSession(F&& work) {
    // A state separate from the context's, so binding and unbinding here leave the context's
    // session alone. The first nonzero result skips the steps after it and is returned; the unbind
    // runs in every case, the session close only after a successful open.
    JobCodeClientState client{};
    DWORD result = JobCodeBindFile(&client, kJobCodeLibrary);
    jobcode::Session session = 0;
    if (!result) result = client.iface->open_session(kSamplePrinter, &session);
    if (!result) {
      result = work(*client.iface, session);
      client.iface->close_session(session);
    }
    JobCodeUnbind(&client, nullptr);
    return result;
  }
};

TEST_F(JobCodeFields, AValueLongerThanItsItemIsCutAndAnEmptyOneLeavesTheItem) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(Put(2, u"An owner name far longer than its item"), 0u);  // zdmOwnerName holds 16 characters
  ASSERT_EQ(JobCodeOpen(context), 0u);
  EXPECT_EQ(JobCodeReadField(context, 2), 0u);
  // Sixteen characters survive, so the terminator takes none of the item's 16 places.
  EXPECT_EQ(Text(context, item::zdmOwnerName), u"An owner name fa");
  // Nothing stored: the item keeps its own value.
  ItemDescSetString(context, ItemFind(context, item::zdmDocumentName), u"mine");
  // A field without a stored value still reads as success, so a result of 0 does not mean that the
  // item changed.
  EXPECT_EQ(JobCodeReadField(context, 5), 0u);
  EXPECT_EQ(Text(context, item::zdmDocumentName), u"mine");
  EXPECT_EQ(JobCodeClose(context), 0);
}

TEST_F(JobCodeFields, TheFaxLineTravelsAsDecimalTextAndTheLanguageAsALangId) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  struct LineCase {
    const char16_t* stored;
    std::int32_t line;
  };
  // Leading blanks and a plus sign are accepted, and parsing ends at the first character that is
  // not a digit, so "  7x" gives 7.
  const LineCase cases[] = {{u"12", 12}, {u"  7x", 7}, {u"+30", 30}};
  ASSERT_EQ(JobCodeOpen(context), 0u);
  for (const LineCase& c : cases) {
    // Stored through a second session while the context's own is open; the read that follows must
    // see it without reopening.
    ASSERT_EQ(Put(7, c.stored), 0u);
    EXPECT_EQ(JobCodeReadField(context, 7), 0u);
    EXPECT_EQ(ItemGetValue(context, item::zdmTelLine, nullptr), c.line) << static_cast<int>(c.line);
  }
  // The last case left 30 in the item, so 12 has to be set again before the write.
  ItemSetValue(context, item::zdmTelLine, 12);
  EXPECT_EQ(JobCodeWriteField(context, 7, kJobCodeWrite), 0u);
  EXPECT_EQ(Get(7), u"12");
  // The logged size is 32, not the 6 bytes that "12" and its terminator need.
  EXPECT_NE(Log().find("set field=7 size=32"), std::string::npos);

  EXPECT_EQ(JobCodeWriteFields(context, kJobCodeDriverInfoFields), 0);
  EXPECT_EQ(Get(256), u"ZEMA");
  int sub_language = 0;
  const int primary = ResGetLanguageLangIdEx(ItemGetUiValue(context, item::zdmLanguageID, nullptr), &sub_language);
  // A LANGID keeps the sublanguage from bit 10 upwards and the primary language below it:
  // sublanguage 1 with primary 9 gives 1024 + 9 = 1033.
  EXPECT_EQ(GetNumber(258), static_cast<DWORD>(sub_language << 10 | (primary & 0xFF)));
  EXPECT_EQ(JobCodeSendLanguage(context), 0u);
  EXPECT_NE(Log().find("language primary=" + std::to_string(primary & 0xFF)), std::string::npos) << Log();
  EXPECT_EQ(JobCodeClose(context), 0);
}

TEST_F(JobCodeFields, ACardAuthenticatingPrinterKeepsItsUserNameAndPasswordButTakesTheNetworkKey) {
  SetSwitch(u"CardAuthentication", 1);
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  EXPECT_TRUE(JobCodeIsCardAuthentication(context));
  // The query binds the library for itself and must leave the context unbound.
  EXPECT_EQ(context->work->job_code.module, nullptr);
  ItemDescSetString(context, ItemFind(context, item::wdmAuthenticationUserName), u"name");
  ItemDescSetString(context, ItemFind(context, item::wdmAuthenticationPassword), u"pass");
  ItemDescSetString(context, ItemFind(context, item::wdmAuthenticationNetworkKey), u"key");
  ClearLog();
  // Field n from 1 to 11 is chosen by bit n + 2 for 9 to 11, so 0x3800 (bits 11 to 13) asks for
  // the user name, the password and the network key.
  EXPECT_EQ(JobCodeStoreFields(context, 0x3800), 0u);
  const std::string log = Log();
  EXPECT_EQ(log.find("set field=9 "), std::string::npos) << log;
  EXPECT_EQ(log.find("set field=10 "), std::string::npos) << log;
  EXPECT_NE(log.find("set field=11 "), std::string::npos) << log;

  // At document start the library is told to prepare the card login.
  ClearLog();
  JobCodePrepareCardAuthentication(printer_);
  EXPECT_NE(Log().find("card login"), std::string::npos) << Log();
  SetSwitch(u"CardAuthentication", 0);
  // The same context gives the new answer, so the setting is not remembered from the first query.
  EXPECT_FALSE(JobCodeIsCardAuthentication(context));
  ClearLog();
  JobCodePrepareCardAuthentication(printer_);
  EXPECT_EQ(Log().find("card login"), std::string::npos);
}

TEST_F(JobCodeFields, ErasingSetsTheModelDefaultAndWritesItClearingSetsZeroAndWritesNothing) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  const std::int32_t line_default = ModelGetItemDefault(item::zdmTelLine, context);
  // Moved off the default, so that the check after the erase cannot pass on an untouched item.
  ItemSetValue(context, item::zdmTelLine, line_default + 5);
  ItemDescSetString(context, ItemFind(context, item::zdmJOBPassword), u"gone");
  ItemDescSetString(context, ItemFind(context, item::wdmJOBPassword), u"gone too");
  ASSERT_EQ(JobCodeOpen(context), 0u);
  ClearLog();
  // 0x44 has bits 2 and 6 set, which select field 3, the job password, and field 7, the fax line.
  EXPECT_EQ(JobCodeEraseFields(context, 0x44), 0);
  EXPECT_EQ(ItemGetValue(context, item::zdmTelLine, nullptr), line_default);
  std::u16string written;
  for (char c : std::to_string(line_default)) written += static_cast<char16_t>(c);
  EXPECT_EQ(Get(7), written);
  EXPECT_EQ(Text(context, item::zdmJOBPassword), u"");
  EXPECT_NE(Log().find("set field=3 "), std::string::npos);
  EXPECT_EQ(JobCodeClose(context), 0);

  ItemSetValue(context, item::zdmTelLine, 9);
  ItemDescSetString(context, ItemFind(context, item::zdmJOBPassword), u"again");
  ClearLog();
  // Runs after the close, as clearing needs no session. 0x40 selects the fax line alone, yet the
  // password set above must go too.
  EXPECT_EQ(JobCodeClearItems(context, 0x40), 0);
  EXPECT_EQ(ItemGetValue(context, item::zdmTelLine, nullptr), 0);
  // The secret fields are cleared with any mask, the wide password companions with them.
  EXPECT_EQ(Text(context, item::zdmJOBPassword), u"");
  EXPECT_EQ(Text(context, item::wdmJOBPassword), u"");
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(JobCodeClearItem(context, 256), jobcode::kUnknownField);
}

TEST_F(JobCodeFields, PrinterDataCopiesCarryThePlainFieldsOnlyAndLoadBack) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  ItemDescSetString(context, ItemFind(context, item::zdmOwnerName), u"Owner P");
  ItemDescSetString(context, ItemFind(context, item::zdmUserID), u"user P");
  ItemDescSetString(context, ItemFind(context, item::zdmJOBPassword), u"Pz81kQ");
  ItemDescSetString(context, ItemFind(context, item::wdmAuthenticationPassword), u"Qa-2047-pw");
  ItemDescSetString(context, ItemFind(context, item::wdmBillingCode), u"Bill P");
  // 0x789F covers fields 1 to 5, 8 to 11 and 16, so the secrets and the billing code are asked for
  // as well and must be left out by the save itself.
  EXPECT_EQ(JobCodeSaveItems(context, 0x789F), 0);
  EXPECT_EQ(FilesHolding("Pz81kQ"), std::vector<std::string>{});
  EXPECT_EQ(FilesHolding("Qa-2047-pw"), std::vector<std::string>{});
  EXPECT_EQ(FilesHolding("Bill P"), std::vector<std::string>{}) << "the billing code has no printer-data copy";

  DriverContext* fresh = Open();
  ASSERT_NE(fresh, nullptr);
  // Emptied first, so that what the items hold after the load can only have come from the
  // printer-data copies.
  JobCodeClearItems(fresh, 0x789F);
  EXPECT_EQ(JobCodeLoadItems(fresh, 0x789F), 0);
  EXPECT_EQ(Text(fresh, item::zdmOwnerName), u"Owner P");
  EXPECT_EQ(Text(fresh, item::zdmUserID), u"user P");
  EXPECT_EQ(Text(fresh, item::zdmJOBPassword), u"");
}

}  // namespace
}  // namespace zema::testing
