// The custom paper size driven through its dialogs: a size entered in inches in the custom-size
// dialog survives a switch to millimetres and back in the unit dialog, and a devmode carries the
// entered size; a length beyond the tray's limit is bounded to it, which the range text names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../sheet_script.h"
#include "controls/control_values.h"
#include "devmode/public_layout.h"
#include "feature_dialogs.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "items/item_units.h"
#include "modules/control_events.h"
#include "modules/module_registry.h"

namespace zema::testing {
namespace {

namespace ui_script = winsim::testing::ui;

constexpr int kSizePage = 1041, kUnitPage = 1013;
constexpr int kLength = 2682, kWidth = 2689;
// The text that names the length limits of the size being edited.
constexpr unsigned kLengthRangeText = 13274;

class CustomSizeDialogs : public FeatureDialogTest {
 protected:
  void SetUp() override {
    FeatureDialogTest::SetUp();
    ItemSetValue(context_, item::dmPaperSize, 256);
    ItemSetValue(context_, item::wdmInputFreeSizeType, 1);
    ItemSetValue(context_, item::zdmPaperFreeSizeTray, 4);
    ItemSetValue(context_, item::zdmPaperFreeSizeOrient, 1);
    ItemSetUserUnits(context_, item::zdmPaperFreeSizeLength, 0);
  }
  void Unit(int unit) {
    ItemSetValue(context_, item::zdmDspUnit, unit);
    ItemSetValue(context_, item::wdmDspUnit, unit);
  }
  // The unit dialog closes with OK after the unit was chosen.
  void SwitchUnit(int unit) {
    EXPECT_EQ(Run(context_, kUnitPage,
                  {ui_script::Call([this, unit](HWND) { ItemSetValue(context_, item::zdmDspUnit, unit); }),
                   ui_script::Click(IDOK)}),
              IDOK);
  }
  // The texts the size dialog shows for the length and width, read as it opens.
  std::pair<std::u16string, std::u16string> Shown() {
    std::pair<std::u16string, std::u16string> shown;
    Run(context_, kSizePage, {ui_script::Call([&](HWND dialog) {
                                shown = {ui::ControlText(GetDlgItem(dialog, kLength)), ui::ControlText(GetDlgItem(dialog, kWidth))};
                              }),
                              ui_script::Click(IDCANCEL)});
    return shown;
  }
  std::int32_t Get(int id) { return static_cast<std::int32_t>(ItemGetValue(context_, id, nullptr)); }
};

// 11.69 by 8.50 inches typed in inches shows the same after millimetres and back, and the
// devmode of the job gets 297.0 by 215.9 mm.
TEST_F(CustomSizeDialogs, AnInchSizeSurvivesSwitchingUnits) {
  Unit(1);
  EXPECT_EQ(Run(context_, kSizePage,
                {ui_script::Type(kLength, u"11.69"), ui_script::Type(kWidth, u"8.50"), ui_script::Click(IDOK)}),
            IDOK);
  EXPECT_EQ(Get(item::zdmPaperINCHLength), 1169);
  EXPECT_EQ(Get(item::zdmPaperINCHWidth), 850);
  SwitchUnit(0);
  EXPECT_EQ(Shown(), std::make_pair(std::u16string(u"297.0"), std::u16string(u"215.9")));
  SwitchUnit(1);
  EXPECT_EQ(Shown(), std::make_pair(std::u16string(u"11.69"), std::u16string(u"8.50")));
  std::vector<std::uint8_t> devmode(1236, 0);
  CustomSizeShownEvent fill{devmode.data(), 0};
  ModuleBroadcastEvent(context_, kEventSizeFilled, &fill);
  EXPECT_EQ(DmShort(devmode.data(), dm::kPaperLength), 2970);
  EXPECT_EQ(DmShort(devmode.data(), dm::kPaperWidth), 2159);
}

// Tray 4 takes lengths up to 2000 mm in portrait: a longer one typed is bounded to it when the
// field is left, and the text of the length limits names the tray's.
TEST_F(CustomSizeDialogs, ALengthBeyondTheTraysLimitIsBounded) {
  Unit(0);
  std::u16string range;
  EXPECT_EQ(Run(context_, kSizePage,
                {ui_script::Type(kLength, u"2500"), ui_script::Type(kWidth, u"210"),
                 ui_script::Call([&](HWND) {
                   char16_t text[128] = {};
                   ResLoadString(context_, kLengthRangeText, text, 128);
                   range = text;
                 }),
                 ui_script::Click(IDOK)}),
            IDOK);
  EXPECT_EQ(ItemGetUserUnits(context_, item::zdmPaperFreeSizeLength, 0), 20000);
  EXPECT_EQ(ItemGetUserUnits(context_, item::zdmPaperFreeSizeWidth, 0), 2100);
  EXPECT_NE(range.find(u"257"), std::u16string::npos) << std::string(range.begin(), range.end());
  EXPECT_NE(range.find(u"2000"), std::u16string::npos) << std::string(range.begin(), range.end());
}

// The named sizes are edited slot by slot: what is typed goes into the slot being edited at once,
// another slot shows its own values, and coming back shows the typed ones again. The list names
// each size not named yet by its label.
TEST_F(CustomSizeDialogs, NamedSizesAreEditedSlotBySlot) {
  constexpr int kSlotsPage = 1017, kSlotList = 2364, kName = 2365;
  Unit(0);
  std::vector<std::u16string> rows;
  std::u16string first_name, back_name;
  EXPECT_EQ(Run(context_, kSlotsPage,
                {ui_script::Call([&](HWND dialog) { rows = ComboEntries(GetDlgItem(dialog, kSlotList)); }),
                 ui_script::Select(kSlotList, 2), ui_script::Type(kName, u"Banner"),
                 ui_script::Select(kSlotList, 0),
                 ui_script::Call([&](HWND dialog) { first_name = ui::ControlText(GetDlgItem(dialog, kName)); }),
                 ui_script::Select(kSlotList, 2),
                 ui_script::Call([&](HWND dialog) { back_name = ui::ControlText(GetDlgItem(dialog, kName)); }),
                 ui_script::Click(IDOK)}),
            IDOK);
  ASSERT_EQ(rows.size(), 10u);
  // A size no one has named yet is listed by its label, with its size.
  EXPECT_EQ(rows[2].rfind(u"Custom Size 3 (", 0), 0u) << std::string(rows[2].begin(), rows[2].end());
  EXPECT_NE(first_name, u"Banner");
  EXPECT_EQ(back_name, u"Banner");
  EXPECT_EQ(std::u16string(context_->work->free_sizes[2].name), u"Banner");
}

}  // namespace
}  // namespace zema::testing
