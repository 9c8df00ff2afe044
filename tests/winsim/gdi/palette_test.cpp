// Logical palettes: made from a LOGPALETTE, read back, selected into and realized in a DC, freed
// with DeleteObject; and the nearest colour a DC's pixels hold, on the screen DC the display
// driver's name gives.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "winsim/ddi.h"
#include "winsim/palette.h"
#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

// A LOGPALETTE of `n` entries in bytes: entry i is (i, 2i, 3i).
std::vector<BYTE> LogPalette(WORD version, WORD n) {
  // At least one entry's room is allocated even for n = 0, so the buffer is never shorter than a
  // LOGPALETTE. Four entries take 4 + 4 * 4 = 20 bytes, and none take 8.
  std::vector<BYTE> bytes(offsetof(LOGPALETTE, palPalEntry) + sizeof(PALETTEENTRY) * (n ? n : 1));
  std::memcpy(bytes.data(), &version, sizeof version);
  std::memcpy(bytes.data() + sizeof version, &n, sizeof n);
  for (WORD i = 0; i < n; ++i) {
    // The casts keep the low byte, so larger indexes wrap: entry 200 is (200, 144, 88), from 400 -
    // 256 and 600 - 512.
    const PALETTEENTRY entry{static_cast<BYTE>(i), static_cast<BYTE>(2 * i), static_cast<BYTE>(3 * i), 0};
    std::memcpy(bytes.data() + offsetof(LOGPALETTE, palPalEntry) + sizeof entry * i, &entry, sizeof entry);
  }
  return bytes;
}

// The buffer dies when this returns, so the tests that read entries back through the handle also
// need the palette to hold its own copy of them. The caller owns the handle, which is null when
// creation is refused.
HPALETTE Make(WORD version, WORD n) {
  std::vector<BYTE> bytes = LogPalette(version, n);
  return CreatePalette(reinterpret_cast<const LOGPALETTE*>(bytes.data()));
}

// GoogleTest builds a new fixture for each test, so no palette or DC handle carries over from one
// test to the next.
class Palettes : public ::testing::Test {
 protected:
  winsim::testing::TestMachine machine_;
};

TEST_F(Palettes, CreationRefusesWhatIsNoPalette) {
  struct Case {
    const char* what;
    WORD version, entries;
  };
  // Each row spoils one value only: the wrong versions come with a usable count, and the zero
  // count with the version 0x300 that the other tests create palettes with.
  const Case cases[] = {
      {"an older version", 0x200, 4},
      {"no version", 0, 4},
      {"no entries", 0x300, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared in every round, so that the code left by the previous refusal can't pass for this
    // one's.
    SetLastError(0);
    EXPECT_EQ(Make(c.version, c.entries), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  SetLastError(0);
  EXPECT_EQ(CreatePalette(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(Palettes, EntriesReadBackAsTheyWereMade) {
  HPALETTE palette = Make(0x300, 256);
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(GetObjectType(palette), static_cast<DWORD>(OBJ_PAL));
  // For a palette GetObjectW gives only the number of entries, as a WORD, hence the two-byte
  // buffer.
  WORD count = 0;
  EXPECT_EQ(GetObjectW(palette, sizeof count, &count), static_cast<int>(sizeof count));
  EXPECT_EQ(count, 256);
  EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 256u) << "no array asks for the count";

  struct Case {
    const char* what;
    UINT start, asked, got;
  };
  // The count copied is what remains from the start: from 250 of 256 entries, 20 asked give 6.
  // Index 256 is the first one past the end.
  const Case cases[] = {
      {"the first entries", 0, 3, 3},
      {"from the middle", 40, 5, 5},
      {"past the end: cut to what there is", 250, 20, 6},
      {"the last entry", 255, 1, 1},
      {"starting past the end", 256, 4, 0},
      {"starting far past the end", 100000, 4, 0},
      {"none asked", 10, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One element more than asked keeps out[c.got] valid when all are copied. It also keeps the
    // pointer non-null when none are asked, which would otherwise be the query for the count and
    // give 256 instead of 0.
    std::vector<PALETTEENTRY> out(c.asked + 1, PALETTEENTRY{9, 9, 9, 9});
    EXPECT_EQ(GetPaletteEntries(palette, c.start, c.asked, out.data()), c.got);
    for (UINT i = 0; i < c.got; ++i) {
      const UINT at = c.start + i;
      EXPECT_EQ(out[i].peRed, static_cast<BYTE>(at));
      EXPECT_EQ(out[i].peGreen, static_cast<BYTE>(2 * at));
      EXPECT_EQ(out[i].peBlue, static_cast<BYTE>(3 * at));
    }
    EXPECT_EQ(out[c.got].peRed, 9) << "nothing written after the entries copied";
  }
  // The nearest entry by colour distance.
  EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(10, 20, 30)), 10u);
  // Entry 11 is (11, 22, 33), a squared distance of 1 away, against 1 + 4 + 4 = 9 for entry 10.
  // For the next colour the sums are 3 for entry 10 and 5 for entry 11.
  EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(11, 22, 32)), 11u);
  EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(11, 21, 31)), 10u) << "(10, 20, 30) is nearer than (11, 22, 33)";
  EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(0, 0, 0)), 0u);
  EXPECT_TRUE(DeleteObject(palette));
}

