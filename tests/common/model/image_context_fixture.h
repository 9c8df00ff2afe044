// A context made from the template that carries a compiled model image, fresh for each test.
#pragma once

#include <gtest/gtest.h>

#include "context/context_basic.h"
#include "library/core_variant.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "model/model_cache.h"
#include "model/model_lookup.h"
#include "model/model_vocabulary.h"
#include "model_test_support.h"

namespace zema::testing {

inline uint16_t Option(const char* name) {
  auto option = ModelLookupOption(name);
  EXPECT_TRUE(option.has_value()) << name;
  return option.value_or(0);
}

// A context made from the template that carries an image compiled from a sample model or a text.
class ImageContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCoreVariant(CoreVariant::Ui);
    context_ = ContextCreateFromTemplate();
    ASSERT_NE(context_, nullptr);
  }
  void TearDown() override {
    ContextDestroyFromTemplate(context_);
    SetCoreVariant(CoreVariant::Ui);
  }
  void UseSample(const std::string& base) {
    std::u16string source = InstallModelFile(machine_, base + ".ZCS");
    Use(ModelCompileImage(source, false, u"9.01"));
  }
  void UseText(std::string_view text) {
    Use(ModelBuildImage(ModelParseText(text)));
  }
  void Use(std::unique_ptr<ModelImage> image) {
    ASSERT_NE(image, nullptr);
    image_ = std::move(image);
    context_->image = image_.get();
  }
  ImageRecord Node(int item) { return ModelGetItemNode(item, context_); }
  int32_t Ui(int item) { return ItemGetUiValue(context_, item, nullptr); }
  void SetUi(int item, int32_t option) { ItemSetUiValue(context_, item, option); }
  void Set(int item, ItemValue value) { ItemSetValue(context_, item, value); }

  winsim::testing::TestMachine machine_;
  DriverContext* context_ = nullptr;
  std::unique_ptr<ModelImage> image_;
};

}  // namespace zema::testing
