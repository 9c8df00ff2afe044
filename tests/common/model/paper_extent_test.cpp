// The paper extents in 0.1 mm that the output-size and extent items take, on a small model that
// offers custom sizes as paper and as output paper.
#include <gtest/gtest.h>

#include "devmode/paper_items.h"
#include "devmode/public_layout.h"
#include "image_context_fixture.h"
#include "items/item_ids.h"
#include "items/item_units.h"
#include "model/paper_extent.h"
#include "storage/user_lists.h"

namespace zema {
namespace {

constexpr char kCustomPaperModel[] = R"(*OpenUI *ZPD_IDC_PRESET_CHOICE_PAPERSIZE: PickPage
*DefaultZPD_IDC_PRESET_CHOICE_PAPERSIZE: IDS_PAPERSIZE_A4
*ZPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_A4: "A4"
*ZPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_FREESIZE_INPUT: "Custom size"
*ZPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_FREESIZE1: "Custom size 1"
*CloseUI: *ZPD_IDC_PRESET_CHOICE_PAPERSIZE
*PageMMValue Paper IDS_PAPERSIZE_A4: "2100 2970"
*PageValue Paper IDS_PAPERSIZE_A4: ZDMRESO_600DPI IDC_PRESET_RADIO_PORTRAIT "99 99 4763 6818 4961 7016"
*OpenUI *ZPD_IDC_PRESET_CHOICE_PRINTSIZE: PickOne
*DefaultZPD_IDC_PRESET_CHOICE_PRINTSIZE: IDS_PRINTSIZE_SAME
*ZPD_IDC_PRESET_CHOICE_PRINTSIZE IDS_PRINTSIZE_SAME: "Same as paper size"
*ZPD_IDC_PRESET_CHOICE_PRINTSIZE IDS_PAPERSIZE_A4: "A4"
*ZPD_IDC_PRESET_CHOICE_PRINTSIZE IDS_FREESIZE_INPUT: "Custom size"
*CloseUI: *ZPD_IDC_PRESET_CHOICE_PRINTSIZE
)";

class PaperExtentTest : public testing::ImageContextTest {
 protected:
  void SetUp() override {
    ImageContextTest::SetUp();
    UseText(kCustomPaperModel);
  }
  // The paper the devmode names, with the public custom size beside it.
  void Paper(std::int16_t code, std::int16_t width, std::int16_t length, std::int16_t orientation) {
    std::uint8_t* d = context_->working_devmode;
    DmSetShort(d, dm::kPaperSize, code);
    DmSetShort(d, dm::kPaperWidth, width);
    DmSetShort(d, dm::kPaperLength, length);
    DmSetShort(d, dm::kOrientation, orientation);
    DmSetFields(d, code == 256 ? DM_PAPERWIDTH | DM_PAPERLENGTH : DM_PAPERSIZE);
  }
  std::int32_t Value(int id) { return static_cast<std::int32_t>(ItemGetValue(context_, id, nullptr)); }
  // A length in 0.1 mm as the custom sizes keep it (1/1200 inch).
  static std::int32_t Stored(std::uint32_t tenths) {
    return static_cast<std::int32_t>(ItemUserUnitsToDots(kUnitsMetric, tenths, kStoredResolution));
  }
  void TypePrintSize() {
    Set(item::zdmPrintFreeSizeWidth, Stored(1200));
    Set(item::zdmPrintFreeSizeLength, Stored(3000));
  }
};

// The output size items follow the output paper; "same as paper size" with a custom size takes
// the size the devmode asks for, turned for landscape, and a custom output size its own slot.
TEST_F(PaperExtentTest, TheOutputSizeItemsFollowACustomSourcePaper) {
  const struct {
    const char* what;
    std::int16_t paper, orientation;
    std::int32_t output;
    std::int32_t length_mm, width_mm;
  } cases[] = {
      {"custom paper, portrait", 256, 1, 1024, 2500, 1500},
      {"custom paper, landscape", 256, 2, 1024, 1500, 2500},
      {"custom output size", 9, 1, 448, 3000, 1200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Set(item::zdmDstPaperLengthMM, 0);
    Set(item::zdmDstPaperWidthMM, 0);
    Paper(c.paper, 1500, 2500, c.orientation);
    TypePrintSize();
    Set(item::zdmOutPaperSize, c.output);
    DevmodeSetOutputPaperItems(c.output, item::zdmOutPaperSize, context_, context_->working_devmode);
    EXPECT_EQ(Value(item::zdmDstPaperLengthMM), c.length_mm);
    EXPECT_EQ(Value(item::zdmDstPaperWidthMM), c.width_mm);
  }
}

// The body print paper takes its custom size in 0.1 mm; the print size (448) has no slot of its
// own and gives none, whatever size was typed for printing.
TEST_F(PaperExtentTest, ABodyPrintSizeIsItsSlotsAndThePrintSizeGivesNone) {
  UserListLoadFreeSizes(context_);
  context_->work->free_sizes[0].width = Stored(2000);
  context_->work->free_sizes[0].length = Stored(4000);
  TypePrintSize();
  const struct {
    std::int32_t code;
    std::int32_t length_mm, width_mm;
  } cases[] = {{384, 4000, 2000}, {448, 0, 0}};
  for (const auto& c : cases) {
    Set(item::wdmDstBodyPrintLengthMM, 7);
    Set(item::wdmDstBodyPrintWidthMM, 7);
    Set(item::zdmBodyPrint, c.code);
    DevmodeSetExtentItems(context_);
    EXPECT_EQ(Value(item::wdmDstBodyPrintLengthMM), c.length_mm) << c.code;
    EXPECT_EQ(Value(item::wdmDstBodyPrintWidthMM), c.width_mm) << c.code;
  }
}

}  // namespace
}  // namespace zema
