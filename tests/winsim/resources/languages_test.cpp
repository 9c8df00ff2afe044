// Which language of a resource the system picks, and strings in the double-byte code page.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "standins.h"
#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

using winsim_test::FixtureLibrary;

// Checks resource lookups in a fixture library under simulated machines with different interface
// languages. A test sets up a machine first, because lookups without an explicit language depend
// on its profile, and then compares handles or loaded text. Neutral requests fall back from one
// language to another, while explicit ones don't. The last tests compare raw data with its source
// file and cut Japanese text in a double-byte code page.
const char16_t kJapanese[] = u"\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8";

winsim::MachineProfile WithUiLanguage(LANGID language) {
  winsim::MachineProfile profile;
  profile.ui_language = language;
  return profile;
}

// The string is built from the returned length, so a missing id, which gives 0, becomes an empty
// string and the buffer isn't read.
std::u16string LoadText(UINT id) {
  WCHAR buffer[64];
  int length = LoadStringW(FixtureLibrary(), id, buffer, 64);
  return std::u16string(buffer, length);
}

TEST(ResourceLanguages, TheUserInterfaceLanguageChoosesTheStringBlock) {
  struct Case {
    LANGID ui_language;
    const char16_t* text;
  };
  for (const Case& c : {Case{0x0409, u"English"}, Case{0x0411, kJapanese},
                        Case{0x040C, u"English"},    // no French block: US English
                        Case{0x0809, u"English"}}) {  // British English is not US English, then US English
    // Made anew for each case and destroyed at the end of the pass, so no language carries over to
    // the next.
    winsim::testing::TestMachine machine(WithUiLanguage(c.ui_language));
    EXPECT_EQ(LoadText(1), c.text) << std::hex << c.ui_language;
    // A block is chosen whole: id 2 lives only in the English block.
    EXPECT_EQ(LoadText(2), c.ui_language == 0x0411 ? u"" : u"Only in English") << std::hex << c.ui_language;
    // Strings come in blocks of 16, numbered id / 16 + 1. Id 40 is in block 3, so its language is
    // chosen apart from that of ids 1 and 2 in block 1.
    EXPECT_EQ(LoadText(40), u"Neutral") << std::hex << c.ui_language;
  }
}

TEST(ResourceLanguages, AnExplicitLanguageFindsOnlyItself) {
  winsim::testing::TestMachine machine;
  const LPCWSTR block = MAKEINTRESOURCEW(1);
  HRSRC japanese = FindResourceExW(FixtureLibrary(), RT_STRING, block, 0x0411);
  HRSRC english = FindResourceExW(FixtureLibrary(), RT_STRING, block, 0x0409);
  ASSERT_NE(japanese, nullptr);
  ASSERT_NE(english, nullptr);
  EXPECT_NE(japanese, english);
  EXPECT_EQ(FindResourceW(FixtureLibrary(), block, RT_STRING), english);
  SetLastError(0);
  EXPECT_EQ(FindResourceExW(FixtureLibrary(), RT_STRING, block, 0x040C), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_LANG_NOT_FOUND));
}

TEST(ResourceLanguages, ANeutralRequestTakesAnyLanguageLast) {
  winsim::testing::TestMachine machine;
  HRSRC german_only = FindResourceW(FixtureLibrary(), MAKEINTRESOURCEW(6), RT_RCDATA);
  EXPECT_NE(german_only, nullptr);
  EXPECT_EQ(FindResourceExW(FixtureLibrary(), RT_RCDATA, MAKEINTRESOURCEW(6), 0x0407), german_only);
  // The German data exists, but an explicit request for US English doesn't fall back to it.
  EXPECT_EQ(FindResourceExW(FixtureLibrary(), RT_RCDATA, MAKEINTRESOURCEW(6), 0x0409), nullptr);
}

TEST(RawData, KeepsTheFileBytes) {
  std::ifstream file(WINSIM_RESOURCE_FIXTURE_DIR "/data.bin", std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration. A file that can't
  // be opened gives an empty string, which the next line catches.
  const std::string expected((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(expected.empty());
  HRSRC info = FindResourceW(FixtureLibrary(), MAKEINTRESOURCEW(5), RT_RCDATA);
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(SizeofResource(FixtureLibrary(), info), expected.size());
  const void* data = LockResource(LoadResource(FixtureLibrary(), info));
  EXPECT_EQ(std::memcmp(data, expected.data(), expected.size()), 0);
}

TEST(LoadStringA, TruncationKeepsDoubleByteCharactersWhole) {
  winsim::MachineProfile japanese = WithUiLanguage(0x0411);
  japanese.ansi_code_page = 932;
  winsim::testing::TestMachine machine(japanese);
  char buffer[32];
  // Eight characters of two bytes each make 16; the terminator isn't counted.
  EXPECT_EQ(LoadStringA(FixtureLibrary(), 1, buffer, sizeof buffer), 16);
  EXPECT_EQ(std::strlen(buffer), 16u);
  // Six bytes leave room for five: two characters of two bytes, not half of a third.
  EXPECT_EQ(LoadStringA(FixtureLibrary(), 1, buffer, 6), 4);
  EXPECT_EQ(std::string(buffer), std::string("\x93\xfa\x96\x7b"));
}

}  // namespace
