// Engine services: memory, local time, code pages, transforms and pictures of surfaces.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "winsim/ddi.h"
#include "winsim/testing.h"
#include "winsim/testing_gdi.h"
#include "ddi/xform.h"

namespace {

TEST(EngineServices, LocalTimeFollowsTheMachineClock) {
  winsim::testing::TestMachine machine;
  // The count is in 100-nanosecond steps from the start of 1601, the FILETIME scale, so it can be
  // worked out to a date by hand.
  winsim::testing::FreezeClock(1000, 133000000000000000ULL);  // 2022-06-18 04:26:40 UTC
  ENG_TIME_FIELDS t{};
  EngQueryLocalTime(&t);
  winsim::testing::ThawClock();
  EXPECT_EQ(t.usYear, 2022);
  EXPECT_EQ(t.usMonth, 6);
  EXPECT_EQ(t.usDay, 18);
  // An hour of 4 is also the UTC hour, so the default machine must run with no offset from UTC at
  // this date.
  EXPECT_EQ(t.usHour, 4);
  EXPECT_EQ(t.usWeekday, 6);  // a Saturday
}

TEST(EngineServices, TextConversionInTheMachineCodePage) {
  struct Case {
    UINT code_page;
    std::string bytes;
    std::u16string text;
  } cases[] = {{1252, "caf\xE9", u"café"}, {932, "\x93\xfa\x96\x7b", u"日本"}};
  for (const Case& c : cases) {
    // The code page is set in the profile before the machine is built from it, and each case gets
    // a machine of its own.
    winsim::MachineProfile profile;
    profile.ansi_code_page = c.code_page;
    winsim::testing::TestMachine machine(profile);
    USHORT oem = 0, ansi = 0;
    EngGetCurrentCodePage(&oem, &ansi);
    EXPECT_EQ(ansi, c.code_page);
    WCHAR wide[16] = {};
    ULONG written = 0;
    EngMultiByteToUnicodeN(wide, sizeof wide, &written, const_cast<char*>(c.bytes.data()), static_cast<ULONG>(c.bytes.size()));
    // The engine counts bytes, not characters: "café" gives 8 bytes written, which makes 4 UTF-16
    // units.
    EXPECT_EQ(std::u16string(wide, written / 2), c.text);
    char narrow[16] = {};
    EngUnicodeToMultiByteN(narrow, sizeof narrow, &written, wide, static_cast<ULONG>(c.text.size() * 2));
    EXPECT_EQ(std::string(narrow, written), c.bytes);
    // A buffer one byte short of the last character leaves that character out whole.
    EngUnicodeToMultiByteN(narrow, static_cast<ULONG>(c.bytes.size() - 1), &written, wide, static_cast<ULONG>(c.text.size() * 2));
    // In 932 both characters take two bytes, so a 3-byte buffer holds one of them and 2 bytes are
    // written. In 1252 each takes one byte, so 3 of the 4 fit.
    EXPECT_EQ(written, c.code_page == 932 ? 2u : 3u);
  }
}

TEST(EngineServices, MemoryIsZeroedOnRequest) {
  auto* p = static_cast<BYTE*>(EngAllocMem(FL_ZERO_MEMORY, 64, 0x74736574));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(p[i], 0);
  EngFreeMem(p);
  // A request for no bytes gives null, not an empty block.
  EXPECT_EQ(EngAllocMem(0, 0, 0), nullptr);
}

TEST(XformObject, ComplexityAndPointMapping) {
  winsim::ddi::XformObject scale;
  // The fields run eM11, eM12, eM21, eM22, eDx, eDy, so x becomes 2x + 10 and y becomes 3y + 20:
  // (1, 1) goes to (12, 23).
  scale.m = XFORML{2, 0, 0, 3, 10, 20};
  XFORML m;
  EXPECT_EQ(XFORMOBJ_iGetXform(&scale.xo, &m), static_cast<ULONG>(GX_SCALE));
  EXPECT_EQ(m.eDx, 10);
  EXPECT_EQ(XFORMOBJ_iGetXform(nullptr, &m), static_cast<ULONG>(GX_IDENTITY));
  POINTL in[1] = {{1, 1}}, out[1];
  ASSERT_TRUE(XFORMOBJ_bApplyXform(&scale.xo, XF_LTOL, 1, in, out));
  EXPECT_EQ(out[0].x, 12);
  EXPECT_EQ(out[0].y, 23);
  ASSERT_TRUE(XFORMOBJ_bApplyXform(&scale.xo, XF_LTOFX, 1, in, out));
  // Fixed-point device coordinates carry four fraction bits, hence the factor of 16.
  EXPECT_EQ(out[0].x, 12 * 16);
  POINTL device[1] = {{12, 23}};
  ASSERT_TRUE(XFORMOBJ_bApplyXform(&scale.xo, XF_INV_LTOL, 1, device, out));
  EXPECT_EQ(out[0].x, 1);
  EXPECT_EQ(out[0].y, 1);
  winsim::ddi::XformObject flat;
  // With every factor zero all points fall on one, so there is no inverse and the call must fail.
  flat.m = XFORML{0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(XFORMOBJ_bApplyXform(&flat.xo, XF_INV_LTOL, 1, device, out));
}

TEST(Picture, SurfacesSaveAsPng) {
  winsim::testing::TestMachine machine;
  HSURF h = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{7, 3}, 0, BMF_1BPP, 0, nullptr));
  SURFOBJ* so = EngLockSurface(h);
  const auto file = machine.root() / "band.png";
  ASSERT_TRUE(winsim::testing::SaveSurfacePng(so, file));
  std::ifstream in(file, std::ios::binary);
  // These 24 bytes are the 8-byte signature, the length and type of the IHDR chunk, then width and
  // height. Both are big-endian, so their low bytes are at 19 and 23.
  std::string head(24, '\0');
  in.read(head.data(), 24);
  EXPECT_EQ(head.substr(1, 3), "PNG");
  EXPECT_EQ(static_cast<unsigned char>(head[19]), 7);  // IHDR width
  EXPECT_EQ(static_cast<unsigned char>(head[23]), 3);  // IHDR height
  EXPECT_FALSE(winsim::testing::SaveSurfacePng(so, machine.root() / "no" / "such" / "dir.png"));
  EngDeleteSurface(h);
}

}  // namespace
