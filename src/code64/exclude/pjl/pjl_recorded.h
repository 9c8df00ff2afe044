// The settings a command base or an update has touched: a flag and a value for each of the
// settings 1 to kPjlRecordedCount. The constraint object owns the two arrays; the command
// texts read them through this view.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "pjl/pjl_command_table.h"

namespace zema {

struct PjlRecorded {
  uint8_t* flags = nullptr;    // index = setting id - 1
  int32_t* values = nullptr;   // same index

  bool Has(int32_t setting) const {
    return flags != nullptr && setting >= 1 && setting <= kPjlRecordedCount && flags[setting - 1] != 0;
  }
  int32_t Value(int32_t setting) const { return Has(setting) ? values[setting - 1] : 0; }
  // The first recorded setting above `after` and at most `last` (at most kPjlRecordedCount), or 0.
  // A pass over the recorded settings looks at eight flags at once: few of them are set.
  int32_t NextRecorded(int32_t after, int32_t last) const {
    if (flags == nullptr || after < 0) return 0;
    for (int32_t at = after; at < last;) {
      if (last - at >= 8) {
        uint64_t word;
        std::memcpy(&word, flags + at, sizeof word);
        if (word == 0) {
          at += 8;
          continue;
        }
        const int32_t found = at + std::countr_zero(word) / 8;
        return found + 1;
      }
      if (flags[at] != 0) return at + 1;
      ++at;
    }
    return 0;
  }
  // False for an id outside 1 to kPjlRecordedCount.
  bool Record(int32_t setting, int32_t value) {
    if (flags == nullptr || setting < 1 || setting > kPjlRecordedCount) return false;
    flags[setting - 1] = 1;
    values[setting - 1] = value;
    return true;
  }
};

}  // namespace zema
