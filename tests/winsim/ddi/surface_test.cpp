// Engine bitmaps and the block transfers on them: every ROP3 on every format the engine draws.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "ddi/engine.h"
#include "winsim/errors.h"

// Named for this file: the test files of a program are compiled together.
namespace surface_test {

using winsim::ddi::ReadPixel;
using winsim::ddi::WritePixel;

// Holds a bitmap and its lock for one scope. Rows are top-down unless the caller passes other
// flags, and pixels start at zero unless BMF_NOZEROINIT is among them, which several tests below
// rely on.
struct Bitmap {
  Bitmap(ULONG format, LONG cx, LONG cy, FLONG fl = BMF_TOPDOWN) {
    handle = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{cx, cy}, 0, format, fl, nullptr));
    so = EngLockSurface(handle);
  }
  ~Bitmap() {
    // The lock is given back before the surface it refers to is deleted.
    EngUnlockSurface(so);
    EngDeleteSurface(handle);
  }
  HSURF handle;
  SURFOBJ* so;
};

const ULONG kFormats[] = {BMF_1BPP, BMF_4BPP, BMF_8BPP, BMF_16BPP, BMF_24BPP, BMF_32BPP};

TEST(Surface, BitmapsAreLaidOutAsWindowsLaysThemOut) {
  struct Case {
    ULONG format;
    // Rows are padded to a multiple of 4 bytes: 33 pixels of 1 bit need 5 bytes and take 8, 5
    // pixels of 24 bits need 15 and take 16, while 3 pixels of 32 bits fill their 12 exactly.
    LONG cx;
    LONG stride;
  } cases[] = {{BMF_1BPP, 33, 8}, {BMF_4BPP, 9, 8}, {BMF_8BPP, 5, 8}, {BMF_16BPP, 3, 8}, {BMF_24BPP, 5, 16}, {BMF_32BPP, 3, 12}};
  for (const Case& c : cases) {
    Bitmap down(c.format, c.cx, 4, BMF_TOPDOWN), up(c.format, c.cx, 4, 0);
    EXPECT_EQ(down.so->lDelta, c.stride) << c.format;
    EXPECT_EQ(down.so->pvScan0, down.so->pvBits);
    EXPECT_EQ(down.so->cjBits, static_cast<ULONG>(c.stride * 4));
    // A bottom-up bitmap's first scan line is the last one in memory.
    EXPECT_EQ(up.so->lDelta, -c.stride);
    // With 4 rows, the first scan line starts 3 strides into the buffer. Adding the negative
    // lDelta then steps back through memory to the next line down.
    EXPECT_EQ(static_cast<BYTE*>(up.so->pvScan0), static_cast<BYTE*>(up.so->pvBits) + 3 * c.stride);
    EXPECT_EQ(down.so->iType, STYPE_BITMAP);
  }
}

// A bitmap asked uncleared leaves its pixels for the caller to draw, but the bytes past each
// row's last pixel, which no drawing reaches and a row copied whole carries, start clear.
TEST(Surface, AnUnclearedBitmapStartsWithClearRowEnds) {
  struct Case {
    ULONG format;
    LONG cx;
    // A byte only partly used by the last pixel counts as a row end too. At 1 bpp the 33rd pixel
    // sits in byte 4, so that whole byte must be zero, not just bytes 5 to 7. 32 bpp has no case
    // because its rows never need padding.
    LONG first_clear;  // the first byte of a row no whole pixel fills
  } cases[] = {{BMF_1BPP, 33, 4}, {BMF_4BPP, 9, 4}, {BMF_8BPP, 5, 5}, {BMF_16BPP, 3, 6}, {BMF_24BPP, 5, 15}};
  for (const Case& c : cases) {
    Bitmap b(c.format, c.cx, 3, BMF_TOPDOWN | BMF_NOZEROINIT);
    ASSERT_NE(b.so, nullptr);
    for (LONG y = 0; y < 3; ++y) {
      // The bitmap is top-down, so lDelta is positive and serves both as the step between rows and
      // as the end of the loop below.
      const BYTE* row = static_cast<const BYTE*>(b.so->pvScan0) + y * b.so->lDelta;
      for (LONG at = c.first_clear; at < b.so->lDelta; ++at) EXPECT_EQ(row[at], 0) << c.format << " y=" << y << " at=" << at;
    }
  }
}

