// The glyph-bitmap compression: the worked examples byte for byte, the room it may never pass,
// the choices of a plain byte-by-byte statement of the format on random bitmaps, and the round trip
// through zemadump's reader.
#include <gtest/gtest.h>

#include <algorithm>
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
