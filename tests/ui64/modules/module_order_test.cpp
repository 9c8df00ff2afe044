// The feature modules of the user-interface library's table answer in table order: a broadcast
// action, event or control message goes from row to row until the module it belongs to answers,
// and the rows after it never see it. Each row's real hooks are wrapped so the test learns who
// was asked and who answered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/driver_context.h"
#include "feature_dialogs.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "modules/module_registry.h"
#include "tables/model_tables.h"

namespace zema::testing {
namespace {

struct Heard {
  std::vector<int> asked;
  int answered = -1;
};
Heard* heard = nullptr;
UiModule real_rows[10];

void Note(int row, bool answer) {
  heard->asked.push_back(row);
  if (answer && heard->answered < 0) heard->answered = row;
}

template <int Row>
int WrapAction(DriverContext* context, int code, void* data) {
  const int answer = real_rows[Row].action(context, code, data);
  Note(Row, answer != 0);
  return answer;
}
template <int Row>
int WrapEvent(DriverContext* context, int event, void* argument, void* data) {
  const int answer = real_rows[Row].event(context, event, argument, data);
  Note(Row, answer != 0);
  return answer;
}
template <int Row>
INT_PTR WrapControl(DriverContext* context, int page, int control, UINT message, WPARAM wparam, LPARAM lparam,
                    void* data) {
  const INT_PTR answer = real_rows[Row].control(context, page, control, message, wparam, lparam, data);
  Note(Row, answer != 0);
  return answer;
}

template <int... Rows>
void WrapRows(UiModule* rows, std::integer_sequence<int, Rows...>) {
  ((real_rows[Rows] = rows[Rows], rows[Rows].action = WrapAction<Rows>, rows[Rows].event = WrapEvent<Rows>,
    rows[Rows].control = WrapControl<Rows>),
   ...);
}

class ModuleOrder : public FeatureDialogTest {
 protected:
  void SetUp() override {
    FeatureDialogTest::SetUp();
    ASSERT_EQ(context_->work->modules.count, 10);
    WrapRows(context_->work->modules.rows, std::make_integer_sequence<int, 10>{});
    heard = &heard_;
  }
  void TearDown() override {
    // The rows get their own hooks back before the context ends.
    for (int row = 0; row < 10; ++row) {
      context_->work->modules.rows[row].action = real_rows[row].action;
      context_->work->modules.rows[row].event = real_rows[row].event;
      context_->work->modules.rows[row].control = real_rows[row].control;
    }
    heard = nullptr;
    FeatureDialogTest::TearDown();
  }
  // Every row up to `answered` was asked in order, none after it (-1: all asked, none answered).
  void ExpectOrder(int answered, const char* what) {
    std::vector<int> expected;
    for (int row = 0; row < 10 && (answered < 0 || row <= answered); ++row) expected.push_back(row);
    EXPECT_EQ(heard_.asked, expected) << what;
    EXPECT_EQ(heard_.answered, answered) << what;
    heard_ = Heard{};
  }
  Heard heard_;
};

TEST_F(ModuleOrder, ActionsGoToTheirModuleInTableOrder) {
  const struct {
    int code;
    int answered;
    const char* what;
  } rows[] = {
      {327, kModuleWatermarks, "save the watermark entry"},
      {303, kModuleChapters, "cover media types follow the trays"},
      {329, kModuleJobType, "vertical adjustment kept in range"},
      {901, kModuleJobType, "copies to the separation cycle"},
      {4242, -1, "a code no module has"},
  };
  for (const auto& row : rows) {
    ModuleBroadcastAction(context_, row.code);
    ExpectOrder(row.answered, row.what);
  }
}

TEST_F(ModuleOrder, EventsGoToTheirModuleInTableOrder) {
  ModuleAutoPaperSizeEvent paper{0};
  ModuleBroadcastEvent(context_, kEventAutoPaperSize, &paper);
  ExpectOrder(kModuleJobType, "automatic output paper size");
  EXPECT_NE(paper.answer, 0);

  ResolutionChoiceEvent resolution{nullptr, item::zdmDstResolutionW, 333};
  ModuleBroadcastEvent(context_, kEventResolutionChoice, &resolution);
  ExpectOrder(kModuleJobType, "a refused resolution");

  ModuleBroadcastEvent(context_, 4242, nullptr);
  ExpectOrder(-1, "an event no module has");
}

TEST_F(ModuleOrder, ControlMessagesGoToTheirModuleInTableOrder) {
  constexpr int kNetworkKeyPage = 4019, kNetworkKeyField = 2988;
  // A control character typed into the network key: the job-type module's guard refuses it.
  EXPECT_EQ(ModuleDispatchControlMessage(context_, kNetworkKeyPage, kNetworkKeyField, WM_CHAR, 0x01, 0), 1);
  ExpectOrder(kModuleJobType, "a refused character");
  // A printable one goes through every row to the field itself.
  EXPECT_EQ(ModuleDispatchControlMessage(context_, kNetworkKeyPage, kNetworkKeyField, WM_CHAR, u'k', 0), 0);
  ExpectOrder(-1, "a character every module lets through");
}

}  // namespace
}  // namespace zema::testing
