// DrvEnablePDEV with the devmodes applications hand on: whatever the devmode, the instance GDI is
// told of has a resolution and a page of dots laid out at it, or it is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../../common/driver_machine.h"
#include "devmode/public_layout.h"
#include "entry/gr_entries.h"
#include "entry/gr_globals.h"
#include "library/core_variant.h"

namespace zema::gr {
namespace {

class PdevEnable : public zema::testing::PrinterTest {
 protected:
  void SetUp() override {
    SetCoreVariant(CoreVariant::Gr);
    PrinterTest::SetUp();
    GrSetModuleHandle(reinterpret_cast<HMODULE>(1));
  }
  void TearDown() override { SetCoreVariant(CoreVariant::Ui); }
};

// A public-only devmode asking for a custom size (0.1 mm) at a print quality.
std::vector<std::uint8_t> CustomSize(std::uint32_t fields, std::int16_t length, std::int16_t width, std::int16_t quality) {
  std::vector<std::uint8_t> d(220, 0);
  WriteU16(d.data(), dm::kSpecVersion, 0x401);
  WriteU16(d.data(), dm::kSize, 220);
  DmSetFields(d.data(), fields);
  DmSetShort(d.data(), dm::kPaperSize, 256);
  DmSetShort(d.data(), dm::kPaperLength, length);
  DmSetShort(d.data(), dm::kPaperWidth, width);
  DmSetShort(d.data(), dm::kPrintQuality, quality);
  return d;
}

// The page is laid out at the resolution the instance prints at, whatever dmPrintQuality asked.
TEST_F(PdevEnable, ACustomSizeIsLaidOutAtTheInstancesResolution) {
  constexpr std::uint32_t kSize = DM_PAPERLENGTH | DM_PAPERWIDTH | DM_PRINTQUALITY;
  const struct {
    const char* what;
    std::vector<std::uint8_t> devmode;
    LONG width, length;  // dots at 600 dpi; 0: any page
  } cases[] = {
      {"quality 0, no paper bits", CustomSize(DM_COPIES | DM_DEFAULTSOURCE | DM_PRINTQUALITY, 22528, 770, 0), 0, 0},
      {"quality 0 with the size bits", CustomSize(kSize, 2970, 2100, 0), 4960, 7015},
      {"DMRES_HIGH", CustomSize(kSize, 2970, 2100, -4), 4960, 7015},
      {"quality 7", CustomSize(kSize, 2970, 2100, 7), 4960, 7015},
      {"quality 600", CustomSize(kSize, 2970, 2100, 600), 4960, 7015},
      {"a size of 0.1 mm", CustomSize(kSize, 1, 1, 600), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> in = c.devmode;
    GDIINFO gdi{};
    DEVINFO dev{};
    const DHPDEV pdev = DrvEnablePDEV(reinterpret_cast<DEVMODEW*>(in.data()), nullptr, 0, nullptr, sizeof gdi,
                                      reinterpret_cast<ULONG*>(&gdi), sizeof dev, &dev, nullptr, nullptr, printer_);
    ASSERT_NE(pdev, nullptr);
    EXPECT_EQ(gdi.ulLogPixelsX, 600u);
    EXPECT_GT(static_cast<LONG>(gdi.ulHorzRes), 0);
    EXPECT_GT(static_cast<LONG>(gdi.ulVertRes), 0);
    EXPECT_LE(static_cast<LONG>(gdi.ulHorzRes), gdi.szlPhysSize.cx);
    EXPECT_LE(static_cast<LONG>(gdi.ulVertRes), gdi.szlPhysSize.cy);
    EXPECT_LT(static_cast<LONG>(gdi.ulHorzSize), 0);
    EXPECT_LT(static_cast<LONG>(gdi.ulVertSize), 0);
    if (c.width != 0) {
      EXPECT_EQ(gdi.szlPhysSize.cx, c.width);
      EXPECT_EQ(gdi.szlPhysSize.cy, c.length);
    }
    DrvDisablePDEV(pdev);
  }
}

}  // namespace
}  // namespace zema::gr
