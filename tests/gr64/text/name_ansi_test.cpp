// Font names to ANSI bytes on the Western and the Japanese code page: ASCII as it is, the
// Windows-1252 row unless its byte would start a Shift-JIS pair, the rest through the code page,
// and never half a double-byte character at the end of the room.
#include <gtest/gtest.h>

#include <string>

#include "text/name_ansi.h"
#include "winsim/testing.h"

namespace zema::gr {
namespace {

std::string Convert(const std::u16string& name, std::uint32_t room = kNameFieldSize,
                    std::uint32_t limit = kAnsiNameLimit) {
  std::string out(room, '\x7f');
  const std::uint32_t n = TextNameToAnsi(out.data(), room, name.c_str(), static_cast<std::uint32_t>(name.size()), limit);
  EXPECT_EQ(out[n], '\0');
  return out.substr(0, n);
}

winsim::MachineProfile CodePage(UINT code_page) {
  winsim::MachineProfile profile;
  profile.ansi_code_page = code_page;
  return profile;
}

TEST(TextNameToAnsi, ConvertsByTheMachinesCodePage) {
  struct Case {
    const char* what;
    UINT code_page;
    std::u16string name;
    std::string bytes;
  };
  const Case cases[] = {
      {"ASCII as it is", 1252, u"Arial", "Arial"},
      {"a row character whose byte is no lead byte", 932, u"\u0080x", "\x80x"},
      {"a left quote goes through the code page on 932", 932, u"a\u2018", "a\x81\x65"},
      {"a left quote is its row byte on 1252", 1252, u"a\u2018", "a\x91"},
      {"the printer's Mincho", 932, u"明朝", "\x96\xbe\x92\xa9"},
      {"half-width katakana stay single bytes", 932, u"ｺﾞｼｯｸ", "\xba\xde\xbc\xaf\xb8"},
      {"a character the code page lacks", 1252, u"明", "?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    winsim::testing::TestMachine machine(CodePage(c.code_page));
    EXPECT_EQ(Convert(c.name), c.bytes);
  }
}

TEST(TextNameToAnsi, StopsAtTheLimitAndNeverSplitsACharacter) {
  winsim::testing::TestMachine machine(CodePage(932));
  EXPECT_EQ(Convert(std::u16string(300, u'a')).size(), kAnsiNameLimit);
  EXPECT_EQ(Convert(std::u16string(300, u'a'), kNameFieldSize, kNameFieldSize).size(), kNameFieldSize - 1);
  // Room for the zero and three bytes: one pair fits, the second would be cut in half.
  EXPECT_EQ(Convert(u"明朝", 4), "\x96\xbe");
  EXPECT_EQ(Convert(u"ab", 1), "");
  // The wide name ends at its zero unit even when more units are given.
  const char16_t with_zero[] = u"ab\0cd";
  char out[8];
  EXPECT_EQ(TextNameToAnsi(out, sizeof out, with_zero, 5, kAnsiNameLimit), 2u);
}

TEST(TextWideCopy, CutsToTheRoomAndEndsWithZero) {
  char16_t out[4];
  EXPECT_EQ(TextWideCopy(u"abcdef", out, 4), 3u);
  EXPECT_EQ(std::u16string(out), u"abc");
  EXPECT_EQ(TextWideLength(u"abcdef", 100), 6u);
  EXPECT_EQ(TextWideLength(u"abcdef", 2), 2u);
}

}  // namespace
}  // namespace zema::gr
