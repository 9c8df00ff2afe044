#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "context/devmode_sizes.h"
#include "context/open_memo.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "model/model_lookup.h"
#include "storage/font_tables.h"
#include "storage/item_persistence.h"
#include "storage/paths.h"
#include "storage/printer_data.h"
#include "storage/printer_data_view.h"
#include "storage_fixture.h"
#include "winsim/testing.h"

namespace zema {
namespace {

using testing::StorageTest;

class ItemPersistenceTest : public StorageTest {
 protected:
  std::vector<std::uint8_t> Value(const char16_t* name) {
    DWORD type = 0, needed = 0;
    GetPrinterDataW(printer_, const_cast<LPWSTR>(name), &type, nullptr, 0, &needed);
    std::vector<std::uint8_t> bytes(needed);
    if (GetPrinterDataW(printer_, const_cast<LPWSTR>(name), &type, bytes.data(), needed, &needed) != ERROR_SUCCESS)
      return {};
    type_ = type;
    return bytes;
  }
  bool Has(const char16_t* name) {
    DWORD type = 0, needed = 0;
    return GetPrinterDataW(printer_, const_cast<LPWSTR>(name), &type, nullptr, 0, &needed) != ERROR_FILE_NOT_FOUND;
  }
  void SetBinary(const char16_t* name, const std::vector<std::uint8_t>& bytes) {
    SetPrinterDataW(printer_, const_cast<LPWSTR>(name), REG_BINARY, const_cast<BYTE*>(bytes.data()),
                    static_cast<DWORD>(bytes.size()));
  }
  static std::string HostFileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  DWORD type_ = 0;
};

TEST_F(ItemPersistenceTest, AFreshPrinterGetsTheModelsDeviceFontsWrittenAndLoaded) {
  DriverContext* context = Open();
  int model_count = 0;
  auto model = ModelGetDeviceFonts(context, &model_count);
  ASSERT_GT(model_count, 0);
  EXPECT_EQ(Value(u"DeviceFontNum"), (std::vector<std::uint8_t>{static_cast<std::uint8_t>(model_count), 0}));
  EXPECT_EQ(Value(u"DeviceFont").size(), 68u * model_count);
  EXPECT_EQ(ItemGetValue(context, item::zdmDeviceFontNum, nullptr), model_count);
  const auto* table = reinterpret_cast<const DeviceFontEntry*>(ItemGetValue(context, item::zdmDeviceFont, nullptr));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(std::memcmp(table, model.get(), 68u * model_count), 0);
}

// The font tables are written while a context opens only when their counts are missing from
// printer data (a printer that never had them); once stored, an open for the sheets only reads.
TEST_F(ItemPersistenceTest, AnOpenOnlyReadsFontTablesThatAreStored) {
  ContextRelease(Open(), kReleaseDestroy);
  opened_.clear();
  ASSERT_TRUE(Has(u"DeviceFontNum"));
  const auto store = machine_.root() / "spooler/spooler.db";
  const auto before = std::filesystem::last_write_time(store);
  const std::string bytes = HostFileText(store);
  DriverContext* context = Open();
  EXPECT_NE(ItemGetValue(context, item::zdmDeviceFont, nullptr), 0);
  EXPECT_EQ(std::filesystem::last_write_time(store), before);
  EXPECT_EQ(HostFileText(store), bytes);
}

TEST_F(ItemPersistenceTest, DeviceItemsRoundTripThroughPrinterDataInTheirStoredForms) {
  DriverContext* context = Open();
  ItemSetValue(context, item::zdmPrinterMemory, 123456);      // zdmPrinterMemory, 32-bit
  ItemSetValue(context, item::zdmSourceOptionTypeDuplex, 0);  // zdmSourceOptionTypeDuplex, a bit
  ItemSetValue(context, item::zdmLogging, 7);                 // zdmLogging
  ItemDescSetString(context, ItemFind(context, item::zdmOther), u"other text");
  ASSERT_EQ(PrnDataSaveItems(printer_, context, 2, kSaveForced), 1);
  EXPECT_EQ(Value(u"Duplex"), (std::vector<std::uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(type_, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(Value(u"Logging").size(), 4u);
  EXPECT_EQ(type_, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(Value(u"Other").size(), 33u);
  // Secrets of the print log stay out of printer data.
  EXPECT_FALSE(Has(u"DllUserCode"));

  DriverContext* again = Open();
  EXPECT_EQ(ItemGetValue(again, item::zdmPrinterMemory, nullptr), 123456);
  EXPECT_EQ(ItemGetValue(again, item::zdmSourceOptionTypeDuplex, nullptr), 0);
  EXPECT_EQ(ItemGetValue(again, item::zdmLogging, nullptr), 7);
  char16_t text[40] = {};
  ItemDescGetString(again, ItemFind(again, item::zdmOther), text, 40);
  EXPECT_EQ(std::u16string(text), u"other text");
}

TEST_F(ItemPersistenceTest, AShortStoredValueLeavesNoStaleBytesBehind) {
  DriverContext* context = Open();
  ItemDescSetString(context, ItemFind(context, item::zdmOther), u"a long earlier text");
  SetBinary(u"Other", {'a', 'b'});
  ASSERT_EQ(PrnDataLoadItem(printer_, context, ItemFind(context, item::zdmOther), 0, nullptr), 1);
  const std::uint8_t* bytes = ItemDescGetValuePtr(context, ItemFind(context, item::zdmOther));
  EXPECT_EQ(bytes[0], 'a');
  EXPECT_EQ(bytes[1], 'b');
  for (int i = 2; i < 33; ++i) EXPECT_EQ(bytes[i], 0) << i;
  // A value larger than the item is not read.
  SetBinary(u"Other", std::vector<std::uint8_t>(40, 'x'));
  EXPECT_EQ(PrnDataLoadItem(printer_, context, ItemFind(context, item::zdmOther), 0, nullptr), 0);
  EXPECT_EQ(bytes[0], 'a');
}

TEST_F(ItemPersistenceTest, AMissingLockGroupIsBuiltFromTheMembersAndStored) {
  SetBinary(u"LockSourceTray", {1, 0, 0, 0});
  DriverContext* context = Open();
  EXPECT_EQ(ItemGetValue(context, item::zdmLock000InfoBitTray, nullptr), 1);
  EXPECT_EQ(Value(u"zdmLock000InfoBit"), (std::vector<std::uint8_t>{2}));
}

TEST_F(ItemPersistenceTest, TheActionGroupAndTheSentinelTextComeFromTheSettingsIni) {
  DriverContext* context = Open();
  const std::u16string ini = PathGetSettingsIni(context);
  std::filesystem::create_directories(Host(ini).parent_path());
  const std::u16string section = ContextGetPrinterName(context);
  WritePrivateProfileStringW(section.c_str(), u"zdmAction", u"5", ini.c_str());
  ASSERT_EQ(PrnDataLoadSection(printer_, context, 1, 0), 1);
  EXPECT_EQ(ItemGetValue(context, item::zdmActionSecurity, nullptr), 1);
  EXPECT_EQ(ItemGetValue(context, item::zdmActionProof, nullptr), 0);
  EXPECT_EQ(ItemGetValue(context, item::zdmActionStored, nullptr), 1);

  // Text items: an empty value keeps the text, except for a sentinel item, which it clears; a
  // missing key keeps both.
  ModelItem* copy_protect = ItemFind(context, item::zdmCopyProtectChar);
  ModelItem* path = ItemFind(context, item::wdmOvlPath);
  const char16_t* key = u"CopyProtectKey";
  copy_protect->value_name = key;
  copy_protect->storage = 2;
  ItemDescSetString(context, copy_protect, u"CONFIDENTIAL");
  ItemDescSetString(context, path, u"C:\\ovl");
  char16_t text[80] = {};
  EXPECT_EQ(IniReadItem(context, copy_protect, ini.c_str(), nullptr, nullptr), 0);
  ItemDescGetString(context, copy_protect, text, 80);
  EXPECT_EQ(std::u16string(text), u"CONFIDENTIAL");
  WritePrivateProfileStringW(section.c_str(), key, u"", ini.c_str());
  WritePrivateProfileStringW(section.c_str(), u"OverlayDataPath", u"", ini.c_str());
  EXPECT_EQ(IniReadItem(context, copy_protect, ini.c_str(), nullptr, nullptr), 1);
  ItemDescGetString(context, copy_protect, text, 80);
  EXPECT_EQ(std::u16string(text), u"");
  EXPECT_EQ(IniReadItem(context, path, ini.c_str(), nullptr, nullptr), 0);
  ItemDescGetString(context, path, text, 80);
  EXPECT_EQ(std::u16string(text), u"C:\\ovl");
}

TEST_F(ItemPersistenceTest, ASmallerSubstitutionTableRemovesTheEntriesOfTheLargerOne) {
  DriverContext* context = Open();
  std::vector<FontSubstEntry> table(5);
  for (int i = 0; i < 5; ++i) {
    table[i].true_type[0] = static_cast<char16_t>(u'A' + i);
    table[i].device[0] = static_cast<char16_t>(u'a' + i);
  }
  ASSERT_EQ(PrnDataWriteFontSubstEntries(printer_, table.data(), 5, 0), 1);
  ASSERT_EQ(PrnDataWriteFontSubstEntries(printer_, table.data(), 3, 0), 1);
  EXPECT_TRUE(Has(u"TTFontTable3"));
  EXPECT_FALSE(Has(u"TTFontTable4"));
  EXPECT_FALSE(Has(u"DevFontTable5"));
  EXPECT_EQ(Value(u"LastFontTableNum"), (std::vector<std::uint8_t>{3, 0}));

  // An entry that cannot be read discards the whole table.
  SetBinary(u"FontTableNum", {3, 0});
  DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"DevFontTable2"));
  PrnDataFreeFontTables(context);
  EXPECT_EQ(PrnDataLoadFontSubstTable(printer_, context), 0);
  EXPECT_EQ(ItemGetValue(context, item::zdmFontTableNum, nullptr), 0);
  EXPECT_EQ(ItemGetValue(context, item::zdmFontTable, nullptr), 0);
  // A count of 0 is a successful load of no table.
  SetBinary(u"FontTableNum", {0, 0});
  EXPECT_EQ(PrnDataLoadFontSubstTable(printer_, context), 1);
  EXPECT_EQ(ItemGetValue(context, item::zdmFontTable, nullptr), 0);
}

// A load pass of an open goes by the plan of the template's rows: it reads only the rows the
// plan names, and passes over a printer value the printer does not hold without reading its row.
// From the same devmode, with a stored value for two of every three printer-data items of the
// table, it leaves the devmode as a pass over the whole table does, for each area.
TEST_F(ItemPersistenceTest, ThePlannedLoadOfAnOpenLoadsAsAPassOverTheWholeTable) {
  DriverContext* context = Open();
  int stored = 0;
  for (int position = 0; position < context->items->count; ++position) {
    const ModelItem& row = context->items->rows[position];
    const std::uint32_t area = ItemArea(row);
    if (row.storage != 1 || (area != 0 && area != 2) || !row.value_name || position % 3 == 0) continue;
    // Two bytes fit every item; a bit reads as set.
    SetBinary(row.value_name, {static_cast<std::uint8_t>(position | 1), static_cast<std::uint8_t>(position >> 8)});
    ++stored;
  }
  ASSERT_GT(stored, 50);
  const std::uint32_t size = DevmodeGetWorkSize();
  std::uint8_t* devmode = context->working_devmode;
  const std::vector<std::uint8_t> start(devmode, devmode + size);
  PrinterDataView view(printer_);
  for (const int area : {kAreaAll, 1, 2, 3}) {
    std::memcpy(devmode, start.data(), size);
    {
      ContextOpenMemo memo(context);
      memo.items_as_copied = context->items;
      ASSERT_EQ(PrnDataLoadSection(printer_, context, area, 0), 1);
      EXPECT_EQ(memo.items_as_copied, context->items);
    }
    const std::vector<std::uint8_t> planned(devmode, devmode + size);
    std::memcpy(devmode, start.data(), size);
    ASSERT_EQ(PrnDataLoadSection(printer_, context, area, 0), 1);
    const std::vector<std::uint8_t> whole(devmode, devmode + size);
    const auto differ = std::mismatch(planned.begin(), planned.end(), whole.begin());
    EXPECT_TRUE(differ.first == planned.end()) << "area " << area << ", devmode byte " << (differ.first - planned.begin());
    if (area == kAreaAll) {
      EXPECT_NE(planned, start);
      EXPECT_EQ(ItemGetValue(context, item::zdmSourceOptionTypeDuplex, nullptr),
                1);  // zdmSourceOptionTypeDuplex, a bit
    }
  }
}

// A pass that gives the rows storage of their own ends the open's use of the template's plan.
TEST_F(ItemPersistenceTest, AnAlternateSaveEndsTheOpensPlanOfTheRows) {
  DriverContext* context = Open();
  ContextOpenMemo memo(context);
  memo.items_as_copied = context->items;
  PrnDataSaveItems(printer_, context, 2, kSaveForced);
  EXPECT_EQ(memo.items_as_copied, context->items);
  PrnDataSaveItems(printer_, context, 3, 0);  // and then under the items' own names
  EXPECT_EQ(memo.items_as_copied, nullptr);
}

TEST_F(ItemPersistenceTest, ASaveWhoseWriteFailsSaysSo) {
  DriverContext* context = Open();
  winsim::testing::InjectFault("SetPrinterDataExW", ERROR_DISK_FULL, 1000);
  EXPECT_EQ(PrnDataSaveItems(printer_, context, 2, kSaveForced), 0);
  winsim::testing::ClearFaults();
  EXPECT_EQ(PrnDataSaveItems(printer_, context, 2, kSaveForced), 1);
}

}  // namespace
}  // namespace zema

namespace zema {
namespace {

TEST_F(ItemPersistenceTest, DriverValuesDescribeTheInstalledFiles) {
  DriverContext* context = Open();
  ASSERT_TRUE(PrnDataWriteDriverFiles(printer_, context));
  const auto spooler = Value(u"SPLUserModePrinterDriver");
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(spooler.data()), spooler.size() / 2), u"zemaspl.dll");
  const auto rendering = Value(u"DriverGRFileName");
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(rendering.data())), u"zemagr.dll");
  EXPECT_EQ(PrnDataWriteHelpFileName(context), 1);
  char16_t help[16] = {};
  EXPECT_TRUE(ContextReadHelpFileName(help, sizeof(help), context));
  EXPECT_EQ(std::u16string(help), u"ZEMAUS.HLP");
  EXPECT_FALSE(ContextReadHelpFileName(help, 8, context));  // does not fit
  ASSERT_TRUE(PrnDataWritePrinterName(printer_, nullptr));
  char16_t name[261] = {};
  EXPECT_TRUE(PrnDataReadPrinterNameOf(printer_, name));
  EXPECT_EQ(std::u16string(name), testing::kSamplePrinter);

  EXPECT_EQ(SysIsCompanionAppInstalled(2, context), 0);
  EXPECT_EQ(ContextIsCompanionAppInstalled(2, context), 0);
  const DWORD count = 3;
  PrnDataWriteMachineValue(u"Software\\ORVEN\\Brevanta\\Quillet", u"INSTALL_COUNT", &count, sizeof(count), REG_DWORD);
  EXPECT_EQ(SysIsCompanionAppInstalled(2, context), 1);
  EXPECT_EQ(SysIsCompanionAppInstalled(8, context), 0);
  EXPECT_EQ(SysIsCompanionAppInstalled(5, context), 0);
  // A context keeps the answer it had (its merges ask on every call); the next context sees the
  // installation, and each kind is its own answer.
  EXPECT_EQ(ContextIsCompanionAppInstalled(2, context), 0);
  DriverContext* next = Open(kClassDriverApi);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(ContextIsCompanionAppInstalled(2, next), 1);
  EXPECT_EQ(ContextIsCompanionAppInstalled(8, next), 0);
  EXPECT_EQ(ContextIsCompanionAppInstalled(5, next), 0);
}

}  // namespace
}  // namespace zema
