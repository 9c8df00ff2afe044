// The record encoders: lengths, fields and the bitmap record's pieces and grey conversion.
#include <gtest/gtest.h>

#include "../../../src/tools/zemahost/job_stream.h"
#include "../pdev_fixture.h"
#include "dlist/records.h"

namespace zema::gr {
namespace {

using testing::PdevTest;
using testing::WriteLog;
using testing::Writes;

class Records : public PdevTest {
 protected:
  // Flushes and answers the records and how many non-empty 0xF5 frames carried them.
  std::vector<zema::stream::StreamRecord> Flushed(int* frames = nullptr) {
    EXPECT_TRUE(ChannelFlush(channel()));
    bool ok = false;
    std::vector<std::uint8_t> bytes;
    int count = 0;
    for (const auto& frame : zema::stream::ReadFrames(Writes().bytes, &ok)) {
      bytes.insert(bytes.end(), frame.bytes.begin(), frame.bytes.end());
      count += frame.bytes.empty() ? 0 : 1;
    }
    if (frames) *frames = count;
    auto records = zema::stream::ReadRecords(bytes, &ok);
    EXPECT_TRUE(ok);
    return records;
  }

  std::vector<std::uint8_t> Image(LONG width, LONG height, std::uint32_t bytes_per_pixel) {
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(width) * height * bytes_per_pixel);
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<std::uint8_t>(i * 7);
    return bits;
  }
};

TEST_F(Records, ATimeCommentHoldsTheLabelAndTwelveCharactersOfTime) {
  ASSERT_TRUE(DListPutTimeComment(channel(), "StartPage : "));
  const auto records = Flushed();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].bytes.size(), 28u);
  EXPECT_EQ(records[0].bytes[1], 24);
  EXPECT_EQ(records[0].bytes[2], 28);
  const std::string text(records[0].bytes.begin() + 4, records[0].bytes.end());
  EXPECT_EQ(text.substr(14, 1), ":");
  EXPECT_EQ(text.substr(20, 1), ".");
}

TEST_F(Records, PatternCopyIsSentAsSourceCopy) {
  ASSERT_NE(DListPutRop(channel(), 0xF0), nullptr);
  ASSERT_NE(DListPutRop(channel(), 0x66), nullptr);
  const auto records = Flushed();
  EXPECT_EQ(records[0].bytes, (std::vector<std::uint8_t>{0x31, 0xCC, 0, 0}));
  EXPECT_EQ(records[1].bytes[1], 0x66);
}

TEST_F(Records, AOneBitBitmapCarriesItsPaletteRoundedIntoTheHeader) {
  const std::uint8_t palette[6] = {0, 0, 0, 255, 255, 255};
  const auto bits = Image(16, 10, 1);  // rows of 16 bytes: 100 pixels need 13, padded to 16
  BitmapSource source{5, 6, 100, 10, 0, 0, 100, 10, 0, bits.data(), 16, palette};
  ASSERT_NE(DListPutBitmap(pdev_, source), nullptr);
  const auto records = Flushed();
  ASSERT_EQ(records.size(), 1u);
  const auto& r = records[0];
  EXPECT_EQ(r.U32(4), 224u);
  EXPECT_EQ(r.bytes[2], 0);  // 1-bit, with a palette
  EXPECT_EQ(r.I32(8), 5);
  EXPECT_EQ(r.I32(16), 105);
  EXPECT_EQ(r.I32(48), 100);
  EXPECT_EQ(std::vector<std::uint8_t>(r.bytes.begin() + 56, r.bytes.begin() + 62),
            std::vector<std::uint8_t>(palette, palette + 6));
  EXPECT_EQ(std::vector<std::uint8_t>(r.bytes.begin() + 64, r.bytes.end()), bits);
}

TEST_F(Records, ALargeColourImageGoesOutInPiecesOfAboutOneMegabyte) {
  pdev_->machine_color = 1;
  pdev_->color = 2;
  const auto bits = Image(2000, 1000, 3);
  BitmapSource source{0, 0, 2000, 1000, 0, 0, 2000, 1000, 4, bits.data(), 6000, nullptr};
  ASSERT_NE(DListPutBitmap(pdev_, source), nullptr);
  int frames = 0;
  const auto records = Flushed(&frames);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(frames, 6);  // five pieces of 174 rows and one of 130
  EXPECT_EQ(records[0].U32(4), 56u + 6000000u);
  EXPECT_EQ(records[0].bytes[2], 0x24);  // 24-bit, no palette
  EXPECT_EQ(std::vector<std::uint8_t>(records[0].bytes.begin() + 56, records[0].bytes.end()), bits);
}

