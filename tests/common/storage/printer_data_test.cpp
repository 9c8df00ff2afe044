#include "storage/printer_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "clients/outside_clients.h"
#include "context/context_parts.h"
#include "context/devmode_sizes.h"
#include "system/memory.h"
#include "system/services.h"
#include "devmode/byte_fields.h"
#include "devmode/private_devmode.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "items/secret_items.h"
#include "../stored_text.h"
#include "storage_fixture.h"

namespace zema {
namespace {

using testing::StorageTest;

class PrinterDataTest : public StorageTest {
 protected:
  // Stores `devmode` as the printer's default devmode.
  void StoreDefault(std::vector<std::uint8_t>& devmode) {
    auto* info = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(printer_, 2));
    ASSERT_NE(info, nullptr);
    info->pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
    ASSERT_TRUE(SetPrinterW(printer_, 2, reinterpret_cast<LPBYTE>(info), 0));
    MemFree(info);
  }
  std::string Text(DriverContext* context, std::uint8_t* image, int id) {
    ModelItem* item = ItemFind(context, id);
    const std::uint8_t* bytes = image + ReadU16(image, kDevmodeAreaBaseOffset[ItemArea(*item)]) + item->offset;
    return std::string(reinterpret_cast<const char*>(bytes), ItemSize(*item));
  }
};

TEST_F(PrinterDataTest, EveryStoredKindRoundTripsAndAShorterValueLeavesNoStaleBytes) {
  const std::uint8_t byte = 0x7F;
  const std::uint16_t word = 0xBEEF;
  const std::uint32_t dword = 0xCAFEF00D;
  char text[33] = "stored text of the item";
  const std::u16string wide = u"Laser 5";
  struct Case {
    const char* what;
    const void* data;
    DWORD size, type;
  };
  const Case cases[] = {
      {"1-byte number", &byte, 1, REG_BINARY},
      {"2-byte number", &word, 2, REG_BINARY},
      {"4-byte number", &dword, 4, REG_BINARY},
      {"text of the item's size", text, sizeof text, REG_BINARY},
      {"string", wide.c_str(), static_cast<DWORD>((wide.size() + 1) * 2), REG_SZ},
      {"double word", &dword, 4, REG_DWORD},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(PrnDataWriteValue(printer_, c.data, c.size, c.type, u"Value")) << c.what;
    std::uint8_t read[64];
    std::memset(read, 0xAA, sizeof read);
    DWORD got = 0;
    ASSERT_TRUE(PrnDataReadValue(printer_, read, sizeof read, u"Value", &got)) << c.what;
    EXPECT_EQ(got, c.size) << c.what;
    EXPECT_EQ(std::memcmp(read, c.data, c.size), 0) << c.what;
    for (std::size_t i = c.size; i < sizeof read; ++i) ASSERT_EQ(read[i], 0) << c.what << " byte " << i;
  }
  EXPECT_TRUE(PrnDataWriteBinary(printer_, &word, 2, u"Binary"));
  EXPECT_TRUE(PrnDataWriteString(printer_, u"x", 4, u"String"));

  // Refused at once: a null buffer, a zero size, a null name; a value larger than the buffer.
  std::uint8_t small[2];
  EXPECT_FALSE(PrnDataReadValue(printer_, nullptr, 4, u"Value"));
  EXPECT_FALSE(PrnDataReadValue(printer_, small, 0, u"Value"));
  EXPECT_FALSE(PrnDataReadValue(printer_, small, 2, nullptr));
  EXPECT_FALSE(PrnDataWriteValue(printer_, &dword, 0, REG_BINARY, u"Value"));
  EXPECT_FALSE(PrnDataReadValue(printer_, small, 2, u"Value"));
  EXPECT_FALSE(PrnDataReadValue(printer_, small, 2, u"Absent"));
}

TEST_F(PrinterDataTest, MachineValuesOfTheDriverFamily) {
  // "SaveDeviceSetup" counts only as a number 1.
  const DWORD one = 1;
  EXPECT_FALSE(PrnDataIsSaveDeviceSetup(nullptr));
  SetMachineText(u"Software\\ORVEN\\ZemaDrvCustomSetup", u"SaveDeviceSetup", u"1");
  EXPECT_FALSE(PrnDataIsSaveDeviceSetup(nullptr));
  ASSERT_TRUE(PrnDataWriteMachineValue(u"Software\\ORVEN\\ZemaDrvCustomSetup", u"SaveDeviceSetup", &one, 4, REG_DWORD));
  EXPECT_TRUE(PrnDataIsSaveDeviceSetup(nullptr));

  // The print-log defaults fill only what is missing or empty.
  SetMachineText(u"Software\\ORVEN\\PrintLog", u"LogFileDirectory", u"");
  const DWORD size = 500;
  ASSERT_TRUE(PrnDataWriteMachineValue(u"Software\\ORVEN\\PrintLog", u"MaxLogFileSize", &size, 4, REG_DWORD));
  EXPECT_EQ(PrnDataEnsurePrintLogDefaults(nullptr), 1);
  char16_t folder[MAX_PATH] = {};
  DWORD read = 0, type = 0;
  ASSERT_TRUE(PrnDataReadMachineValue(u"Software\\ORVEN\\PrintLog", u"LogFileDirectory", folder, sizeof folder, &type));
  EXPECT_EQ(std::u16string(folder), u"C:\\Windows\\temp\\PrintLog");
  ASSERT_TRUE(PrnDataReadMachineValue(u"Software\\ORVEN\\PrintLog", u"MaxLogFileSize", &read, 4, &type));
  EXPECT_EQ(read, 500u);
  SetMachineText(u"Software\\ORVEN\\PrintLog", u"LogFileDirectory", u"D:\\logs");
  PrnDataEnsurePrintLogDefaults(nullptr);
  PrnDataReadMachineValue(u"Software\\ORVEN\\PrintLog", u"LogFileDirectory", folder, sizeof folder, &type);
  EXPECT_EQ(std::u16string(folder), u"D:\\logs");

  // The driver key's texts end inside the caller's buffer.
  const std::u16string value = u"C:\\Shared\\_zema";
  ASSERT_TRUE(PrnDataWriteDriverKey(u"_ZEMADirectory", value.c_str(), static_cast<DWORD>((value.size() + 1) * 2)));
  char16_t buffer[MAX_PATH];
  std::memset(buffer, 0x55, sizeof buffer);
  ASSERT_TRUE(PrnDataReadDriverKey(u"_ZEMADirectory", buffer, sizeof buffer));
  EXPECT_EQ(std::u16string(buffer), value);
  EXPECT_FALSE(PrnDataReadDriverKey(u"_ZEMADirectory", buffer, 8));
}

// The reads keep the driver key open: a key deleted and made again under them (as a reinstall of
// the driver does), or a value written through another handle, is what the next read gives.
TEST_F(PrinterDataTest, DriverKeyReadsFollowTheKeyMadeAgain) {
  auto write = [](const std::u16string& value) {
    return PrnDataWriteDriverKey(u"_ZEMADirectory", value.c_str(), static_cast<DWORD>((value.size() + 1) * 2));
  };
  auto read = [] {
    char16_t buffer[MAX_PATH] = {};
    return PrnDataReadDriverKey(u"_ZEMADirectory", buffer, sizeof buffer) ? std::u16string(buffer) : u"(none)";
  };
  ASSERT_TRUE(write(u"C:\\First\\_zema"));
  EXPECT_EQ(read(), u"C:\\First\\_zema");
  HKEY other = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\ORVEN\\ZemaDrv", 0, KEY_SET_VALUE, &other), ERROR_SUCCESS);
  const std::u16string second = u"C:\\Second\\_zema";
  ASSERT_EQ(RegSetValueExW(other, u"_ZEMADirectory", 0, REG_SZ, reinterpret_cast<const BYTE*>(second.c_str()),
                           static_cast<DWORD>((second.size() + 1) * 2)),
            ERROR_SUCCESS);
  RegCloseKey(other);
  EXPECT_EQ(read(), second) << "a value written through another handle";
  ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\ORVEN\\ZemaDrv"), ERROR_SUCCESS);
  EXPECT_EQ(read(), u"(none)") << "the key deleted";
  ASSERT_TRUE(write(u"C:\\Third\\_zema"));
  EXPECT_EQ(read(), u"C:\\Third\\_zema") << "the key made again";
}

TEST_F(PrinterDataTest, LogFileNameComesFromTheRenderingLibrary) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(PrnDataWriteLogFileName(1, context), 1);
  char16_t name[MAX_PATH] = {};
  ASSERT_TRUE(PrnDataReadValue(printer_, name, sizeof name, u"LogFileName"));
  EXPECT_EQ(std::u16string(name), u"zemagr.log");
  EXPECT_TRUE(PrnDataCopyEdFileName(context));
  ASSERT_TRUE(PrnDataReadValue(printer_, name, sizeof name, u"DriverEDFileName"));
  EXPECT_EQ(std::u16string(name), u"");
}

