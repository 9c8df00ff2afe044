// The settings a command base or an update has touched: a flag and a value for each of the
// settings 1 to kPjlRecordedCount. The constraint object owns the two arrays; the command
// texts read them through this view.
#pragma once

#include <cstdint>

#include "pjl/pjl_command_table.h"

namespace zema {

struct PjlRecorded {
  uint8_t* flags = nullptr;    // index = setting id - 1
  int32_t* values = nullptr;   // same index

  bool Has(int32_t setting) const {
    return flags != nullptr && setting >= 1 && setting <= kPjlRecordedCount && flags[setting - 1] != 0;
  }
  int32_t Value(int32_t setting) const { return Has(setting) ? values[setting - 1] : 0; }
  // False for an id outside 1 to kPjlRecordedCount.
  bool Record(int32_t setting, int32_t value) {
    if (flags == nullptr || setting < 1 || setting > kPjlRecordedCount) return false;
    flags[setting - 1] = 1;
    values[setting - 1] = value;
    return true;
  }
};

}  // namespace zema