TEST(Surface, RefusesWhatItCannotMake) {
  EXPECT_EQ(EngCreateBitmap(SIZEL{0, 4}, 0, BMF_8BPP, 0, nullptr), nullptr);
  EXPECT_EQ(EngCreateBitmap(SIZEL{4, 4}, 0, BMF_JPEG, 0, nullptr), nullptr);
  BYTE bits[4];
  // Four pixels of 3 bytes each make the 12, against the 2 bytes per row the caller states.
  EXPECT_EQ(EngCreateBitmap(SIZEL{4, 1}, 2, BMF_24BPP, 0, bits), nullptr);  // a row needs 12 bytes
  // The error code is read straight after the refused call, before a later call can replace it.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(EngDeleteSurface(reinterpret_cast<HSURF>(0x1234)));
  EXPECT_EQ(EngLockSurface(reinterpret_cast<HSURF>(0x1234)), nullptr);
  HSURF device = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(0x10), SIZEL{100, 50}, BMF_24BPP);
  SURFOBJ* so = EngLockSurface(device);
  ASSERT_NE(so, nullptr);
  EXPECT_EQ(so->iType, STYPE_DEVICE);
  // A device surface has no pixel memory for the engine to address, even though it was given a
  // size and a format.
  EXPECT_EQ(so->pvBits, nullptr);
  EXPECT_FALSE(EngMarkBandingSurface(device));  // only bitmaps are banded
  EXPECT_TRUE(EngDeleteSurface(device));
}

TEST(Surface, PixelsOfEveryFormatKeepTheirNeighbours) {
  for (ULONG format : kFormats) {
    Bitmap b(format, 9, 2);
    const ULONG mask = winsim::ddi::PixelMask(format);
    // The multiplier is odd, so at 1 bpp the pixels alternate 1, 0, 1, 0, and wider formats get
    // varied bits. Nine pixels also make the 1 bpp row run into a second byte and the 4 bpp row
    // end halfway through one.
    for (LONG x = 0; x < 9; ++x) WritePixel(b.so, x, 1, (0x9E3779B9u * (x + 1)) & mask);
    // Rewriting a middle pixel with all bits set would show in its neighbours if the write spilled
    // over. At 4 bpp pixel 5 shares a byte with it, at 1 bpp pixels 0 to 7 do.
    WritePixel(b.so, 4, 1, mask);
    for (LONG x = 0; x < 9; ++x) {
      EXPECT_EQ(ReadPixel(b.so, x, 1), x == 4 ? mask : (0x9E3779B9u * (x + 1)) & mask) << format << " x=" << x;
      // Row 0 was never written, so it must still hold the zeros the bitmap was created with.
      EXPECT_EQ(ReadPixel(b.so, x, 0), 0u);
    }
  }
}

// A span fill writes what a pixel-by-pixel fill writes, for spans of one pixel to several whole
// copies of the filled part and any start, and nothing beside the span.
TEST(Surface, SpanFillsMatchPixelFillsOnEveryFormat) {
  // The end x1 is exclusive. {0, 0} is empty and {3, 2} runs backwards; the pixel loop writes
  // nothing for either, so the fill must not write anything either.
  struct Span {
    LONG x0, x1;
  } spans[] = {{0, 0}, {3, 2}, {0, 1}, {1, 3}, {2, 7}, {5, 22}, {0, 33}, {7, 40}};
  for (ULONG format : kFormats) {
    // The four bytes of the constant all differ, so a multi-byte pixel laid down from the wrong
    // byte changes the result.
    const ULONG value = 0x5A3C96E1u & winsim::ddi::PixelMask(format);
    for (const Span& span : spans) {
      Bitmap filled(format, 40, 3), expected(format, 40, 3);
      winsim::ddi::FillPixels(filled.so, span.x0, span.x1, 1, value);
      for (LONG x = span.x0; x < span.x1; ++x) WritePixel(expected.so, x, 1, value);
      // The whole buffer is compared, with the rows above and below and any padding. Both bitmaps
      // start zeroed, so a stray write anywhere shows up.
      EXPECT_EQ(std::memcmp(filled.so->pvBits, expected.so->pvBits, filled.so->cjBits), 0)
          << format << " " << span.x0 << "-" << span.x1;
    }
  }
}

// The ROP3 code is the result of the operation on the pattern 0xF0, source 0xCC and
// destination 0xAA: so every one of the 256 codes is checked by its own number.
TEST(BitBlt, EveryRop3CodeIsItsOwnTruthTable) {
  // One 8-bit pixel is enough, since its eight bits hold the eight combinations of pattern, source
  // and destination. Bit 3, for example, has pattern 0, source 1 and destination 1. Code 0x88 is
  // source AND destination, and 0xCC & 0xAA is 0x88.
  Bitmap src(BMF_8BPP, 1, 1), dst(BMF_8BPP, 1, 1);
  WritePixel(src.so, 0, 0, 0xCC);
  for (ULONG rop = 0; rop < 256; ++rop) {
    // The previous code's result is still in the pixel, so the destination is set again for each
    // code.
    WritePixel(dst.so, 0, 0, 0xAA);
    BRUSHOBJ brush{0xF0, nullptr, 0};
    RECTL r{0, 0, 1, 1};
    POINTL origin{0, 0};
    // The code goes in both halves of the ROP4, which makes foreground and background agree, so no
    // mask is needed.
    ASSERT_TRUE(EngBitBlt(dst.so, src.so, nullptr, nullptr, nullptr, &r, &origin, nullptr, &brush, nullptr, rop | rop << 8));
    EXPECT_EQ(ReadPixel(dst.so, 0, 0), rop) << std::hex << rop;
  }
}

