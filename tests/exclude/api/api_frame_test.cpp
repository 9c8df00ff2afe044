// The frame of the numeric settings API in process: API levels, Enable and Disable, handle and
// level errors, the supported-number sets and the last error.
#include <gtest/gtest.h>

#include "../api_machine.h"
#include "api/api_errors.h"
#include "api/api_exports.h"
#include "api/api_handles.h"
#include "api/api_printer.h"
#include "api/number_sets.h"
#include "context/context_open.h"
#include "context/driver_context.h"

namespace zema::testing {
namespace {

class ApiFrameTest : public ApiMachineTest {
 protected:
  // Disabling is safe to repeat here because ZEMADrvDisable answers 1 even for a number that is
  // not in the table.
  void TearDown() override {
    for (std::uint32_t handle : handles_) ZEMADrvDisable(handle);
  }
  // Records a handle only when it is nonzero, so a failed Enable leaves nothing for TearDown. The
  // caller checks for zero itself.
  std::uint32_t Enable() {
    const std::uint32_t handle = ZEMADrvEnable(kSamplePrinterAnsi);
    if (handle) handles_.push_back(handle);
    return handle;
  }
  // The level that results is the lower of this one and the printer's, so the printer level has to
  // be loaded first, by ZEMADrvCheckAPIVer or by Enable. The ASSERT leaves only this helper, and
  // the test body runs on after a failure.
  void Init(std::int32_t level) {
    CallerInfo info{sizeof(CallerInfo), level};
    ASSERT_EQ(ZEMADrvInit(1, &info), 1);
  }
  // Handles TearDown still has to disable; a test that disables its own clears the list.
  std::vector<std::uint32_t> handles_;
};

TEST_F(ApiFrameTest, ThePrinterLevelComesFromTheApiIniFile) {
  struct Case {
    const char* ini;
    std::int32_t printer_level;
    std::int32_t current_level;  // starting from 3
  };
  // A file level of 30 is held to 22 and leaves the current level at 3, while 2 is taken as it
  // stands and pulls the current level down to 2 as well.
  const Case cases[] = {
      {nullptr, 3, 3},                                    // no file
      {"[ZEMAAPI]\r\nOther=1\r\n", 3, 3},                 // no key
      {"[ZEMAAPI]\r\nZEMAAPIVer=30\r\n", 22, 3},          // above the top
      {"[ZEMAAPI]\r\nZEMAAPIVer=2\r\n", 2, 2},            // 3 or lower also becomes the current level
      {"[ZEMAAPI]\r\nZEMAAPIVer=10\r\n", 10, 3},
      {"[ZEMAAPI]\r\nZEMAAPIVer=-7\r\n", 3, 3},           // a negative level counts as missing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini ? c.ini : "no file");
    // The file of the previous row would otherwise still be there for the "no file" case.
    std::filesystem::remove(machine_.DriverFolder() / "zemacfg2.ini");
    if (c.ini) WriteApiIni(c.ini);
    // Each row starts again from 3, since the row with level 2 leaves the current level lowered
    // and the next row expects 3.
    DrvApiSetLevel(3);
    EXPECT_EQ(ZEMADrvCheckAPIVer(kSamplePrinterAnsi), c.printer_level);
    EXPECT_EQ(DrvApiGetPrinterLevel(), c.printer_level);
    EXPECT_EQ(DrvApiGetLevel(), c.current_level);
  }
}

TEST_F(ApiFrameTest, ANullOrEmptyNameChangesNoLevel) {
  // Level 2 is one that a valid name would carry into both the printer level and the current
  // level, so a lookup made in spite of the bad name would show in either.
  SetPrinterApiLevel(2);
  EXPECT_EQ(ZEMADrvCheckAPIVer(nullptr), 0);
  EXPECT_EQ(ZEMADrvCheckAPIVer(""), 0);
  EXPECT_EQ(DrvApiGetPrinterLevel(), kApiInitialPrinterLevel);
  EXPECT_EQ(DrvApiGetLevel(), kApiInitialLevel);
  EXPECT_EQ(ZEMADrvEnable(nullptr), 0u);
  EXPECT_EQ(ZEMADrvEnable(""), 0u);
}

TEST_F(ApiFrameTest, InitAgreesTheLowerOfPrinterAndCallerLevel) {
  SetPrinterApiLevel(22);
  ASSERT_EQ(ZEMADrvCheckAPIVer(kSamplePrinterAnsi), 22);
  Init(10);
  EXPECT_EQ(DrvApiGetLevel(), 10);
  SetPrinterApiLevel(8);
  // The check loads the rewritten INI value. With the printer now at 8, the same caller level of
  // 10 gives 8, where 22 gave 10.
  ASSERT_EQ(ZEMADrvCheckAPIVer(kSamplePrinterAnsi), 8);
  Init(10);
  EXPECT_EQ(DrvApiGetLevel(), 8);
}

TEST_F(ApiFrameTest, InitRefusesWithoutFlagRecordOrWithANegativeLevel) {
  SetPrinterApiLevel(22);
  ZEMADrvCheckAPIVer(kSamplePrinterAnsi);
  CallerInfo negative{sizeof(CallerInfo), -5};
  // A valid record, so that the refusal with flag 0 can only come from the flag.
  CallerInfo ten{sizeof(CallerInfo), 10};
  EXPECT_EQ(ZEMADrvInit(0, &ten), 0);
  EXPECT_EQ(ZEMADrvInit(1, nullptr), 0);
  EXPECT_EQ(ZEMADrvInit(1, &negative), 0);
  EXPECT_EQ(DrvApiGetLevel(), kApiInitialLevel);
}

TEST_F(ApiFrameTest, EnableFailsForAPrinterThatCannotBeOpenedAndLeavesNothing) {
  EXPECT_EQ(ZEMADrvEnable("No Such Printer"), 0u);
  EXPECT_EQ(DrvApiHandleCount(), 0);
  // A purge count of 0 shows that the failed Enable left no context behind in the cache.
  EXPECT_EQ(ContextCachePurge(1), 0);
}

TEST_F(ApiFrameTest, EnableKeepsNoPrinterOpenAndDisableLeavesNoCachedContext) {
  const std::uint32_t handle = Enable();
  ASSERT_NE(handle, 0u);
  DriverContext* context = DrvApiFindHandle(handle);
  ASSERT_NE(context, nullptr);
  // The context outlives the printer handle Enable worked with; calls that need the printer open
  // it again through DrvApiOpenPrinter.
  EXPECT_EQ(context->printer, nullptr);
  ASSERT_NE(DrvApiGetState(context), nullptr);
  EXPECT_EQ(DrvApiGetState(context)->last_error, 0u);
  EXPECT_EQ(ZEMADrvDisable(handle), 1);
  // The handle is already disabled, so TearDown must not see it again.
  handles_.clear();
  EXPECT_EQ(DrvApiFindHandle(handle), nullptr);
  EXPECT_EQ(ContextCachePurge(1), 0);
}

TEST_F(ApiFrameTest, HandlesAreDistinctAndNeverZero) {
  const std::uint32_t first = Enable();
  const std::uint32_t second = Enable();
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_NE(first, second);
  // Two handles on the same printer have separate contexts, so settings changed through one do not
  // land in the other's.
  EXPECT_NE(DrvApiFindHandle(first), DrvApiFindHandle(second));
}

TEST_F(ApiFrameTest, AHandleThatIsZeroOrNotInTheTableAnswersEachExportsFailure) {
  const std::uint32_t handle = Enable();
  ASSERT_NE(handle, 0u);
  SetPrinterApiLevel(22);
  ZEMADrvCheckAPIVer(kSamplePrinterAnsi);
  // Level 9 or higher is needed for the closing check: below it ZEMADrvGetLastError answers
  // 0xFFFFFFFF for a good handle too.
  Init(22);
  for (std::uint32_t bad : {0u, handle + 1000u}) {
    SCOPED_TRACE(bad);
    char buffer[64] = {};
    EXPECT_EQ(ZEMADrvGetLastError(bad), 0xFFFFFFFFu);
    EXPECT_EQ(ZEMADrvGetCaps(bad, 0, buffer), -1);
    EXPECT_EQ(ZEMADrvGetCaps(bad, 1, nullptr), -1);
    EXPECT_EQ(ZEMADrvSetStatus(bad, 1, buffer, nullptr, 0), -1);
    EXPECT_EQ(ZEMADrvGetStatus(bad, 1, buffer, 0), -1);
    EXPECT_EQ(ZEMADrvGetDevmode(bad, 1, nullptr), -1);
    EXPECT_EQ(ZEMADrvGetDevmodeEx(bad, 1, nullptr, nullptr), -1);
    EXPECT_EQ(ZEMADrvSaveQualityData(bad), 0);
    EXPECT_EQ(ZEMADrvRestoreQualityData(bad), 0);
    // Disable is the exception in this list: it reports success for an unknown handle.
    EXPECT_EQ(ZEMADrvDisable(bad), 1);
  }
  // None of it touched the real handle's last error.
  EXPECT_EQ(ZEMADrvGetLastError(handle), 0u);
}

TEST_F(ApiFrameTest, LastErrorsAreKeptAndAnsweredFromLevelNineOn) {
  SetPrinterApiLevel(22);
  const std::uint32_t handle = Enable();
  ASSERT_NE(handle, 0u);
  Init(8);
  // At level 8 the error is dropped, not merely hidden: after Init(9) the handle still answers 0.
  EXPECT_EQ(DrvSetLastError(handle, kApiErrorFailed), 0);
  EXPECT_EQ(ZEMADrvGetLastError(handle), 0xFFFFFFFFu);
  Init(9);
  EXPECT_EQ(ZEMADrvGetLastError(handle), 0u);
  EXPECT_EQ(DrvSetLastError(handle, kApiErrorFailed), 1);
  EXPECT_EQ(ZEMADrvGetLastError(handle), 100u);
  EXPECT_EQ(DrvSetLastError(0, kApiErrorRefused), 0);
}

TEST_F(ApiFrameTest, WindowsErrorsTranslateByTheTable) {
  SetPrinterApiLevel(22);
  const std::uint32_t handle = Enable();
  ASSERT_NE(handle, 0u);
  DriverContext* context = DrvApiFindHandle(handle);
  struct Case {
    DWORD windows;
    std::uint32_t code;
  };
  // Code 102 is the one row that maps to 0. Windows error 0 does not: like the unlisted 1234 it
  // gives the general 200.
  const Case cases[] = {{14, 201}, {56, 201}, {10, 202}, {102, 0}, {2, 200}, {5, 200}, {0, 200}, {1234, 200}};
  Init(3);  // recorded at any level
  for (const Case& c : cases) {
    SCOPED_TRACE(c.windows);
    EXPECT_EQ(DrvApiMapWinError(c.windows), c.code);
    // DrvApiRecordWinError takes the code from the thread's last error, so nothing may come
    // between this call and the next.
    SetLastError(c.windows);
    DrvApiRecordWinError(context);
    EXPECT_EQ(DrvApiGetContextError(context), c.code);
  }
  // DrvApiGetContextError reads the context at any level, but the export answers only from level
  // 9, so the level is raised before the same error is read through it.
  Init(9);
  SetLastError(14);
  DrvApiRecordWinError(context);
  EXPECT_EQ(ZEMADrvGetLastError(handle), 201u);
}

TEST_F(ApiFrameTest, SupportedSetsFollowTheLevelOfTheEnabledPrinter) {
  SetPrinterApiLevel(22);
  ASSERT_NE(Enable(), 0u);
  for (std::uint32_t absent : {58u, 59u, 68u, 273u})
    EXPECT_FALSE(DrvApiIsSupported(kApiCapability, absent)) << absent;
  for (std::uint32_t absent : {37u, 44u, 263u}) EXPECT_FALSE(DrvApiIsSupported(kApiStatus, absent)) << absent;
  for (std::uint32_t present : {1u, 57u, 150u, 257u, 282u}) EXPECT_TRUE(DrvApiIsSupported(kApiCapability, present));
  for (std::uint32_t present : {1u, 84u, 257u, 269u}) EXPECT_TRUE(DrvApiIsSupported(kApiStatus, present));
  for (std::uint32_t outside : {0u, 151u, 256u, 283u, 513u}) EXPECT_FALSE(DrvApiIsSupported(kApiCapability, outside));
  // These numbers lie far beyond the ordinary ranges, yet count as supported.
  for (std::uint32_t special : {0x30000u, 0x40000u, 0x50000u}) EXPECT_TRUE(DrvApiIsSupported(kApiCapability, special));

  // A printer at level 3: numbers above 56 (capabilities) and 35 (statuses) do not exist.
  SetPrinterApiLevel(3);
  // The first handle is still open, but the lookup takes no handle: the sets are shared and follow
  // the printer enabled last.
  ASSERT_NE(Enable(), 0u);
  EXPECT_TRUE(DrvApiIsSupported(kApiCapability, 56));
  EXPECT_FALSE(DrvApiIsSupported(kApiCapability, 57));
  EXPECT_FALSE(DrvApiIsSupported(kApiCapability, 257));
  EXPECT_TRUE(DrvApiIsSupported(kApiStatus, 35));
  EXPECT_FALSE(DrvApiIsSupported(kApiStatus, 36));
}

TEST_F(ApiFrameTest, TheRelatedSettingTableHoldsEveryStatusOfTheTopLevel) {
  // Enabled at level 3, raised afterwards: the highest status number still has its places.
  SetPrinterApiLevel(3);
  // The order matters: a table sized for the level at Enable would end at status 35 and have no
  // place for 269.
  const std::uint32_t handle = Enable();
  ASSERT_NE(handle, 0u);
  DrvApiState* state = DrvApiGetState(DrvApiFindHandle(handle));
  SetPrinterApiLevel(22);
  ZEMADrvCheckAPIVer(kSamplePrinterAnsi);
  Init(22);
  ASSERT_NE(DrvApiRelatedState(state, 269, kRelatedPlaces - 1), nullptr);
  // Writing to the very last place shows that its memory is really there, not just that a pointer
  // comes back.
  DrvApiRelatedState(state, 269, kRelatedPlaces - 1)->hidden = 1;
  // The edges just outside: statuses run from 1 to 269 and places from 0 to kRelatedPlaces - 1,
  // and anything beyond gives null.
  EXPECT_EQ(DrvApiRelatedState(state, 270, 0), nullptr);
  EXPECT_EQ(DrvApiRelatedState(state, 0, 0), nullptr);
  EXPECT_EQ(DrvApiRelatedState(state, 1, kRelatedPlaces), nullptr);
}

TEST_F(ApiFrameTest, TheApiKeepsTheCallersNameAndReopensThePrinterByIt) {
  const std::uint32_t handle = Enable();
  ASSERT_NE(handle, 0u);
  DriverContext* context = DrvApiFindHandle(handle);
  // The caller passed an ANSI name; the context holds it as UTF-16.
  EXPECT_EQ(std::u16string(context->work->printer_name), kSamplePrinter);
  HANDLE printer = nullptr;
  ASSERT_EQ(DrvApiOpenPrinter(context, &printer), 1);
  EXPECT_EQ(context->printer, printer);
  // Both fields hold the same handle, so it is closed once.
  EXPECT_EQ(context->printer2, printer);
  DrvApiClosePrinter(printer);
}

}  // namespace
}  // namespace zema::testing