TEST_F(Palettes, ADcStartsWithTheDefaultPaletteAndSwapsItForAnother) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  HGDIOBJ standard = GetStockObject(DEFAULT_PALETTE);
  ASSERT_NE(standard, nullptr);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), standard);
  PALETTEENTRY statics[20]{};
  ASSERT_EQ(GetPaletteEntries(static_cast<HPALETTE>(standard), 0, 20, statics), 20u);
  EXPECT_EQ(GetPaletteEntries(static_cast<HPALETTE>(standard), 0, 0, nullptr), 20u);
  EXPECT_EQ(RGB(statics[0].peRed, statics[0].peGreen, statics[0].peBlue), RGB(0, 0, 0));
  EXPECT_EQ(RGB(statics[19].peRed, statics[19].peGreen, statics[19].peBlue), RGB(255, 255, 255));

  HPALETTE mine = Make(0x300, 16);
  ASSERT_NE(mine, nullptr);
  // SelectPalette returns the palette it replaces, which lets each swap be checked against the one
  // before it.
  EXPECT_EQ(SelectPalette(dc, mine, FALSE), standard);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), mine);
  EXPECT_EQ(RealizePalette(dc), 0u) << "a true-colour DC maps no entry";
  EXPECT_FALSE(DeleteObject(mine)) << "a selected palette stays";
  EXPECT_EQ(GetPaletteEntries(mine, 0, 0, nullptr), 16u);
  // The stock palette has to go back in first: the same DeleteObject call that failed above
  // succeeds only once the DC has let go of the palette.
  EXPECT_EQ(SelectPalette(dc, static_cast<HPALETTE>(standard), FALSE), mine);
  EXPECT_TRUE(DeleteObject(mine));
  // Deleting a stock object reports success but does nothing, so the count is read again to show
  // that the palette is still there.
  EXPECT_TRUE(DeleteObject(standard)) << "the stock palette is never freed";
  EXPECT_EQ(GetPaletteEntries(static_cast<HPALETTE>(standard), 0, 0, nullptr), 20u);
  DeleteDC(dc);
}

TEST_F(Palettes, BadHandlesAreRefusedAndChangeNothing) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  HGDIOBJ standard = GetStockObject(DEFAULT_PALETTE);
  // Freed before the brush and the live palette are created, so the test also needs the stale
  // handle not to come to name either of them.
  HPALETTE gone = Make(0x300, 4);
  ASSERT_TRUE(DeleteObject(gone));
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  HPALETTE live = Make(0x300, 4);
  struct Case {
    const char* what;
    HDC dc;
    HPALETTE palette;
  };
  // Each row has one bad argument, and the other is valid, so the refusal can be put down to that
  // argument.
  const Case cases[] = {
      {"no DC", nullptr, live},
      {"a freed palette", dc, gone},
      {"a brush for a palette", dc, reinterpret_cast<HPALETTE>(brush)},
      {"no palette", dc, nullptr},
      {"a palette for a DC", reinterpret_cast<HDC>(live), live},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetLastError(0);
    EXPECT_EQ(SelectPalette(c.dc, c.palette, FALSE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // Looks at the real DC even in the rows that passed another handle, since a refused call must
    // not disturb it.
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), standard);
  }
  EXPECT_EQ(SelectObject(dc, live), nullptr) << "palettes are selected with SelectPalette only";
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), standard);
  EXPECT_EQ(RealizePalette(nullptr), static_cast<UINT>(GDI_ERROR));
  EXPECT_EQ(GetPaletteEntries(gone, 0, 0, nullptr), 0u);
  EXPECT_EQ(GetPaletteEntries(reinterpret_cast<HPALETTE>(brush), 0, 0, nullptr), 0u);
  EXPECT_EQ(GetNearestPaletteIndex(gone, 0), CLR_INVALID);
  EXPECT_FALSE(DeleteObject(gone));
  EXPECT_EQ(GetNearestColor(nullptr, RGB(1, 2, 3)), CLR_INVALID);
  DeleteObject(live);
  DeleteObject(brush);
  DeleteDC(dc);
}

// The nearest colour is what the DC's pixels can hold: any colour on the true-colour screen,
// black or white in a memory DC's first, monochrome bitmap.
TEST_F(Palettes, NearestColourIsWhatTheDcsPixelsHold) {
  HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(screen, nullptr) << "the display driver's name gives the screen";
  EXPECT_EQ(GetDeviceCaps(screen, TECHNOLOGY), DT_RASDISPLAY);
  EXPECT_EQ(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, 0) << "the screen has no hardware palette";
  HDC mono = CreateCompatibleDC(nullptr);
  struct Case {
    const char* what;
    HDC dc;
    COLORREF in, out;
  };
  // A COLORREF holds red in its low byte and leaves the top byte for flags, so 0x02123456 comes
  // back without its 0x02. The monochrome rows go to the closer end: 200 is 55 from white and 200
  // from black.
  const Case cases[] = {
      {"screen: a pale red", screen, 0xFF3333, 0xFF3333},
      {"screen: a flag byte is no colour", screen, 0x02123456, 0x123456},
      {"monochrome: light grey", mono, RGB(200, 200, 200), RGB(255, 255, 255)},
      {"monochrome: dark blue", mono, RGB(0, 0, 90), RGB(0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GetNearestColor(c.dc, c.in), c.out);
  }
  EXPECT_EQ(RealizePalette(screen), 0u);
  EXPECT_TRUE(DeleteDC(mono));
  EXPECT_TRUE(DeleteDC(screen));
  HDC again = CreateDCW(u"display", u"", nullptr, nullptr);
  EXPECT_NE(again, nullptr) << "an empty device is no device, and the name has no case";
  // EXPECT_NE lets the test go on after a failure, so the handle can still be null here.
  if (again) DeleteDC(again);
}

}  // namespace