TEST(BitBlt, NamedRopsOnEveryFormat) {
  using Op = std::function<ULONG(ULONG, ULONG, ULONG)>;
  const struct {
    const char* name;
    ULONG rop;
    // Arguments come in the order pattern, source, destination. Results may have bits set above
    // the pixel's width, as with ~s, and the comparison masks them off.
    Op op;
  } rops[] = {
      {"SRCCOPY", SRCCOPY, [](ULONG, ULONG s, ULONG) { return s; }},
      {"NOTSRCCOPY", NOTSRCCOPY, [](ULONG, ULONG s, ULONG) { return ~s; }},
      {"SRCAND", SRCAND, [](ULONG, ULONG s, ULONG d) { return s & d; }},
      {"SRCPAINT", SRCPAINT, [](ULONG, ULONG s, ULONG d) { return s | d; }},
      {"SRCINVERT", SRCINVERT, [](ULONG, ULONG s, ULONG d) { return s ^ d; }},
      {"SRCERASE", SRCERASE, [](ULONG, ULONG s, ULONG d) { return s & ~d; }},
      {"NOTSRCERASE", NOTSRCERASE, [](ULONG, ULONG s, ULONG d) { return ~(s | d); }},
      {"MERGECOPY", MERGECOPY, [](ULONG p, ULONG s, ULONG) { return p & s; }},
      {"MERGEPAINT", MERGEPAINT, [](ULONG, ULONG s, ULONG d) { return ~s | d; }},
      {"PATCOPY", PATCOPY, [](ULONG p, ULONG, ULONG) { return p; }},
      {"PATPAINT", PATPAINT, [](ULONG p, ULONG s, ULONG d) { return p | ~s | d; }},
      {"PATINVERT", PATINVERT, [](ULONG p, ULONG, ULONG d) { return p ^ d; }},
      {"DSTINVERT", DSTINVERT, [](ULONG, ULONG, ULONG d) { return ~d; }},
      {"BLACKNESS", BLACKNESS, [](ULONG, ULONG, ULONG) { return 0u; }},
      {"WHITENESS", WHITENESS, [](ULONG, ULONG, ULONG) { return ~0u; }},
      {"DSPDxax", 0x00E20746, [](ULONG p, ULONG s, ULONG d) { return (s & p) | (~s & d); }},
  };
  for (ULONG format : kFormats) {
    const ULONG mask = winsim::ddi::PixelMask(format);
    const LONG width = 11;
    // The target starts 3 pixels further right than the source, so at 1 and 4 bpp a pixel's place
    // within its byte differs between the two and the bits have to be shifted.
    Bitmap src(format, width, 2), dst(format, width + 3, 2);
    // A pixel's value depends only on seed and position, so the check can work out the old source
    // and destination again without keeping a copy, even after the transfer has overwritten the
    // destination.
    auto value = [&](ULONG seed, LONG x) { return (seed * (x + 3) + (seed >> 7)) & mask; };
    for (const auto& r : rops) {
      for (LONG x = 0; x < width; ++x) {
        WritePixel(src.so, x, 1, value(0x6A09E667u, x));
        WritePixel(dst.so, x + 3, 0, value(0xBB67AE85u, x));
      }
      const ULONG pattern = 0x3C6EF372u & mask;
      BRUSHOBJ brush{pattern, nullptr, 0};
      RECTL target{3, 0, 3 + width, 1};
      POINTL source{0, 1};
      // The ROP3 code is in bits 16 to 23 of a named operation, and multiplying by 0x101 repeats
      // it in both halves: SRCCOPY, 0x00CC0020, gives 0xCC and then 0xCCCC.
      ASSERT_TRUE(EngBitBlt(dst.so, src.so, nullptr, nullptr, nullptr, &target, &source, nullptr, &brush, nullptr,
                            (r.rop >> 16) * 0x101))
          << r.name;
      for (LONG x = 0; x < width; ++x)
        ASSERT_EQ(ReadPixel(dst.so, x + 3, 0), r.op(pattern, value(0x6A09E667u, x), value(0xBB67AE85u, x)) & mask)
            << r.name << " format " << format << " x " << x;
    }
  }
}

