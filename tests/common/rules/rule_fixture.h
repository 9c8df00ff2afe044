// A context carrying a sample model's image, run once per sample model, with helpers that put
// paper into trays, finishers into the machine and answer conditions through the evaluator.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "../model/image_context_fixture.h"
#include "context/driver_context.h"
#include "context/model_record.h"
#include "model/rule_eval.h"
#include "rules/option_rules.h"

namespace zema::testing {

inline constexpr const char* kSampleModels[] = {"ZEMH3210", "ZEMH4810"};

// Paper and source codes the cases use.
enum : int {
  kLetter = 1, kLedger = 3, kLegal = 5, kStatement = 6, kExecutive = 7, kA3 = 8, kA4 = 9, kA5 = 11,
  kB4 = 12, kB5 = 13, kFolio = 14, kA2 = 66, kPrc16K = 93, kCustom = 256, kA3Wide = 512,
};
enum : int { kTray1 = 1, kTray3 = 2, kTray2 = 3, kManual = 4, kAuto = 7, kLct = 11, kTray4 = 256 };

class RuleTest : public ImageContextTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    ImageContextTest::SetUp();
    UseSample(GetParam());
  }

  // A model code is fixed for a context's life; a test that walks models starts its readers afresh.
  void Model(int code, int sub_model = 0) {
    context_->record->model_code = code;
    context_->record->sub_model = sub_model;
    for (ModelItem*& slot : context_->work->rule_items) slot = nullptr;
  }
  // The current paper size (the output size, when it is not same-as-paper).
  void Paper(int size) { Set(46, size); }
  // Paper in a cassette or fixed tray: source -> paper, orientation (0 set portrait), lock items.
  void Tray(int source, int paper, int orientation = 0, int lock = 0) {
    for (const auto& [s, p, o, l] : kTrays) {
      if (s == source) {
        Set(p, paper);
        Set(o, orientation);
        if (l) Set(l, lock);
        return;
      }
    }
    ADD_FAILURE() << "no tray for source " << source;
  }
  void Source(int source) { Set(13, source); }
  void On(std::initializer_list<int> items, int value = 1) {
    for (int item : items) Set(item, value);
  }
  // The answer of a condition as a program reading it gets it.
  int Cond(int id) { return static_cast<int>(RuleReadCondition(context_, id)); }

  struct TrayItems {
    int source, paper, orientation, lock;
  };
  static constexpr TrayItems kTrays[] = {
      {1, 10175, 10143, 10239},   {3, 10176, 10144, 10240},   {2, 10177, 10145, 10241},
      {256, 10178, 10146, 10242}, {261, 10200, 10168, 10264}, {262, 10180, 10148, 10244},
      {263, 10181, 10149, 10245}, {11, 10200, 10168, 10264},  {286, 10204, 10172, 0},
      {287, 10191, 10159, 10255}, {288, 10192, 10160, 10256}, {295, 10189, 10157, 10253},
      {4, 10202, 10170, 10266},  // the manual tray
      {-4, 10203, 10171, 10267}, // the multi tray
  };
};

#define ZEMA_RULE_TEST_SUITE(suite) \
  INSTANTIATE_TEST_SUITE_P(SampleModels, suite, ::testing::ValuesIn(::zema::testing::kSampleModels))

}  // namespace zema::testing
