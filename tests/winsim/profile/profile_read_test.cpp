// What a query answers from a given file: names, blanks, quotes, comments, duplicates, defaults
// and lists, each rule a row, run for both call forms on both file encodings.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string_view>
#include <thread>
#include <tuple>

#include "profile_test_util.h"

namespace {

using namespace std::string_view_literals;
using namespace profile_test;
using winsim::testing::TestMachine;

// Mixed line ends, a comment before the first section, blanks in odd places, a duplicate
// section and a duplicate key, and a NUL inside a line.
constexpr std::u16string_view kFile =
    u"; settings of the test\r\n"
    u"[Settings]\r\n"
    u"Color = Blue  \n"
    u";Color=Green\r\n"
    u"Quoted=\"  padded  \"\r\n"
    u"Single='x'\r\n"
    u"Mismatch=\"x'\r\n"
    u"Empty=\r\n"
    u"NoEquals\r\n"
    u"Dup=first\n"
    u"dup=second\r\n"
    u"Spaces In Name = v\r\n"
    u"Equals=a=b\r\n"
    u"\t Indented=yes\r\n"
    u"Nul=a\0Hidden=y\r\n"
    u"\r\n"
    u"[settings]\r\n"
    u"Color=Red\r\n"
    u"Late=only in the second\r\n"
    u"  [Other] text after the bracket\n"
    u"Key=other\n"
    u"[Last]\r\n"
    u"Tail=unterminated"sv;

// One rule as a query and its answer. The strings go to Query as they stand, so a null app asks
// for the section names and a null key for the names within a section, while a null fallback
// checks that a missing default counts as empty.
struct ReadCase {
  const char* name;
  Call call;
  const char16_t* app;
  const char16_t* key;
  const char16_t* fallback;
  std::u16string_view expected;  // the answer up to the returned count
  // When true the test writes no file at all, so the query meets a path with nothing there rather
  // than an empty file.
  bool missing_file = false;
};

// Expected lists need the sv suffix: without it the view would stop at the first NUL and hold one
// name. Two headers in kFile differ only in case, so "Late", which stands under the second,
// answers the default "d", though a list of sections names both. "NoEquals" shows a similar split:
// it is no key to a read by key or in the list of keys, yet its line appears in the section's
// entries.
const ReadCase kReadCases[] = {
    {"BlanksAroundValueRemoved", Call::String, u"Settings", u"Color", u"d", u"Blue"},
    {"NamesCompareWithoutCase", Call::String, u"SETTINGS", u"cOLOR", u"d", u"Blue"},
    {"BlanksAroundQueriedNamesIgnored", Call::String, u" Settings ", u" Spaces In Name ", u"d", u"v"},
    {"TabAroundQueriedNameIsPartOfIt", Call::String, u"\tSettings", u"Color", u"d", u"d"},
    {"DoubleQuotesRemovedInnerBlanksKept", Call::String, u"Settings", u"Quoted", u"d", u"  padded  "},
    {"SingleQuotesRemoved", Call::String, u"Settings", u"Single", u"d", u"x"},
    {"UnmatchedQuotesKept", Call::String, u"Settings", u"Mismatch", u"d", u"\"x'"},
    {"EmptyValueIsFoundNotDefault", Call::String, u"Settings", u"Empty", u"d", u""},
    {"LineWithoutEqualsIsNoKey", Call::String, u"Settings", u"NoEquals", u"d", u"d"},
    {"FirstDuplicateKeyWins", Call::String, u"Settings", u"DUP", u"d", u"first"},
    {"ValueMayHoldEquals", Call::String, u"Settings", u"Equals", u"d", u"a=b"},
    {"IndentedKeyFound", Call::String, u"Settings", u"Indented", u"d", u"yes"},
    {"NulEndsTheLine", Call::String, u"Settings", u"Nul", u"d", u"a"},
    {"KeyAfterANulIsNoKey", Call::String, u"Settings", u"Hidden", u"d", u"d"},
    {"CommentIsNotAKey", Call::String, u"Settings", u";Color", u"d", u"d"},
    {"SecondDuplicateSectionUnread", Call::String, u"Settings", u"Late", u"d", u"d"},
    {"TextAfterBracketIgnored", Call::String, u"Other", u"Key", u"d", u"other"},
    {"UnterminatedLastLineRead", Call::String, u"Last", u"Tail", u"d", u"unterminated"},
    {"MissingKeyGivesDefaultWithoutTrailingSpaces", Call::String, u"Settings", u"None", u" dflt  ", u" dflt"},
    {"TrailingTabOfDefaultKept", Call::String, u"Settings", u"None", u"dflt\t ", u"dflt\t"},
    {"MissingSectionGivesDefault", Call::String, u"Nowhere", u"Color", u"dflt", u"dflt"},
    {"NullDefaultIsEmpty", Call::String, u"Settings", u"None", nullptr, u""},
    {"MissingFileGivesDefault", Call::String, u"Settings", u"Color", u"dflt", u"dflt", true},
    {"NullSectionListsEveryHeader", Call::String, nullptr, u"Color", u"d", u"Settings\0settings\0Other\0Last\0"sv},
    {"SectionNamesCall", Call::SectionNames, nullptr, nullptr, nullptr, u"Settings\0settings\0Other\0Last\0"sv},
    {"NullKeyListsKeysAndDuplicatesWithoutCommentsOrLinesWithoutEquals", Call::String, u"settings", nullptr, u"d",
     u"Color\0Quoted\0Single\0Mismatch\0Empty\0Dup\0dup\0Spaces In Name\0Equals\0Indented\0Nul\0"sv},
    {"NullKeyOfMissingSectionListsNothing", Call::String, u"Nowhere", nullptr, u"d", u""},
    {"SectionEntriesAsKeyEqualsValue", Call::Section, u"Other", nullptr, nullptr, u"Key=other\0"sv},
    {"SectionEntriesKeepQuotesAndDuplicates", Call::Section, u"SETTINGS", nullptr, nullptr,
     u"Color=Blue\0Quoted=\"  padded  \"\0Single='x'\0Mismatch=\"x'\0Empty=\0NoEquals\0Dup=first\0dup=second\0"
     u"Spaces In Name=v\0Equals=a=b\0Indented=yes\0Nul=a\0"sv},
    {"SectionEntriesOfMissingSection", Call::Section, u"Nowhere", nullptr, nullptr, u""},
    {"MissingFileListsNothing", Call::SectionNames, nullptr, nullptr, nullptr, u"", true},
};

using ReadParam = std::tuple<ReadCase, Form, Encoding>;

class ProfileRead : public testing::TestWithParam<ReadParam> {};

// Each row gets its own machine and file, so no row sees what another left behind. One expected
// text serves both call forms and both encodings, which must therefore agree to the character.
TEST_P(ProfileRead, Answers) {
  const auto& [c, form, encoding] = GetParam();
  TestMachine machine;
  if (!c.missing_file) WriteHostFile(IniHostPath(machine), FileBytes(kFile, encoding));
  constexpr DWORD kSize = 512;
  Result result = Query(form, c.call, c.app, c.key, c.fallback, kSize);
  // Stops the test before the returned count is used as an index into the buffer below.
  ASSERT_LT(result.returned, kSize);
  // The count takes in the NUL after each list item but not the one that closes the list:
  // "Key=other" as the only entry answers 10, nine characters and its NUL, and the closing NUL
  // then stands at index 10.
  EXPECT_EQ(result.buffer.substr(0, result.returned), c.expected);
  EXPECT_EQ(result.buffer[result.returned], u'\0') << "a value ends with its NUL, a list with a second one";
}

// Every row runs four times, once for each pairing of call form and file encoding.
INSTANTIATE_TEST_SUITE_P(Rules, ProfileRead,
                         testing::Combine(testing::ValuesIn(kReadCases), testing::Values(Form::Wide, Form::Ansi),
                                          testing::Values(Encoding::Ansi, Encoding::Utf16)),
                         [](const testing::TestParamInfo<ReadParam>& info) {
                           // The parts join into the test's name, which googletest requires to be
                           // unique and made of letters, digits and underscores. A new row
                           // therefore needs a name of its own without blanks or dashes.
                           return std::string(std::get<0>(info.param).name) + "_" + Name(std::get<1>(info.param)) +
                                  "_" + Name(std::get<2>(info.param));
                         });

struct IntCase {
  const char* name;
  const char16_t* value;  // null: the key is missing
  // Unsigned like the call's return type, so a negative value is expected in its wrapped form: -7
  // is 4294967289 in 32 bits.
  UINT expected;
};

// The default passed is 77, which no row's text converts to. That keeps two outcomes apart: "abc"
// is a value that converts to 0, while an empty value counts as none and gives 77.
const IntCase kIntCases[] = {
    {"Decimal", u"42", 42},
    {"BlanksAroundIgnored", u"  42  ", 42},
    {"Negative", u"-7", static_cast<UINT>(-7)},
    {"ExplicitPlus", u"+5", 5},
    {"LeadingDigitsOnly", u"12abc", 12},
    {"Quoted", u"\"9\"", 9},
    {"NotANumberIsZero", u"abc", 0},
    {"EmptyValueGivesDefault", u"", 77},
    {"MissingKeyGivesDefault", nullptr, 77},
};

class ProfileInt : public testing::TestWithParam<std::tuple<IntCase, Form>> {};

// The file spells the names "S" and "k" while the queries ask for "s" and "K", so each conversion
// also depends on names being compared without case.
TEST_P(ProfileInt, Converts) {
  const auto& [c, form] = GetParam();
  TestMachine machine;
  std::u16string text = u"[S]\r\n";
  // A null value leaves the section without the key, whereas an empty one writes the line "k=".
  // Both must give the default, but by different ways.
  if (c.value) text += u"k=" + std::u16string(c.value) + u"\r\n";
  WriteHostFile(IniHostPath(machine), FileBytes(text, Encoding::Ansi));
  UINT got = form == Form::Wide ? GetPrivateProfileIntW(u"s", u"K", 77, kIniPath)
                                : GetPrivateProfileIntA("s", "K", 77, "C:\\Windows\\test.ini");
  EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Values, ProfileInt,
                         testing::Combine(testing::ValuesIn(kIntCases), testing::Values(Form::Wide, Form::Ansi)),
                         [](const testing::TestParamInfo<std::tuple<IntCase, Form>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + Name(std::get<1>(info.param));
                         });

// Reads are served from the parsed file while it is unchanged: a change made on the host, in
// place and to the same size, or by replacing the file, shows in the next read.
TEST(ProfileCache, AChangeOnTheHostShowsInTheNextRead) {
  TestMachine machine;
  const auto host = machine.root() / "drive/c/Windows/cached.ini";
  WriteHostFile(host, "[S]\r\nk=1\r\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(150));  // long enough after the change to keep
  // The steps run in order on one file, each starting from what the last one left. Each change
  // gives a value not seen before, so a stale answer cannot pass, and 7 is the default that a
  // removed file falls back to.
  const struct {
    const char* what;
    std::function<void()> change;
    UINT expected;
  } steps[] = {
      {"first read", [] {}, 1},
      {"second read of the kept document", [] {}, 1},
      {"rewritten in place to the same size", [&] { WriteHostFile(host, "[S]\r\nk=2\r\n"); }, 2},
      {"replaced by another file", [&] {
         // The new file is written under another name and then renamed over the old one, so the
         // path leads to a different file instead of the same one with new content.
         WriteHostFile(machine.root() / "drive/c/Windows/other.ini", "[S]\r\nk=3\r\n");
         std::filesystem::rename(machine.root() / "drive/c/Windows/other.ini", host);
       },
       3},
      {"removed", [&] { std::filesystem::remove(host); }, 7},
  };
  for (const auto& step : steps) {
    step.change();
    // Read at once after the change, with no pause, as this is where an outdated document would
    // show.
    EXPECT_EQ(GetPrivateProfileIntW(u"S", u"k", 7, u"cached.ini"), step.expected) << step.what;
    // The pause lets the file age past its last change, so that the second read may be served from
    // the kept document. That read also spells the path in full and in capitals, where the first
    // used the bare name; both must reach the same file.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(GetPrivateProfileIntW(u"s", u"K", 7, u"C:\\Windows\\CACHED.INI"), step.expected) << step.what << ", again";
  }
}

// A file read three times is answered from its document by its path alone while nothing on the
// path changes; every kind of change on the host, to the file or to a folder above it, and a file
// made where none was, shows in the next read.
TEST(ProfileCache, AChangeAnywhereOnTheWatchedPathShowsInTheNextRead) {
  TestMachine machine;
  const auto folder = machine.root() / "drive/c/Windows/sub";
  const auto host = folder / "watched.ini";
  std::filesystem::create_directories(folder);
  WriteHostFile(host, "[S]\r\nk=1\r\n");
  // Waits until the last change is old enough for a read's document to be kept.
  auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(150)); };
  settle();
  // Order matters here too: the file can only be made again after the step that removes it, and
  // the folder goes last because the earlier steps write into it.
  const struct {
    const char* what;
    std::function<void()> change;
    UINT expected;
  } steps[] = {
      {"unchanged", [] {}, 1},
      {"rewritten in place to the same size with its times set back", [&] {
         // The size stays the same and the write time is put back, so neither of them reveals the
         // change from 1 to 2.
         const auto before = std::filesystem::last_write_time(host);
         WriteHostFile(host, "[S]\r\nk=2\r\n");
         std::filesystem::last_write_time(host, before);
       },
       2},
      {"its folder renamed and a new one put in its place", [&] {
         // The old folder lives on under its new name with the file that says 2. A reader still
         // tied to that folder rather than to the path would answer 2 instead of 3.
         std::filesystem::rename(folder, machine.root() / "drive/c/Windows/old");
         std::filesystem::create_directories(folder);
         WriteHostFile(host, "[S]\r\nk=3\r\n");
       },
       3},
      {"removed", [&] { std::filesystem::remove(host); }, 7},
      {"made again where the reads found none", [&] { WriteHostFile(host, "[S]\r\nk=4\r\n"); }, 4},
      {"its folder removed", [&] { std::filesystem::remove_all(folder); }, 7},
  };
  for (const auto& step : steps) {
    step.change();
    // The first read follows the change directly and must notice it. The later ones, each after a
    // pause, bring the file back to being answered by its path alone, so the next step's change is
    // tested against that state.
    for (int read = 0; read < 3; ++read) {
      EXPECT_EQ(GetPrivateProfileIntW(u"S", u"k", 7, u"C:\\Windows\\sub\\watched.ini"), step.expected)
          << step.what << ", read " << read;
      settle();
    }
  }
}

