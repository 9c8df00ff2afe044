#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/model_reader.h"
#include "winsim/testing.h"

namespace zema {
namespace {

// One read of the statement reader, flattened for comparison.
struct Read {
  int result;
  std::string keyword;
  std::string option;
  std::string option2;
  std::string value;
  bool operator==(const Read&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Read& r) {
  return os << "{" << r.result << " '" << r.keyword << "' '" << r.option << "' '" << r.option2 << "' '" << r.value << "'}";
}

std::vector<Read> ReadAll(std::string_view text) {
  ModelTextReader reader(text);
  ModelStatement statement;
  std::vector<Read> reads;
  for (;;) {
    int result = ModelReadStatement(statement, reader);
    reads.push_back({result, std::string(statement.keyword.view()), std::string(statement.option.view()),
                     std::string(statement.option2.view()), std::string(statement.value.view())});
    if (result != kReadStatement && result != kReadSyntax) return reads;
    if (reads.size() > 100) return reads;
  }
}

class ModelReaderTest : public ::testing::Test {
 protected:
  winsim::testing::TestMachine machine_;
};

struct ReaderCase {
  const char* name;
  std::string text;
  std::vector<Read> reads;
};

TEST_F(ModelReaderTest, CutsTextIntoStatements) {
  const ReaderCase cases[] = {
      {"four parts", "*PageValue ZPD_X IDS_A4: 600 \"1 2\"\n",
       {{0, "PageValue", "ZPD_X", "IDS_A4", "600 \"1 2\""}, {1, "", "", "", ""}}},
      {"colon right after the keyword", "*FileVersion:  9.01\n", {{0, "FileVersion", "", "", "9.01"}, {1, "", "", "", ""}}},
      {"keyword alone before the line end", "*CloseUI\n*A: 1\n",
       {{0, "CloseUI", "", "", ""}, {0, "A", "", "", "1"}, {1, "", "", "", ""}}},
      {"keyword, blank, line end is a syntax error", "*CloseUI \n*A: 1\n",
       {{3, "CloseUI", "", "", ""}, {0, "A", "", "", "1"}, {1, "", "", "", ""}}},
      {"line opening with a blank is no statement", " *A: 1\n*B: 2\n", {{0, "B", "", "", "2"}, {1, "", "", "", ""}}},
      {"comment lines are skipped even with quotes and braces", "*% a \"{ ( comment\n*B: 2\n",
       {{0, "B", "", "", "2"}, {1, "", "", "", ""}}},
      {"a brace keeps the value open over line ends", "*G: x {\n a\n b\n}\n*B: 2\n",
       {{0, "G", "", "", "x {\n a\n b\n}"}, {0, "B", "", "", "2"}, {1, "", "", "", ""}}},
      {"carriage return and line feed are two line ends", "*A: 1\r\n*B: 2\r\n",
       {{0, "A", "", "", "1"}, {0, "B", "", "", "2"}, {1, "", "", "", ""}}},
      {"parenthesis inside a quoted string is a syntax error", "*A: \"x(y\"\n*B: 2\n",
       {{3, "A", "", "", "\"x("}, {0, "B", "", "", "2"}, {1, "", "", "", ""}}},
      {"percent escapes inside quotes stay in the value", "*A: \"%(%\"%{\"\n",
       {{0, "A", "", "", "\"%(%\"%{\""}, {1, "", "", "", ""}}},
      {"percent before a line end is a syntax error", "*A: \"x%\n*B: 2\n",
       {{3, "A", "", "", "\"x%"}, {0, "B", "", "", "2"}, {1, "", "", "", ""}}},
      {"percent outside quotes is an ordinary byte", "*A: 50%\n", {{0, "A", "", "", "50%"}, {1, "", "", "", ""}}},
      {"a slash is no option character", "*OpenUI *Name/Text: PickOne\n*B: 2\n",
       {{3, "OpenUI", "*Name", "", ""}, {0, "B", "", "", "2"}, {1, "", "", "", ""}}},
      {"three options are a syntax error", "*A b c d: 1\n*B: 2\n",
       {{3, "A", "b", "c", ""}, {0, "B", "", "", "2"}, {1, "", "", "", ""}}},
      {"closing brace without an opening one", "*A: }\n*B: 2\n",
       {{3, "A", "", "", "}"}, {0, "B", "", "", "2"}, {1, "", "", "", ""}}},
      {"last statement without a line end is dropped", "*A: 1\n*B: 2", {{0, "A", "", "", "1"}, {1, "B", "", "", "2"}}},
      {"an asterisk alone is a syntax error", "*\n*B: 2\n", {{3, "", "", "", ""}, {0, "B", "", "", "2"}, {1, "", "", "", ""}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadAll(c.text), c.reads) << c.name;
  }
}

TEST_F(ModelReaderTest, InputCutOffInsideAnOpenValueIsNotAnOrdinaryEnd) {
  for (const char* text : {"*A: \"open quote\n", "*A: { open brace\n", "*A: ( open\n", "*A: \"x%"}) {
    auto reads = ReadAll(text);
    EXPECT_EQ(reads.back().result, kReadCutOff) << text;
  }
}

TEST_F(ModelReaderTest, BytesOutsideEveryClassAreNeitherKeywordNorOption) {
  for (int c = 0x80; c <= 0xFF; ++c) {
    EXPECT_FALSE(ModelIsKeywordChar(static_cast<unsigned char>(c)));
    EXPECT_FALSE(ModelIsOptionChar(static_cast<unsigned char>(c)));
    EXPECT_FALSE(ModelIsDelimiter(static_cast<unsigned char>(c)));
  }
  EXPECT_TRUE(ModelIsKeywordChar('@'));
  EXPECT_TRUE(ModelIsKeywordChar('`'));
  EXPECT_FALSE(ModelIsKeywordChar('*'));
  EXPECT_TRUE(ModelIsOptionChar('*'));
  EXPECT_TRUE(ModelIsOptionChar('='));
  EXPECT_FALSE(ModelIsOptionChar(':'));
}

// Under code page 932 a trail byte that looks like a quote, a brace or a line end belongs to
// its character; under 1252 the same bytes are what they look like.
TEST_F(ModelReaderTest, DoubleByteTrailBytesAreTakenWithTheirLeadByte) {
  // 0x81 0x7B and 0x81 0x7D are double-byte characters whose trail bytes are braces.
  const std::string text = "*A: \"\x81\x7B\x81\x7D\"\n*B: 2\n";
  winsim::MachineProfile japanese;
  japanese.ansi_code_page = 932;
  machine_.SetProfile(japanese);
  auto reads = ReadAll(text);
  ASSERT_EQ(reads.size(), 3u);
  EXPECT_EQ(reads[0], (Read{0, "A", "", "", "\"\x81\x7B\x81\x7D\""}));
  EXPECT_EQ(reads[1], (Read{0, "B", "", "", "2"}));

  machine_.SetProfile(winsim::MachineProfile{});
  reads = ReadAll(text);
  EXPECT_EQ(reads[0].result, kReadSyntax);  // the brace inside the quotes
}

TEST_F(ModelReaderTest, LeadByteAtTheEndOfAQuotedValueDoesNotSwallowTheQuote) {
  winsim::MachineProfile japanese;
  japanese.ansi_code_page = 932;
  machine_.SetProfile(japanese);
  // The lead byte takes the closing quote with it, so the value stays open to the end.
  auto reads = ReadAll("*A: \"\x81\"\n");
  EXPECT_EQ(reads.back().result, kReadCutOff);
}

// The runs of a name and of plain value bytes are scanned sixteen bytes at a time: every byte
// that ends such a run ends it wherever it falls around those steps, as a byte-by-byte reading
// of the byte classes has it.
TEST_F(ModelReaderTest, RunsEndAtTheirFirstOutsideByteWhereverItFalls) {
  for (int byte = 0; byte < 256; ++byte) {
    const auto c = static_cast<unsigned char>(byte);
    for (size_t before = 0; before <= 40; ++before) {
      std::string text(before, 'K');
      text += static_cast<char>(c);
      text += std::string(20, 'k');
      const auto* at = reinterpret_cast<const unsigned char*>(text.data());
      const size_t expected = ModelIsKeywordChar(c) ? text.size() : before;
      ASSERT_EQ(ModelKeywordRunEnd(at, at + text.size()) - at, static_cast<ptrdiff_t>(expected)) << byte << " " << before;
      // A run the end cuts short ends there.
      ASSERT_EQ(ModelKeywordRunEnd(at, at + before) - at, static_cast<ptrdiff_t>(before));
    }
  }
  // Each byte a value's quoting and nesting rules look at is seen at every offset: a missed
  // opening parenthesis would make its closing one a syntax error, a missed quote would leave
  // the value open.
  for (const char* pair : {"()", "{}", "\"\""}) {
    for (size_t before = 0; before <= 40; ++before) {
      const std::string value = std::string(before, 'v') + pair[0] + std::string(before % 19, 'w') + pair[1] + "tail";
      const auto reads = ReadAll("*Key: " + value + "\n");
      ASSERT_EQ(reads.size(), 2u) << value;
      EXPECT_EQ(reads[0], (Read{kReadStatement, "Key", "", "", value}));
    }
  }
}

TEST_F(ModelReaderTest, BuffersGrowPastTheirFirstStepAndStayTerminated) {
  std::string long_value(3000, 'x');
  auto reads = ReadAll("*A: " + long_value + "\n");
  EXPECT_EQ(reads[0], (Read{0, "A", "", "", long_value}));

  TokenBuffer buffer;
  for (int i = 0; i < 2500; ++i) ASSERT_EQ(buffer.Push('y'), 0);
  EXPECT_EQ(buffer.capacity(), 3u * TokenBuffer::kStep);
  buffer.Clear();
  EXPECT_STREQ(buffer.c_str(), "");
}

// Short runs are copied with word loads and stores that may overlap: every length around the
// word sizes lands exactly, after whatever the part held, and the part stays terminated.
TEST_F(ModelReaderTest, RunsOfEveryShortLengthAppendExactly) {
  std::string source;
  for (int i = 0; i < 40; ++i) source += static_cast<char>('a' + i % 26);
  for (uint32_t before = 0; before <= 9; ++before) {
    for (uint32_t length = 0; length <= 33; ++length) {
      TokenBuffer buffer;
      ASSERT_EQ(buffer.Append(source.data() + 1, before), 0);
      ASSERT_EQ(buffer.Append(source.data() + 3, length), 0);
      EXPECT_EQ(buffer.view(), source.substr(1, before) + source.substr(3, length)) << before << " + " << length;
      EXPECT_EQ(buffer.c_str()[buffer.size()], '\0');
    }
  }
}

TEST_F(ModelReaderTest, APartLargerThanAnyModelNeedsCountsAsMemoryRunningOut) {
  std::string value(TokenBuffer::kMaxCapacity + 10, 'x');
  auto reads = ReadAll("*A: " + value + "\n");
  EXPECT_EQ(reads.back().result, kReadNoMemory);
}

}  // namespace
}  // namespace zema
