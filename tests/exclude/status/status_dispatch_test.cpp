// The status exports on both sample models: the single-value items read and write their setting
// through a 32-byte record, a refused or malformed record leaves the working settings byte for
// byte as they were, numbers without a row or handler fail with their error codes, and the
// changed-status bits of a set name other statuses only when their settings moved.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "status_fixture.h"
#include "api/api_errors.h"
#include "api/api_exports.h"
#include "api/api_handles.h"
#include "context/devmode_sizes.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "api/setting_lookups.h"
#include "status/status_dispatch.h"
#include "status/status_table.h"

namespace zema::testing {
namespace {


struct SingleCase {
  std::uint32_t number;
  int setting;
};
constexpr SingleCase kSingles[] = {
    {2, item::dmDefaultSource},        {3, item::zdmMediaType},          {4, item::zdmOutputTrayID},
    {5, item::dmColor},                {6, item::dmOrientation},         {9, item::dmCopies},
    {22, item::zdmExtOutputDirection}, {23, item::zdmExtOutputOrderly},  {24, item::zdmExtOutputWhitePaper},
    {25, item::zdmEmulation},          {27, item::zdmExtPrintArea},      {29, item::zdmActionMarge},
    {30, item::zdmActionProof},        {31, item::zdmActionSecurity},    {32, item::zdmActionStored},
    {33, item::zdmActionOverlay},
};

// A value no model lists for any of these settings.
constexpr std::uint32_t kUnlisted = 0x7FFF1234;

TEST_P(StatusTest, SingleValueItemsReadTheirSettingAndRefusedValuesChangeNothing) {
  int exercised = 0;
  for (const SingleCase& c : kSingles) {
    SCOPED_TRACE(c.number);
    if (!Supported(c.number)) {
      Record r;
      EXPECT_EQ(ZEMADrvSetStatus(handle_, c.number, &r, nullptr, 0), -1);
      EXPECT_EQ(ZEMADrvGetLastError(handle_), kApiErrorStatusUnsupported);
      continue;
    }
    ++exercised;
    const auto stored = static_cast<std::uint32_t>(ItemGetValue(Context(), c.setting, nullptr));
    EXPECT_EQ(Get(c.number), stored);
    EXPECT_EQ(ZEMADrvGetStatus(handle_, c.number, nullptr, 0), 32);

    const std::vector<std::uint8_t> before = Settings();
    Record refused;
    refused.value = kUnlisted;
    std::array<std::uint8_t, 64> changed;
    changed.fill(0xFF);
    EXPECT_EQ(ZEMADrvSetStatus(handle_, c.number, &refused, changed.data(), 0), -1);
    EXPECT_NE(ZEMADrvGetLastError(handle_), 0u);
    EXPECT_EQ(Settings(), before) << "a refused set must leave every setting as it was";
    EXPECT_EQ(changed, (std::array<std::uint8_t, 64>{})) << "a refused set zeroes the changed bits";
  }
  EXPECT_GT(exercised, 5);
}

TEST_P(StatusTest, ASetStoresTheValueAndTheLastErrorStaysAsItWas) {
  Record copies;
  copies.value = 3;
  std::array<std::uint8_t, 64> changed{};
  ASSERT_EQ(ZEMADrvSetStatus(handle_, 9, &copies, changed.data(), 0), 0);
  EXPECT_EQ(Get(9), 3u);
  EXPECT_EQ(ZEMADrvGetLastError(handle_), 0u);
  // The copies of the public devmode follow the setting.
  EXPECT_EQ(ItemGetValue(Context(), item::dmCopies, nullptr), 3);

  Record orientation;
  orientation.value = Get(6) == 1 ? 2 : 1;
  ASSERT_EQ(ZEMADrvSetStatus(handle_, 6, &orientation, changed.data(), 0), 0);
  EXPECT_EQ(Get(6), orientation.value);
}

TEST_P(StatusTest, RecordVersionsAboveTheRowsAreProbedOrReadAsTheRowsVersion) {
  const std::vector<std::uint8_t> before = Settings();
  Record newer;
  newer.version = 5;
  newer.value = 4;
  // Mode 2 only asks which version the row takes: nothing changes, not even the last error.
  ASSERT_EQ(ZEMADrvSetStatus(handle_, 9, nullptr, nullptr, 0), -1);
  ASSERT_EQ(ZEMADrvGetLastError(handle_), kApiErrorMissingBuffer);
  EXPECT_EQ(ZEMADrvSetStatus(handle_, 9, &newer, nullptr, 2), 1);
  EXPECT_EQ(Settings(), before);
  EXPECT_EQ(ZEMADrvGetLastError(handle_), kApiErrorMissingBuffer);
  // Any other mode sets it and answers the row's version.
  EXPECT_EQ(ZEMADrvSetStatus(handle_, 9, &newer, nullptr, 0), 1);
  EXPECT_EQ(Get(9), 4u);
  // A get asking for a version above the row's is refused and writes nothing.
  Record asked;
  asked.value = 0xCDCD;
  EXPECT_EQ(ZEMADrvGetStatus(handle_, 9, &asked, 2), -1);
  EXPECT_EQ(ZEMADrvGetLastError(handle_), kApiErrorRecordLevel);
  EXPECT_EQ(asked.value, 0xCDCDu);
}

struct RefusalCase {
  std::uint32_t number;
  std::int32_t level;
  std::uint32_t error;
};
// Rows that exist but are refused, rows without a set handler (the read-only statuses among
// them), and numbers beyond the level.
constexpr RefusalCase kRefusals[] = {
    {37, 22, kApiErrorStatusUnsupported}, {44, 22, kApiErrorStatusUnsupported}, {36, 22, kApiErrorFailed},
    {63, 22, kApiErrorFailed},            {75, 22, kApiErrorFailed},            {0, 22, kApiErrorStatusUnsupported},
    {85, 22, kApiErrorStatusUnsupported}, {270, 22, kApiErrorStatusUnsupported},
};

// Whichever check refuses a set, the caller's changed-status bits come back zeroed: they may
// hold anything from before the call.
TEST_P(StatusTest, NumbersWithoutAUsableRowFailWithTheirCodes) {
  for (const RefusalCase& c : kRefusals) {
    SCOPED_TRACE(c.number);
    const std::vector<std::uint8_t> before = Settings();
    Record r;
    std::array<std::uint8_t, 64> changed;
    changed.fill(0xFF);
    EXPECT_EQ(ZEMADrvSetStatus(handle_, c.number, &r, changed.data(), 0), -1);
    if (c.error != kApiErrorFailed || Supported(c.number)) {
      EXPECT_EQ(ZEMADrvGetLastError(handle_), c.error);
    }
    EXPECT_EQ(changed, (std::array<std::uint8_t, 64>{}));
    EXPECT_EQ(Settings(), before);
  }
  // A set without a record, and one on no handle.
  for (std::uint32_t handle : {handle_, 0u}) {
    std::array<std::uint8_t, 64> changed;
    changed.fill(0xFF);
    EXPECT_EQ(ZEMADrvSetStatus(handle, 9, nullptr, changed.data(), 0), -1) << handle;
    EXPECT_EQ(changed, (std::array<std::uint8_t, 64>{})) << handle;
  }
  EXPECT_EQ(ZEMADrvGetLastError(handle_), static_cast<std::uint32_t>(kApiErrorMissingBuffer));
  EXPECT_EQ(ZEMADrvGetStatus(0, 9, nullptr, 0), -1);
}

// Every accepted value of the trays, media, orientation and duplex type, with the function
// switched on and off: the set reports itself only where its own rule says so, and every status
// it reports has a watched setting (or, for the per-object colour rows, a variant of one) that now
// differs from before the set.
TEST_P(StatusTest, TheChangedReportNamesOnlyStatusesWhoseSettingsMoved) {
  int accepted = 0;
  // A quality balance other than its resolution's default, as a person chooses it: the rules the
  // sets run refresh the resolution, which must leave the balance alone while the resolution
  // stays, so the user macro's status is never reported.
  ItemSetValue(Context(), item::zdmBalanceMacro, 18);
  struct Case {
    std::uint32_t number;
    std::uint32_t on;  // the switch at offset 28
  };
  for (const Case c : {Case{2, 0}, Case{3, 0}, Case{4, 0}, Case{6, 0}, Case{15, 1}, Case{15, 0}, Case{12, 1}}) {
    for (std::uint32_t value = 0; value < 300; ++value) {
      Record r;
      r.value = value;
      std::memcpy(r.rest + 20, &c.on, 4);  // offset 28
      std::array<std::uint8_t, 64> changed{};
      if (ZEMADrvSetStatus(handle_, c.number, &r, changed.data(), 0) != 0) continue;
      ++accepted;
      for (std::uint32_t n = 1; n <= 512; ++n) {
        if (!(changed[(n - 1) / 8] & (0x80 >> ((n - 1) % 8)))) continue;
        SCOPED_TRACE(::testing::Message() << "status " << c.number << " value " << value << " reported " << n);
        if (n == c.number) {
          EXPECT_EQ(n, 15u) << "only duplex of these reports itself, when the rules turned the type";
          continue;
        }
        const StatusRecord* row = DrvStatusRowOf(n);
        ASSERT_NE(row, nullptr);
        bool moved = false;
        for (std::uint16_t setting : row->related) {
          if (setting == 0) break;
          for (int object = -1; object < 3; ++object) {
            const int s = object < 0 ? setting : DrvApiVariantOf(Context(), setting, object);
            moved = moved || ItemGetSavedValue(Context(), s, nullptr) != ItemGetValue(Context(), s, nullptr);
          }
        }
        EXPECT_TRUE(moved);
      }
    }
  }
  EXPECT_GT(accepted, 3);
  EXPECT_EQ(ItemGetValue(Context(), item::zdmBalanceMacro, nullptr), 18);
}

TEST(StatusBitsTest, TheBitOfANumberIsMostSignificantFirst) {
  ApiLevelScope level;
  DrvApiSetLevel(22);
  struct Case {
    std::uint32_t number;
    std::size_t byte;
    std::uint8_t mask;
  } cases[] = {{1, 0, 0x80}, {67, 8, 0x20}, {257, 32, 0x80}, {8, 0, 0x01}};
  for (const Case& c : cases) {
    std::array<std::uint8_t, 64> bits{};
    DrvStatusMarkChanged(bits.data(), c.number);
    std::array<std::uint8_t, 64> expected{};
    expected[c.byte] = c.mask;
    EXPECT_EQ(bits, expected) << c.number;
  }
  // Below level 6 the bits are 32 bytes long: 257 has no place in them.
  DrvApiSetLevel(5);
  std::array<std::uint8_t, 64> bits{};
  DrvStatusMarkChanged(bits.data(), 257);
  EXPECT_EQ(bits, (std::array<std::uint8_t, 64>{}));
}

INSTANTIATE_TEST_SUITE_P(BothModels, StatusTest, ::testing::ValuesIn(kSampleModels),
                         [](const auto& info) { return std::string(info.param.model); });

}  // namespace
}  // namespace zema::testing
