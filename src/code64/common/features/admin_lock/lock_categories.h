// What each administrator lock bit fixes: the settings it keeps at the administrator's value in
// the user presets and, for the resolution lock, in the user quality sets. The table is walked in
// the order given, the same order the lock page and the summary list the locks in.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zema {

struct DriverContext;

// One setting a lock keeps. A text setting is written as text; `keep_on_unlock` leaves the
// locked text in place when the lock is lifted (the header/footer text), where every other
// setting gets the user's own value back.
struct LockTarget {
  int item;
  bool text;
  bool keep_on_unlock;
};

struct LockCategory {
  int lock_bit;  // the lock-bit item
  std::span<const LockTarget> targets;
};

// The categories of the preset files, in processing order.
std::span<const LockCategory> LockPresetCategories();

// The colour setting the colour lock keeps (dmColor in this build).
int LockColorItem();

// Whether a category's lock bit is set in the context.
bool LockIsOn(DriverContext* context, const LockCategory& category);

// The values of every setting a lock now holds (the preset categories and the resolution), taken
// before a change so that a change which moved a locked setting can be told and refused. With
// the N-up lock that keeps every kind, the kind and its order stay free.
struct LockedValue {
  int item;
  std::int64_t number;
  std::u16string text;
  bool operator==(const LockedValue&) const = default;
};
std::vector<LockedValue> LockTakeLockedValues(DriverContext* context);

}  // namespace zema
