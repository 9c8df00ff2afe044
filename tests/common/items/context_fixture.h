// A context made from the template, fresh for each test.
#pragma once

#include <gtest/gtest.h>

#include "context/context_basic.h"
#include "context/driver_context.h"
#include "items/item_access.h"

namespace zema::testing {

class ItemContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = ContextCreateFromTemplate();
    ASSERT_NE(context_, nullptr);
  }
  void TearDown() override { ContextDestroyFromTemplate(context_); }

  // An unknown id fails the test but does not stop it, and null is returned.
  ModelItem* Item(int id) {
    ModelItem* item = ItemFind(context_, id);
    EXPECT_NE(item, nullptr) << id;
    return item;
  }
  // Comparing with 1 relies on the changed mark being the lowest bit of the state.
  bool Changed(int id) { return (Item(id)->state & kItemStateChangedMask) == 1; }

  DriverContext* context_ = nullptr;
};

}  // namespace zema::testing
