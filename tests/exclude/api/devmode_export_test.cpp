// The devmode export and the quality data of the numeric API in process: the request flags, the
// two-call protocol with null, short and exact buffers, a devmode handed out carrying the same
// settings into a new context, the quality data parked and brought back, the API's own list
// entries, Enable failing cleanly at each allocation, and an old devmode meeting the
// administrator's locks.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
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
#include "devmode/paper_items.h"
#include "devmode/public_layout.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "items/item_units.h"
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

// The queue talks with its device but the driver folder lacks the library that carries the
// talk: the refresh fails, and the caller learns it from the last error, whatever Windows said.
TEST_F(DevmodeExportTest, AFailedBidirectionalRefreshLeavesAWindowsErrorAsTheLastError) {
  ZEMADrvDisable(handle_);
  ASSERT_NE(machine_.AddPrinter(u"Bidi", kSampleDriver, PRINTER_ATTRIBUTE_ENABLE_BIDI), nullptr);
  handle_ = ZEMADrvEnable("Bidi");
  ASSERT_NE(handle_, 0u);

  DrvSetLastError(handle_, 0);
  Export(0x11);
  EXPECT_EQ(ZEMADrvGetLastError(handle_), kApiErrorWindows);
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

// A printer installed from a package starts from the package's settings, which its installation
// keeps as the printer's default devmode: the sheets and the jobs start from there, and so do
// both exports, rebuilt or fresh.
TEST_F(DevmodeExportTest, ThePrintersStoredDefaultIsWhatEveryExportStartsFrom) {
  std::vector<std::uint8_t> input = Export(1);
  ASSERT_EQ(DmShort(input.data(), dm::kOrientation), DMORIENT_PORTRAIT);
  DmSetShort(input.data(), dm::kCopies, 5);
  DmSetShort(input.data(), dm::kOrientation, DMORIENT_LANDSCAPE);
  std::vector<std::uint8_t> installed = Export(8, input.data());
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kSamplePrinter), &printer, &administer));
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> record(needed);
  ASSERT_TRUE(GetPrinterW(printer, 2, record.data(), needed, &needed));
  reinterpret_cast<PRINTER_INFO_2W*>(record.data())->pDevMode = reinterpret_cast<DEVMODEW*>(installed.data());
  ASSERT_TRUE(SetPrinterW(printer, 2, record.data(), 0));
  ClosePrinter(printer);

  for (std::int32_t request : {2, 1}) {
    SCOPED_TRACE(request);
    const std::vector<std::uint8_t> exported = Export(request);
    EXPECT_EQ(DmShort(exported.data(), dm::kOrientation), DMORIENT_LANDSCAPE);
    EXPECT_EQ(DmShort(exported.data(), dm::kCopies), 5);
  }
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


// Devmodes an application may hand back, each the handle's own export with the paper fields it
// names changed.
constexpr std::uint32_t kCustomBits = DM_PAPERWIDTH | DM_PAPERLENGTH;
struct PaperFields {
  std::int16_t paper;
  std::int16_t width;
  std::int16_t length;
  std::uint32_t size_bits;  // the paper bits claimed: DM_PAPERSIZE and/or the two size bits
  std::int16_t orientation;
};

std::vector<std::uint8_t> WithPaper(std::vector<std::uint8_t> devmode, const PaperFields& p) {
  std::uint8_t* d = devmode.data();
  DmSetFields(d, (DmFields(d) & ~(kCustomBits | DM_PAPERSIZE)) | p.size_bits | DM_ORIENTATION);
  DmSetShort(d, dm::kPaperSize, p.paper);
  DmSetShort(d, dm::kPaperWidth, p.width);
  DmSetShort(d, dm::kPaperLength, p.length);
  DmSetShort(d, dm::kOrientation, p.orientation);
  return devmode;
}

// Where two devmodes differ, for a readable failure.
std::string Differences(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  std::string said;
  int shown = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size() && shown < 8; ++i) {
    if (a[i] == b[i]) continue;
    said += " byte " + std::to_string(i) + ": " + std::to_string(a[i]) + " then " + std::to_string(b[i]) + ";";
    ++shown;
  }
  return said;
}

