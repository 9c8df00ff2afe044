// The plain string and character calls.
#include <gtest/gtest.h>

#include <string>

#include "winsim/win32.h"

namespace {

// Runs the string and character calls against fixed expectations: bounded and unbounded copies,
// ordinal and case-blind comparison, case mapping and character classes. Where several inputs
// matter, a local Row pairs them with the expected results and a loop feeds each row to the calls.
// The tests share no state, since each fills its own buffers, so they can run in any order.
TEST(StringCopy, BoundedCopyTerminatesWithinTheSize) {
  struct Row {
    const char16_t* source;
    int size;
    std::u16string expected;  // what the buffer holds up to its terminator
  };
  for (const auto& row : {Row{u"hello", 6, u"hello"}, Row{u"hello", 5, u"hell"}, Row{u"hello", 1, u""},
                          Row{u"hi", 10, u"hi"}}) {
    WCHAR buffer[12];
    // The fill makes a stray write visible: with size 5, "hello" becomes "hell" with its
    // terminator at index 4, and buffer[5] must still hold 0x5A5A. A row's size has to stay below
    // 12 for that check.
    std::fill(std::begin(buffer), std::end(buffer), 0x5A5A);
    EXPECT_EQ(lstrcpynW(buffer, row.source, row.size), buffer);
    EXPECT_EQ(std::u16string(buffer), row.expected) << row.size;
    EXPECT_EQ(buffer[row.size], 0x5A5A) << "wrote past the size";
  }
  // Size 0 leaves no room even for a terminator, so the buffer stays as it was, yet its address is
  // still returned.
  WCHAR untouched[2] = {u'q', 0};
  EXPECT_EQ(lstrcpynW(untouched, u"abc", 0), untouched);
  EXPECT_EQ(untouched[0], u'q');
  char narrow[4];
  EXPECT_EQ(lstrcpynA(narrow, "abcdef", 4), narrow);
  EXPECT_STREQ(narrow, "abc");
}

TEST(StringCopy, CopyConcatenateAndLength) {
  WCHAR buffer[16];
  lstrcpyW(buffer, u"ab");
  lstrcatW(buffer, u"cde");
  EXPECT_EQ(std::u16string(buffer), u"abcde");
  EXPECT_EQ(lstrlenW(buffer), 5);
  EXPECT_EQ(lstrlenW(nullptr), 0);
  EXPECT_EQ(lstrlenA("abc"), 3);
}

TEST(StringCompare, OrdinalAndCaseBlind) {
  struct Row {
    const char16_t* a;
    const char16_t* b;
    int exact;
    int blind;
  };
  // Exact order goes by code unit, so "a" (0x61) follows "B" (0x42); without case it precedes it.
  // Null sorts below the empty string and equals null.
  for (const auto& row : {Row{u"abc", u"abc", 0, 0}, Row{u"abc", u"ABC", 1, 0}, Row{u"a", u"B", 1, -1},
                          Row{u"ab", u"abc", -1, -1}, Row{u"\u00e9", u"\u00c9", 1, 0}, Row{nullptr, u"", -1, -1},
                          Row{u"", nullptr, 1, 1}, Row{nullptr, nullptr, 0, 0}}) {
    EXPECT_EQ(lstrcmpW(row.a, row.b), row.exact);
    EXPECT_EQ(lstrcmpiW(row.a, row.b), row.blind);
  }
}

TEST(CharacterCase, StringOrOneCharacterInThePointer) {
  WCHAR text[] = u"Form a4 \u00e9t\u00e9";
  EXPECT_EQ(CharUpperW(text), text);
  EXPECT_EQ(std::u16string(text), u"FORM A4 \u00c9T\u00c9");
  EXPECT_EQ(CharLowerW(text), text);
  EXPECT_EQ(std::u16string(text), u"form a4 \u00e9t\u00e9");
  // Puts the character in the low word with zeros above it; the result comes back in the same
  // form, not as an address.
  auto one = [](WCHAR c) { return reinterpret_cast<LPWSTR>(static_cast<UINT_PTR>(c)); };
  EXPECT_EQ(CharUpperW(one(u'a')), one(u'A'));
  EXPECT_EQ(CharUpperW(one(u'\u00e9')), one(u'\u00c9'));
  EXPECT_EQ(CharLowerW(one(u'Q')), one(u'q'));
  WCHAR buffer[] = u"abcd";
  EXPECT_EQ(CharUpperBuffW(buffer, 2), 2u);
  EXPECT_EQ(std::u16string(buffer), u"ABcd");
}

TEST(CharacterClass, NextAndAlphaNumeric) {
  const WCHAR text[] = u"ab";
  EXPECT_EQ(CharNextW(text), text + 1);
  // At the terminator the pointer stays put, so a loop cannot step past the end.
  EXPECT_EQ(CharNextW(text + 2), text + 2);
  struct Row {
    WCHAR c;
    BOOL alpha;
    BOOL alnum;
  };
  for (const auto& row : {Row{u'a', TRUE, TRUE}, Row{u'7', FALSE, TRUE}, Row{u'-', FALSE, FALSE},
                          Row{u'\u00e9', TRUE, TRUE}, Row{u'\u3042', TRUE, TRUE}, Row{u' ', FALSE, FALSE}}) {
    EXPECT_EQ(IsCharAlphaW(row.c), row.alpha) << static_cast<int>(row.c);
    EXPECT_EQ(IsCharAlphaNumericW(row.c), row.alnum) << static_cast<int>(row.c);
  }
}

}  // namespace
