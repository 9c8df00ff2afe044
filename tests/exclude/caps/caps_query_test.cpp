// The capability query: capability 0, the numbers that answer 0 without a handler, the bulk
// numbers, and the gates and last-error handling around a handler.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../api_machine.h"
#include "api/api_errors.h"
#include "api/api_exports.h"
#include "api/api_handles.h"
#include "api/number_sets.h"
#include "caps/caps_query.h"
#include "context/context_open.h"
#include "items/control_lookup.h"
#include "context/driver_context.h"
#include "items/item_ids.h"
#include "system/memory.h"
#include "tables/model_tables.h"
#include "items/item_access.h"

namespace zema::testing {
namespace {

// Checks the capability query at two depths: through the exported ZEMADrvGetCaps on a live handle,
// and by passing hand-built CapabilityRecord rows to DrvCapsRunRecord, which tests the gates
// without the real handlers. Open must run first, as it gives a test its handle and the context
// found from it, and TearDown disables whatever handle is left. The agreed level is not tied to a
// handle: a later ZEMADrvInit changes what an open handle answers. The tests of the runner share
// the global `seen`, through which RecordingHandler takes its answer and reports its calls.
class CapsQueryTest : public ApiMachineTest {
 protected:
  void TearDown() override {
    if (handle_) ZEMADrvDisable(handle_);
  }
  // A handle of the sample printer enabled at `printer_level`, then agreed at `level`.
  void Open(int printer_level, int level) {
    SetPrinterApiLevel(printer_level);
    handle_ = ZEMADrvEnable(kSamplePrinterAnsi);
    // A failed ASSERT leaves only Open, not the test that called it, so the test body would go on
    // without a usable handle.
    ASSERT_NE(handle_, 0u);
    CallerInfo info{sizeof(CallerInfo), level};
    ASSERT_EQ(ZEMADrvInit(1, &info), 1);
    context_ = DrvApiFindHandle(handle_);
  }
  std::uint32_t handle_ = 0;
  DriverContext* context_ = nullptr;
};

// Numbers run from 1 to `low` and from 257 to `high`, less the three left out. With 45 and 264
// that sets 43 + 7 = 50 bits; a `high` of 0 adds nothing, since the second loop starts above it.
NumberSet ExpectedStatusBits(std::uint32_t low, std::uint32_t high) {
  NumberSet bits{};
  for (std::uint32_t n = 1; n <= low; ++n)
    if (n != 37 && n != 44) NumberSetAdd(bits.data(), n);
  for (std::uint32_t n = 257; n <= high; ++n)
    if (n != 263) NumberSetAdd(bits.data(), n);
  return bits;
}

TEST_F(CapsQueryTest, CapabilityZeroIsTheStatusBitSetOfTheLevel) {
  struct Case {
    int level;
    std::int32_t length;
    std::uint32_t low, high;
  };
  // 32 bytes hold 256 bits, too few for number 257, so the length doubles to 64 at the first level
  // that has numbers in the upper range.
  const Case cases[] = {{3, 32, 35, 0}, {5, 32, 36, 0}, {6, 64, 45, 264}, {12, 64, 60, 269}, {22, 64, 84, 269}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    Open(22, c.level);
    EXPECT_EQ(ZEMADrvGetCaps(handle_, 0, nullptr), c.length);
    // 80 bytes exceed the longest answer by 16, so even the 64-byte cases leave filler to check.
    std::vector<std::uint8_t> buffer(80, 0xAB);
    ASSERT_EQ(ZEMADrvGetCaps(handle_, 0, buffer.data()), c.length);
    const NumberSet expected = ExpectedStatusBits(c.low, c.high);
    EXPECT_EQ(std::memcmp(buffer.data(), expected.data(), static_cast<std::size_t>(c.length)), 0);
    // Nothing past the answer's length is written.
    for (std::size_t i = static_cast<std::size_t>(c.length); i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xAB) << i;
    // The handle is zeroed once disabled, so that TearDown does not disable it again.
    ZEMADrvDisable(handle_);
    handle_ = 0;
  }
}

TEST_F(CapsQueryTest, ALevelRaisedBetweenTheTwoCallsNeverWritesPastTheToldLength) {
  Open(22, 5);
  ASSERT_EQ(ZEMADrvGetCaps(handle_, 0, nullptr), 32);
  // Another caller of the process agrees a higher level meanwhile.
  CallerInfo higher{sizeof(CallerInfo), 22};
  ZEMADrvInit(1, &higher);
  // The buffer really has 64 bytes, so a write past the told 32 shows as changed filler and does
  // not damage other memory.
  std::vector<std::uint8_t> buffer(64, 0xAB);
  EXPECT_EQ(ZEMADrvGetCaps(handle_, 0, buffer.data()), -1);
  EXPECT_EQ(buffer, std::vector<std::uint8_t>(64, 0xAB));
  // Asked again, the caller learns the new length and gets the bits.
  ASSERT_EQ(ZEMADrvGetCaps(handle_, 0, nullptr), 64);
  EXPECT_EQ(ZEMADrvGetCaps(handle_, 0, buffer.data()), 64);
}

TEST_F(CapsQueryTest, NumbersOutsideTheLevelOrTheTableAnswerZeroAndKeepTheLastError) {
  Open(22, 22);
  DrvSetLastError(handle_, kApiErrorRefused);
  // 58, 59 and 68 are the table rows without a handler. 0x30001 lies one past the special number
  // 0x30000, which must match exactly.
  const std::uint32_t numbers[] = {58, 59, 68, 151, 256, 273, 283, 513, 0x7FFFFFFF, 0x30001};
  for (std::uint32_t number : numbers) {
    EXPECT_EQ(ZEMADrvGetCaps(handle_, number, nullptr), 0) << number;
    EXPECT_EQ(ZEMADrvGetLastError(handle_), 7u) << number;
  }
  // Open overwrites handle_, so the first handle has to be disabled before the second Open or it
  // would be lost.
  ZEMADrvDisable(handle_);
  // At level 3 the low limit is 56; at level 5 no number above 256 exists.
  Open(22, 3);
  EXPECT_EQ(DrvCapsFindRecord(57), nullptr);
  EXPECT_NE(DrvCapsFindRecord(56), nullptr);
  CallerInfo five{sizeof(CallerInfo), 5};
  ZEMADrvInit(1, &five);
  EXPECT_NE(DrvCapsFindRecord(57), nullptr);
  EXPECT_EQ(DrvCapsFindRecord(0x101), nullptr);
  CallerInfo zero{sizeof(CallerInfo), 0};
  ZEMADrvInit(1, &zero);
  // The special numbers are found even at level 0, so the level's limits do not apply to them.
  for (std::uint32_t special : {0x30000u, 0x40000u, 0x50000u}) EXPECT_NE(DrvCapsFindRecord(special), nullptr);
}

TEST_F(CapsQueryTest, TheBulkReleaseNeverFreesACallersOwnMemory) {
  Open(22, 22);
  std::vector<std::uint8_t> callers(64, 0x5A);
  EXPECT_EQ(ZEMADrvGetCaps(handle_, kCapsBulkFree, callers.data()), -1);
  EXPECT_EQ(ZEMADrvGetLastError(handle_), static_cast<std::uint32_t>(kApiErrorRefused));
  EXPECT_EQ(callers, std::vector<std::uint8_t>(64, 0x5A));
  EXPECT_EQ(ZEMADrvGetCaps(handle_, kCapsBulkFree, nullptr), 1);
}

// A handler that records what it saw.
struct Seen {
  int calls = 0;
  HANDLE printer = nullptr;
  std::int32_t answer = 0;
  std::uint32_t own_error = 0;
};
// A handler is a plain function with no argument for test data, hence a global. Assign a fresh
// Seen before running a record, or counts carry over from the test before.
Seen seen;

std::int32_t RecordingHandler(DriverContext* context, std::uint32_t, void*) {
  ++seen.calls;
  // Noted during the call, because the runner puts the earlier printer back before it returns.
  seen.printer = context->printer;
  if (seen.own_error) DrvApiSetContextError(context, seen.own_error);
  return seen.answer;
}

TEST_F(CapsQueryTest, AHandlerRunsOnTheReopenedPrinterAndLeavesTheLastErrorByItsAnswer) {
  Open(22, 22);
  struct Case {
    std::int32_t answer;
    std::uint32_t own_error;
    std::uint32_t error_after;
  };
  // An answer of 0 or more keeps the earlier error 7. A -1 gives 100, unless the handler set its
  // own error, as 3 in the last case.
  const Case cases[] = {{5, 0, 7}, {0, 0, 7}, {-1, 0, 100}, {-1, 3, 3}};
  HANDLE kept = reinterpret_cast<HANDLE>(0x1234);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    seen = Seen{0, nullptr, c.answer, c.own_error};
    DrvSetLastError(handle_, kApiErrorRefused);
    context_->printer = context_->printer2 = kept;
    const CapabilityRecord record{1, 1, 1, 0, RecordingHandler};
    EXPECT_EQ(DrvCapsRunRecord(context_, &record, 1, nullptr), c.answer);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_NE(seen.printer, nullptr);
    EXPECT_NE(seen.printer, kept);
    EXPECT_EQ(context_->printer, kept);
    EXPECT_EQ(context_->printer2, kept);
    EXPECT_EQ(ZEMADrvGetLastError(handle_), c.error_after);
  }
  // The made-up handle 0x1234 must be gone before TearDown disables the context.
  context_->printer = context_->printer2 = nullptr;
}

TEST_F(CapsQueryTest, APrinterThatCannotBeReopenedFailsWithError100) {
  Open(22, 22);
  seen = Seen{};
  std::u16string gone = u"Printer That Went Away";
  std::copy(gone.begin(), gone.end() + 1, context_->work->printer_name);
  const CapabilityRecord record{1, 1, 1, 0, RecordingHandler};
  // The reopening goes by the name in the work area, so an unknown name fails the run before the
  // handler is reached.
  EXPECT_EQ(DrvCapsRunRecord(context_, &record, 1, nullptr), -1);
  EXPECT_EQ(seen.calls, 0);
  EXPECT_EQ(ZEMADrvGetLastError(handle_), 100u);
}

TEST_F(CapsQueryTest, RecordsWithoutHandlerOrSupportAnswerZero) {
  Open(22, 22);
  // The handler would answer 9, so a 0 below can come only from the runner.
  seen = Seen{0, nullptr, 9, 0};
  const CapabilityRecord unsupported{58, 0, 1, 0, RecordingHandler};
  const CapabilityRecord without{60, 1, 1, 0, nullptr};
  EXPECT_EQ(DrvCapsRunRecord(context_, &unsupported, 58, nullptr), 0);
  EXPECT_EQ(DrvCapsRunRecord(context_, &without, 60, nullptr), 0);
  EXPECT_EQ(DrvCapsRunRecord(context_, nullptr, 60, nullptr), 0);
  EXPECT_EQ(seen.calls, 0);
  // Every row of the table but the three never answered has its handler.
  const CapabilityRecord* table = DrvCapsGetTable();
  for (int row = 0; row < kCapsRows; ++row) {
    const bool absent = table[row].number == 58 || table[row].number == 59 || table[row].number == 68;
    EXPECT_EQ(table[row].handler == nullptr, absent) << table[row].number;
  }
}

TEST_F(CapsQueryTest, GatesCloseNumbersWhoseSettingIsNotShownOrThatATerminalServerSessionMayNotUse) {
  Open(22, 22);
  seen = Seen{0, nullptr, 1, 0};
  // 55 concerns zdmPlaneUseCMYKCyan, which the sample model does not describe.
  const CapabilityRecord not_shown{55, 1, 1, 144, RecordingHandler};
  EXPECT_EQ(DrvCapsRunRecord(context_, &not_shown, 55, nullptr), 0);
  EXPECT_EQ(seen.calls, 0);
  // Colour printing (8) concerns dmColor: open while a control of a page shows it (the colour
  // list of page 1001) and the model's rules do not hide it.
  const CapabilityRecord colour{8, 1, 1, 15, RecordingHandler};
  ASSERT_NE(ControlFindBySymbol(context_, PageFind(context_, 1001), 422), nullptr);  // ZPD_IDC_PRESET_CHOICE_COLOR
  // The sample model hides the colour setting while it is black and white.
  EXPECT_EQ(DrvCapsRunRecord(context_, &colour, 8, nullptr), 0);
  const ModelOption* colour_on = ModelFindOptionByName("IDS_COLOR");
  ASSERT_NE(colour_on, nullptr);
  ItemSetUiValue(context_, item::dmColor, colour_on->value);
  EXPECT_EQ(DrvCapsRunRecord(context_, &colour, 8, nullptr), 1);
  EXPECT_EQ(seen.calls, 1);
  // Only the count is reset; the answer stays 1 for the session checks.
  seen.calls = 0;
  const CapabilityRecord session{49, 1, 1, 0, RecordingHandler};
  ContextSetTerminalServer(context_, 1);
  EXPECT_EQ(DrvCapsRunRecord(context_, &session, 49, nullptr), 0);
  EXPECT_EQ(seen.calls, 0);
  ContextSetTerminalServer(context_, 0);
  EXPECT_EQ(DrvCapsRunRecord(context_, &session, 49, nullptr), 1);
  EXPECT_EQ(seen.calls, 1);
}

}  // namespace
}  // namespace zema::testing
