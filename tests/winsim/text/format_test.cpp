// wsprintf: the conversions, flags, width and precision, and the 1024-character limit.
#include <gtest/gtest.h>

#include <string>

#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

using winsim::testing::TestMachine;

// One argument per row: an integer, a wide string or a narrow string.
struct FormatCase {
  const char* name;
  const char16_t* format;
  // Selects which of the two fields below is passed; the other is ignored.
  enum { Int, Wide, Narrow } kind;
  int number;
  // Holds either a wide or a narrow string. The format decides how it is read, so the two must
  // agree.
  const void* text;
  std::u16string expected;
};

class WideFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(WideFormat, Formats) {
  const auto& c = GetParam();
  TestMachine machine;
  // The call takes no buffer size. Its output never exceeds 1024 characters with the terminator,
  // so 1100 is enough for every row.
  WCHAR out[1100];
  // Arguments of a variadic call are not converted to what the format expects, and an int and a
  // pointer can differ in size. Each kind therefore needs a call of its own.
  int n = c.kind == FormatCase::Int ? wsprintfW(out, c.format, c.number) : wsprintfW(out, c.format, c.text);
  EXPECT_EQ(std::u16string(out), c.expected);
  // The returned count leaves out the terminator.
  EXPECT_EQ(n, static_cast<int>(c.expected.size()));
}

const char16_t kWideAbc[] = u"abc";
const char kNarrow[] = "n\xe9";  // é in 1252