TEST_F(PrinterDataTest, StoredDefaultDevmodeIsTakenOnlyWhenItFits) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  auto make = [&](std::uint16_t extra, std::uint32_t tag) {
    std::vector<std::uint8_t> devmode(DevmodeGetWorkSize(), 0);
    std::memcpy(devmode.data(), context->working_devmode, DevmodeGetSize());
    WriteU16(devmode.data(), 64, 0x0401);
    WriteU16(devmode.data(), kDmSizeOffset, 220);
    WriteU16(devmode.data(), 70, extra);
    WriteField<std::uint32_t>(devmode.data(), kPrivModelTagOffset, tag);
    devmode[kPrivMachineIdOffset] = 65;
    devmode[1000] = 0x42;
    return devmode;
  };
  // The further areas with the pointer slots are the context's own and never overwritten.
  std::uint8_t* slot = DevmodeGetItemPointerSlot(context->working_devmode, item::zdmInstOptionFont);
  const std::uint8_t marker[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::memcpy(slot, marker, 8);

  auto foreign_size = make(1024, 0x76697270);
  StoreDefault(foreign_size);
  EXPECT_TRUE(DevmodeHasPrinterDefault(printer_));
  EXPECT_FALSE(DevmodeCopyPrinterDefault(context));
  EXPECT_NE(context->working_devmode[1000], 0x42);

  auto other_model = make(1016, 0x12345678);
  StoreDefault(other_model);
  EXPECT_FALSE(DevmodeLoadPrinterDefault(context));
  EXPECT_EQ(context->working_devmode[1000], 0x42);  // copied, but not this model's

  auto own = make(1016, 0x76697270);
  own[1000] = 0x43;
  StoreDefault(own);
  EXPECT_TRUE(DevmodeLoadPrinterDefault(context));
  EXPECT_EQ(context->working_devmode[1000], 0x43);
  EXPECT_EQ(std::memcmp(slot, marker, 8), 0);
  std::memset(slot, 0, 8);
}

