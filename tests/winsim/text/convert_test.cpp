// MultiByteToWideChar / WideCharToMultiByte: the buffer protocol, the code pages and their
// invalid input, and the code-page queries around them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/codepage.h"
#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

using winsim::MachineProfile;
using winsim::testing::TestMachine;

// Neither fill value occurs in any expected output below, so finding one in place shows that the
// call stopped before that position.
constexpr WCHAR kSentinel = 0x5A5A;
constexpr char kByteSentinel = 'Z';

// One call and everything it must leave behind. The input is passed through c_str, so a length of
// -1 finds the terminator that the string keeps after its last character.
struct ToWideCase {
  const char* name;
  UINT cp;
  DWORD flags;
  std::string input;
  int input_length;  // -1: NUL-terminated
  int buffer;        // cchWideChar
  int result;
  DWORD error;       // checked when result is 0
  std::u16string written;  // the start of the buffer after the call
};

class ToWide : public ::testing::TestWithParam<ToWideCase> {};

TEST_P(ToWide, FollowsTheBufferProtocol) {
  const auto& c = GetParam();
  TestMachine machine;
  // The largest buffer size a case passes is 8, so 16 elements leave room to look at the one just
  // past the expected output.
  std::vector<WCHAR> out(16, kSentinel);
  SetLastError(0);
  // A size of 0 passes a null pointer, which makes the call a size query. A size of -1 still
  // passes a real pointer, so that case is refused for its size alone.
  int n = MultiByteToWideChar(c.cp, c.flags, c.input.c_str(), c.input_length, c.buffer ? out.data() : nullptr, c.buffer);
  EXPECT_EQ(n, c.result);
  // The last error means something only after a failure, so successful cases leave it unchecked.
  if (c.result == 0) {
    EXPECT_EQ(GetLastError(), c.error);
  }
  // This is checked for failed calls too: a buffer that is too short keeps the characters that
  // fitted before the error.
  EXPECT_EQ(std::u16string(out.data(), c.written.size()), c.written);
  EXPECT_EQ(out[c.written.size()], kSentinel) << "wrote past what it should";
}

// For a case with this value the sentinel check falls on the first element, so the call must not
// have written at all.
const std::u16string kNothing;

