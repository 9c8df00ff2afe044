// The bulk capability record against the single answers it gathers, field by field at the
// record's own offsets; its placement and release; and the bound that keeps every list answer
// inside the entries its caller was told of.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <fstream>
#include <vector>

#include "../api_machine.h"
#include "api/api_errors.h"
#include "api/api_exports.h"
#include "caps/caps_bulk.h"
#include "caps/caps_table.h"
#include "storage/user_lists.h"
#include "winsim/errors.h"
#include "winsim/testing.h"

namespace zema::testing {
namespace {

class CapsBulkTest : public ApiMachineTest {
 protected:
  void TearDown() override {
    if (handle_) ZEMADrvDisable(handle_);
  }
  void Open(int level) {
    SetPrinterApiLevel(22);
    handle_ = ZEMADrvEnable(kSamplePrinterAnsi);
    ASSERT_NE(handle_, 0u);
    CallerInfo info{sizeof(CallerInfo), level};
    ASSERT_EQ(ZEMADrvInit(1, &info), 1);
  }
  std::uint8_t* Build() {
    const std::int32_t answer = ZEMADrvGetCaps(handle_, kCapsBulkBuild, nullptr);
    return reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(answer)));
  }
  std::uint32_t handle_ = 0;
};

std::int32_t I32(const std::uint8_t* record, int at) {
  std::int32_t value = 0;
  std::memcpy(&value, record + at, sizeof value);
  return value;
}
const std::uint8_t* Pointer(const std::uint8_t* record, int at) {
  const std::uint8_t* pointer = nullptr;
  std::memcpy(&pointer, record + at, sizeof pointer);
  return pointer;
}

// The record's fields as the record's layout gives them. kind: 0 a scalar, 4/8/24/64/260 a list
// of entries of that size (count, then the pointer 4 or 8 bytes later), -16 and -32 pairs;
// `needs`: the capability whose answer must be non-zero for the field to be gathered.
struct FieldCase {
  int offset;
  std::uint32_t number;
  int kind;
  std::uint32_t needs = 0;
};
constexpr FieldCase kFields[] = {
    {8, 1, 0}, {12, 2, 4}, {24, 3, 24}, {40, 4, 4}, {56, 5, 64}, {72, 6, 4}, {88, 7, 64}, {104, 8, 0}, {108, 9, 0},
    {112, 10, 4}, {128, 11, 64}, {144, 12, 8}, {160, 13, -16}, {164, 14, -16}, {168, 15, 4}, {184, 16, 64},
    {200, 17, 0}, {204, 18, 4}, {216, 19, 0}, {220, 20, -16}, {224, 21, -16}, {228, 22, 0}, {232, 23, 0},
    {236, 24, 0}, {240, 25, 0}, {244, 26, 0}, {248, 27, 0}, {252, 28, 0}, {256, 29, 0}, {260, 30, 4}, {272, 31, 0},
    {276, 32, 4, 31}, {288, 33, 64, 31}, {304, 34, 0}, {308, 35, 0, 34}, {312, 36, 0, 34}, {316, 37, 0, 34},
    {320, 38, 0, 34}, {324, 39, 4}, {336, 40, 4}, {352, 41, 4}, {368, 42, 0}, {372, 43, 0}, {376, 44, 0},
    {380, 45, 4}, {392, 46, 0}, {396, 47, 4}, {408, 48, 0}, {412, 49, 0}, {416, 50, 0}, {420, 51, 0}, {424, 52, 0},
    {428, 53, 0}, {432, 54, 4}, {448, 55, 0}, {452, 56, 4}, {464, 57, 0}, {468, 66, 4}, {480, 67, 4}, {496, 60, 0},
    {500, 257, 0}, {504, 61, 4}, {520, 62, 0}, {524, 258, 0}, {528, 259, 0}, {532, 63, 0}, {536, 260, 0},
    {540, 261, 0}, {544, 64, 0}, {548, 262, 0}, {552, 263, 0}, {556, 65, 0}, {560, 264, 0}, {564, 265, 0},
    {568, 266, 4}, {584, 267, 64}, {600, 268, 4}, {616, 269, 64}, {632, 270, 0}, {636, 271, 4}, {648, 272, 64},
    {664, 69, 0}, {668, 273, 0}, {688, 70, 0}, {692, 71, 0}, {696, 72, 0}, {700, 73, 0},
    {704, 74, 0}, {708, 75, 4}, {720, 76, 0}, {724, 77, 4}, {736, 78, 0}, {740, 79, 0}, {744, 80, 0}, {748, 81, 0},
    {752, 82, 0}, {756, 83, 0}, {760, 276, 0}, {764, 277, 4}, {776, 278, 4}, {792, 279, 64}, {808, 280, 0},
    {812, 281, 4}, {824, 282, 64}, {840, 85, 4}, {856, 86, 64}, {872, 84, 0}, {876, 87, 0}, {880, 88, 0},
    {884, 89, 0}, {888, 90, 0}, {892, 91, 0}, {896, 92, 4}, {912, 93, 4}, {928, 94, 0}, {932, 95, 0}, {936, 96, 0},
    {940, 97, 0}, {944, 98, 0}, {948, 99, 0}, {952, 100, 0}, {956, 101, 0}, {960, 102, 0}, {964, 103, 4},
    {976, 104, 4}, {992, 105, 4}, {1008, 106, 4}, {1024, 107, 4}, {1040, 108, 0}, {1044, 109, 4}, {1056, 110, 0},
    {1060, 111, 0}, {1064, 112, 0}, {1068, 113, 0, 112}, {1072, 114, 0, 112}, {1076, 115, 0, 112},
    {1080, 116, 0, 112}, {1084, 117, 0}, {1088, 118, 0}, {1092, 119, 0}, {1096, 120, 0}, {1100, 121, 0},
    {1104, 122, 0}, {1108, 123, 0}, {1112, 124, -32}, {1120, 125, -32}, {1128, 126, 0}, {1132, 127, 260},
    {1144, 128, 0}, {1148, 129, 4, 128}, {1160, 130, 4, 128}, {1232, 145, 0}, {1236, 146, 0},
    {1240, 147, 0, 146}, {1244, 148, 0, 146}, {1248, 149, 0}, {1252, 150, 0},
};

