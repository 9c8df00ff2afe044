// The devmode export and the quality data of the numeric API in process: the request flags, the
// two-call protocol with null, short and exact buffers, a devmode handed out carrying the same
// settings into a new context, the quality data parked and brought back, the API's own list
// entries, Enable failing cleanly at each allocation, and an old devmode meeting the
// administrator's locks.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "../api_machine.h"
#include "api/api_errors.h"
#include "api/api_exports.h"
#include "api/api_handles.h"
#include "constraint/exc_exports.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "devmode/devmode_merge.h"
#include "devmode/public_layout.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "items/model_item.h"
#include "items/secret_items.h"
#include "items/unnamed_items.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "winsim/spooler.h"
#include "winsim/testing.h"

namespace zema::testing {
namespace {

constexpr std::uint8_t kGuard = 0xCD;

class DevmodeExportTest : public ApiMachineTest {
 protected:
  void SetUp() override {
    ApiMachineTest::SetUp();
    SetPrinterApiLevel(22);
    handle_ = ZEMADrvEnable(kSamplePrinterAnsi);
    ASSERT_NE(handle_, 0u);
    CallerInfo info{sizeof(CallerInfo), 22};
    ASSERT_EQ(ZEMADrvInit(1, &info), 1);
  }
  void TearDown() override { ZEMADrvDisable(handle_); }
  DriverContext* Context() { return DrvApiFindHandle(handle_); }
  std::int32_t Value(int id) { return static_cast<std::int32_t>(ItemGetValue(Context(), id, nullptr)); }

  // The devmode of a request in a buffer with guard bytes behind it.
  std::vector<std::uint8_t> Export(std::int32_t request, const void* input = nullptr) {
    std::vector<std::uint8_t> buffer(DevmodeGetSize() + 32, kGuard);
    const std::int32_t size = ZEMADrvGetDevmodeEx(handle_, request, buffer.data(), input);
    EXPECT_EQ(size, static_cast<std::int32_t>(DevmodeGetSize())) << request;
    for (std::size_t i = DevmodeGetSize(); i < buffer.size(); ++i) EXPECT_EQ(buffer[i], kGuard) << "byte " << i;
    buffer.resize(DevmodeGetSize());
    return buffer;
  }

  std::uint32_t handle_ = 0;
};

TEST_F(DevmodeExportTest, RequestFlagsAreAnsweredAsTheyStand) {
  const std::int32_t size = static_cast<std::int32_t>(DevmodeGetSize());
  ASSERT_EQ(size, 1236);
  const struct {
    std::int32_t request;
    bool ex;
    bool with_input;
    std::int32_t answer;
    std::uint32_t last_error;
  } cases[] = {
      {1, false, false, size, 0},  {2, false, false, size, 0},     {4, false, false, size, 0},
      {7, false, false, size, 0},  {0x11, false, false, size, 0},  {0x10, false, false, -1, 1},
      {0, false, false, -1, 1},    {8, false, false, -1, 1},       {8, true, true, size, 0},
      {8 | 0x10, true, true, -1, 1}, {8, true, false, -1, 5},      {1, true, false, size, 0},
  };
  const std::vector<std::uint8_t> input = Export(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    DrvSetLastError(handle_, 0);
    const void* in = c.with_input ? input.data() : nullptr;
    const std::int32_t got = c.ex ? ZEMADrvGetDevmodeEx(handle_, c.request, nullptr, in)
                                  : ZEMADrvGetDevmode(handle_, c.request, nullptr);
    EXPECT_EQ(got, c.answer);
    EXPECT_EQ(ZEMADrvGetLastError(handle_), c.last_error);
  }
}

TEST_F(DevmodeExportTest, TheExportedDevmodeIsOfThisDriverAndCarriesNoSecret) {
  ItemDescSetString(Context(), ItemFind(Context(), item::zdmJOBPassword), u"Secret-77");
  for (std::int32_t request : {1, 2, 4}) {
    const std::vector<std::uint8_t> devmode = Export(request);
    EXPECT_EQ(DmSize(devmode.data()), DevmodeGetPublicSize()) << request;
    EXPECT_EQ(DmDriverExtra(devmode.data()), DevmodeGetPrivateSize()) << request;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(devmode.data()) + DevmodeGetPublicSize(), 4), "ZEMA");
    const std::string bytes(devmode.begin(), devmode.end());
    EXPECT_EQ(bytes.find("S\0e\0c\0r\0e\0t", 0, 11), std::string::npos) << request;
  }
}

