// The line grammar read from other applications, the written form, and the growable buffer.
#include <gtest/gtest.h>

#include <string>

#include "pjl/pjl_line.h"
#include "pjl/pjl_text_buffer.h"

namespace zema {
namespace {

// Holds one parse with its tokens copied out. A positive result is the count of bytes the line
// took, 0 means the text ended, and -1 means a malformed line.
struct Parsed {
  int result;
  std::string keyword, value;
};

Parsed Parse(const std::string& text) {
  PjlToken keyword, value;
  const int result = PjlParseLine(text.c_str(), &keyword, &value);
  return {result, std::string(keyword.View()), std::string(value.View())};
}

// The byte count runs from the start of the text through the CR LF, leading blanks included, so a
// caller can step to the next line by adding it. The written form gives 4+1+3+1+4+1+1+1+3+1+2 =
// 22.
TEST(PjlLineTest, ReadsLinesOfTheGrammar) {
  const struct {
    const char* what;
    std::string text;
    int used;
    const char* keyword;
    const char* value;
  } cases[] = {
      {"the written form", "@PJL SET TRAY = ALL \r\n", 22, "TRAY", "ALL"},
      {"blanks before the prefix and the line end", " \t@PJL SET TRAY = ALL \t \r\n", 26, "TRAY", "ALL"},
      {"no blank inside the prefix", "@PJLSET TRAY = ALL\r\n", 20, "TRAY", "ALL"},
      {"SET straight before the keyword", "@PJL SETTRAY = ALL\r\n", 20, "TRAY", "ALL"},
      {"= straight before the value", "@PJL SET TRAY =ALL\r\n", 20, "TRAY", "ALL"},
      {"an empty value", "@PJL SET TRAY = \r\n", 18, "TRAY", ""},
      {"only the first line is read", "@PJL SET A = 1\r\n@PJL SET B = 2\r\n", 16, "A", "1"},
      {"a token of 271 bytes", "@PJL SET K = " + std::string(271, 'v') + "\r\n", 286, "K",
       nullptr},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Parse(c.text);
    EXPECT_EQ(parsed.result, c.used) << c.what;
    EXPECT_EQ(parsed.keyword, c.keyword) << c.what;
    // A null value in the table stands for the 271 v's. That row uses 13 bytes up to the value,
    // 271 for it and 2 for the line end, which makes 286.
    EXPECT_EQ(parsed.value, c.value ? std::string(c.value) : std::string(271, 'v')) << c.what;
  }
}

// Blanks with nothing after them count as the end, not as a line: the result is 0, not the number
// of blanks, so a loop over lines can tell a clean end from the -1 of a bad line.
TEST(PjlLineTest, EndOfTextIsNotALine) {
  EXPECT_EQ(Parse("").result, 0);
  EXPECT_EQ(Parse(" \t  ").result, 0);
}

// The blank before the equals sign is required, while the one after it is optional. A value of 272
// bytes is one more than the longest value accepted above.
TEST(PjlLineTest, RefusesMalformedAndOverlongLines) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"= straight after the keyword", "@PJL SET TRAY= ALL\r\n"},
      {"the prefix in lower case", "@pjl set TRAY = ALL\r\n"},
      {"SET in lower case", "@PJL set TRAY = ALL\r\n"},
      {"an empty line", "\r\n"},
      {"a line end of LF alone", "@PJL SET TRAY = ALL\n"},
      {"a line end of CR alone", "@PJL SET TRAY = ALL\r"},
      {"no line end", "@PJL SET TRAY = ALL"},
      {"no equals sign", "@PJL SET TRAY ALL\r\n"},
      {"two words in the value", "@PJL SET MEMORYSIZE = 128 MB\r\n"},
      {"no keyword", "@PJL SET \r\n"},
      {"another command", "@PJL JOB\r\n"},
      {"a keyword of 272 bytes", "@PJL SET " + std::string(272, 'K') + " = 1\r\n"},
      {"a value of 272 bytes", "@PJL SET K = " + std::string(272, 'v') + "\r\n"},
      {"a value far beyond any buffer", "@PJL SET K = " + std::string(100000, 'v') + "\r\n"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Parse(c.text);
    EXPECT_EQ(parsed.result, -1) << c.what;
    // Both tokens must come back empty even when the keyword was read before the fault, as with
    // MEMORYSIZE in front of "128 MB".
    EXPECT_EQ(parsed.keyword, "") << c.what;
    EXPECT_EQ(parsed.value, "") << c.what;
  }
}

TEST(PjlLineTest, TwoLineEndsInARowMakeTheSecondLineMalformed) {
  const std::string text = "@PJL SET TRAY = ALL\r\n\r\n";
  const Parsed first = Parse(text);
  ASSERT_EQ(first.result, 21);
  // The first line takes 21 bytes, which leaves only CR LF. That is a line without a command, so
  // it gives -1 and not the 0 of an ended text.
  EXPECT_EQ(Parse(text.substr(21)).result, -1);
}

