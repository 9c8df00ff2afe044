// A context carrying a compiled model, with the recorded settings the commands applied to it
// leave behind.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "image_context_fixture.h"
#include "items/item_access.h"
#include "pjl/pjl_apply.h"
#include "pjl/pjl_command_table.h"
#include "pjl/pjl_recorded.h"
#include "pjl/pjl_values.h"

namespace zema::testing {

class PjlContextTest : public ImageContextTest {
 protected:
  void SetUp() override {
    ImageContextTest::SetUp();
    recorded_.flags = flags_;
    recorded_.values = values_;
  }
  void Forget() {
    std::fill(std::begin(flags_), std::end(flags_), 0);
    std::fill(std::begin(values_), std::end(values_), 0);
  }
  // False when the text names no value of the command.
  bool Apply(const PjlCommand& command, const std::string& text, PjlMode mode = PjlMode::Base) {
    if (command.source == PjlSource::ValueList && ExcCmdFindValue(context_, command, text) == nullptr) return false;
    return ExcCmdApply(context_, recorded_, command, text, mode) == 1;
  }
  // Makes an entry's condition hold: every setting it tests takes the tested value.
  void Satisfy(const PjlValue& entry) {
    for (const PjlSettingPair& test : entry.condition) Set(test.setting, test.value);
  }

  uint8_t flags_[kPjlRecordedCount] = {};
  int32_t values_[kPjlRecordedCount] = {};
  PjlRecorded recorded_;
};

}  // namespace zema::testing