// An input devmode that claims more than it is, or less, is checked as any devmode is: the
// answer is always exactly one driver devmode, never more.
TEST_F(DevmodeExportTest, ACallersDevmodeOfAnySizeGivesExactlyOneDevmode) {
  const std::vector<std::uint8_t> good = Export(1);
  const struct {
    const char* what;
    std::uint16_t size;
    std::uint16_t extra;
  } cases[] = {
      {"as exported", static_cast<std::uint16_t>(DevmodeGetPublicSize()), static_cast<std::uint16_t>(DevmodeGetPrivateSize())},
      {"no private part", static_cast<std::uint16_t>(DevmodeGetPublicSize()), 0},
      {"a short public part", 156, 0},
      {"a private part of another size", static_cast<std::uint16_t>(DevmodeGetPublicSize()), 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> input(good.begin(), good.end());
    input.resize(std::size_t{c.size} + c.extra);
    std::memcpy(input.data() + 68, &c.size, 2);
    std::memcpy(input.data() + 70, &c.extra, 2);
    const std::vector<std::uint8_t> out = Export(8, input.data());
    EXPECT_EQ(DmSize(out.data()), DevmodeGetPublicSize());
  }
}

// What one handle hands out, a new context takes as the same settings.
TEST_F(DevmodeExportTest, AnExportedDevmodeMergesIntoANewContextAsTheSameSettings) {
  std::vector<std::uint8_t> input = Export(1);
  DmSetShort(input.data(), dm::kCopies, 3);
  DmSetShort(input.data(), dm::kOrientation, DMORIENT_LANDSCAPE);
  const std::vector<std::uint8_t> exported = Export(8, input.data());
  ASSERT_EQ(Value(item::dmCopies), 3);

  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kSamplePrinter), &printer, nullptr));
  DriverContext* fresh = ContextOpen(printer, printer, kClassSheets);
  ASSERT_NE(fresh, nullptr);
  ASSERT_EQ(DevmodeValidateAndMerge(fresh, exported.data(), 0x2220000A), 1);
  int compared = 0;
  for (std::int16_t row = 0; row < Context()->items->count; ++row) {
    const ModelItem& item = Context()->items->rows[row];
    const std::uint32_t kind = ItemKind(item);
    if (ItemArea(item) != 1 || ItemIsSecret(item.id) || !(kind <= kKindUInt32 || ItemIsBitKind(kind))) continue;
    // What the context says of itself rather than of the settings: who called, on which system.
    if (item.id >= item::kCallSource && item.id <= item::kUserCodeFix) continue;
    EXPECT_EQ(ItemGetValue(fresh, item.id, nullptr), ItemGetValue(Context(), item.id, nullptr)) << "item " << item.id;
    ++compared;
  }
  EXPECT_GT(compared, 100);
  ContextRelease(fresh, kReleaseDestroy);
  ClosePrinter(printer);
}

TEST_F(DevmodeExportTest, QualityDataComesBackAndOnlyIt) {
  const std::int32_t brightness = Value(item::zdmBrightness);
  const std::int32_t paper = Value(item::dmPaperSize);
  const std::int32_t macro = Value(item::zdmPrintMacro);
  // Before any save the copy is the settings of the moment the handle was opened.
  ItemSetValue(Context(), item::zdmBrightness, brightness + 5);
  ASSERT_EQ(ZEMADrvRestoreQualityData(handle_), 1);
  EXPECT_EQ(Value(item::zdmBrightness), brightness);

  ASSERT_EQ(ZEMADrvSaveQualityData(handle_), 1);
  ItemSetValue(Context(), item::zdmBrightness, brightness + 7);
  ItemSetValue(Context(), item::dmPaperSize, paper == 9 ? 8 : 9);
  ItemSetValue(Context(), item::zdmPrintMacro, macro + 1);
  ASSERT_EQ(ZEMADrvRestoreQualityData(handle_), 1);
  EXPECT_EQ(Value(item::zdmBrightness), brightness) << "a quality setting comes back";
  EXPECT_EQ(Value(item::zdmPrintMacro), macro) << "the print macro comes back without a mark";
  EXPECT_EQ(Value(item::dmPaperSize), paper == 9 ? 8 : 9) << "the paper size stays changed";
}

TEST_F(DevmodeExportTest, EnableMakesTheApisOwnEntriesAndLeavesAnExistingOneAlone) {
  // The settings folder that the printer's initialisation makes on a real machine.
  std::filesystem::create_directories(machine_.root() / "drive/c/_zema");
  ZEMADrvDisable(handle_);
  handle_ = ZEMADrvEnable(kSamplePrinterAnsi);
  ASSERT_NE(handle_, 0u);
  DriverContext* context = Context();
  // The printer's settings INI, as another application asks for it.
  char ansi[MAX_PATH] = {};
  ASSERT_EQ(ExcGetIniFileName(kSamplePrinterAnsi, MAX_PATH, ansi, nullptr), 0);
  const std::u16string ini(ansi, ansi + std::strlen(ansi));
  const std::u16string section = ContextGetPrinterSection(context);
  char16_t stamp[80] = {};
  wsprintfW(stamp, u"Stamp256%s", ContextGetLanguageCode(context));
  char16_t kind[16] = {};
  IniReadString(stamp, ItemGetName(context, item::zdmWmKind), u"", kind, 16, ini.c_str());
  EXPECT_NE(kind[0], u'\0') << "watermark entry 256 exists";

  IniWriteString(section.c_str(), u"QualityList0", u"C:\\Quality.d\\setx.zst", ini.c_str());
  IniWriteString(stamp, ItemGetName(context, item::zdmWmKind), u"2", ini.c_str());
  const std::uint32_t second = ZEMADrvEnable(kSamplePrinterAnsi);
  ASSERT_NE(second, 0u);
  char16_t path[MAX_PATH] = {};
  IniReadString(section.c_str(), u"QualityList128", u"", path, MAX_PATH, ini.c_str());
  EXPECT_EQ(std::u16string(path), u"C:\\Quality.d\\sety.zst");
  IniReadString(stamp, ItemGetName(context, item::zdmWmKind), u"", kind, 16, ini.c_str());
  EXPECT_EQ(std::u16string(kind), u"2") << "an existing entry 256 is left as it is";
  ZEMADrvDisable(second);
}

