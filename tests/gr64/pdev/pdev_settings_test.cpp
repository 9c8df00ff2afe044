// The settings a device instance reads, set through a real printer's context: each field holds
// the item's value (dots per inch, 1 or 2 for colour), never the option id a sheet shows.
#include <gtest/gtest.h>

#include <functional>

#include "../../common/driver_machine.h"
#include "context/context_open.h"
#include "library/core_variant.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "pdev/pdev.h"

namespace zema::gr {
namespace {

// Sets item values in a real printer context, lets PdevReadSettings carry them into a new
// instance, and compares the instance's fields with what was set. Both tests go through Read,
// which creates the instance, opens its context, stores the items and reads the settings, in that
// order. The second test goes one step further and checks what PdevFillGdiInfo derives from those
// settings. Whoever calls Read owns the instance and ends it with PdevDestroy.
class PdevSettings : public zema::testing::PrinterTest {
 protected:
  void SetUp() override {
    SetCoreVariant(CoreVariant::Gr);
    PrinterTest::SetUp();
  }
  // The variant belongs to no object, so it would outlast this fixture; Ui is put back for the
  // tests that follow.
  void TearDown() override { SetCoreVariant(CoreVariant::Ui); }

  // An instance whose context has the given values, with its settings read.
  Pdev* Read(const std::vector<std::pair<int, ItemValue>>& values) {
    Pdev* pdev = PdevCreate();
    // The ASSERT macros return without a value, which a function returning a pointer cannot do, so
    // a failed creation is recorded here and handed back as null for the caller to assert on.
    EXPECT_NE(pdev, nullptr);
    if (!pdev) return nullptr;
    pdev->context = ContextOpen(printer_, printer_, kClassRenderingAsPassed);
    EXPECT_NE(pdev->context, nullptr);
    // The items must be in the context before PdevReadSettings runs, since the tests look only at
    // the instance's fields afterwards.
    for (const auto& [id, value] : values) ItemSetValue(pdev->context, id, value);
    PdevReadSettings(pdev);
    return pdev;
  }
};

TEST_F(PdevSettings, EachFieldHoldsTheValueOfItsItem) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, ItemValue>> values;
    // Widening to 64 bits lets one table compare fields whatever their integer types.
    std::function<std::int64_t(const Pdev&)> field;
    std::int64_t expected;
  };
  // One item can decide several fields: print method 7 sets print_method7 to 1 and also clears
  // split_bitmaps, which method 5 clears too and method 0 sets.
  const Case cases[] = {
      {"monochrome", {{item::dmColor, 1}}, [](const Pdev& p) { return p.color; }, 1},
      {"colour", {{item::dmColor, 2}}, [](const Pdev& p) { return p.color; }, 2},
      {"print area 2", {{item::zdmExtPrintArea, 2}}, [](const Pdev& p) { return p.print_area; }, 2},
      {"print area 0", {{item::zdmExtPrintArea, 0}}, [](const Pdev& p) { return p.print_area; }, 0},
      {"print method 0", {{item::zdmPrnMethod, 0}}, [](const Pdev& p) { return p.print_method; }, 0},
      {"print method 7", {{item::zdmPrnMethod, 7}}, [](const Pdev& p) { return p.print_method7; }, 1},
      {"method 7 keeps bitmaps whole", {{item::zdmPrnMethod, 7}}, [](const Pdev& p) { return p.split_bitmaps; }, 0},
      {"method 5 keeps bitmaps whole", {{item::zdmPrnMethod, 5}}, [](const Pdev& p) { return p.split_bitmaps; }, 0},
      {"method 0 splits bitmaps", {{item::zdmPrnMethod, 0}}, [](const Pdev& p) { return p.split_bitmaps; }, 1},
      {"colour process 1", {{item::zdmColorProcess, 1}}, [](const Pdev& p) { return p.color_process; }, 1},
      {"raster", {{item::zdmImagePrint, 1}}, [](const Pdev& p) { return p.raster_mode; }, 1},
      {"portrait", {{item::dmOrientation, 1}}, [](const Pdev& p) { return p.orientation; }, 1},
      {"landscape", {{item::dmOrientation, 2}}, [](const Pdev& p) { return p.orientation; }, 2},
      {"A4", {{item::dmPaperSize, 9}}, [](const Pdev& p) { return p.paper_size; }, 9},
      {"three copies", {{item::dmCopies, 3}}, [](const Pdev& p) { return p.copies; }, 3},
      {"300 dpi",
       {{item::dmPrintQuality, 300}, {item::zdmDstResolutionW, 300}, {item::zdmDstResolutionH, 300}},
       [](const Pdev& p) { return p.resolution; },
       300},
      {"600 dpi",
       {{item::dmPrintQuality, 600}, {item::zdmDstResolutionW, 600}, {item::zdmDstResolutionH, 600}},
       [](const Pdev& p) { return p.resolution; },
       600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pdev* pdev = Read(c.values);
    ASSERT_NE(pdev, nullptr);
    // A mismatch does not stop the loop, so the instance is still destroyed and the remaining
    // cases run.
    EXPECT_EQ(c.field(*pdev), c.expected);
    PdevDestroy(pdev);
  }
}

// A monochrome raster instance draws on a 1-bit surface and says so in GDIINFO; the millimetre
// form of the print area reports the printable size in millimetres.
TEST_F(PdevSettings, GdiinfoFollowsTheSettingsRead) {
  Pdev* pdev = Read({{item::dmColor, 1}, {item::zdmColorProcess, 1}, {item::zdmImagePrint, 1},
                     {item::zdmExtPrintArea, 2}, {item::dmPaperSize, 9}});
  ASSERT_NE(pdev, nullptr);
  GDIINFO info{};
  PdevFillGdiInfo(pdev, sizeof info, &info);
  EXPECT_EQ(info.cBitsPixel, 1u);
  // The cast keeps the sign: -210000 read as unsigned would be a huge positive number and pass
  // this check. A4 is 210 by 297 mm, so a size in millimetres stays below 300.
  EXPECT_GT(static_cast<LONG>(info.ulHorzSize), 0);
  EXPECT_LT(static_cast<LONG>(info.ulHorzSize), 300);
  PdevDestroy(pdev);
}

}  // namespace
}  // namespace zema::gr