// The search goes line by line from the start and stops at the first match, so A4 wins over the
// later A3.
TEST(PjlLineTest, FindsTheFirstLineOfAKeywordUpToALineThatDoesNotParse) {
  PjlToken value;
  const char* text = "@PJL SET TRAY = ALL\r\n@PJL SET PAPER = A4\r\n@PJL SET PAPER = A3\r\n";
  EXPECT_TRUE(PjlFindValue(text, "PAPER", &value));
  EXPECT_EQ(value.View(), "A4");
  // Keywords are compared with case. The token still holds A4 from the search before, so a miss
  // has to empty it.
  EXPECT_FALSE(PjlFindValue(text, "paper", &value));
  EXPECT_EQ(value.View(), "");
  // A PAPER line without its line end is malformed: nothing is found.
  EXPECT_FALSE(PjlFindValue("@PJL SET TRAY = ALL\r\n@PJL SET PAPER = A4", "PAPER", &value));
  // The TRAY line lacks the blank before its equals sign, which ends the search before the
  // well-formed PAPER line is reached.
  EXPECT_FALSE(PjlFindValue("@PJL SET TRAY= ALL\r\n@PJL SET PAPER = A4\r\n", "PAPER", &value));
  // An empty value is still a line that holds the keyword.
  EXPECT_TRUE(PjlFindValue("@PJL SET PAPER = \r\n", "PAPER", &value));
}

TEST(PjlLineTest, WrittenLinesStayOnOneLineWithTheirQuotesClosed) {
  PjlTextBuffer buffer;
  ASSERT_EQ(buffer.Start(), 0);
  ASSERT_EQ(PjlWriteLine(buffer, "TRAY", "ALL"), 0);
  EXPECT_EQ(buffer.View(), "@PJL SET TRAY = ALL \r\n");
  buffer.Truncate(0);
  // The double quote becomes an apostrophe, and CR, LF and the 0x01 byte are dropped, so the rest
  // of the value joins up behind a'b.
  ASSERT_EQ(PjlWriteLine(buffer, "USERCODE", "a\"b\r\n@PJL SET X = 1\x01"), 0);
  EXPECT_EQ(buffer.View(), "@PJL SET USERCODE = a'b@PJL SET X = 1 \r\n");
  // The caller's text cannot start a line of its own.
  EXPECT_EQ(std::string(buffer.View()).find('\n'), buffer.View().size() - 1);
}

TEST(PjlLineTest, TheBufferGrowsInStepsAndKeepsWhatWasWritten) {
  PjlTextBuffer buffer;
  ASSERT_EQ(buffer.Start(), 0);
  EXPECT_EQ(buffer.capacity, 4096);
  std::string expected;
  // Each line is 21 bytes plus the digits of its number: 300 * 21 + 10 + 180 + 600 = 7090 bytes,
  // which forces growth beyond the first 4096.
  for (int i = 0; i < 300; ++i) {
    const std::string value = std::to_string(i);
    ASSERT_EQ(PjlWriteLine(buffer, "COPIES", value), 0);
    expected += "@PJL SET COPIES = " + value + " \r\n";
  }
  EXPECT_GT(buffer.length, 4096);
  EXPECT_EQ(buffer.capacity % 4096, 0);
  EXPECT_EQ(buffer.View(), expected);
  // The buffer keeps a NUL just behind the text, and length does not count it.
  EXPECT_EQ(buffer.bytes[buffer.length], '\0');
  // A list: texts with their NULs counted, ended by one more NUL.
  buffer.Truncate(0);
  ASSERT_EQ(buffer.Append("UPPER"), 0);
  // Counts the NUL that Append left behind the text, so that the next Append writes after it and
  // not over it.
  buffer.length += 1;
  ASSERT_EQ(buffer.Append("LOWER"), 0);
  buffer.length += 1;
  ASSERT_EQ(buffer.AppendByte('\0'), 0);
  // The length is given because a view made from the literal alone would end at its first NUL:
  // 5+1+5+1+1 = 13.
  EXPECT_EQ(buffer.View(), std::string_view("UPPER\0LOWER\0\0", 13));
  // A request for 2^40 bytes is refused, and what was already written must survive the refusal.
  EXPECT_EQ(buffer.Reserve(int64_t{1} << 40), -1);
  EXPECT_EQ(buffer.View(), std::string_view("UPPER\0LOWER\0\0", 13));
  buffer.Free();
  EXPECT_EQ(buffer.capacity, 0);
  EXPECT_EQ(buffer.length, 0);
}

}  // namespace
}  // namespace zema
