// Parsing model texts in tests: the parse tree and what the parse dropped.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/model_parse.h"
#include "winsim/testing.h"

namespace zema::testing {

class ModelParseTest : public ::testing::Test {
 protected:
  // Parses `text`; fails the test when the parse itself fails.
  ModelParseState& Parse(std::string_view text) {
    report_ = ModelParseReport{};
    state_ = ModelParseText(text, &report_);
    if (!state_) {
      ADD_FAILURE() << "the parse failed";
      state_ = std::make_unique<ModelParseState>();
    }
    return *state_;
  }
  // Keywords of the dropped statements, in order.
  std::string Dropped() const {
    std::string keywords;
    for (const auto& d : report_.dropped) keywords += (keywords.empty() ? "" : " ") + d.keyword;
    return keywords;
  }

  winsim::testing::TestMachine machine_;
  std::unique_ptr<ModelParseState> state_;
  ModelParseReport report_;
};

}  // namespace zema::testing