TEST_F(Records, AColourImageForAMonochromeMachineTurnsGrey) {
  pdev_->machine_color = 0;
  auto bits = Image(2000, 1000, 3);
  bits[0] = 10, bits[1] = 20, bits[2] = 200;  // blue, green, red of the first pixel
  BitmapSource source{0, 0, 2000, 1000, 0, 0, 2000, 1000, 4, bits.data(), 6000, nullptr};
  ASSERT_NE(DListPutBitmap(pdev_, source), nullptr);
  int frames = 0;
  const auto records = Flushed(&frames);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(frames, 2);  // 524 and 476 rows
  EXPECT_EQ(records[0].U32(4), 56u + 2000000u);
  EXPECT_EQ(records[0].bytes[2], 0x32);  // 8-bit grey, no palette
  EXPECT_EQ(records[0].bytes[56], (200 * 306 + 20 * 601 + 10 * 117) >> 10);
}

// Rows are turned grey many pixels at a time with the rest one by one: every width around those
// steps gives each pixel the weighted sum of its own colours, white stays white and the row's
// padding is zero.
TEST_F(Records, EveryPixelOfAGreyRowIsItsOwnWeightedSum) {
  pdev_->machine_color = 0;
  for (const LONG width : {1, 3, 16, 17, 18, 19, 33, 34, 35, 50, 101}) {
    SCOPED_TRACE(width);
    const LONG rows = 3, row_bytes = (width * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(row_bytes) * rows);
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<std::uint8_t>(i * 151 + i / 7);
    std::fill_n(bits.begin(), 3, 255);
    BitmapSource source{0, 0, width, rows, 0, 0, width, rows, 4, bits.data(), row_bytes, nullptr};
    ASSERT_NE(DListPutBitmap(pdev_, source), nullptr);
    const auto records = Flushed();
    ASSERT_EQ(records.size(), 1u);
    const std::size_t grey_row = (static_cast<std::size_t>(width) + 3) / 4 * 4;
    ASSERT_EQ(records[0].bytes.size(), 56 + grey_row * rows);
    std::vector<std::uint8_t> expected;
    for (LONG y = 0; y < rows; ++y) {
      const std::uint8_t* p = bits.data() + y * row_bytes;
      for (LONG x = 0; x < width; ++x, p += 3)
        expected.push_back(static_cast<std::uint8_t>((p[2] * 306 + p[1] * 601 + p[0] * 117) >> 10));
      expected.resize(expected.size() + grey_row - width, 0);
    }
    EXPECT_EQ(records[0].bytes[56], 255);
    EXPECT_EQ(std::vector<std::uint8_t>(records[0].bytes.begin() + 56, records[0].bytes.end()), expected);
    Writes() = WriteLog{};
  }
}