// In a ROP4 the low byte applies where the mask is 1 and the high byte where it is 0. For 0xAACC
// that is 0xCC, copy the source, and 0xAA, keep the destination. Neither uses the pattern, so the
// brush may be null.
TEST(BitBlt, MaskChoosesBetweenForegroundAndBackgroundRop) {
  Bitmap src(BMF_8BPP, 4, 1), dst(BMF_8BPP, 4, 1), mask(BMF_1BPP, 4, 1);
  for (LONG x = 0; x < 4; ++x) {
    WritePixel(src.so, x, 0, 10 + x);
    WritePixel(dst.so, x, 0, 50);
    // The mask reads 0, 1, 0, 1, so pixels 1 and 3 take the source values 11 and 13 and the others
    // stay 50.
    WritePixel(mask.so, x, 0, x % 2);
  }
  RECTL r{0, 0, 4, 1};
  POINTL origin{0, 0};
  // Where the mask is 1 the source is copied, where it is 0 the target stays.
  ASSERT_TRUE(EngBitBlt(dst.so, src.so, mask.so, nullptr, nullptr, &r, &origin, &origin, nullptr, nullptr, 0xAACC));
  EXPECT_EQ(ReadPixel(dst.so, 0, 0), 50u);
  EXPECT_EQ(ReadPixel(dst.so, 1, 0), 11u);
  EXPECT_EQ(ReadPixel(dst.so, 2, 0), 50u);
  EXPECT_EQ(ReadPixel(dst.so, 3, 0), 13u);
  // A ROP4 whose halves differ needs a mask.
  EXPECT_FALSE(EngBitBlt(dst.so, src.so, nullptr, nullptr, nullptr, &r, &origin, nullptr, nullptr, nullptr, 0xAACC));
}

TEST(BitBlt, OverlappingCopyWithinOneSurfaceReadsBeforeWriting) {
  Bitmap b(BMF_8BPP, 8, 1);
  for (LONG x = 0; x < 8; ++x) WritePixel(b.so, x, 0, x);
  // Pixels 0 to 5 move to 2 to 7, so 2 to 5 are both read and written. Copying in place from left
  // to right would read pixels already overwritten and end in 0, 1, 0, 1, 0, 1, 0, 1.
  RECTL r{2, 0, 8, 1};
  POINTL from{0, 0};
  ASSERT_TRUE(EngCopyBits(b.so, b.so, nullptr, nullptr, &r, &from));
  const ULONG expected[] = {0, 1, 0, 1, 2, 3, 4, 5};
  for (LONG x = 0; x < 8; ++x) EXPECT_EQ(ReadPixel(b.so, x, 0), expected[x]);
}

TEST(BitBlt, TargetAndSourceEdgesLimitTheTransfer) {
  Bitmap src(BMF_8BPP, 2, 2), dst(BMF_8BPP, 4, 4);
  for (LONG y = 0; y < 2; ++y)
    for (LONG x = 0; x < 2; ++x) WritePixel(src.so, x, y, 7);
  // The rectangle passes the target on all sides, and with both starts at -1 each target pixel
  // takes the source pixel of the same coordinates. Only x and y of 0 and 1 exist in both bitmaps,
  // which leaves 4 pixels, and the call still succeeds.
  RECTL r{-1, -1, 10, 10};
  POINTL from{-1, -1};
  ASSERT_TRUE(EngCopyBits(dst.so, src.so, nullptr, nullptr, &r, &from));
  int painted = 0;
  for (LONG y = 0; y < 4; ++y)
    for (LONG x = 0; x < 4; ++x) painted += ReadPixel(dst.so, x, y) == 7;
  EXPECT_EQ(painted, 4);
}

TEST(Surface, EraseFillsOnlyTheRectangleInsideTheSurface) {
  Bitmap b(BMF_24BPP, 4, 4);
  // Right and bottom are exclusive and lie past the surface, so only x and y of 2 and 3 are
  // filled. Pixel (1, 3) is just left of that and keeps its zero.
  RECTL r{2, 2, 9, 9};
  ASSERT_TRUE(EngEraseSurface(b.so, &r, 0xFFFFFF));
  EXPECT_EQ(ReadPixel(b.so, 3, 3), 0xFFFFFFu);
  EXPECT_EQ(ReadPixel(b.so, 1, 3), 0u);
}

TEST(Surface, BandingMarksOnlyBitmaps) {
  Bitmap b(BMF_1BPP, 8, 8);
  EXPECT_TRUE(EngMarkBandingSurface(b.handle));
  // The mark is kept on the engine's own surface object, reached through the handle. The refusal
  // for a device surface is checked in RefusesWhatItCannotMake.
  EXPECT_TRUE(winsim::ddi::SurfaceFromHandle(b.handle)->banding);
}

}  // namespace surface_test
