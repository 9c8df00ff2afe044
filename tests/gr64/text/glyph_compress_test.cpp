// The glyph-bitmap compression: the worked examples byte for byte, the room it may never pass,
// the choices of a plain byte-by-byte statement of the format on random bitmaps, and the round trip
// through zemadump's reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "glyph_bits.h"
#include "text/glyph_compress.h"

namespace zema::gr {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::int32_t Compress(const Bytes& in, Bytes* out, std::uint32_t room) {
  out->assign(room + 16, 0xEE);  // bytes past the room must stay as they are
  const std::int32_t n = GlyphBitsCompress(in.data(), static_cast<std::uint32_t>(in.size()), out->data(), room);
  for (std::size_t i = room; i < out->size(); ++i) EXPECT_EQ((*out)[i], 0xEE) << "byte written past the room at " << i;
  // Nor past the form: the text methods send the zeros after it as the form's padding.
  for (std::size_t i = n < 0 ? room : static_cast<std::size_t>(n); i < room; ++i)
    EXPECT_EQ((*out)[i], 0xEE) << "byte written past the form at " << i;
  if (n >= 0) out->resize(static_cast<std::size_t>(n));
  return n;
}

// The format stated a byte at a time: skip zeros; three or more equal bytes are a repeat run;
// otherwise a literal up to a zero, or up to a run of four equal bytes, or up to a run of three
// that a zero follows. The compressor scans words at a time and must choose the same runs.
Bytes PlainCompress(const Bytes& in) {
  Bytes out;
  auto extension = [&](std::size_t rest) {
    for (; rest >= 255; rest -= 255) out.push_back(255);
    out.push_back(static_cast<std::uint8_t>(rest));
  };
  std::size_t at = 0;
  while (true) {
    std::size_t s = at;
    while (s < in.size() && in[s] == 0) ++s;
    if (s == in.size()) return out;
    std::size_t same = 0;
    while (s + 1 + same < in.size() && in[s + 1 + same] == in[s]) ++same;
    std::size_t run = same + 1;
    if (same < 2) {
      std::size_t t = s, equal = 0, p = s + 1;
      for (; p < in.size(); ++p) {
        if (in[p] == in[t]) {
          if (++equal == 3) break;
        } else if (in[p] == 0) {
          break;
        } else {
          t = p, equal = 0;
        }
      }
      run = p == in.size() ? p - s : (equal >= 2 ? t - s : p - s);
    }
    const bool repeat = same >= 2;
    const std::size_t zeros = s - at, field = repeat ? same - 1 : run - 1;
    out.push_back(static_cast<std::uint8_t>((repeat ? 0x80 : 0) | std::min<std::size_t>(zeros, 15) << 3 |
                                            std::min<std::size_t>(field, 7)));
    if (zeros >= 15) extension(zeros - 15);
    if (field >= 7) extension(field - 7);
    if (repeat)
      out.push_back(in[s]);
    else
      out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(s), in.begin() + static_cast<std::ptrdiff_t>(s + run));
    at = s + run;
  }
}

