// A machine with the double-byte code page: trail bytes that look like INI syntax stay part of
// their character, and an ANSI answer never ends in half a character.
#include <gtest/gtest.h>

#include "profile_test_util.h"

namespace {

using namespace profile_test;
using winsim::testing::TestMachine;

winsim::MachineProfile Japanese() {
  winsim::MachineProfile profile;
  profile.ansi_code_page = 932;
  profile.locale = 0x0411;
  return profile;
}

// "[表‐]" has ']' (0x5D) as the trail byte of its second character and '\' (0x5C) as the trail
// byte of its first; the key "ソ" ends in 0x5C and the value "ー表" has '[' (0x5B) as a trail byte.
constexpr char kSection[] = "\x95\x5C\x81\x5D";
constexpr char kKey[] = "\x83\x5C";
constexpr char kValue[] = "\x81\x5B\x95\x5C";
constexpr char16_t kWideSection[] = u"\u8868\u2010";
constexpr char16_t kWideKey[] = u"\u30BD";
constexpr char16_t kWideValue[] = u"\u30FC\u8868";

TEST(ProfileDoubleByte, TrailBytesAreNotSyntax) {
  TestMachine machine(Japanese());
  WriteHostFile(IniHostPath(machine), std::string("[") + kSection + "]\r\n" + kKey + "=" + kValue + "\r\n");
  char out[16];
  EXPECT_EQ(GetPrivateProfileStringA(kSection, kKey, "", out, sizeof out, "C:\\Windows\\test.ini"), 4u);
  EXPECT_STREQ(out, kValue);
  WCHAR wide[16];
  EXPECT_EQ(GetPrivateProfileStringW(kWideSection, kWideKey, u"", wide, 16, kIniPath), 2u);
  EXPECT_EQ(std::u16string_view(wide), kWideValue);
  EXPECT_EQ(GetPrivateProfileSectionNamesW(wide, 16, kIniPath), 3u);
  EXPECT_EQ(std::u16string_view(wide), kWideSection);
}

TEST(ProfileDoubleByte, WritesInTheCodePageAndReplacesInPlace) {
  TestMachine machine(Japanese());
  ASSERT_TRUE(WritePrivateProfileStringA(kSection, kKey, "old", "C:\\Windows\\test.ini"));
  ASSERT_TRUE(WritePrivateProfileStringW(kWideSection, kWideKey, kWideValue, kIniPath));
  EXPECT_EQ(ReadHostFile(IniHostPath(machine)), std::string("[") + kSection + "]\r\n" + kKey + "=" + kValue + "\r\n");
}

TEST(ProfileDoubleByte, AnsiAnswerNeverEndsInHalfACharacter) {
  TestMachine machine(Japanese());
  WriteHostFile(IniHostPath(machine), std::string("[S]\r\nk=") + kValue + "\r\n");
  char out[8] = "#######";
  // Room for three bytes: the second character would need a fourth.
  EXPECT_EQ(GetPrivateProfileStringA("S", "k", "", out, 4, "C:\\Windows\\test.ini"), 2u);
  EXPECT_STREQ(out, "\x81\x5B");
}

}  // namespace