// Each allocation of Enable fails in turn: no handle or a whole one, and once disabled no block
// is left behind.
TEST_F(DevmodeExportTest, EachFailedAllocationOfEnableFailsCleanly) {
  winsim::testing::FreezeClock(1000);
  int skip = 0;
  for (;; ++skip) {
    winsim::testing::AdvanceClock(60000);
    const SIZE_T blocks = winsim::testing::LiveMemoryBlocks();
    winsim::testing::InjectFault("GlobalAlloc", ERROR_NOT_ENOUGH_MEMORY, 1, skip);
    const std::uint32_t handle = ZEMADrvEnable(kSamplePrinterAnsi);
    HGLOBAL probe = GlobalAlloc(GPTR, 1);
    winsim::testing::ClearFaults();
    GlobalFree(probe);
    if (handle != 0) {
      EXPECT_EQ(ZEMADrvGetDevmode(handle, 1, nullptr), static_cast<std::int32_t>(DevmodeGetSize())) << skip;
      ZEMADrvDisable(handle);
    }
    EXPECT_EQ(winsim::testing::LiveMemoryBlocks(), blocks) << "allocation " << skip;
    if (!probe) break;
  }
  RecordProperty("allocations_failed", skip);
  winsim::testing::ThawClock();
}

// A devmode made before an administrator locked the printer, handed to a handle opened after the
// lock: the handle reads the lock switches and values from printer data, so the devmode it hands
// back holds the administrator's tray, N-up kind and resolution whatever the old devmode says. A
// handle keeps its settings between calls, the lock switches among them, so the handle here is
// one made after the administrator's change.
TEST_F(DevmodeExportTest, AnOldDevmodeComesBackWithTheAdministratorsLocks) {
  constexpr int kDefaultSourceAt = 88, kPrintQualityAt = 90, kNupKindAt = 446;
  constexpr int kLockedTray = 4, kLockedNupKind = 2, kLockedQuality = 300;
  auto short_at = [](const std::vector<std::uint8_t>& devmode, int at) { return devmode[at] | (devmode[at + 1] << 8); };
  const std::vector<std::uint8_t> old = Export(1);
  ASSERT_NE(short_at(old, kDefaultSourceAt), kLockedTray);
  ASSERT_NE(short_at(old, kPrintQualityAt), kLockedQuality);
  ASSERT_NE(old[kNupKindAt], kLockedNupKind);
  ZEMADrvDisable(handle_);
  // What the administrator stores: tray, N-up kind and resolution locked (bits 1, 3 and 7) to
  // the bypass tray, kind 2 and resolution code 1 (300 by 300 dpi).
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kSamplePrinter), &printer, &administer));
  const struct {
    const char16_t* name;
    std::vector<BYTE> bytes;
  } values[] = {{u"zdmLock000InfoBit", {0x02 | 0x08 | 0x80}},
                {u"LockTrayData", {BYTE(kLockedTray), 0, 0, 0}},
                {u"LockNUPPOSTKindData", {BYTE(kLockedNupKind), 0, 0, 0}},
                {u"LockResolutionBoth", {1, 0}}};
  for (const auto& v : values)
    EXPECT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(v.name), REG_BINARY, const_cast<BYTE*>(v.bytes.data()),
                              static_cast<DWORD>(v.bytes.size())),
              static_cast<DWORD>(ERROR_SUCCESS));
  ClosePrinter(printer);
  handle_ = ZEMADrvEnable(kSamplePrinterAnsi);
  ASSERT_NE(handle_, 0u);
  const std::vector<std::uint8_t> out = Export(8, old.data());
  EXPECT_EQ(short_at(out, kDefaultSourceAt), kLockedTray);
  EXPECT_EQ(short_at(out, kPrintQualityAt), kLockedQuality);
  EXPECT_EQ(out[kNupKindAt], kLockedNupKind);
}

}  // namespace
}  // namespace zema::testing
