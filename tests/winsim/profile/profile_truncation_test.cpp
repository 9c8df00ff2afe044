// Answers that do not fit the caller's buffer: a value is cut to size-1 and terminated, a list
// is cut to size-2 and ends with both terminators; nothing is written past the buffer.
#include <gtest/gtest.h>

#include <string_view>
#include <tuple>

#include "profile_test_util.h"

namespace {

using namespace std::string_view_literals;
using namespace profile_test;
using winsim::testing::TestMachine;

struct TruncationCase {
  const char* name;
  Call call;
  const char16_t* app;
  const char16_t* key;
  DWORD size;
  DWORD returned;
  std::u16string_view buffer;  // the whole buffer after the call; '#' was there before
};

// The file holds the value "abcdef", the sections "ab" and "cd", and in "ab" the keys "k" and "xy".
const TruncationCase kCases[] = {
    {"ValueFits", Call::String, u"ab", u"k", 8, 6, u"abcdef\0#"sv},
    {"ValueFitsExactly", Call::String, u"ab", u"k", 7, 6, u"abcdef\0"sv},
    {"ValueOneShort", Call::String, u"ab", u"k", 6, 5, u"abcde\0"sv},
    {"ValueCut", Call::String, u"ab", u"k", 3, 2, u"ab\0"sv},
    {"ValueIntoOneUnit", Call::String, u"ab", u"k", 1, 0, u"\0"sv},
    {"ValueIntoNothing", Call::String, u"ab", u"k", 0, 0, u""sv},
    {"DefaultCut", Call::String, u"ab", u"none", 3, 2, u"de\0"sv},
    {"ListFits", Call::String, nullptr, nullptr, 8, 6, u"ab\0cd\0\0#"sv},
    {"ListFitsExactly", Call::String, nullptr, nullptr, 7, 6, u"ab\0cd\0\0"sv},
    {"ListOneShort", Call::String, nullptr, nullptr, 6, 4, u"ab\0c\0\0"sv},
    {"ListCutAtAName", Call::String, nullptr, nullptr, 5, 3, u"ab\0\0\0"sv},
    {"ListIntoTwoUnits", Call::String, nullptr, nullptr, 2, 0, u"\0\0"sv},
    {"ListIntoOneUnit", Call::String, nullptr, nullptr, 1, 0, u"\0"sv},
    {"KeyListCut", Call::String, u"ab", nullptr, 4, 2, u"k\0\0\0"sv},
    {"SectionNamesCut", Call::SectionNames, nullptr, nullptr, 4, 2, u"ab\0\0"sv},
    {"SectionEntriesCut", Call::Section, u"ab", nullptr, 6, 4, u"k=ab\0\0"sv},
};

class ProfileTruncation : public testing::TestWithParam<std::tuple<TruncationCase, Form>> {};

TEST_P(ProfileTruncation, CutsAsDocumented) {
  const auto& [c, form] = GetParam();
  TestMachine machine;
  WriteHostFile(IniHostPath(machine), "[ab]\r\nk=abcdef\r\nxy=1\r\n[cd]\r\n");
  Result result = Query(form, c.call, c.app, c.key, u"def", c.size);
  EXPECT_EQ(result.returned, c.returned);
  EXPECT_EQ(result.buffer.substr(0, c.size), c.buffer);
  EXPECT_EQ(result.buffer[c.size], u'#') << "written past the buffer";
}

INSTANTIATE_TEST_SUITE_P(Sizes, ProfileTruncation,
                         testing::Combine(testing::ValuesIn(kCases), testing::Values(Form::Wide, Form::Ansi)),
                         [](const testing::TestParamInfo<std::tuple<TruncationCase, Form>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + Name(std::get<1>(info.param));
                         });

}  // namespace