// Width covers the whole field: %05d of -42 puts the zeros after the sign and gives -0042, and
// %#010x of 255 counts the 0x, leaving eight digits. Precision counts digits only, so %.3d of 7 is
// 007. The minus flag cancels zero padding. A zero gets no 0x prefix, an unknown type prints its
// own letter without the percent sign, and a percent sign at the end vanishes.
INSTANTIATE_TEST_SUITE_P(
    Cases, WideFormat,
    ::testing::Values(
        FormatCase{"Decimal", u"[%d]", FormatCase::Int, -42, nullptr, u"[-42]"},
        FormatCase{"DecimalI", u"%i", FormatCase::Int, 7, nullptr, u"7"},
        FormatCase{"LongDecimal", u"%ld", FormatCase::Int, -7, nullptr, u"-7"},
        FormatCase{"LongDecimalI", u"%li", FormatCase::Int, -8, nullptr, u"-8"},
        FormatCase{"UnsignedOfNegative", u"%u", FormatCase::Int, -1, nullptr, u"4294967295"},
        FormatCase{"LongUnsigned", u"%lu", FormatCase::Int, 123, nullptr, u"123"},
        FormatCase{"Width", u"[%5d]", FormatCase::Int, 42, nullptr, u"[   42]"},
        FormatCase{"LeftAligned", u"[%-5d]", FormatCase::Int, 42, nullptr, u"[42   ]"},
        FormatCase{"ZeroPaddedKeepsTheSignFirst", u"[%05d]", FormatCase::Int, -42, nullptr, u"[-0042]"},
        FormatCase{"PrecisionIsMinimumDigits", u"[%.3d]", FormatCase::Int, 7, nullptr, u"[007]"},
        FormatCase{"LeftBeatsZero", u"[%-05d]", FormatCase::Int, 7, nullptr, u"[7    ]"},
        FormatCase{"Hex", u"%x", FormatCase::Int, 0xBEEF, nullptr, u"beef"},
        FormatCase{"UpperHex", u"%X", FormatCase::Int, 0xBEEF, nullptr, u"BEEF"},
        FormatCase{"LongHexZeroPadded", u"%08lx", FormatCase::Int, 0xBEEF, nullptr, u"0000beef"},
        FormatCase{"AlternateHex", u"%#x", FormatCase::Int, 255, nullptr, u"0xff"},
        FormatCase{"AlternateUpperHex", u"%#X", FormatCase::Int, 255, nullptr, u"0XFF"},
        FormatCase{"AlternateZeroHasNoPrefix", u"%#x", FormatCase::Int, 0, nullptr, u"0"},
        FormatCase{"AlternateZeroPaddedAfterPrefix", u"%#010x", FormatCase::Int, 255, nullptr, u"0x000000ff"},
        FormatCase{"Character", u"[%c]", FormatCase::Int, u'\u3042', nullptr, u"[\u3042]"},
        FormatCase{"CharacterWidth", u"[%3c]", FormatCase::Int, 'A', nullptr, u"[  A]"},
        FormatCase{"NarrowCharacter", u"%C", FormatCase::Int, 0xE9, nullptr, u"\u00e9"},
        FormatCase{"NarrowCharacterByPrefix", u"%hc", FormatCase::Int, 'q', nullptr, u"q"},
        FormatCase{"String", u"<%s>", FormatCase::Wide, 0, kWideAbc, u"<abc>"},
        FormatCase{"WideStringByLongPrefix", u"%ls", FormatCase::Wide, 0, kWideAbc, u"abc"},
        FormatCase{"WideStringByWidePrefix", u"%ws", FormatCase::Wide, 0, kWideAbc, u"abc"},
        FormatCase{"StringPrecision", u"%.2s", FormatCase::Wide, 0, kWideAbc, u"ab"},
        FormatCase{"StringWidth", u"[%6s]", FormatCase::Wide, 0, kWideAbc, u"[   abc]"},
        FormatCase{"StringLeft", u"[%-6s]", FormatCase::Wide, 0, kWideAbc, u"[abc   ]"},
        FormatCase{"NullString", u"%s", FormatCase::Wide, 0, nullptr, u"(null)"},
        FormatCase{"NarrowString", u"%S", FormatCase::Narrow, 0, kNarrow, u"n\u00e9"},
        FormatCase{"NarrowStringByPrefix", u"%hs", FormatCase::Narrow, 0, kNarrow, u"n\u00e9"},
        FormatCase{"Percent", u"100%%", FormatCase::Int, 0, nullptr, u"100%"},
        FormatCase{"UnknownTypePrintsItself", u"%z", FormatCase::Int, 0, nullptr, u"z"},
        FormatCase{"TrailingPercentIsDropped", u"x%", FormatCase::Int, 0, nullptr, u"x"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NarrowFormat, StringsAndCharactersCrossWidths) {
  TestMachine machine;
  char out[64];
  // In the narrow function %s takes a narrow string and %S a wide one, the reverse of the wide
  // function. The prefixes l and h fix the width in both. Four letters and three bars make 7.
  EXPECT_EQ(wsprintfA(out, "%s|%S|%ls|%hs", "a", u"\u00e9", u"w", "h"), 7);
  EXPECT_STREQ(out, "a|\xe9|w|h");
  // U+3042 has no code in 1252, so it comes out as a question mark and still counts as one.
  EXPECT_EQ(wsprintfA(out, "%c%C%lc", 'x', u'\u00e9', u'\u3042'), 3);
  EXPECT_STREQ(out, "x\xe9?");
  EXPECT_EQ(wsprintfA(out, "%-4d|%04X", 5, 0xAB), 9);
  EXPECT_STREQ(out, "5   |00AB");
}

TEST(NarrowFormat, DoubleByteMachineWritesShiftJis) {
  winsim::MachineProfile japanese;
  japanese.ansi_code_page = 932;
  japanese.locale = 0x0411;
  TestMachine machine(japanese);
  char out[16];
  // The narrow function counts bytes, so one Japanese character gives 2. The wide function below
  // turns the same two bytes into one unit and returns 1.
  EXPECT_EQ(wsprintfA(out, "%S", u"\u3042"), 2);
  EXPECT_STREQ(out, "\x82\xa0");
  WCHAR wide[16];
  EXPECT_EQ(wsprintfW(wide, u"%S", "\x82\xa0"), 1);
  EXPECT_EQ(std::u16string(wide), u"\u3042");
}

TEST(FormatLimit, OutputStopsAt1023Characters) {
  std::u16string long_text(2000, u'x');
  // The buffer is larger than the limit and filled with a marker, so a write past the limit shows
  // up as a changed element.
  std::vector<WCHAR> out(2100, 0x5A5A);
  // 1023 characters and the terminator make 1024 in all. The terminator sits at index 1023 and
  // index 1024 keeps its marker.
  EXPECT_EQ(wsprintfW(out.data(), u"%s", long_text.c_str()), 1023);
  EXPECT_EQ(out[1023], 0);
  EXPECT_EQ(out[1024], 0x5A5A);
  std::string narrow(1500, 'y');
  std::vector<char> bytes(2100, 'Z');
  // The limit covers the whole output and not each argument: "ab" takes 2 places and leaves 1021
  // for the string.
  EXPECT_EQ(wsprintfA(bytes.data(), "ab%s", narrow.c_str()), 1023);
  EXPECT_EQ(bytes[1023], 0);
  EXPECT_EQ(bytes[1024], 'Z');
}

// wvsprintfW takes a va_list, which has to be started in a variadic function, so this wrapper
// provides one. va_end must run before it returns.
int CallVersion(LPWSTR out, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  int n = wvsprintfW(out, format, args);
  va_end(args);
  return n;
}

TEST(FormatLimit, ListFormReadsArgumentsInOrder) {
  WCHAR out[64];
  // The arguments differ in kind, so taking them out of order would garble the text. The count is
  // 1 + 1 + 3 + 1 + 2 = 8.
  EXPECT_EQ(CallVersion(out, u"%d-%s-%x", 3, u"mid", 0x1F), 8);
  EXPECT_EQ(std::u16string(out), u"3-mid-1f");
}

}  // namespace
