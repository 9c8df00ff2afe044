// What the device instance tells GDI: GDIINFO, DEVINFO and the band size.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "../pdev_fixture.h"
#include "winsim/testing.h"

namespace zema::gr {
namespace {

// Settings on the instance are turned into the GDIINFO and DEVINFO structures that GDI reads. A
// test changes fields of pdev_ and then calls Gdi() or Dev(), which fill a fresh structure each
// time, so one test can step through many settings. Dev() depends on Gdi(), since the halftone
// pattern size chosen there is an input of the DEVINFO. The tests at the end leave the fixture
// aside and check the band height and the marks of a valid instance.
class DeviceInfo : public testing::PdevTest {
 protected:
  GDIINFO Gdi() {
    GDIINFO info{};
    PdevFillGdiInfo(pdev_, sizeof info, &info);
    return info;
  }
  DEVINFO Dev() {
    DEVINFO info{};
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot stand
    // in a function that returns one.
    EXPECT_TRUE(PdevFillDevInfo(pdev_, sizeof info, &info, Gdi().ulHTPatternSize));
    return info;
  }
  winsim::testing::TestMachine machine_;
};

TEST_F(DeviceInfo, TheResolutionGivesTheScalesAndTheHalftonePattern) {
  const struct {
    USHORT resolution;
    // These are GDI's HT_PATSIZE numbers and not cell widths: 7 stands for an 8 by 8 pattern, 11
    // for 12 by 12.
    ULONG pattern;
  } cases[] = {{600, 7}, {1200, 11}, {150, 3}, {2400, 15}, {300, 5}};
  for (const auto& c : cases) {
    pdev_->resolution = c.resolution;
    EXPECT_EQ(Gdi().ulHTPatternSize, c.pattern) << c.resolution;
  }
  pdev_->resolution = 600;
  const GDIINFO info = Gdi();
  EXPECT_EQ(info.ulLogPixelsX, 600u);
  // The aspect is the diagonal of 600 by 600, about 848.5, cut to a whole number.
  EXPECT_EQ(info.ulAspectXY, 848u);
  EXPECT_EQ(info.denStyleStep, 24);
  EXPECT_EQ(info.ulVersion, 0x500u);
  EXPECT_EQ(info.ulPrimaryOrder, 4u);
}

TEST_F(DeviceInfo, ThePrintAreaSettingChoosesMillimetresOrNegativeMicrometres) {
  pdev_->printable_size_tenth_mm[0] = 2016;
  pdev_->printable_size_tenth_mm[1] = 2886;
  pdev_->print_area = 2;
  // 2016 tenths are 201.6 mm, cut to 201. The other setting keeps the fraction: 2016 * 100 =
  // 201600 micrometres, negated to mark the unit. The field is unsigned, hence the casts.
  EXPECT_EQ(Gdi().ulHorzSize, 201u);
  pdev_->print_area = 0;
  EXPECT_EQ(static_cast<LONG>(Gdi().ulHorzSize), -201600);
  EXPECT_EQ(static_cast<LONG>(Gdi().ulVertSize), -288600);
}

// A printable page of any length is worked out without overflow: a length whose micrometres a
// LONG cannot hold is no page GDIINFO can describe, and the instance is refused for it.
TEST_F(DeviceInfo, APageTooLongForGdiinfoIsNotDescribable) {
  // Valid dot counts on both axes leave the length in tenths of a millimetre as the only reason
  // for a refusal in the loop.
  pdev_->printable_size[0] = pdev_->printable_size[1] = 4960;
  pdev_->physical_size[0] = pdev_->physical_size[1] = 4960;
  const struct {
    // Times 100 this gives micrometres, and 21474836 is the last value that fits. 132145526 is
    // there because its product, cut to 32 bits, would be 329,650,712 and look like a usable
    // length.
    std::int32_t tenth_mm;
    LONG micrometres;  // 0: not describable
  } cases[] = {
      {2100, -210000},
      {21474836, -2147483600},  // the longest a LONG holds
      {21474837, 0},
      {132145526, 0},
      {INT32_MAX, 0},
      {0, 0},
      {-5, 0},
  };
  pdev_->print_area = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tenth_mm);
    pdev_->printable_size_tenth_mm[0] = 2100;
    pdev_->printable_size_tenth_mm[1] = c.tenth_mm;
    EXPECT_EQ(PdevHasDescribablePage(pdev_), c.micrometres != 0);
    if (c.micrometres != 0) {
      EXPECT_EQ(static_cast<LONG>(Gdi().ulVertSize), c.micrometres);
    }
    // The same length now goes on the other axis, so that both are shown to be checked.
    pdev_->printable_size_tenth_mm[0] = c.tenth_mm;
    pdev_->printable_size_tenth_mm[1] = 2100;
    EXPECT_EQ(PdevHasDescribablePage(pdev_), c.micrometres != 0);
    if (c.micrometres != 0) {
      EXPECT_EQ(static_cast<LONG>(Gdi().ulHorzSize), c.micrometres);
    }
  }
  // Nor is a page without a resolution, printable dots or a physical size a LONG holds.
  pdev_->printable_size_tenth_mm[0] = pdev_->printable_size_tenth_mm[1] = 2100;
  // Proves the page good before it is spoiled. Each field below is put back before the next is
  // changed, so every refusal has a single cause.
  ASSERT_TRUE(PdevHasDescribablePage(pdev_));
  pdev_->resolution = 0;
  EXPECT_FALSE(PdevHasDescribablePage(pdev_));
  pdev_->resolution = 600;
  pdev_->printable_size[1] = 0;
  EXPECT_FALSE(PdevHasDescribablePage(pdev_));
  pdev_->printable_size[1] = 4960;
  // One more than the largest LONG.
  pdev_->physical_size[0] = 0x80000000u;
  EXPECT_FALSE(PdevHasDescribablePage(pdev_));
}