// With "abc" and -1 the terminator counts, so 4 units are needed and a buffer of 3 fails after
// taking all three letters. Results with a terminator give an explicit length, since a plain
// literal would stop at the NUL. In UTF-8 the replacements depend on how far a sequence was valid:
// E3 81 is a good start cut short and gives one U+FFFD, while C0 AF gives two and ED A0 80 three.
// In 932 a lead byte swallows its follower only if that can trail, so 81 followed by a newline
// keeps the newline.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToWide,
    ::testing::Values(
        ToWideCase{"SizeQueryCountsTheTerminator", 1252, 0, "abc", -1, 0, 4, 0, kNothing},
        ToWideCase{"TerminatedInputGivesTerminatedOutput", 1252, 0, "abc", -1, 4, 4, 0, std::u16string(u"abc\0", 4)},
        ToWideCase{"NoRoomForTheTerminatorFails", 1252, 0, "abc", -1, 3, 0, ERROR_INSUFFICIENT_BUFFER, u"abc"},
        ToWideCase{"CountedInputFillsExactly", 1252, 0, "abc", 3, 3, 3, 0, u"abc"},
        ToWideCase{"CountedInputStopsAtItsLength", 1252, 0, "abcdef", 2, 8, 2, 0, u"ab"},
        ToWideCase{"Windows1252UpperHalf", 1252, 0, "\x80\x9f\xe9\x81", 4, 8, 4, 0, u"\u20ac\u0178\u00e9\u0081"},
        ToWideCase{"ShiftJisPair", 932, 0, "a\x82\xa0", 3, 8, 2, 0, u"a\u3042"},
        ToWideCase{"ShiftJisHalfwidthKatakana", 932, 0, "\xb1", 1, 8, 1, 0, u"\uff71"},
        ToWideCase{"LeadByteAtTheEndIsNotOverRead", 932, 0, "a\x82", 2, 8, 2, 0, u"a\ufffd"},
        ToWideCase{"LeadByteBeforeTheTerminator", 932, 0, "\x82", -1, 8, 2, 0, std::u16string(u"\ufffd\0", 2)},
        ToWideCase{"LeadByteAtTheEndIsInvalid", 932, MB_ERR_INVALID_CHARS, "a\x82", 2, 8, 0,
                   ERROR_NO_UNICODE_TRANSLATION, kNothing},
        ToWideCase{"LeadByteKeepsAByteThatCannotTrail", 932, 0, "\x81\n", 2, 8, 2, 0, u"\ufffd\n"},
        ToWideCase{"UnassignedPairIsOneCharacter", 932, 0, "\x85\x40x", 3, 8, 2, 0, u"\ufffdx"},
        ToWideCase{"UnassignedPairIsInvalid", 932, MB_ERR_INVALID_CHARS, "\x85\x40", 2, 8, 0,
                   ERROR_NO_UNICODE_TRANSLATION, kNothing},
        ToWideCase{"ShortBufferKeepsWholeCharacters", 932, 0, "\x82\xa0\x82\xa2", 4, 1, 0, ERROR_INSUFFICIENT_BUFFER,
                   u"\u3042"},
        ToWideCase{"Utf8TwoAndFourBytes", CP_UTF8, 0, "\xc3\xa9\xf0\x9f\x98\x80", 6, 8, 3, 0, u"\u00e9\U0001F600"},
        ToWideCase{"Utf8PairIsNotSplit", CP_UTF8, 0, "\xf0\x9f\x98\x80", 4, 1, 0, ERROR_INSUFFICIENT_BUFFER, kNothing},
        ToWideCase{"Utf8OverlongFormIsReplaced", CP_UTF8, 0, "\xc0\xaf", 2, 8, 2, 0, u"\ufffd\ufffd"},
        ToWideCase{"Utf8SurrogateIsReplaced", CP_UTF8, 0, "\xed\xa0\x80z", 4, 8, 4, 0, u"\ufffd\ufffd\ufffdz"},
        ToWideCase{"Utf8TruncatedSequenceKeepsTheNextCharacter", CP_UTF8, 0, "\xe3\x81z", 3, 8, 2, 0, u"\ufffdz"},
        ToWideCase{"Utf8InvalidFailsWhenAsked", CP_UTF8, MB_ERR_INVALID_CHARS, "ok\xc0\xaf", 4, 8, 0,
                   ERROR_NO_UNICODE_TRANSLATION, kNothing},
        ToWideCase{"Utf8BeyondTheLastCodePoint", CP_UTF8, MB_ERR_INVALID_CHARS, "\xf4\x90\x80\x80", 4, 8, 0,
                   ERROR_NO_UNICODE_TRANSLATION, kNothing},
        ToWideCase{"EmptyInputIsRefused", 1252, 0, "abc", 0, 8, 0, ERROR_INVALID_PARAMETER, kNothing},
        ToWideCase{"LengthBelowMinusOneIsRefused", 1252, 0, "abc", -2, 8, 0, ERROR_INVALID_PARAMETER, kNothing},
        ToWideCase{"NegativeBufferIsRefused", 1252, 0, "abc", 3, -1, 0, ERROR_INVALID_PARAMETER, kNothing},
        ToWideCase{"UnknownCodePageIsRefused", 1234, 0, "abc", 3, 8, 0, ERROR_INVALID_PARAMETER, kNothing},
        ToWideCase{"UnknownFlag", 1252, 0x100, "abc", 3, 8, 0, ERROR_INVALID_FLAGS, kNothing},
        ToWideCase{"PrecomposedAndCompositeTogether", 1252, MB_PRECOMPOSED | MB_COMPOSITE, "abc", 3, 8, 0,
                   ERROR_INVALID_FLAGS, kNothing},
        ToWideCase{"Utf8TakesOnlyTheInvalidCharsFlag", CP_UTF8, MB_PRECOMPOSED, "abc", 3, 8, 0, ERROR_INVALID_FLAGS,
                   kNothing}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ToWideParameters, OutputBufferMustExistWhenSized) {
  SetLastError(0);
  // A size of 4 promises a buffer, so the null pointer is refused here, although with a size of 0
  // it would be a query.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 3, nullptr, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A null input is refused even when only the size is asked for.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, nullptr, 3, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// The mirror of ToWideCase, with sizes and results now counted in bytes. It adds the replacement
// character the caller supplies and the flag that tells whether a replacement was used.
struct ToBytesCase {
  const char* name;
  UINT cp;
  DWORD flags;
  std::u16string input;
  int input_length;
  int buffer;
  const char* default_char;
  // Whether the flag's address is passed at all. That alone can decide the outcome, since UTF-8
  // refuses a call that asks for it.
  bool ask_used;
  int result;
  DWORD error;
  std::string written;
  BOOL used;
};

class ToBytes : public ::testing::TestWithParam<ToBytesCase> {};

TEST_P(ToBytes, FollowsTheBufferProtocol) {
  const auto& c = GetParam();
  TestMachine machine;
  std::vector<char> out(16, kByteSentinel);
  // 7 is neither TRUE nor FALSE, so a call that forgets to set the flag fails the comparison
  // below.
  BOOL used = 7;
  SetLastError(0);
  int n = WideCharToMultiByte(c.cp, c.flags, c.input.c_str(), c.input_length, c.buffer ? out.data() : nullptr,
                              c.buffer, c.default_char, c.ask_used ? &used : nullptr);
  EXPECT_EQ(n, c.result);
  if (c.result == 0) {
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_EQ(std::string(out.data(), c.written.size()), c.written);
  EXPECT_EQ(out[c.written.size()], kByteSentinel) << "wrote past what it should";
  // The flag is compared only when its address was passed and the call succeeded; failed calls are
  // not held to a value.
  if (c.ask_used && c.result != 0) {
    EXPECT_EQ(used, c.used);
  }
}

const std::string kNoBytes;

// A pair of surrogates is one character, so U+1F600 becomes a single question mark in 1252 and
// four bytes in UTF-8. In 932 the text a, U+3042 needs 1 + 2 bytes: a buffer of 2 takes the
// letter, has one byte left, and fails without writing half a pair. A lone surrogate in UTF-8
// becomes EF BF BD, so with the z after it the result is 4. The default character may itself be
// two bytes, as 81 45 is.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToBytes,
    ::testing::Values(
        ToBytesCase{"SizeQueryCountsTheTerminator", 1252, 0, u"\u00e9\u20ac", -1, 0, nullptr, false, 3, 0, kNoBytes, 0},
        ToBytesCase{"Windows1252", 1252, 0, u"\u00e9\u20ac", -1, 8, nullptr, true, 3, 0, std::string("\xe9\x80\0", 3),
                    FALSE},
        ToBytesCase{"MissingCharacterUsesTheDefault", 1252, 0, u"a\u3042", 2, 8, nullptr, true, 2, 0, "a?", TRUE},
        ToBytesCase{"CallersDefaultCharacter", 1252, 0, u"\u3042", 1, 8, "*", true, 1, 0, "*", TRUE},
        ToBytesCase{"SurrogatePairIsOneMissingCharacter", 1252, 0, u"\U0001F600", 2, 8, nullptr, true, 1, 0, "?", TRUE},
        ToBytesCase{"ShiftJis", 932, 0, u"a\u3042\uff71", 3, 8, nullptr, true, 4, 0, "a\x82\xa0\xb1", FALSE},
        ToBytesCase{"ShiftJisDoubleByteDefault", 932, 0, u"\u00e9", 1, 8, "\x81\x45", true, 2, 0, "\x81\x45", TRUE},
        ToBytesCase{"ShortBufferNeverSplitsAPair", 932, 0, u"a\u3042", 2, 2, nullptr, false, 0,
                    ERROR_INSUFFICIENT_BUFFER, "a", 0},
        ToBytesCase{"ExactFill", 932, 0, u"\u3042", 1, 2, nullptr, false, 2, 0, "\x82\xa0", 0},
        ToBytesCase{"AsciiSizeQuery", 932, 0, u"abc", -1, 0, nullptr, false, 4, 0, kNoBytes, 0},
        ToBytesCase{"AsciiUsesNoDefault", 932, 0, u"abc", -1, 8, "*", true, 4, 0, std::string("abc\0", 4), FALSE},
        ToBytesCase{"AsciiShortBufferKeepsWhatFits", 1252, 0, u"abcd", 4, 3, nullptr, false, 0,
                    ERROR_INSUFFICIENT_BUFFER, "abc", 0},
        ToBytesCase{"Utf8", CP_UTF8, 0, u"\u00e9\U0001F600", 3, 8, nullptr, false, 6, 0, "\xc3\xa9\xf0\x9f\x98\x80", 0},
        ToBytesCase{"Utf8LoneSurrogateIsReplaced", CP_UTF8, 0, u"\xd800z", 2, 8, nullptr, false, 4, 0,
                    "\xef\xbf\xbdz", 0},
        ToBytesCase{"Utf8LoneSurrogateFailsWhenAsked", CP_UTF8, WC_ERR_INVALID_CHARS, u"\xd800", 1, 8, nullptr, false,
                    0, ERROR_NO_UNICODE_TRANSLATION, kNoBytes, 0},
        ToBytesCase{"Utf8HasNoUsedDefault", CP_UTF8, 0, u"a", 1, 8, nullptr, true, 0, ERROR_INVALID_PARAMETER,
                    kNoBytes, 0},
        ToBytesCase{"Utf8HasNoDefaultCharacter", CP_UTF8, 0, u"a", 1, 8, "?", false, 0, ERROR_INVALID_PARAMETER,
                    kNoBytes, 0},
        ToBytesCase{"Utf8RefusesBestFitFlag", CP_UTF8, WC_NO_BEST_FIT_CHARS, u"a", 1, 8, nullptr, false, 0,
                    ERROR_INVALID_FLAGS, kNoBytes, 0},
        ToBytesCase{"InvalidCharsFlagIsForUtf8Only", 1252, WC_ERR_INVALID_CHARS, u"a", 1, 8, nullptr, false, 0,
                    ERROR_INVALID_FLAGS, kNoBytes, 0},
        ToBytesCase{"EmptyInputIsRefused", 1252, 0, u"a", 0, 8, nullptr, false, 0, ERROR_INVALID_PARAMETER, kNoBytes,
                    0},
        ToBytesCase{"NegativeBufferIsRefused", 1252, 0, u"a", 1, -1, nullptr, false, 0, ERROR_INVALID_PARAMETER,
                    kNoBytes, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CodePageRoundTrip, Windows1252KeepsEveryByte) {
  std::string all;
  // Zero is left out, which makes 255 bytes. The lengths are passed explicitly, so no terminator
  // is involved.
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::vector<WCHAR> wide(all.size());
  // Even with invalid input refused, every byte must convert. Bytes without a printable character,
  // such as 0x81, become the control character of the same value.
  ASSERT_EQ(MultiByteToWideChar(1252, MB_ERR_INVALID_CHARS, all.data(), static_cast<int>(all.size()), wide.data(),
                                static_cast<int>(wide.size())),
            static_cast<int>(all.size()));
  std::string back(all.size(), '\0');
  // It starts as TRUE, so the check at the end passes only if the call has cleared it.
  BOOL used = TRUE;
  ASSERT_EQ(WideCharToMultiByte(1252, 0, wide.data(), static_cast<int>(wide.size()), back.data(),
                                static_cast<int>(back.size()), nullptr, &used),
            static_cast<int>(all.size()));
  EXPECT_EQ(back, all);
  EXPECT_FALSE(used);
}

// Every assigned two-byte code reads back as the same character, and characters with several
// codes get the one the system writes.
TEST(CodePageRoundTrip, ShiftJisCharactersSurvive) {
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    // The range from 0x81 to 0xFC also holds single-byte characters such as 0xB1, which cannot
    // begin a pair.
    if (!IsDBCSLeadByteEx(932, static_cast<BYTE>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      char code[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      WCHAR c = 0;
      // With invalid input refused and room for one unit, only codes that read as exactly one
      // character go on; unassigned pairs are skipped.
      if (MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, code, 2, &c, 1) != 1) continue;
      char back[2] = {};
      // The bytes written may differ from those read, since some characters have several codes.
      // The comparison below is therefore between characters and not between codes.
      ASSERT_EQ(WideCharToMultiByte(932, 0, &c, 1, back, 2, nullptr, nullptr), 2) << lead << " " << trail;
      WCHAR again = 0;
      ASSERT_EQ(MultiByteToWideChar(932, 0, back, 2, &again, 1), 1);
      EXPECT_EQ(again, c) << lead << " " << trail;
    }
  }
  // A character and the two bytes it must be written as.
  struct Preferred {
    WCHAR c;
    const char* code;
  };
  for (const auto& p : {Preferred{0x2160, "\x87\x54"}, Preferred{0x2170, "\xfa\x40"}, Preferred{0xFFE2, "\x81\xca"},
                        Preferred{0x2235, "\x81\xe6"}, Preferred{0x7E8A, "\xfa\x5c"}}) {
    char out[2] = {};
    ASSERT_EQ(WideCharToMultiByte(932, 0, &p.c, 1, out, 2, nullptr, nullptr), 2);
    // The two output bytes have no terminator after them, so the string is built with an explicit
    // length.
    EXPECT_EQ(std::string(out, 2), p.code) << std::hex << static_cast<int>(p.c);
  }
}

TEST(CodePageMachine, AnsiAndOemPagesFollowTheProfile) {
  struct Row {
    LCID locale;
    UINT ansi;
    UINT oem;
  };
  // Only the locale and the ANSI page are set, and the OEM page has to follow from the locale:
  // 0x0409 and 0x0407 share 1252 but give 437 and 850.
  for (const auto& row : {Row{0x0409, 1252, 437}, Row{0x0407, 1252, 850}, Row{0x0411, 932, 932}}) {
    MachineProfile profile;
    profile.locale = row.locale;
    profile.ansi_code_page = row.ansi;
    // The profile is complete before the machine is built from it, and each row gets a machine of
    // its own.
    TestMachine machine(profile);
    EXPECT_EQ(GetACP(), row.ansi);
    EXPECT_EQ(GetOEMCP(), row.oem);
    EXPECT_EQ(IsDBCSLeadByte(0x82), row.ansi == 932 ? TRUE : FALSE);
    WCHAR c = 0;
    // In 932 these two bytes are one character and fit the single unit. In 1252 they are two, so
    // the buffer is too short and the result is 0.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\x82\xa0", 2, &c, 1), row.ansi == 932 ? 1 : 0);
    // One unit comes out on every row. In 1252 the byte is a character, and in 932 it is a lead
    // byte without a partner, which is replaced by one character.
    EXPECT_EQ(MultiByteToWideChar(CP_THREAD_ACP, 0, "\xe9", 1, &c, 1), 1);
  }
}

TEST(CodePageMachine, OemPageConverts) {
  TestMachine machine;  // US English: the OEM page is 437
  WCHAR c = 0;
  // The byte 0x82 is é in page 437 but a low quotation mark in 1252, so the result shows which
  // page was used.
  ASSERT_EQ(MultiByteToWideChar(CP_OEMCP, 0, "\x82", 1, &c, 1), 1);
  EXPECT_EQ(c, u'\u00e9');
}

TEST(CodePageQueries, LeadBytesPerCodePage) {
  EXPECT_TRUE(IsDBCSLeadByteEx(932, 0x81));
  EXPECT_TRUE(IsDBCSLeadByteEx(932, 0xFC));
  // In 932 the lead bytes form two ranges with a gap between them. 0xA0 and 0xB1 both lie in the
  // gap, the second being a single-byte katakana.
  EXPECT_FALSE(IsDBCSLeadByteEx(932, 0xA0));
  EXPECT_FALSE(IsDBCSLeadByteEx(932, 0xB1));
  EXPECT_FALSE(IsDBCSLeadByteEx(1252, 0x82));
  // FALSE can mean an ordinary byte or an unknown code page. The last error tells them apart, so
  // it is cleared first.
  SetLastError(0);
  EXPECT_FALSE(IsDBCSLeadByteEx(1234, 0x82));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(CodePageQueries, TranslateCharsetInfoMapsEachWay) {
  struct Row {
    DWORD flags;
    // Wide enough for a pointer, because the call takes its source through a pointer parameter.
    UINT_PTR source;
    UINT charset;
    UINT code_page;
  };
  for (const auto& row : {Row{TCI_SRCCODEPAGE, 932, SHIFTJIS_CHARSET, 932}, Row{TCI_SRCCODEPAGE, 1252, ANSI_CHARSET, 1252},
                          Row{TCI_SRCCHARSET, SHIFTJIS_CHARSET, SHIFTJIS_CHARSET, 932},
                          Row{TCI_SRCCHARSET, ANSI_CHARSET, ANSI_CHARSET, 1252}}) {
    CHARSETINFO info{};
    // With these two flags the parameter carries the number itself, 932 for example, and not the
    // address of one.
    ASSERT_TRUE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(row.source), &info, row.flags));
    EXPECT_EQ(info.ciCharset, row.charset);
    EXPECT_EQ(info.ciACP, row.code_page);
  }
  // TCI_SRCFONTSIG is the flag that does read through the pointer. Bit 17 of the first word,
  // 0x00020000, stands for Shift-JIS and must lead to 932.
  DWORD signature[2] = {0x00020000, 0};
  CHARSETINFO info{};
  ASSERT_TRUE(TranslateCharsetInfo(signature, &info, TCI_SRCFONTSIG));
  EXPECT_EQ(info.ciACP, 932u);
  EXPECT_EQ(info.fs.fsCsb[0], 0x00020000u);
  // A code page with no matching character set fails; there is no fallback to a default.
  EXPECT_FALSE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(UINT_PTR{1234}), &info, TCI_SRCCODEPAGE));
}

TEST(CodePageInternal, WideToAnsiReportsLoss) {
  bool lossy = false;
  EXPECT_EQ(winsim::internal::WideToAnsi(u"a\u3042", 1252, &lossy), "a?");
  EXPECT_TRUE(lossy);
  // lossy is still true from the call above, so the check that follows also proves that a
  // conversion without loss clears it.
  EXPECT_EQ(winsim::internal::WideToAnsi(u"a\u3042", 932, &lossy), "a\x82\xa0");
  EXPECT_FALSE(lossy);
  EXPECT_EQ(winsim::internal::AnsiToWide("\x82\xa0", 932), u"\u3042");
}

}  // namespace