TEST_F(CapsBulkTest, TheRecordHoldsExactlyTheSingleAnswersItGathers) {
  Open(22);
  std::uint8_t* record = Build();
  ASSERT_NE(record, nullptr);
  EXPECT_LT(reinterpret_cast<std::uintptr_t>(record), 0x80000000u);
  std::vector<bool> named(kBulkRecordSize, false);
  auto name = [&](int at, int bytes) {
    for (int i = 0; i < bytes; ++i) named[static_cast<std::size_t>(at + i)] = true;
  };
  // The status bit set, as capability 0 answers it.
  std::uint8_t bits[64] = {};
  ASSERT_EQ(ZEMADrvGetCaps(handle_, 0, nullptr), 64);
  ASSERT_EQ(ZEMADrvGetCaps(handle_, 0, bits), 64);
  ASSERT_NE(Pointer(record, 0), nullptr);
  EXPECT_EQ(std::memcmp(Pointer(record, 0), bits, 64), 0);
  name(0, 8);
  for (const FieldCase& field : kFields) {
    SCOPED_TRACE(field.number);
    const bool gathered = field.needs == 0 || ZEMADrvGetCaps(handle_, field.needs, nullptr) != 0;
    if (field.kind == 0) {
      std::int32_t sign = 0;
      EXPECT_EQ(I32(record, field.offset), gathered ? ZEMADrvGetCaps(handle_, field.number, &sign) : 0);
      name(field.offset, 4);
    } else if (field.kind < 0) {
      std::uint8_t pair[8] = {};
      ZEMADrvGetCaps(handle_, field.number, pair);
      const int bytes = field.kind == -16 ? 4 : 8;
      EXPECT_EQ(std::memcmp(record + field.offset, pair, static_cast<std::size_t>(bytes)), 0);
      name(field.offset, bytes);
    } else {
      const int pointer = field.offset + (field.offset % 8 == 0 ? 8 : 4);
      const std::int32_t count = gathered ? ZEMADrvGetCaps(handle_, field.number, nullptr) : 0;
      name(field.offset, 4);
      name(pointer, 8);
      if (count <= 0) {
        EXPECT_EQ(I32(record, field.offset), 0);
        EXPECT_EQ(Pointer(record, pointer), nullptr);
        continue;
      }
      std::vector<std::uint8_t> entries(static_cast<std::size_t>(count) * field.kind);
      const std::int32_t written = ZEMADrvGetCaps(handle_, field.number, entries.data());
      ASSERT_EQ(I32(record, field.offset), written);
      ASSERT_NE(Pointer(record, pointer), nullptr);
      EXPECT_EQ(std::memcmp(Pointer(record, pointer), entries.data(), static_cast<std::size_t>(written) * field.kind), 0);
    }
  }
  // Fields of statuses the model does not offer (263: toner save) and every byte the layout
  // does not name stay zero.
  for (std::size_t at = 0; at < kBulkRecordSize; ++at)
    if (!named[at]) {
      ASSERT_EQ(record[at], 0) << "byte " << at;
    }
  EXPECT_EQ(ZEMADrvGetCaps(handle_, kCapsBulkFree, record), 1);
}