TEST_F(DeviceInfo, MonochromeRasterIsOneBitWithATwoColourPalette) {
  pdev_->raster_mode = 1;
  pdev_->color_process = 1;
  pdev_->color = 1;
  EXPECT_EQ(Gdi().cBitsPixel, 1u);
  EXPECT_EQ(Gdi().ulHTOutputFormat, static_cast<ULONG>(HT_FORMAT_1BPP));
  const DEVINFO info = Dev();
  EXPECT_EQ(info.iDitherFormat, static_cast<ULONG>(BMF_1BPP));
  EXPECT_EQ(info.cxDither, 8);  // pattern size 7
  EXPECT_TRUE(info.flGraphicsCaps & GCAPS_FORCEDITHER);
  EXPECT_NE(info.hpalDefault, nullptr);
  // Colour raster: 24 bits and a BGR palette.
  pdev_->color_process = 2;
  pdev_->color = 2;
  EXPECT_EQ(Gdi().cBitsPixel, 24u);
  EXPECT_EQ(Dev().iDitherFormat, static_cast<ULONG>(BMF_24BPP));
}

TEST_F(DeviceInfo, JournalingIsRefusedWithoutEmfSpooling) {
  pdev_->emf_spool = 0;
  EXPECT_TRUE(Dev().flGraphicsCaps & GCAPS_DONTJOURNAL);
  pdev_->emf_spool = 1;
  EXPECT_FALSE(Dev().flGraphicsCaps & GCAPS_DONTJOURNAL);
  EXPECT_EQ(Dev().cFonts, 0u);
}

TEST_F(DeviceInfo, ALargerGdiinfoReceivesOnlyItsOwnSize) {
  std::uint8_t buffer[400];
  std::memset(buffer, 0xAB, sizeof buffer);
  PdevFillGdiInfo(pdev_, sizeof buffer, reinterpret_cast<GDIINFO*>(buffer));
  // The first byte past the structure's 320 keeps its marker although the caller offered 400. Byte
  // 0 is the low byte of ulVersion, 0x500, so its zero shows that the structure was written.
  EXPECT_EQ(buffer[320], 0xAB);
  EXPECT_EQ(buffer[0], 0x00);
}

TEST(BandHeight, BandsHoldAbout300KilobytesOfOneBitRows) {
  // 4960 dots are 620 bytes a row, and 512 rows make 317,440 bytes; twice the width gives half the
  // rows and the same total. A page shorter than the band limits it to its own height, and a zero
  // width gives 0 rather than a division by zero.
  EXPECT_EQ(BandHeight(4960, 7016), 512);
  EXPECT_EQ(BandHeight(9920, 14032), 256);
  EXPECT_EQ(BandHeight(4960, 300), 300);
  EXPECT_EQ(BandHeight(0, 300), 0);
}

TEST(PdevValidity, OnlyARecordWithBothMarksIsAnInstance) {
  EXPECT_FALSE(PdevIsValid(nullptr));
  Pdev* pdev = PdevCreate();
  ASSERT_NE(pdev, nullptr);
  EXPECT_TRUE(PdevIsValid(pdev));
  // Spoiling the end mark alone is enough to make the record invalid. PdevIsValid just answers,
  // while PdevCheck also sets the last error, which the Drv entries pass on to their callers.
  pdev->magic_end = 0;
  EXPECT_FALSE(PdevIsValid(pdev));
  SetLastError(0);
  EXPECT_FALSE(PdevCheck(pdev));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  PdevDestroy(pdev);
}

}  // namespace
}  // namespace zema::gr
