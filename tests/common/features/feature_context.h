// A context of the sample printer for the feature modules' tests, opened as the user-interface
// library opens it, with the folder of its settings INI made.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../storage/storage_fixture.h"
#include "context/driver_context.h"
#include "library/core_variant.h"
#include "storage/paths.h"

namespace zema::testing {

class FeatureContextTest : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    SetCoreVariant(CoreVariant::Ui);
    context_ = Open();
    ASSERT_NE(context_, nullptr);
    ini_ = PathGetSettingsIni(context_);
    std::filesystem::create_directories(Host(ini_).parent_path());
  }
  void TearDown() override {
    SetCoreVariant(CoreVariant::Ui);
    StorageTest::TearDown();
  }

  DriverContext* context_ = nullptr;
  std::u16string ini_;
};

}  // namespace zema::testing
