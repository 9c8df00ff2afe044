// Allocating spooler queries and the printer tests built on them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../driver_machine.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "system/memory.h"
#include "system/services.h"

namespace zema {
namespace {

using testing::PrinterTest;

// Checks the spooler queries and the printer answers built on them against a simulated printer.
// The tests change the printer's record or its stored data through the spooler, then ask the Sys
// or PrnData function and compare the answer. Records and names come back in blocks that the
// caller frees with MemFree. SetData and SetText store the values that the rename and AdminChange
// tests read back; their casts are needed because the Windows call takes pointers to non-const
// data.
DWORD SetData(HANDLE printer, const char16_t* name, DWORD type, const void* data, DWORD size) {
  return SetPrinterDataW(printer, const_cast<LPWSTR>(name), type, static_cast<BYTE*>(const_cast<void*>(data)), size);
}

// The size is in bytes and includes the terminator: "CLIENT1" is stored as (7 + 1) * 2 = 16 bytes,
// and an empty text still takes 2.
DWORD SetText(HANDLE printer, const char16_t* name, const std::u16string& text) {
  return SetData(printer, name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
}

class SysPrinterTest : public PrinterTest {};

TEST_F(SysPrinterTest, QueriesAllocateExactlyTheRecordOrAnswerNull) {
  auto* info = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(printer_, 2));
  ASSERT_NE(info, nullptr);
  // The strings of a spooler record lie in the record's own block, so they are compared before the
  // block is freed.
  EXPECT_EQ(std::u16string(info->pPrinterName), testing::kSamplePrinter);
  MemFree(info);
  auto* driver = static_cast<DRIVER_INFO_2W*>(SysGetPrinterDriver(printer_, 2));
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(std::u16string(driver->pName), testing::kSampleDriver);
  MemFree(driver);

  // A query without a printer fails as Windows fails it and, although the records above left
  // size hints, allocates nothing: the armed failure is still there for the next query.
  winsim::testing::InjectFault("GlobalAlloc", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(SysGetPrinter(nullptr, 2), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(SysGetPrinterDriver(nullptr, 2), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // With a valid printer the query gets as far as its allocation and uses up the armed failure;
  // the name query after it succeeds.
  EXPECT_EQ(SysGetPrinter(printer_, 2), nullptr);
  char16_t* name = SysDupPrinterName(printer_);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::u16string(name), testing::kSamplePrinter);
  MemFree(name);
}

// A query first offers a block of the size the last record of its kind needed: a record that has
// grown since comes whole all the same.
TEST_F(SysPrinterTest, ARecordThatGrewSinceTheLastQueryComesWhole) {
  auto* info = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(printer_, 2));
  ASSERT_NE(info, nullptr);
  // The comment adds 600 * 2 = 1200 bytes, so a block of the size the first query needed is too
  // small for the second.
  const std::u16string comment(600, u'c');
  info->pComment = const_cast<LPWSTR>(comment.c_str());
  ASSERT_TRUE(SetPrinterW(printer_, 2, reinterpret_cast<LPBYTE>(info), 0));
  MemFree(info);
  info = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(printer_, 2));
  ASSERT_NE(info, nullptr);
  ASSERT_NE(info->pComment, nullptr);
  EXPECT_EQ(std::u16string(info->pComment), comment);
  EXPECT_EQ(std::u16string(info->pPrinterName), testing::kSamplePrinter);
  MemFree(info);
}

TEST_F(SysPrinterTest, ALocalPrinterAndAnUnreadableOneCountAsLocal) {
  EXPECT_EQ(SysIsConnectionPrinter(printer_), 0);
  EXPECT_EQ(SysIsLocalPrinter(printer_), 1);
  EXPECT_EQ(SysIsConnectionPrinter(nullptr), 0);
  EXPECT_EQ(SysIsLocalPrinter(nullptr), 1);

  PRINTER_INFO_2W info{};
  // A null record, a null server name and an empty one count as local; a non-empty server name
  // makes a connection.
  EXPECT_EQ(SysIsConnectionInfo(nullptr), 0);
  EXPECT_EQ(SysIsLocalInfo(nullptr), 1);
  EXPECT_EQ(SysIsConnectionInfo(&info), 0);
  info.pServerName = const_cast<LPWSTR>(u"");
  EXPECT_EQ(SysIsConnectionInfo(&info), 0);
  info.pServerName = const_cast<LPWSTR>(u"\\\\SERVER");
  EXPECT_EQ(SysIsConnectionInfo(&info), 1);
  EXPECT_EQ(SysIsLocalInfo(&info), 0);
}

TEST_F(SysPrinterTest, ConnectionAndBidiAnswersAreLearntOnceByTheContext) {
  HANDLE bidi = machine_.AddPrinter(u"Bidi", testing::kSampleDriver, PRINTER_ATTRIBUTE_ENABLE_BIDI);
  ASSERT_NE(bidi, nullptr);
  DriverContext* plain = ContextOpenMode(printer_, printer_, kModeNoSettingsLock | 4, kClassSheets);
  DriverContext* with_bidi = ContextOpenMode(bidi, bidi, kModeNoSettingsLock | 4, kClassSheets);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(with_bidi, nullptr);
  EXPECT_EQ(SysIsConnection(plain), 0);
  // The field does not hold the answer itself: 2 is stored here for an answer of 0.
  EXPECT_EQ(plain->work->connection_state, 2u);
  EXPECT_EQ(SysIsBidiEnabled(plain), 0);
  EXPECT_EQ(SysIsBidiEnabled(with_bidi), 1);

  // Once known, the answer no longer depends on the printer record.
  with_bidi->printer = nullptr;
  EXPECT_EQ(SysIsBidiEnabled(with_bidi), 1);
  // Clearing the flag forces a new query, which fails on the null printer. The answer is then 0
  // and the flag stays 0, so a failure is not kept as if it were a learnt answer.
  plain->work->attributes_known = 0;
  plain->printer = nullptr;
  EXPECT_EQ(SysIsBidiEnabled(plain), 0);
  EXPECT_EQ(plain->work->attributes_known, 0u);
  ContextRelease(plain, kReleaseDestroy);
  ContextRelease(with_bidi, kReleaseDestroy);
}

// The printer data of one case and the answer expected for it. Null and empty differ: a null name
// leaves the value missing, an empty one is stored as an empty text.
struct RenameCase {
  const char* what;
  const char16_t* stored_name;  // null: no "ZEMAPrinterName" value
  const char16_t* client_name;  // null: no "ClientName" value
  bool connection;
  int expected;
};

TEST_F(SysPrinterTest, RenamedWhenTheStoredNameDiffersOrIsMissing) {
  const RenameCase cases[] = {
      {"nothing stored", nullptr, nullptr, false, 1},
      {"same name", u"Zema Sample", nullptr, false, 0},
      {"same name in other case", u"ZEMA SAMPLE", nullptr, false, 0},
      {"other name", u"Old Name", nullptr, false, 1},
      {"client name set", u"Old Name", u"CLIENT1", false, 0},
      {"empty client name", u"Old Name", u"", false, 1},
      {"connection", u"Old Name", nullptr, true, 0},
  };
  for (const auto& c : cases) {
    // The cases share one printer, so both values are deleted first; otherwise a null name would
    // leave the previous case's value in place.
    DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"ZEMAPrinterName"));
    DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"ClientName"));
    if (c.stored_name) SetText(printer_, u"ZEMAPrinterName", c.stored_name);
    if (c.client_name) SetText(printer_, u"ClientName", c.client_name);
    auto* info = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(printer_, 2));
    ASSERT_NE(info, nullptr);
    // Just this copy of the record gets a server name. The printer itself stays local, so the
    // expected 0 has to come from the record passed in.
    if (c.connection) info->pServerName = const_cast<LPWSTR>(u"\\\\SERVER");
    EXPECT_EQ(SysIsPrinterRenamed(printer_, info), c.expected) << c.what;
    MemFree(info);
  }
  // "Old Name" is still stored from the last case, yet without a record the answer is 0.
  EXPECT_EQ(SysIsPrinterRenamed(printer_, nullptr), 0);
}

TEST_F(SysPrinterTest, AdminChangeIsAFourByteNonZeroValue) {
  // 99 is stored nowhere, so reading 5 later shows that the function wrote the value.
  std::uint32_t value = 99;
  EXPECT_EQ(PrnDataReadAdminChange(printer_, &value), 0);
  const std::uint32_t five = 5, zero = 0;
  const std::uint16_t short_value = 5;
  SetData(printer_, u"AdminChange", REG_DWORD, &zero, 4);
  EXPECT_EQ(PrnDataReadAdminChange(printer_, &value), 0);
  SetData(printer_, u"AdminChange", REG_DWORD, &five, 4);
  EXPECT_EQ(PrnDataReadAdminChange(printer_, &value), 1);
  EXPECT_EQ(value, 5u);
  // This replaces the four-byte 5 accepted just before: two bytes of data are refused although
  // they are not zero.
  SetData(printer_, u"AdminChange", REG_BINARY, &short_value, 2);
  EXPECT_EQ(PrnDataReadAdminChange(printer_, &value), 0);
}

}  // namespace
}  // namespace zema
