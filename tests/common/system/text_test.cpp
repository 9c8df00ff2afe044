// Text conversion between the ANSI code page and UTF-16 into fixed-width fields.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "system/services.h"
#include "winsim/testing.h"

namespace zema {
namespace {

struct AnsiToWideCase {
  const char* text;
  int size;
  std::u16string expected;
};

TEST(SysText, AnsiToWideKeepsAtMostSizeCharactersWithATerminator) {
  winsim::testing::TestMachine machine;
  const AnsiToWideCase cases[] = {
      {"abcdef", 3, u"ab"},      // cut: the last character of the buffer is the terminator
      {"abc", 4, u"abc"},        // fits exactly
      {"abc", 0, u"abc"},        // no size: the text's length plus one
      {"abc", -5, u"abc"},
      {"caf\xE9", 8, u"caf\u00E9"},  // through the machine's code page
  };
  for (const auto& c : cases) {
    char16_t buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    SysAnsiToWide(buffer, c.text, c.size);
    EXPECT_EQ(std::u16string(buffer), c.expected) << c.text << " " << c.size;
  }
}

struct WideToAnsiCase {
  const char16_t* text;
  int size;
  std::string bytes;  // the `size` bytes written, then an untouched '#'
};

TEST(SysText, WideToAnsiFillsFixedWidthFieldsWithoutATerminatorWhenFull) {
  winsim::testing::TestMachine machine;
  const std::u16string long_text(3000, u'x');  // longer than any item's text
  const WideToAnsiCase cases[] = {
      {u"abcd", 4, std::string("abcd#", 5)},
      {long_text.c_str(), 6, std::string("xxxxxx#", 7)},
      {u"abcd", 5, std::string("abcd\0#", 6)},
      {u"abcdef", 4, std::string("abcd#", 5)},
      {u"ab", 6, std::string("ab\0\0\0\0#", 7)},  // the rest of the field is zero-filled
      {u"ab", 0, std::string("ab\0#", 4)},        // no size: the text's length plus one
  };
  for (const auto& c : cases) {
    char buffer[16];
    std::memset(buffer, '#', sizeof(buffer));
    SysWideToAnsi(buffer, c.text, c.size);
    EXPECT_EQ(std::string(buffer, c.bytes.size()), c.bytes) << c.size;
  }
}

TEST(SysText, WideToAnsiNeverSplitsADoubleByteCharacter) {
  winsim::MachineProfile profile;
  profile.ansi_code_page = 932;
  winsim::testing::TestMachine machine(profile);
  char buffer[4];
  std::memset(buffer, '#', sizeof(buffer));
  SysWideToAnsi(buffer, u"a\u3042", 2);  // 'a' and a two-byte hiragana: only 'a' fits
  EXPECT_EQ(std::string(buffer, 3), std::string("a\0#", 3));
  SysWideToAnsi(buffer, u"a\u3042", 3);
  EXPECT_EQ(std::string(buffer, 3), std::string("a\x82\xA0", 3));
}

// Under code page 932 a text cut at a byte limit may end in the lead byte of a character whose
// trail byte was cut off: that byte is dropped, never read as a replacement character. A whole
// double-byte character at the end, or a single-byte katakana (0xA1-0xDF, no lead byte), stays.
TEST(SysText, AnsiToWideDropsALeadByteWithoutItsTrailByte) {
  winsim::MachineProfile profile;
  profile.ansi_code_page = 932;
  winsim::testing::TestMachine machine(profile);
  const struct {
    const char* text;
    std::u16string expected;
  } cases[] = {
      {"ab\x82", u"ab"},
      {"\x82", u""},
      {"a\x82\xA0", u"a\u3042"},
      {"a\x82\xA0\x82", u"a\u3042"},
      {"a\xB1", u"a\uFF71"},
  };
  for (const auto& c : cases) {
    char16_t buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    SysAnsiToWide(buffer, c.text, 16);
    EXPECT_EQ(std::u16string(buffer), c.expected) << c.text;
    EXPECT_EQ(SysAnsiToWideText(c.text), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace zema
