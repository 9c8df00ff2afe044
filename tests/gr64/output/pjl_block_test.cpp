// The fixed first-page block and its line writer on an instance whose channel keeps what it
// writes: the block's lines for the instance's settings, a job name cut, quoted and kept to its
// line whatever it holds, the buffer that gathers lines into frames, and the time helpers.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "../../../src/tools/zemahost/job_stream.h"
#include "../pdev_fixture.h"
#include "output/pjl_block.h"
#include "pdev/pdev_pool.h"

namespace zema::gr {
namespace {

using testing::Writes;

class PjlBlock : public testing::PdevTest {
 protected:
  void SetUp() override {
    PdevTest::SetUp();
    pdev_->char_process_level = 3;
  }
  void SetJobName(const std::string& name) {
    pdev_->job_name = static_cast<char*>(PdevPoolAllocZero(pdev_->pool, name.size() + 1));
    ASSERT_NE(pdev_->job_name, nullptr);
    std::memcpy(pdev_->job_name, name.data(), name.size());
    pdev_->job_name_length = static_cast<std::int16_t>(name.size());
  }
  std::vector<zema::stream::StreamFrame> Frames() {
    bool ok = false;
    auto frames = zema::stream::ReadFrames(Writes().bytes, &ok);
    EXPECT_TRUE(ok);
    return frames;
  }
  // The block's text; the block is one frame of job-start text.
  std::string Block() {
    Writes() = testing::WriteLog{};
    EXPECT_EQ(PjlWriteFirstPageBlock(pdev_), 1);
    const auto frames = Frames();
    EXPECT_EQ(frames.size(), 1u);
    if (frames.empty()) return "";
    EXPECT_EQ(frames[0].type, kPjlFrameType);
    return frames[0].Text();
  }
};

TEST_F(PjlBlock, TheLinesFollowTheInstancesSettings) {
  SetJobName("Quarterly report");
  EXPECT_EQ(Block(),
            "@PJL SET ICMPROCESSOR = PREPROCESSOR \r\n"
            "@PJL SET CHARCOMPRESSIONENABLE = OFF \r\n"
            "@PJL SET ENHANCEBOLDENABLE = OFF \r\n"
            "@PJL SET CHARPROCESSSPEC = SPEC3 \r\n"
            "@PJL SET JOBNAME = \"Quarterly report\" \r\n");
  struct Case {
    std::uint32_t place, compression, bold, level;
    const char* expected;
  } cases[] = {
      {1, 1, 0, 2, "ICMPROCESSOR = POSTPROCESSOR \r\n@PJL SET CHARCOMPRESSIONENABLE = ON \r\n@PJL SET ENHANCEBOLDENABLE = OFF \r\n@PJL SET CHARPROCESSSPEC = SPEC2 "},
      {7, 0, 5, 9, "ICMPROCESSOR = PREPROCESSOR \r\n@PJL SET CHARCOMPRESSIONENABLE = OFF \r\n@PJL SET ENHANCEBOLDENABLE = ON \r\n@PJL SET CHARPROCESSSPEC = SPEC1 "},
  };
  for (const Case& c : cases) {
    pdev_->hidden2_func29 = c.place;
    pdev_->hidden2_func26 = c.compression;
    pdev_->hidden2_func27 = c.bold;
    pdev_->char_process_level = c.level;
    EXPECT_NE(Block().find(c.expected), std::string::npos) << c.place;
  }
}

TEST_F(PjlBlock, AJobNameIsCutQuotedAndKeptToItsLine) {
  struct Case {
    std::string name;
    std::string line;  // the JOBNAME line, or empty for none
  } cases[] = {
      {std::string(300, 'a'), "@PJL SET JOBNAME = \"" + std::string(kPjlJobNameBytes, 'a') + "\" \r\n"},
      {"say \"hi\"", "@PJL SET JOBNAME = \"say 'hi'\" \r\n"},
      {"a\r\n@PJL SET COPIES = 99\"", "@PJL SET JOBNAME = \"a@PJL SET COPIES = 99'\" \r\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetJobName(c.name);
    const std::string block = Block();
    const auto at = block.find("@PJL SET JOBNAME");
    EXPECT_EQ(at == std::string::npos ? "" : block.substr(at), c.line);
    // Every line of the block is one well-formed command.
    static const std::regex kLine(R"(@PJL (SET|COMMENT) [A-Z]+ = ("[^"\r\n]*"|[^" \r\n]+) \r\n)");
    std::string rest = block;
    for (std::smatch m; std::regex_search(rest, m, kLine, std::regex_constants::match_continuous);) rest = m.suffix();
    EXPECT_EQ(rest, "") << block;
  }
}

TEST_F(PjlBlock, TheBufferGathersLinesIntoFramesAndAFullOneIsWrittenFirst) {
  PjlTextBuffer buffer{};
  ASSERT_EQ(PjlBufferInit(pdev_, 40, &buffer), 1);
  EXPECT_EQ(PjlPutLine(pdev_, "A", nullptr, 1, 0, &buffer, kPjlFrameType), 1);  // 17 bytes
  EXPECT_EQ(PjlPutLine(pdev_, "B", nullptr, 22, 0, &buffer, kPjlFrameType), 1);  // 35 bytes held
  EXPECT_EQ(Frames().size(), 0u) << "both held";
  EXPECT_EQ(PjlPutLine(pdev_, "C", "x", 0, kPjlText | kPjlQuoted, &buffer, kPjlFrameType), 1);
  ASSERT_EQ(Frames().size(), 1u) << "the full buffer went first";
  EXPECT_EQ(Frames()[0].Text(), "@PJL SET A = 1 \r\n@PJL SET B = 22 \r\n");
  EXPECT_EQ(PjlBufferFlush(pdev_, &buffer, kPjlFrameType), 1);
  ASSERT_EQ(Frames().size(), 2u);
  EXPECT_EQ(Frames()[1].Text(), "@PJL SET C = \"x\" \r\n");
  EXPECT_EQ(PjlBufferFlush(pdev_, &buffer, kPjlFrameType), 1) << "nothing to write";
  EXPECT_EQ(Frames().size(), 2u);
  PjlBufferFree(pdev_, &buffer);

  // Without a buffer each line is a frame; a comment line; a failed write fails the line.
  EXPECT_EQ(PjlPutLine(pdev_, "NOTE", "0x03", 0, kPjlComment | kPjlQuoted | kPjlText, nullptr, kPjlFrameType), 1);
  EXPECT_EQ(Frames().back().Text(), "@PJL COMMENT NOTE = \"0x03\" \r\n");
  Writes().fail_piece = static_cast<int>(Writes().pieces.size());
  EXPECT_EQ(PjlPutLine(pdev_, "D", nullptr, 4, 0, nullptr, kPjlFrameType), 0);
  // A value that cannot fit a line is refused, not cut into a second one.
  Writes().fail_piece = -1;
  EXPECT_EQ(PjlPutLine(pdev_, "E", std::string(500, 'e').c_str(), 0, kPjlText, nullptr, kPjlFrameType), 0);
}

TEST(PjlFormat, ZeroPaddedNumbersFillTheirWidth) {
  struct Case {
    std::uint32_t value;
    int width;
    int result;
    std::string text;
  } cases[] = {{7, 2, 1, "07"}, {42, 3, 1, "042"}, {123, 2, 0, ""}, {5, 16, 0, ""}, {0, 1, 1, "0"}};
  for (const Case& c : cases) {
    char out[20] = "##################";
    EXPECT_EQ(FormatZeroPadded(out, c.value, c.width), c.result) << c.value;
    if (c.result) {
      EXPECT_EQ(std::string(out, static_cast<std::size_t>(c.width)), c.text);
      EXPECT_EQ(out[c.width], '#') << "no terminator";
    }
  }
}

TEST(PjlFormat, TheTimeOfDayNeedsItsRoom) {
  char out[16];
  EXPECT_EQ(FormatTimeOfDay(out, 12, true), 0);
  ASSERT_EQ(FormatTimeOfDay(out, 13, true), 1);
  EXPECT_TRUE(std::regex_match(std::string(out), std::regex(R"(\d\d:\d\d:\d\d\.\d\d\d)"))) << out;
  EXPECT_EQ(FormatTimeOfDay(out, 8, false), 0);
  ASSERT_EQ(FormatTimeOfDay(out, 9, false), 1);
  EXPECT_TRUE(std::regex_match(std::string(out), std::regex(R"(\d\d:\d\d:\d\d)"))) << out;
}

}  // namespace
}  // namespace zema::gr