constexpr char kMarker[] = "Zq7mark";

// Every secret of the one list is emptied before a devmode leaves, whatever job-code field
// stands for it; the devmode handed out carries the printer's name and, stored as the printer's
// default, puts no secret into the spooler's store.
TEST_F(PrinterDataTest, ADevmodeHandedOutCarriesNoSecret) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  ASSERT_FALSE(ItemSecretIds().empty());
  for (int id : ItemSecretIds()) {
    ASSERT_NE(ItemFind(context, id), nullptr) << id;
    ItemDescSetString(context, ItemFind(context, id), u"Zq7mark");
  }
  // A short text over a longer one: the clear leaves none of the longer one's bytes.
  ItemDescSetString(context, ItemFind(context, item::wdmAuthenticationPassword), u"a much longer password");
  ItemDescSetString(context, ItemFind(context, item::wdmAuthenticationPassword), u"pw");

  std::vector<std::uint8_t> out(DevmodeGetSize(), 0xEE);
  context->work->fmode = DM_COPY;
  context->work->caller_devmode_out = out.data();
  WriteField<std::uint32_t>(context->working_devmode, 72, DM_COLLATE);
  EXPECT_EQ(DevmodeWriteResult(context), 1);
  context->work->caller_devmode_out = nullptr;
  for (int id : ItemSecretIds())
    EXPECT_EQ(Text(context, context->working_devmode, id), std::string(ItemSize(*ItemFind(context, id)), '\0')) << id;
  EXPECT_FALSE(testing::HoldsText(std::string(out.begin(), out.end()), kMarker));
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out.data())), testing::kSamplePrinter);
  // The sample model sorts copies: the devmode handed out asks for collation as the sort switch says.
  EXPECT_NE(ReadField<std::uint32_t>(out.data(), 72) & DM_COLLATE, 0u);
  EXPECT_EQ(ReadField<std::int16_t>(out.data(), 100), ItemGetValue(context, item::zdmFuncSelectSort, nullptr) != 0 ? 1 : 0);

  StoreDefault(out);
  EXPECT_TRUE(DevmodeHasPrinterDefault(printer_));
  EXPECT_EQ(testing::FilesHolding(machine_.root(), kMarker), std::vector<std::string>{});

  // Clearing any job-code field clears every secret with it, and only the fields asked for.
  for (int id : {item::zdmJOBPassword, item::zdmSavePrintPassword, item::zdmPrintAndSavePassword})
    ItemDescSetString(context, ItemFind(context, id), u"again");
  ItemDescSetString(context, ItemFind(context, item::zdmOwnerName), u"owner");
  JobCodeClearItems(context, 0x10);
  for (int id : {item::zdmJOBPassword, item::zdmSavePrintPassword, item::zdmPrintAndSavePassword})
    EXPECT_EQ(Text(context, context->working_devmode, id), std::string(9, '\0')) << id;
  EXPECT_EQ(Text(context, context->working_devmode, item::zdmOwnerName).substr(0, 5), "owner");
}