TEST_F(CapsBulkTest, BelowLevelSixTheRecordEndsAfterCapability57) {
  Open(5);
  std::uint8_t* record = Build();
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(ZEMADrvGetCaps(handle_, 0, nullptr), 32);
  EXPECT_EQ(I32(record, 200), ZEMADrvGetCaps(handle_, 17, nullptr));
  for (std::size_t at = 468; at < kBulkRecordSize; ++at) ASSERT_EQ(record[at], 0) << "byte " << at;
  EXPECT_EQ(ZEMADrvGetCaps(handle_, kCapsBulkFree, record), 1);
}

TEST_F(CapsBulkTest, OnlyARecordHandedOutAndNotYetFreedIsFreed) {
  Open(22);
  const int before = DrvBulkRecordCount();
  std::uint8_t* first = Build();
  std::uint8_t* second = Build();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(DrvBulkRecordCount(), before + 2);
  EXPECT_EQ(ZEMADrvGetCaps(handle_, kCapsBulkFree, first), 1);
  // Freed twice, or never handed out (a place inside a record): refused, nothing freed.
  EXPECT_EQ(ZEMADrvGetCaps(handle_, kCapsBulkFree, first), -1);
  EXPECT_EQ(ZEMADrvGetLastError(handle_), static_cast<std::uint32_t>(kApiErrorRefused));
  EXPECT_EQ(ZEMADrvGetCaps(handle_, kCapsBulkFree, second + 8), -1);
  EXPECT_EQ(DrvBulkRecordCount(), before + 1);
  EXPECT_EQ(ZEMADrvGetCaps(handle_, kCapsBulkFree, nullptr), 1);
  EXPECT_EQ(ZEMADrvGetCaps(handle_, kCapsBulkFree, second), 1);
  EXPECT_EQ(DrvBulkRecordCount(), before);
}