// A band of a page that starts white sends only its runs of rows that are not all white, each
// as a record at its own place in the band, and tells the rows drawn on (first to last) so only
// those are cleared for the next band. A row is drawn on when any byte is not 0xFF, its last one
// too, at every width around the white test's steps; rows are those of a band at y 512, stored
// top-down or bottom-up, in grey and in colour. A band whose colours are matched goes out whole.
TEST_F(Records, ABandSendsOnlyItsRunsOfRowsThatAreNotWhite) {
  struct Case {
    const char* name;
    const char* rows;  // '#' a row drawn on (its last byte not 0xFF), '.' a white row
    std::vector<std::pair<LONG, LONG>> runs;  // first row and count of each record
    RowSpan drawn;
  };
  const Case cases[] = {
      {"white band", "......", {}, {6, 0}},
      {"single rows apart", "..#.#.", {{2, 1}, {4, 1}}, {2, 5}},
      {"runs at both ends", "##..##", {{0, 2}, {4, 2}}, {0, 6}},
      {"every row", "######", {{0, 6}}, {0, 6}},
  };
  enum class Form { kGrey, kColour, kMatched };
  for (const Form form : {Form::kGrey, Form::kColour, Form::kMatched}) {
    pdev_->machine_color = form == Form::kGrey ? 0 : 1;
    pdev_->color = 2;
    pdev_->color_matching = form == Form::kMatched ? 1 : 0;
    pdev_->icm_type = 1;
    for (const bool bottom_up : {false, true}) {
      for (const LONG width : {1, 21, 22, 23, 100}) {
        for (const Case& c : cases) {
          SCOPED_TRACE(::testing::Message() << c.name << ", width " << width << ", form " << static_cast<int>(form)
                                            << (bottom_up ? ", bottom-up" : ""));
          const LONG rows = 6, row_bytes = (width * 3 + 3) / 4 * 4;
          std::vector<std::uint8_t> bits(static_cast<std::size_t>(row_bytes) * rows, 0xFF);
          // Row y of the band, wherever its storage puts it.
          const auto row_at = [&](LONG y) { return bits.data() + (bottom_up ? rows - 1 - y : y) * row_bytes; };
          for (LONG y = 0; y < rows; ++y)
            if (c.rows[y] == '#') row_at(y)[width * 3 - 1] = static_cast<std::uint8_t>(0xF0 + y);
          BitmapSource band{0, 512, width, rows, 0, 0, width, rows, 4, row_at(0), bottom_up ? -row_bytes : row_bytes,
                            nullptr};
          RowSpan drawn{-1, -1};
          ASSERT_NE(DListPutDrawnRows(pdev_, band, &drawn), nullptr);
          EXPECT_EQ(drawn.first, c.drawn.first);
          EXPECT_EQ(drawn.last, c.drawn.last);
          const auto records = Flushed();
          const auto runs = form == Form::kMatched ? std::vector<std::pair<LONG, LONG>>{{0, rows}} : c.runs;
          ASSERT_EQ(records.size(), runs.size());
          const std::size_t grey_row = (static_cast<std::size_t>(width) + 3) / 4 * 4;
          for (std::size_t i = 0; i < runs.size(); ++i) {
            const auto [first, count] = runs[i];
            const auto& record = records[i];
            EXPECT_EQ(record.I32(12), 512 + first);
            EXPECT_EQ(record.I32(20), 512 + first + count);
            EXPECT_EQ(record.I32(36), count);
            EXPECT_EQ(record.I32(44), 512 + first);
            EXPECT_EQ(record.I32(52), count);
            std::vector<std::uint8_t> expected;
            for (LONG y = first; y < first + count; ++y) {
              if (form == Form::kGrey) {
                expected.insert(expected.end(), static_cast<std::size_t>(width), 0xFF);
                if (c.rows[y] == '#')
                  expected.back() = static_cast<std::uint8_t>(((0xF0 + y) * 306 + 0xFF * 601 + 0xFF * 117) >> 10);
                expected.resize(expected.size() + grey_row - width, 0);
              } else {
                expected.insert(expected.end(), row_at(y), row_at(y) + row_bytes);
              }
            }
            // Matched rows are the transform's; unmatched ones are the band's.
            if (form != Form::kMatched || !(record.bytes[3] & 0x08)) {
              EXPECT_EQ(std::vector<std::uint8_t>(record.bytes.begin() + 56, record.bytes.end()), expected);
            }
          }
          Writes() = WriteLog{};
        }
      }
    }
  }
}

TEST_F(Records, ABottomUpSourceIsSentTopRowFirst) {
  const std::vector<std::uint8_t> bits = {1, 1, 1, 0, 2, 2, 2, 0};  // bottom row first in memory
  BitmapSource source{0, 0, 1, 2, 0, 0, 1, 2, 4, bits.data() + 4, -4, nullptr};
  pdev_->machine_color = 1;
  pdev_->color = 2;
  ASSERT_NE(DListPutBitmap(pdev_, source), nullptr);
  const auto records = Flushed();
  EXPECT_EQ(std::vector<std::uint8_t>(records[0].bytes.begin() + 56, records[0].bytes.end()),
            (std::vector<std::uint8_t>{2, 2, 2, 0, 1, 1, 1, 0}));
}

TEST_F(Records, FillsCarryOneOrTwoRectangles) {
  const RECTL r{1, 2, 3, 4};
  ASSERT_NE(DListPutRectFill(channel(), r, r, 1), nullptr);
  ASSERT_NE(DListPutRectFill(channel(), r, r, 5), nullptr);
  const auto records = Flushed();
  EXPECT_EQ(records[0].bytes.size(), 40u);
  EXPECT_EQ(records[0].I32(36), 4);
  EXPECT_EQ(records[1].bytes.size(), 24u);
}

}  // namespace
}  // namespace zema::gr