Bytes Repeat(std::size_t n, std::uint8_t value) { return Bytes(n, value); }

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(GlyphCompress, WorkedExamplesGiveTheirBytes) {
  struct Case {
    const char* what;
    Bytes input;
    Bytes output;
  };
  const Case cases[] = {
      {"zeros skipped, a repeat and a literal", {0, 0, 5, 5, 5, 5, 0, 1, 2, 3, 3, 3, 0}, {0x92, 5, 0x09, 1, 2, 0x81, 3}},
      {"both fields extended", Join({Repeat(20, 0), Repeat(20, 9)}), {0xFF, 0x05, 0x0B, 0x09}},
      {"zeros only", Repeat(40, 0), {}},
      {"two equal bytes stay literal, three repeat", {7, 7, 0, 7, 7, 7, 0}, {0x01, 7, 7, 0x89, 7}},
      {"a literal stops before a run of four", {1, 2, 2, 2, 2}, {0x00, 1, 0x82, 2}},
      {"a run of three inside a literal stays in it", {1, 2, 2, 2, 5}, {0x04, 1, 2, 2, 2, 5}},
      {"exactly 15 zeros and a 7 count need one extension byte each", Join({Repeat(15, 0), Repeat(9, 4)}),
       {0xFF, 0x00, 0x00, 4}},
      {"255 in an extension goes on to the next byte", Join({Repeat(15 + 255 + 3, 0), {6}}), {0x78, 0xFF, 0x03, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes out;
    ASSERT_EQ(Compress(c.input, &out, 64), static_cast<std::int32_t>(c.output.size()));
    EXPECT_EQ(out, c.output);
  }
}

TEST(GlyphCompress, OutputThatWouldPassItsRoomIsRefused) {
  Bytes alternating;
  for (int i = 0; i < 32; ++i) alternating.push_back(static_cast<std::uint8_t>(1 + i % 2));
  Bytes out;
  // One literal run: control, extension and 32 bytes; the padded input size is no room for it.
  EXPECT_EQ(Compress(alternating, &out, 32), -1);
  EXPECT_EQ(Compress(alternating, &out, 34), 34);
  // Every room short of the whole form fails without writing past it.
  const Bytes input{0, 0, 5, 5, 5, 5, 0, 1, 2, 3, 3, 3, 0};
  for (std::uint32_t room = 0; room < 7; ++room) EXPECT_EQ(Compress(input, &out, room), -1) << room;
  // Zeros alone need no room at all, not even an output.
  const Bytes zeros(9, 0);
  EXPECT_EQ(GlyphBitsCompress(zeros.data(), 9, nullptr, 0), 0);
  // Rows: a form that does not fit is 0, so the bitmap goes raw.
  const Bytes rows{1, 2, 3, 4, 5, 6, 7, 8};
  out.assign(8, 0);
  EXPECT_EQ(GlyphBitsCompressRows(rows.data(), out.data(), 8, 2, 4), 0u);
}

TEST(GlyphCompress, ChoosesTheRunsThePlainStatementChooses) {
  // Short bitmaps like glyph rows and long ones, with few values, so that runs, zeros and runs of
  // three or four equal bytes fall on every position around the 8-byte steps of the scans.
  std::mt19937 random(77);
  for (int round = 0; round < 4000; ++round) {
    const std::size_t size = 1 + random() % (round % 4 ? 200 : 3000);
    const int zero_share = static_cast<int>(random() % 10), repeat_share = static_cast<int>(random() % 10);
    const int values = 1 + static_cast<int>(random() % 4);  // few values make equal neighbours likely
    Bytes bitmap(size);
    for (std::size_t i = 0; i < size; ++i) {
      const int pick = static_cast<int>(random() % 10);
      bitmap[i] = pick < zero_share ? 0
                  : (pick < zero_share + repeat_share && i) ? bitmap[i - 1]
                                                            : static_cast<std::uint8_t>(1 + random() % values);
    }
    const Bytes expected = PlainCompress(bitmap);
    Bytes out;
    ASSERT_EQ(Compress(bitmap, &out, static_cast<std::uint32_t>(size * 2 + 16)),
              static_cast<std::int32_t>(expected.size()))
        << "round " << round;
    ASSERT_EQ(out, expected) << "round " << round;
  }
}

// Stretches of exactly three equal bytes in a row: each is a repeat run when the stretch before
// it is one (or a zero is), and part of a literal when a literal reaches it, so one decision runs
// along the whole row. Each row is placed at every offset around the 64-byte steps the bitmap is
// read in, after zeros or after literal bytes, and must give the plain statement's bytes.
TEST(GlyphCompress, RowsOfThreeEqualBytesGiveThePlainBytesAtEveryOffset) {
  auto threes = [](std::size_t count, std::uint8_t first) {
    Bytes row;
    for (std::size_t i = 0; i < count; ++i) {
      const Bytes three = Repeat(3, static_cast<std::uint8_t>(first + i % 2));
      row.insert(row.end(), three.begin(), three.end());
    }
    return row;
  };
  struct Case {
    const char* what;
    Bytes row;
  };
  const Case cases[] = {
      {"after four equal bytes", Join({Repeat(4, 5), threes(3, 6), {9}})},
      {"after a zero", Join({threes(3, 6), {1}})},
      {"after a literal byte", Join({{1}, threes(3, 6), {1}})},
      {"after a literal, the last three before a zero", Join({{1}, threes(2, 6), {0, 1}})},
      {"after four, the last three ending the bitmap", Join({Repeat(4, 5), threes(2, 6)})},
      {"after a literal, the last three ending the bitmap", Join({{1}, threes(2, 6)})},
      {"forty after four: longer than a step", Join({Repeat(4, 5), threes(40, 6), {9}})},
      {"forty after a literal byte: longer than a step", Join({{1}, threes(40, 6), {9}})},
      {"a literal byte between rows", Join({threes(2, 6), {1}, threes(2, 6), Repeat(4, 3), threes(2, 6)})},
  };
  for (const Case& c : cases) {
    for (std::size_t offset = 0; offset <= 140; ++offset) {
      for (const bool zeros : {true, false}) {
        SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(offset) + (zeros ? " zeros" : " literal bytes") +
                     " before");
        Bytes before(offset, 0);
        if (!zeros)
          for (std::size_t i = 0; i < offset; ++i) before[i] = static_cast<std::uint8_t>(1 + i % 2);
        const Bytes bitmap = Join({before, c.row});
        const Bytes expected = PlainCompress(bitmap);
        Bytes out;
        ASSERT_EQ(Compress(bitmap, &out, static_cast<std::uint32_t>(bitmap.size() * 2 + 16)),
                  static_cast<std::int32_t>(expected.size()));
        ASSERT_EQ(out, expected);
      }
    }
  }
}

// A glyph bitmap of `width` pixels by `height` rows, one bit a pixel from the left-most (bit 7) of
// each row's bytes, rows padded to a whole byte, ink where `ink(x, y)` says.
template <typename Ink>
Bytes GlyphBitmap(int width, int height, Ink ink) {
  const int row = (width + 7) / 8;
  Bytes bits(static_cast<std::size_t>(row) * static_cast<std::size_t>(height), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (ink(x, y)) bits[static_cast<std::size_t>(y * row + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
  return bits;
}

// The shapes glyphs are made of, at every width from 1 to 70 pixels (row strides of 1 to 9 bytes,
// odd and even) and a few heights: white, solid ink, single pixels, stems and bars whose runs of
// ink cross rows and 8-byte words, outlines, diagonals and fine patterns that give literals of
// every length. Each must compress to the bytes of the plain statement, refuse every room short
// of them, and give the same length through the row form. The digest pins the bytes of the whole
// table as the printer reads them.
TEST(GlyphCompress, GlyphShapesGiveThePlainBytesAtEveryWidth) {
  struct Shape {
    const char* what;
    bool (*ink)(int x, int y, int w, int h);
  };
  const Shape shapes[] = {
      {"white", [](int, int, int, int) { return false; }},
      {"solid ink", [](int, int, int, int) { return true; }},
      {"one pixel in the middle", [](int x, int y, int w, int h) { return x == w / 2 && y == h / 2; }},
      {"one pixel in the last corner", [](int x, int y, int w, int h) { return x == w - 1 && y == h - 1; }},
      {"two stems", [](int x, int, int w, int) { return x < w / 4 + 1 || x >= w - w / 4 - 1; }},
      {"a bar across", [](int, int y, int, int h) { return y >= h / 3 && y <= h / 2; }},
      {"a ring", [](int x, int y, int w, int h) {
         const int dx = 2 * x - w + 1, dy = 2 * y - h + 1, r = std::min(w, h);
         const int d = dx * dx + dy * dy;
         return d <= r * r && d >= (r - 4) * (r - 4);
       }},
      {"a diagonal", [](int x, int y, int w, int h) { return std::abs(x * h - y * w) <= 2 * std::max(w, h); }},
      {"a checkerboard", [](int x, int y, int, int) { return (x + y) % 2 == 0; }},
      {"stripes three wide", [](int x, int y, int, int) { return (x / 3 + y) % 2 == 0; }},
      {"scattered ink", [](int x, int y, int, int) { return (x * 7919 + y * 104729) % 11 < 4; }},
  };
  const int heights[] = {1, 3, 17, 64};
  std::uint64_t digest = 14695981039346656037ULL;  // FNV-1a over each form's length and bytes
  auto mix = [&](std::uint8_t b) { digest = (digest ^ b) * 1099511628211ULL; };
  for (const Shape& shape : shapes) {
    for (int width = 1; width <= 70; ++width) {
      for (int height : heights) {
        SCOPED_TRACE(std::string(shape.what) + ", " + std::to_string(width) + " x " + std::to_string(height));
        const Bytes bits = GlyphBitmap(width, height, [&](int x, int y) { return shape.ink(x, y, width, height); });
        const Bytes expected = PlainCompress(bits);
        const auto length = static_cast<std::int32_t>(expected.size());
        Bytes out;
        ASSERT_EQ(Compress(bits, &out, static_cast<std::uint32_t>(bits.size() * 2 + 16)), length);
        ASSERT_EQ(out, expected);
        EXPECT_EQ(Compress(bits, &out, static_cast<std::uint32_t>(length)), length);
        if (length > 0) {
          EXPECT_EQ(Compress(bits, &out, static_cast<std::uint32_t>(length - 1)), -1);
        }
        Bytes rows(expected.size() + 8);
        EXPECT_EQ(GlyphBitsCompressRows(bits.data(), rows.data(), static_cast<std::uint32_t>(rows.size()),
                                        static_cast<std::uint32_t>(height), static_cast<std::uint32_t>((width + 7) / 8)),
                  static_cast<std::uint32_t>(length));
        for (int shift = 0; shift < 32; shift += 8) mix(static_cast<std::uint8_t>(expected.size() >> shift));
        for (std::uint8_t b : expected) mix(b);
      }
    }
  }
  EXPECT_EQ(digest, 0x50B3842FA0E6A1BAULL);
}

// Forms near the 16-bit limit on the compressed length: a long repeat run is short whatever its
// count; a fine pattern over a large bitmap passes the limit and is refused even with room for it.
TEST(GlyphCompress, LargeBitmapsMeetTheLengthLimit) {
  struct Case {
    const char* what;
    Bytes bits;
    bool fits;
  };
  // Neighbouring bytes differ and none is zero: the whole bitmap is one literal run.
  auto no_two_bytes_equal = [](int x, int y) { return (x / 8 + y) % 2 == 0 ? x % 8 != 1 : x % 8 != 2; };
  const Case cases[] = {
      {"solid 64 pixels by 1,100 rows", GlyphBitmap(64, 1100, [](int, int) { return true; }), true},
      {"one literal of 72,000 bytes", GlyphBitmap(70, 8000, no_two_bytes_equal), false},
      {"one literal of 64,000 bytes", GlyphBitmap(64, 8000, no_two_bytes_equal), true},
      {"a literal of 8,000 bytes", GlyphBitmap(64, 1000, no_two_bytes_equal), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes expected = PlainCompress(c.bits);
    ASSERT_EQ(expected.size() <= static_cast<std::size_t>(kGlyphCompressLimit), c.fits);
    Bytes out;
    const std::int32_t n = Compress(c.bits, &out, static_cast<std::uint32_t>(c.bits.size() * 2 + 16));
    if (c.fits) {
      ASSERT_EQ(n, static_cast<std::int32_t>(expected.size()));
      EXPECT_EQ(out, expected);
    } else {
      EXPECT_EQ(n, -1);
    }
  }
}

TEST(GlyphCompress, RandomBitmapsComeBackThroughTheReader) {
  std::mt19937 random(1234);
  for (int round = 0; round < 400; ++round) {
    const std::size_t size = 1 + random() % 700;
    const int zero_share = static_cast<int>(random() % 10), repeat_share = static_cast<int>(random() % 10);
    Bytes bitmap(size);
    for (std::size_t i = 0; i < size; ++i) {
      const int pick = static_cast<int>(random() % 10);
      bitmap[i] = pick < zero_share ? 0 : (pick < zero_share + repeat_share && i) ? bitmap[i - 1]
                                                                                  : static_cast<std::uint8_t>(random());
    }
    Bytes out;
    const std::int32_t n = Compress(bitmap, &out, static_cast<std::uint32_t>(size * 2 + 16));
    ASSERT_GE(n, 0);
    Bytes back(size, 0xCC);
    std::string problem;
    ASSERT_TRUE(zemadump::GlyphBitsExpand(out.data(), out.size(), back.data(), back.size(), &problem)) << problem;
    ASSERT_EQ(back, bitmap) << "round " << round;
  }
}

TEST(GlyphExpand, RefusesRunsCutOffOrPastTheBitmap) {
  struct Case {
    const char* what;
    Bytes input;
    std::size_t room;
  };
  const Case cases[] = {
      {"literal bytes missing", {0x03, 1, 2}, 8},
      {"repeat byte missing", {0x80}, 8},
      {"zero extension missing", {0x78}, 64},
      {"count extension cut inside its 255s", {0x07, 0xFF}, 600},
      {"zeros past the bitmap", {0x50, 1}, 8},
      {"repeat past the bitmap", {0x86, 1}, 7},
  };
  for (const Case& c : cases) {
    Bytes out(c.room);
    std::string problem;
    EXPECT_FALSE(zemadump::GlyphBitsExpand(c.input.data(), c.input.size(), out.data(), out.size(), &problem)) << c.what;
    EXPECT_FALSE(problem.empty()) << c.what;
  }
}

}  // namespace
}  // namespace zema::gr
