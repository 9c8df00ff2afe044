// A context carrying a compiled model, and base-mode application of a command's value text the
// way the option-constraint API applies a command base: companions and the setting are written
// (ids up to 745) and recorded.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "image_context_fixture.h"
#include "items/item_access.h"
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
  void SetAndRecord(int32_t setting, int32_t value) {
    if (setting <= kPjlLastWritten) Set(setting, value);
    recorded_.Record(setting, value);
  }
  // False when the text names no value of the command.
  bool Apply(const PjlCommand& command, const std::string& text) {
    if (command.source == PjlSource::ModelNode) {
      ImageRecord node = ModelFindCommandNode(context_, command.setting, command.variant);
      if (!node) return false;
      SetUi(command.setting, PjlNodeTextToValue(node, command.type, text));
      recorded_.Record(command.setting, static_cast<int32_t>(ItemGetValue(context_, command.setting, nullptr)));
      return true;
    }
    const PjlValue* entry = ExcCmdFindValue(context_, command, text);
    if (entry == nullptr) return false;
    for (const PjlSettingPair& pair : entry->companions) SetAndRecord(pair.setting, pair.value);
    if ((entry->flags & kPjlCatchAll) != 0) {
      recorded_.Record(command.setting, static_cast<int32_t>(ItemGetValue(context_, command.setting, nullptr)));
    } else {
      SetAndRecord(command.setting, entry->value);
    }
    return true;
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