// Writes through the calls within one clock tick of each other and of the reads between them:
// every read sees the write before it.
TEST(ProfileCache, WritesWithinOneClockTickShowInEachRead) {
  TestMachine machine;
  ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"0", kIniPath));
  // The pause and the three reads bring the file to the kept state first, so the first write below
  // has a kept document to displace.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  for (int read = 0; read < 3; ++read) EXPECT_EQ(GetPrivateProfileIntW(u"S", u"k", 7, kIniPath), 0u);
  // There is deliberately no pause in this loop; one would let the clock tell the writes apart.
  for (UINT value = 1; value <= 5; ++value) {
    // One digit made from the value, 3 giving "3". The file thus keeps its size through all the
    // writes, which holds only while the values stay below 10.
    const std::u16string text(1, static_cast<char16_t>(u'0' + value));
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", text.c_str(), kIniPath));
    EXPECT_EQ(GetPrivateProfileIntW(u"S", u"k", 7, kIniPath), value);
    // The second read guards against the first having kept a document from before the write.
    EXPECT_EQ(GetPrivateProfileIntW(u"S", u"k", 7, kIniPath), value) << "again";
  }
}

TEST(ProfileLocation, BareNameMeansTheWindowsFolder) {
  TestMachine machine;
  WriteHostFile(machine.root() / "drive/c/Windows/bare.ini", "[S]\r\nk=v\r\n");
  WCHAR out[16];
  EXPECT_EQ(GetPrivateProfileStringW(u"S", u"k", u"", out, 16, u"BARE.INI"), 1u);
  EXPECT_EQ(std::u16string_view(out), u"v");
  EXPECT_EQ(GetPrivateProfileStringW(u"S", u"k", u"", out, 16, u"c:\\WINDOWS\\Bare.Ini"), 1u) << "paths are case-blind";
  // The 3 is the default coming back. Had the call read bare.ini, the value "v" would have
  // converted to 0.
  EXPECT_EQ(GetProfileIntW(u"S", u"k", 3), 3u) << "win.ini is another file";
  ASSERT_TRUE(WriteProfileStringW(u"Windows", u"Device", u"Printer"));
  EXPECT_EQ(GetProfileStringW(u"windows", u"device", u"", out, 16), 7u);
  // The exact bytes show that the write created the section and kept the spelling it was given,
  // although the read above found it by lower-case names.
  EXPECT_EQ(ReadHostFile(machine.root() / "drive/c/Windows/win.ini"), "[Windows]\r\nDevice=Printer\r\n");
}

}  // namespace