TEST_F(CapsBulkTest, AFailedAllocationAnywhereFreesEverythingAlreadyGathered) {
  Open(22);
  const SIZE_T blocks = winsim::testing::LiveMemoryBlocks();
  int failed = 0;
  for (int skip = 0; skip < 400; ++skip) {
    winsim::testing::InjectFault("GlobalAlloc", ERROR_NOT_ENOUGH_MEMORY, 1, skip);
    std::uint8_t* record = Build();
    winsim::testing::ClearFaults();
    if (record) {
      EXPECT_EQ(ZEMADrvGetCaps(handle_, kCapsBulkFree, record), 1);
      ASSERT_EQ(winsim::testing::LiveMemoryBlocks(), blocks) << "skip " << skip;
      break;
    }
    ++failed;
    ASSERT_EQ(DrvBulkRecordCount(), 0) << "skip " << skip;
    ASSERT_EQ(winsim::testing::LiveMemoryBlocks(), blocks) << "skip " << skip;
  }
  EXPECT_GT(failed, 10);
  // The record's own page cannot be placed: 0, the last error untouched.
  DrvSetLastError(handle_, kApiErrorRefused);
  winsim::testing::InjectFault("VirtualAlloc", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(Build(), nullptr);
  winsim::testing::ClearFaults();
  EXPECT_EQ(ZEMADrvGetLastError(handle_), static_cast<std::uint32_t>(kApiErrorRefused));
}

// The count and fill calls of a list: a fill writes the list and answers how many entries it
// wrote, whatever was asked before and on whichever handle; only a caller of this handle told
// fewer entries than the list holds now receives no more than it was told.
TEST_F(CapsBulkTest, AListFillAnswersTheEntriesItWrote) {
  Open(22);
  constexpr std::uint32_t kPapers = 10;
  constexpr std::int32_t kUntouched = 0x5A5A5A5A;
  const std::int32_t count = ZEMADrvGetCaps(handle_, kPapers, nullptr);
  ASSERT_GT(count, 2);
  ASSERT_LT(count, 64);
  std::vector<std::int32_t> counted(64, kUntouched);
  EXPECT_EQ(ZEMADrvGetCaps(handle_, kPapers, counted.data()), count);
  EXPECT_EQ(counted[static_cast<std::size_t>(count)], kUntouched);
  counted.resize(static_cast<std::size_t>(count));

  // No count asked before the fill, and a count asked on another handle of the same printer:
  // the same entries, the same answer.
  const std::uint32_t other = ZEMADrvEnable(kSamplePrinterAnsi);
  ASSERT_NE(other, 0u);
  const struct {
    const char* what;
    std::uint32_t counted_on;  // 0: no count asked
    std::uint32_t filled_on;
  } cases[] = {
      {"the same handle again, its count spent", 0, handle_},
      {"a handle never asked", 0, other},
      {"counted on one handle, filled on another", handle_, other},
      {"counted on the other, filled on this one", other, handle_},
  };
  for (const auto& c : cases) {
    if (c.counted_on) {
      ASSERT_EQ(ZEMADrvGetCaps(c.counted_on, kPapers, nullptr), count) << c.what;
    }
    DrvSetLastError(c.filled_on, kApiErrorNone);
    std::vector<std::int32_t> entries(64, kUntouched);
    EXPECT_EQ(ZEMADrvGetCaps(c.filled_on, kPapers, entries.data()), count) << c.what;
    EXPECT_EQ(ZEMADrvGetLastError(c.filled_on), static_cast<std::uint32_t>(kApiErrorNone)) << c.what;
    EXPECT_EQ(entries[static_cast<std::size_t>(count)], kUntouched) << c.what;
    entries.resize(static_cast<std::size_t>(count));
    EXPECT_EQ(entries, counted) << c.what;
  }
  ZEMADrvDisable(other);

  // A caller told fewer entries than the list holds now (the settings changed between its two
  // calls) gets only those: its buffer was sized by them.
  ASSERT_EQ(ZEMADrvGetCaps(handle_, kPapers, nullptr), count);
  DrvApiGetState(DrvApiFindHandle(handle_))->caps_told[kPapers - 1] = 2;
  std::vector<std::int32_t> entries(64, kUntouched);
  EXPECT_EQ(ZEMADrvGetCaps(handle_, kPapers, entries.data()), 2);
  EXPECT_EQ(entries[0], counted[0]);
  EXPECT_EQ(entries[1], counted[1]);
  EXPECT_EQ(entries[2], kUntouched);

  // A names answer follows the same calls, entry by entry of its width.
  std::vector<char> names(static_cast<std::size_t>(count + 1) * 64, 'x');
  EXPECT_EQ(ZEMADrvGetCaps(handle_, 11, names.data()), count);
  EXPECT_EQ(std::string(names.end() - 64, names.end()), std::string(64, 'x'));
}

}  // namespace
}  // namespace zema::testing
