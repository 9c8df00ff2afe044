// The bulk capability record: one row per field in the order the record is gathered, each with
// the status number that must be supported, the lowest API level and, for fields that only mean
// something when a switch is on, the capability that must answer non-zero. Lists are read in
// two calls through the query itself, so each list answer is bounded as a caller's would be.
#include "caps/caps_bulk.h"

#include <array>
#include <cstring>
#include <mutex>
#include <set>

#include "api/api_errors.h"
#include "api/api_handles.h"
#include "api/api_levels.h"
#include "api/number_sets.h"
#include "caps/caps_forms.h"
#include "caps/caps_handlers.h"
#include "caps/caps_query.h"
#include "context/model_record.h"
#include "system/memory.h"
#include "winsim/errors.h"
#include "winsim/virtual_memory.h"

namespace zema {
// Named for this file: the sources of a library are compiled together.
namespace caps_bulk {

enum class BulkField : std::uint8_t { Scalar, List, Pair16, Pair32 };

struct BulkRow {
  std::uint16_t offset;
  std::uint16_t pointer;  // lists: where the pointer goes
  BulkField field;
  std::uint32_t number;
  std::uint16_t width;  // lists: bytes per entry
  std::uint16_t status;
  std::uint8_t level;
  std::uint16_t needs;  // a capability that must have answered non-zero, 0 = none
};

constexpr BulkRow S(std::uint16_t at, std::uint32_t n, std::uint16_t st, std::uint8_t lvl = 0, std::uint16_t needs = 0) {
  return {at, 0, BulkField::Scalar, n, 0, st, lvl, needs};
}
constexpr BulkRow L(std::uint16_t at, std::uint32_t n, std::uint16_t width, std::uint16_t st, std::uint8_t lvl = 0,
                    std::uint16_t needs = 0) {
  return {at, static_cast<std::uint16_t>(at + (at % 8 == 0 ? 8 : 4)), BulkField::List, n, width, st, lvl, needs};
}
constexpr BulkRow P16(std::uint16_t at, std::uint32_t n, std::uint16_t st) { return {at, 0, BulkField::Pair16, n, 0, st, 0, 0}; }
constexpr BulkRow P32(std::uint16_t at, std::uint32_t n, std::uint16_t st, std::uint8_t lvl) {
  return {at, 0, BulkField::Pair32, n, 0, st, lvl, 0};
}

constexpr std::uint16_t kWatermarksOffered = 31;
constexpr std::uint32_t kEmulations = 45;

constexpr BulkRow kRows[] = {
    // Statuses 1-36, with the lists of later levels inside their status groups.
    S(8, 1, 1), L(12, 2, 4, 2), L(24, 3, 24, 2), L(40, 4, 4, 3), L(56, 5, 64, 3), L(1132, 127, 260, 3, 16),
    L(72, 6, 4, 4), L(88, 7, 64, 4), S(104, 8, 5), L(1024, 107, 4, 5, 14), S(108, 9, 6), L(112, 10, 4, 7),
    L(128, 11, 64, 7), L(144, 12, 8, 7), P16(160, 13, 7), P16(164, 14, 7), P32(1112, 124, 7, 16),
    P32(1120, 125, 7, 16), L(168, 15, 4, 8), L(184, 16, 64, 8), S(200, 17, 9), L(204, 18, 4, 10), S(216, 19, 11),
    P16(220, 20, 11), P16(224, 21, 11), S(228, 22, 12), S(232, 23, 13), S(236, 24, 14), L(992, 105, 4, 14, 14),
    L(1008, 106, 4, 14, 14), S(240, 25, 15), S(244, 26, 15), S(248, 27, 15), S(252, 28, 15), S(256, 29, 15),
    L(964, 103, 4, 15, 14), L(976, 104, 4, 15, 14), L(260, 30, 4, 16), S(272, 31, 17), L(276, 32, 4, 17, 0, 31),
    L(288, 33, 64, 17, 0, 31), S(304, 34, 18), S(308, 35, 18, 0, 34), S(312, 36, 18, 0, 34), S(316, 37, 18, 0, 34),
    S(320, 38, 18, 0, 34), L(324, 39, 4, 19), L(336, 40, 4, 20), L(352, 41, 4, 21), S(368, 42, 22), S(372, 43, 23),
    S(376, 44, 24), L(380, 45, 4, 25), S(392, 46, 26), L(396, 47, 4, 27), S(408, 48, 28), S(956, 101, 28, 14),
    S(960, 102, 28, 14), S(412, 49, 29), S(416, 50, 30), S(420, 51, 31), S(424, 52, 32), S(428, 53, 33),
    L(432, 54, 4, 34), S(448, 55, 35), L(452, 56, 4, 13), S(464, 57, 36),
    // From level 6 on.
    L(468, 66, 4, 20, 6), L(480, 67, 4, 21, 6), S(496, 60, 38, 6), S(500, 257, 257, 6), L(504, 61, 4, 39, 6),
    S(520, 62, 40, 6), S(524, 258, 40, 6), S(528, 259, 40, 6), S(532, 63, 41, 6), S(536, 260, 41, 6),
    S(540, 261, 41, 6), S(544, 64, 42, 6), S(548, 262, 42, 6), S(552, 263, 42, 6), S(556, 65, 43, 6),
    S(560, 264, 43, 6), S(564, 265, 43, 6), S(632, 270, 258, 6), L(568, 266, 4, 259, 6), L(584, 267, 64, 259, 6),
    L(600, 268, 4, 260, 6), L(616, 269, 64, 260, 6), L(636, 271, 4, 261, 6), L(648, 272, 64, 261, 6),
    S(664, 69, 45, 6), S(668, 273, 262, 6), S(672, 274, 263, 6), L(676, 275, 4, 263, 6), S(688, 70, 46, 6),
    S(692, 71, 47, 6), S(696, 72, 48, 6), S(700, 73, 49, 6), S(704, 74, 50, 6), L(708, 75, 4, 51, 6),
    S(720, 76, 19, 6), L(724, 77, 4, 16, 6), S(736, 78, 16, 6), S(740, 79, 47, 6), S(744, 80, 52, 6),
    S(748, 81, 53, 6), S(752, 82, 54, 6), S(872, 84, 55, 6), L(840, 85, 4, 56, 6), L(856, 86, 64, 56, 6),
    S(876, 87, 57, 6), S(880, 88, 58, 6), S(884, 89, 59, 6), S(888, 90, 59, 6), S(892, 91, 59, 6),
    L(896, 92, 4, 60, 6), L(912, 93, 4, 61, 6), S(928, 94, 62, 6), S(932, 95, 63, 6), S(936, 96, 64, 6),
    S(940, 97, 65, 6), S(944, 98, 66, 6), S(948, 99, 67, 6), S(952, 100, 67, 6), S(1040, 108, 68, 6),
    L(1044, 109, 4, 68, 6), S(1056, 110, 69, 6), S(1060, 111, 70, 6), S(1064, 112, 71, 6),
    S(1068, 113, 71, 6, 112), S(1072, 114, 71, 6, 112), S(1076, 115, 71, 6, 112), S(1080, 116, 71, 6, 112),
    S(1084, 117, 72, 6), S(1088, 118, 73, 6), S(1092, 119, 74, 6), S(1096, 120, 75, 6), S(1100, 121, 76, 6),
    S(1104, 122, 77, 6), S(1108, 123, 78, 6), S(756, 83, 10, 6), S(760, 276, 265, 6), L(764, 277, 4, 266, 6),
    L(776, 278, 4, 267, 6), L(792, 279, 64, 267, 6), S(808, 280, 268, 6), L(812, 281, 4, 269, 6),
    L(824, 282, 64, 269, 6), S(1128, 126, 79, 6),
    // The perfect-binding group from level 19 on, then the later switches.
    S(1144, 128, 80, 19), S(1176, 131, 80, 19, 128), S(1180, 132, 80, 19, 128), S(1184, 133, 80, 19, 128),
    S(1188, 134, 80, 19, 128), S(1192, 135, 80, 19, 128), S(1196, 136, 80, 19, 128), S(1200, 137, 80, 19, 128),
    S(1204, 138, 80, 19, 128), S(1208, 139, 80, 19, 128), S(1212, 140, 80, 19, 128), S(1216, 141, 80, 19, 128),
    S(1220, 142, 80, 19, 128), S(1224, 143, 80, 19, 128), S(1228, 144, 80, 19, 128), L(1148, 129, 4, 80, 19, 128),
    L(1160, 130, 4, 80, 19, 128), S(1232, 145, 81, 20), S(1236, 146, 82, 21), S(1240, 147, 82, 21, 146),
    S(1244, 148, 82, 21, 146), S(1248, 149, 83, 21), S(1252, 150, 84, 22),
};

constexpr bool RowsFitTheRecord() {
  for (const BulkRow& row : kRows) {
    const unsigned end = row.field == BulkField::List ? row.pointer + 8u : row.offset + (row.field == BulkField::Pair32 ? 8u : 4u);
    if (end > kBulkRecordSize || (row.field == BulkField::List && row.pointer % 8 != 0)) return false;
  }
  return true;
}
static_assert(RowsFitTheRecord());

// Where a record may be placed: below 2 GB, so its address is a positive 32-bit answer.
constexpr std::uintptr_t kLowestRecord = 0x10000000;
constexpr std::uintptr_t kHighestRecord = 0x7FFF0000;
constexpr std::uintptr_t kGranularity = 0x10000;

// The records handed out and not yet freed (process-wide, guarded by its own lock; the
// settings mutex is held around every use as well, but a record may be freed on any thread).
struct HandedOut {
  std::mutex lock;
  std::set<std::uintptr_t> records;
  std::uintptr_t next = kLowestRecord;
};
HandedOut& Records() {
  static HandedOut records;
  return records;
}

std::uint8_t* PlaceRecord() {
  HandedOut& out = Records();
  std::lock_guard<std::mutex> guard(out.lock);
  const std::uintptr_t span = kHighestRecord - kLowestRecord;
  for (std::uintptr_t tried = 0; tried < span; tried += kGranularity) {
    const std::uintptr_t at = kLowestRecord + (out.next - kLowestRecord + tried) % span;
    if (void* record = VirtualAlloc(reinterpret_cast<void*>(at), kBulkRecordSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {
      out.next = at + kGranularity;
      out.records.insert(at);
      return static_cast<std::uint8_t*>(record);
    }
    // Anything but a taken range will not get better at another address.
    if (GetLastError() != ERROR_INVALID_ADDRESS) return nullptr;
  }
  return nullptr;
}

void PutI32(std::uint8_t* record, unsigned at, std::int32_t value) { std::memcpy(record + at, &value, sizeof value); }
void PutPointer(std::uint8_t* record, unsigned at, void* pointer) { std::memcpy(record + at, &pointer, sizeof pointer); }
void* GetPointer(const std::uint8_t* record, unsigned at) {
  void* pointer = nullptr;
  std::memcpy(&pointer, record + at, sizeof pointer);
  return pointer;
}

// Every block the record points to, then the record.
void FreeRecord(std::uint8_t* record) {
  MemFree(GetPointer(record, 0));
  for (const BulkRow& row : kRows)
    if (row.field == BulkField::List) MemFree(GetPointer(record, row.pointer));
  VirtualFree(record, 0, MEM_RELEASE);
}

// A list field in two calls; false fails the record. Sub-model 1 has no emulations: its -1
// there leaves the field zero.
bool FetchList(DrvApiHandle handle, DriverContext* context, const BulkRow& row, std::uint8_t* record) {
  const std::int32_t count = DrvQueryCaps(handle, row.number, nullptr);
  if (count == 0) return true;
  if (count < 0) return row.number == kEmulations && ModelGetContextRecord(context).sub_model == kCapsNoEmulationSubModel;
  void* block = MemAllocZero(static_cast<std::size_t>(count) * row.width);
  if (!block) return false;
  const std::int32_t written = DrvQueryCaps(handle, row.number, block);
  if (written < 1) {
    MemFree(block);
    return false;
  }
  PutI32(record, row.offset, written);
  PutPointer(record, row.pointer, block);
  return true;
}

}  // namespace caps_bulk

std::int32_t DrvGetAllCaps(DriverContext* context) {
  using namespace caps_bulk;
  DrvApiState* state = DrvApiGetState(context);
  if (!state) return 0;
  const DrvApiHandle handle = state->handle;
  std::uint8_t* record = PlaceRecord();
  if (!record) return 0;
  auto fail = [&] {
    FreeRecord(record);
    std::lock_guard<std::mutex> guard(Records().lock);
    Records().records.erase(reinterpret_cast<std::uintptr_t>(record));
    DrvApiSetContextError(context, kApiErrorFailed);
    return 0;
  };

  const std::int32_t length = DrvQueryCaps(handle, kCapsStatusBits, nullptr);
  if (length < 1 || length > kNumberSetBytes) return fail();
  auto* bits = static_cast<std::uint8_t*>(MemAllocZero(static_cast<std::size_t>(length)));
  if (!bits) return fail();
  PutPointer(record, 0, bits);
  if (DrvQueryCaps(handle, kCapsStatusBits, bits) < 1) return fail();
  NumberSet statuses{};
  std::memcpy(statuses.data(), bits, static_cast<std::size_t>(length));

  std::array<std::int32_t, kCapsRows> answers{};
  const std::int32_t level = DrvApiGetLevel();
  for (const BulkRow& row : kRows) {
    if (level < row.level || !NumberSetHas(statuses.data(), row.status)) continue;
    if (row.needs != 0 && answers[static_cast<std::size_t>(DrvCapsRowOf(row.needs))] == 0) continue;
    switch (row.field) {
      case BulkField::Scalar: {
        // Signed-magnitude answers keep only the magnitude; their sign flag is dropped.
        std::int32_t sign = 0;
        const std::int32_t answer = DrvQueryCaps(handle, row.number, &sign);
        answers[static_cast<std::size_t>(DrvCapsRowOf(row.number))] = answer;
        PutI32(record, row.offset, answer);
        break;
      }
      case BulkField::List: {
        if (!FetchList(handle, context, row, record)) return fail();
        // With watermarks offered, their list and names hold at least the API's own entry.
        std::int32_t count = 0;
        std::memcpy(&count, record + row.offset, sizeof count);
        if (row.needs == kWatermarksOffered && count < 1) return fail();
        break;
      }
      case BulkField::Pair16: {
        std::uint16_t pair[2] = {0, 0};
        DrvQueryCaps(handle, row.number, pair);
        std::memcpy(record + row.offset, pair, sizeof pair);
        break;
      }
      case BulkField::Pair32: {
        std::int32_t pair[2] = {0, 0};
        DrvQueryCaps(handle, row.number, pair);
        std::memcpy(record + row.offset, pair, sizeof pair);
        break;
      }
    }
  }
  return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(record));
}

std::int32_t DrvFreeAllCaps(DriverContext* context, void* record) {
  using namespace caps_bulk;
  if (!record) return 1;
  const auto address = reinterpret_cast<std::uintptr_t>(record);
  {
    HandedOut& out = Records();
    std::lock_guard<std::mutex> guard(out.lock);
    if (out.records.erase(address) == 0) {
      DrvApiSetContextError(context, kApiErrorRefused);
      return -1;
    }
  }
  FreeRecord(static_cast<std::uint8_t*>(record));
  return 1;
}

int DrvBulkRecordCount() {
  using namespace caps_bulk;
  HandedOut& out = Records();
  std::lock_guard<std::mutex> guard(out.lock);
  return static_cast<int>(out.records.size());
}

}  // namespace zema