// A devmode of another layout (a shorter public part, as older callers have) is cleared where
// its own private part puts each secret; bytes past the size given are never touched.
TEST_F(PrinterDataTest, SecretsAreClearedWhereADevmodesOwnLayoutPutsThem) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  const ModelItem* item = ItemFind(context, item::zdmSavePrintPassword);
  ASSERT_NE(item, nullptr);
  const std::uint32_t at_220 = item->offset;  // area 1 starts with the devmode
  struct Case {
    std::uint16_t public_size;
    std::uint32_t size;
    bool cleared;
  } cases[] = {{220, DevmodeGetSize(), true}, {188, DevmodeGetSize() - 32, true}, {220, at_220 + 4, false}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> devmode(DevmodeGetSize() + 64, 0x5A);
    WriteField<std::uint16_t>(devmode.data(), 68, c.public_size);
    const std::uint32_t at = at_220 - 220 + c.public_size;
    DevmodeClearSecrets(context, devmode.data(), c.size);
    EXPECT_EQ(devmode[at] == 0 && devmode[at + ItemSize(*item) - 1] == 0, c.cleared) << c.public_size << " " << c.size;
    EXPECT_EQ(devmode[at + ItemSize(*item)], 0x5A) << "the byte after the item";
    EXPECT_EQ(devmode[c.size], 0x5A) << "the byte after the size given";
  }
}

TEST_F(PrinterDataTest, CommittingADeviceSheetClearsAnEmptyKeyAndKeepsTheUiModeByte) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  ContextSetEnvFlag(context, EnvFlag::DeviceSheet, 1);
  ContextSetUiModeChange(context, 1);
  ItemSetValue(context, item::zdmPrnFuncAuthenticationMode, 0);
  ItemSetValue(context, item::zdmPrnFuncAuthenticationSecureMode, 1);
  ItemSetValue(context, item::zdmFuncSelectSort, 1);
  EXPECT_EQ(PrnDataCommitDeviceSettings(context), 1);
  EXPECT_EQ(ItemGetValue(context, item::zdmPrnFuncAuthenticationSecureMode, nullptr), 0);
  EXPECT_EQ(ContextGetUiModeChange(context), 1);
  EXPECT_EQ(context->work->committing, 1u);
  // The saved copy was renewed from the committed state.
  EXPECT_EQ(ItemGetSavedValue(context, item::zdmPrnFuncAuthenticationSecureMode, nullptr), 0);
}

}  // namespace
}  // namespace zema
