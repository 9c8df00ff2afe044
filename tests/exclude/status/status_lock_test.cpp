// A setting the administrator has locked keeps its value against the settings API: a set that
// would move it is undone and refused with error 7, leaving every setting as it was, while the
// same set goes through once the lock is lifted and the other settings stay open to sets.
#include <gtest/gtest.h>

#include <vector>

#include "status_fixture.h"
#include "api/api_errors.h"
#include "api/api_exports.h"
#include "items/item_access.h"
#include "items/item_ids.h"

namespace zema::testing {
namespace {

struct LockedCase {
  std::uint32_t number;  // the status that sets the setting
  int setting;
  int lock_bit;
  std::uint32_t other_value;  // a value the model takes that is not the locked one
};
constexpr LockedCase kLockedCases[] = {
    {2, item::dmDefaultSource, item::zdmLock000InfoBitTray, 1},
    {3, item::zdmMediaType, item::zdmLock000InfoBitMedia, 2},
    {5, item::dmColor, item::zdmLock001InfoBitColor, 1},
};

TEST_P(StatusTest, ASetThatMovesALockedSettingIsRefusedAndChangesNothing) {
  int exercised = 0;
  for (const LockedCase& c : kLockedCases) {
    SCOPED_TRACE(c.number);
    const auto locked = static_cast<std::uint32_t>(ItemGetValue(Context(), c.setting, nullptr));
    // The mono printer's only colour is the one it holds: nothing there to move.
    if (!Supported(c.number) || locked == c.other_value) continue;
    ++exercised;
    ItemSetValue(Context(), c.lock_bit, 1);
    const std::vector<std::uint8_t> before = Settings();
    Record moved;
    moved.value = c.other_value;
    EXPECT_EQ(ZEMADrvSetStatus(handle_, c.number, &moved, nullptr, 0), -1);
    EXPECT_EQ(ZEMADrvGetLastError(handle_), kApiErrorRefused);
    EXPECT_EQ(Settings(), before) << "a refused set changes nothing";

    // The locked value itself, and a setting no lock holds, still go through.
    Record same;
    same.value = locked;
    EXPECT_EQ(ZEMADrvSetStatus(handle_, c.number, &same, nullptr, 0), 0);
    Record copies;
    copies.value = 3;
    EXPECT_EQ(ZEMADrvSetStatus(handle_, 9, &copies, nullptr, 0), 0);

    ItemSetValue(Context(), c.lock_bit, 0);
    EXPECT_EQ(ZEMADrvSetStatus(handle_, c.number, &moved, nullptr, 0), 0) << "the value is one the model takes";
    EXPECT_EQ(Get(c.number), c.other_value);
  }
  EXPECT_GE(exercised, 2);
}

}  // namespace
}  // namespace zema::testing