// What the driver hands out it takes back as it stands: merged again it exports to the same
// bytes, and a request that re-validates the settings as they stand changes none of them. A
// custom slot's size put back after the merge once left the free-size items behind, and the next
// merge, taking the size, rewrote them.
TEST_F(DevmodeExportTest, AnExportedDevmodeExportsAgainToTheSameBytes) {
  const struct {
    const char* what;
    PaperFields paper;
  } cases[] = {
      {"A4", {9, 0, 0, DM_PAPERSIZE, DMORIENT_PORTRAIT}},
      {"A3", {8, 0, 0, DM_PAPERSIZE, DMORIENT_PORTRAIT}},
      {"letter in landscape", {1, 0, 0, DM_PAPERSIZE, DMORIENT_LANDSCAPE}},
      {"custom 256 of 297 x 420 mm", {256, 2970, 4200, kCustomBits, DMORIENT_PORTRAIT}},
      {"custom 256 in landscape", {256, 2970, 4200, kCustomBits, DMORIENT_LANDSCAPE}},
      {"custom 256 below the smallest size", {256, 1480, 2100, kCustomBits, DMORIENT_PORTRAIT}},
      {"custom 256 wider than the widest size", {256, 32767, 3000, kCustomBits, DMORIENT_PORTRAIT}},
      {"custom 256 of 32767 x 32767", {256, 32767, 32767, kCustomBits, DMORIENT_PORTRAIT}},
      {"custom 256 with the paper bit too", {256, 2970, 4200, kCustomBits | DM_PAPERSIZE, DMORIENT_PORTRAIT}},
      {"custom slot 384", {384, 0, 0, DM_PAPERSIZE, DMORIENT_PORTRAIT}},
      {"custom slot 384 with a size", {384, 2970, 4200, kCustomBits, DMORIENT_PORTRAIT}},
      {"custom slot 384 in landscape", {384, 0, 0, DM_PAPERSIZE, DMORIENT_LANDSCAPE}},
      {"a code the model has not", {4321, 0, 0, DM_PAPERSIZE, DMORIENT_PORTRAIT}},
  };
  const std::vector<std::uint8_t> own = Export(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint8_t> input = WithPaper(own, c.paper);
    const std::vector<std::uint8_t> once = Export(8, input.data());
    const std::vector<std::uint8_t> twice = Export(8, once.data());
    EXPECT_TRUE(once == twice) << Differences(once, twice);
    const std::vector<std::uint8_t> validated = Export(4);
    EXPECT_TRUE(validated == once) << Differences(once, validated);
  }
}

// A custom size comes back as a custom size held within the model's smallest and largest (210 x
// 257 to 914.4 x 15000 mm for this model): both size bits and no paper bit, which would send the
// next merge to a listed paper, and the free-size items holding the same size. A length beyond
// the long-paper limit is long paper instead: the size lives in the free-size items alone, and
// the public fields name paper 256 by its code.
TEST_F(DevmodeExportTest, ACustomSizeComesBackHeldWithinTheModelsLimits) {
  const struct {
    const char* what;
    PaperFields paper;
    std::int16_t width, length;  // 0 x 0: long paper
  } cases[] = {
      {"297 x 420 mm", {256, 2970, 4200, kCustomBits, DMORIENT_PORTRAIT}, 2970, 4200},
      {"297 x 420 mm in landscape", {256, 2970, 4200, kCustomBits, DMORIENT_LANDSCAPE}, 2970, 4200},
      {"with the paper bit too", {256, 2970, 4200, kCustomBits | DM_PAPERSIZE, DMORIENT_PORTRAIT}, 2970, 4200},
      {"below the smallest size", {256, 1480, 2100, kCustomBits, DMORIENT_PORTRAIT}, 2100, 2570},
      {"wider than the widest size", {256, 32767, 3000, kCustomBits, DMORIENT_PORTRAIT}, 9144, 3000},
      {"the widest size just short of long paper", {256, 9144, 32750, kCustomBits, DMORIENT_PORTRAIT}, 9144, 32750},
      {"32767 x 32767", {256, 32767, 32767, kCustomBits, DMORIENT_PORTRAIT}, 0, 0},
  };
  const std::vector<std::uint8_t> own = Export(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint8_t> input = WithPaper(own, c.paper);
    const std::vector<std::uint8_t> out = Export(8, input.data());
    const std::uint8_t* d = out.data();
    EXPECT_EQ(DmShort(d, dm::kPaperSize), 256);
    EXPECT_EQ(Value(item::dmPaperSize), 256);
    EXPECT_EQ(DmShort(d, dm::kPaperWidth), c.width);
    EXPECT_EQ(DmShort(d, dm::kPaperLength), c.length);
    if (c.width != 0) {
      EXPECT_EQ(DmFields(d) & (kCustomBits | DM_PAPERSIZE), kCustomBits);
      EXPECT_EQ(Value(item::zdmFuncSelectFreeShortOver), 0);
      EXPECT_EQ(ItemGetValueMm(Context(), item::zdmPaperFreeSizeWidth), c.width);
      EXPECT_EQ(ItemGetValueMm(Context(), item::zdmPaperFreeSizeLength), c.length);
    } else {
      EXPECT_EQ(DmFields(d) & (kCustomBits | DM_PAPERSIZE), static_cast<std::uint32_t>(DM_PAPERSIZE));
      EXPECT_EQ(Value(item::zdmFuncSelectFreeShortOver), 1);
      EXPECT_EQ(ItemGetValueMm(Context(), item::zdmPaperFreeSizeWidth), 9144) << "held to the widest size";
      EXPECT_GT(Value(item::zdmPaperFreeSizeLength), kLongPaperLimit);
    }
  }
}

}  // namespace
}  // namespace zema::testing
