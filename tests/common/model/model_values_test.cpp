/*
 * Checks the low-level scanners for model text, both in what they return and in where they leave
 * the input. The scanner tests load a text through Buffer and then call the quoted, token or
 * number scanner on it. Successive calls share the buffer's read position, so their order matters,
 * and the stop byte tells which byte ended a scan. The remaining tests pass plain values straight
 * to the lenient number and character helpers.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/model_values.h"
#include "winsim/testing.h"

namespace zema {
namespace {

TokenBuffer Buffer(std::string_view text) {
  TokenBuffer buffer;
  // EXPECT, not ASSERT: a fatal assertion needs a function returning void.
  for (char c : text) EXPECT_EQ(buffer.Push(c), 0);
  return buffer;
}

struct QuotedCase {
  const char* text;
  const char* decoded;  // null: no text at all
  unsigned char stop;
};

TEST(ModelValues, QuotedStringsDecodeEscapesHexAndLineEnds) {
  const QuotedCase cases[] = {
      {"\"a<1B 45>%<b\"", "a\x1B\x45<b", 0},
      {"\"a<1 B>\"", "a", 0},
      {"\"two\nlines\r\n\"", "twolines", 0},
      {"\"\"", nullptr, 0},
      {"  \"x%\"y\" rest", "x\"y", ' '},
      {"\"%{%(%%\"", "{(%", 0},
      {"\"<4a4B>\"", "JK", 0},
      {"\"<41>run after a hex pair%%run after a percent\nrun after a line end\"",
       "Arun after a hex pair%run after a percent" "run after a line end", 0},
      {"\"open to the end", "open to the end", 0},
      {"no quote at all", nullptr, 0},
  };
  for (const auto& c : cases) {
    TokenBuffer buffer = Buffer(c.text);
    // 0xEE matches no row's expected stop, so a decoder that leaves stop unwritten is caught.
    unsigned char stop = 0xEE;
    ModelText text = ModelTakeQuoted(buffer, &stop);
    if (c.decoded == nullptr) {
      EXPECT_FALSE(text.has_value()) << c.text;
    } else {
      ASSERT_TRUE(text.has_value()) << c.text;
      EXPECT_EQ(*text, c.decoded) << c.text;
      EXPECT_EQ(stop, c.stop) << c.text;
    }
  }
}

TEST(ModelValues, TakeQuotedMovesPastTheClosingQuote) {
  TokenBuffer buffer = Buffer("{ \"first\" \"second\" }");
  EXPECT_EQ(ModelTakeQuoted(buffer), "first");
  EXPECT_EQ(ModelTakeQuoted(buffer), "second");
  // Only " }" is left, so the search for a quote runs to the end and uses up the buffer.
  EXPECT_FALSE(ModelTakeQuoted(buffer).has_value());
  EXPECT_EQ(buffer.peek(), 0);
}

TEST(ModelValues, TokensConsumeTheByteThatEndsThem) {
  TokenBuffer buffer = Buffer("  *Name:rest|x {y");
  unsigned char stop = 0;
  EXPECT_STREQ(ModelNextToken(buffer, &stop), "Name");
  EXPECT_EQ(stop, ':');
  EXPECT_STREQ(ModelNextToken(buffer, &stop), "rest");
  EXPECT_EQ(stop, '|');
  EXPECT_STREQ(ModelNextToken(buffer, &stop), "x");
  EXPECT_EQ(stop, ' ');
  // The blank after "x" was already consumed, so the brace ends a token of no characters: an empty
  // string, whereas the end of input gives null.
  EXPECT_STREQ(ModelNextToken(buffer, &stop), "");
  EXPECT_EQ(stop, '{');
  EXPECT_STREQ(ModelNextToken(buffer, &stop), "y");
  EXPECT_EQ(stop, 0);
  EXPECT_EQ(ModelNextToken(buffer, &stop), nullptr);
}

TEST(ModelValues, NumbersLeaveTheirStopByteUnread) {
  TokenBuffer buffer = Buffer(" -12,34\"x");
  unsigned char stop = 0;
  EXPECT_EQ(ModelNextNumber(buffer, &stop), -12);
  EXPECT_EQ(stop, ',');
  EXPECT_EQ(ModelNextNumber(buffer, &stop), 0);  // no number at the comma: no move
  EXPECT_EQ(stop, ',');
  // The caller has to step over the comma itself; without this the next call would stop there
  // again.
  ++buffer.pos;
  EXPECT_EQ(ModelNextNumber(buffer, &stop), 34);
  EXPECT_EQ(stop, '"');
}

TEST(ModelValues, LenientStatementNumbers) {
  // Letters before or between digits are passed over ("1x2" gives 12), while '=' and a blank end
  // the number.
  const std::pair<const char*, int32_t> cases[] = {
      {"12", 12}, {"12=Name", 12}, {"Judge7x", 7}, {"1x2", 12}, {"-5", -5}, {"", 0}, {"3 4", 3}, {"=9", 0},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(ModelParseSignedNumber(text), value) << text;
}

TEST(ModelValues, HexDigitsAndCharacterTests) {
  EXPECT_EQ(ModelHexDigit('0'), 0);
  EXPECT_EQ(ModelHexDigit('f'), 15);
  EXPECT_EQ(ModelHexDigit('C'), 12);
  EXPECT_TRUE(SysIsAllDigits(""));
  EXPECT_TRUE(SysIsAllDigits("0123"));
  EXPECT_FALSE(SysIsAllDigits("12a"));
  EXPECT_TRUE(SysIsAlphanumeric("Ab9"));
  EXPECT_FALSE(SysIsAlphanumeric("A_b"));
}

// Double-byte text in a quoted string survives decoding and converts from code page 932.
TEST(ModelValues, DoubleByteQuotedTextConvertsFromTheMachineCodePage) {
  winsim::MachineProfile japanese;
  // The trail bytes 0x65, 0x58 and 0x67 are also ASCII letters, so the result depends on
  // converting with 932.
  japanese.ansi_code_page = 932;
  winsim::testing::TestMachine machine(japanese);
  // "\x83\x65\x83\x58\x83\x67" is katakana "te su to" in code page 932.
  TokenBuffer buffer = Buffer("\"\x83\x65\x83\x58\x83\x67\"");
  auto wide = ModelTakeQuotedWide(buffer);
  ASSERT_TRUE(wide.has_value());
  EXPECT_EQ(*wide, u"\u30C6\u30B9\u30C8");
}

}  // namespace
}  // namespace zema
