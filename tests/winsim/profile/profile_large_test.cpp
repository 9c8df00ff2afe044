// Large INI files: a value too long for any caller is refused both ways and leaves the file as
// it was, and an edit of one section, made on that section's lines alone, leaves the file exactly
// as an edit of the whole file would.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "profile/ini_document.h"
#include "profile/ini_file.h"
#include "profile_test_util.h"

namespace {

using namespace profile_test;
using winsim::internal::IniDocument;
using winsim::internal::IniFile;
using winsim::testing::TestMachine;

constexpr size_t kTenMegabytes = 10u << 20;
constexpr size_t kLongestValue = 32767;
constexpr char kStored[] = "[S]\r\nsmall=1\r\n[T]\r\nk=2\r\n";

struct WriteCase {
  const char* name;
  std::function<BOOL(const std::u16string& value)> write;
};

const WriteCase kWrites[] = {
    {"StringW", [](const std::u16string& v) { return WritePrivateProfileStringW(u"S", u"big", v.c_str(), kIniPath); }},
    {"StringA",
     [](const std::u16string& v) {
       const std::string narrow = winsim::internal::WideToAnsi(v);
       return WritePrivateProfileStringA("S", "big", narrow.c_str(), "C:\\Windows\\test.ini");
     }},
    {"SectionW",
     [](const std::u16string& v) {
       const std::u16string lines = u"big=" + v + u'\0';
       return WritePrivateProfileSectionW(u"S", lines.c_str(), kIniPath);
     }},
};

class ProfileLongValueWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(ProfileLongValueWrite, IsRefusedAndTheFileKept) {
  TestMachine machine;
  WriteHostFile(IniHostPath(machine), kStored);
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(GetParam().write(std::u16string(kTenMegabytes, u'x')));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(ReadHostFile(IniHostPath(machine)), kStored);
}

TEST_P(ProfileLongValueWrite, TheLongestValueIsStored) {
  TestMachine machine;
  WriteHostFile(IniHostPath(machine), kStored);
  EXPECT_TRUE(GetParam().write(std::u16string(kLongestValue, u'x')));
  std::u16string read(kLongestValue + 2, u'#');
  EXPECT_EQ(GetPrivateProfileStringW(u"S", u"big", u"", read.data(), static_cast<DWORD>(read.size()), kIniPath),
            kLongestValue);
  EXPECT_EQ(read.substr(0, kLongestValue), std::u16string(kLongestValue, u'x'));
}

INSTANTIATE_TEST_SUITE_P(Calls, ProfileLongValueWrite, testing::ValuesIn(kWrites),
                         [](const testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

TEST(ProfileLongValueRead, AnswersTheDefaultAndSaysWhyAndOtherKeysStillRead) {
  TestMachine machine;
  const std::string stored = "[S]\r\nsmall=1\r\nbig=" + std::string(kTenMegabytes, '7') + "\r\n[T]\r\nk=2\r\n";
  WriteHostFile(IniHostPath(machine), stored);
  WCHAR out[16] = {};
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(GetPrivateProfileStringW(u"S", u"big", u"none", out, 16, kIniPath), 4u);
  EXPECT_EQ(std::u16string(out), u"none");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  SetLastError(ERROR_SUCCESS);
  char narrow[16] = {};
  EXPECT_EQ(GetPrivateProfileStringA("S", "big", "none", narrow, 16, "C:\\Windows\\test.ini"), 4u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(GetPrivateProfileIntW(u"S", u"big", 5, kIniPath), 5u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_EQ(GetPrivateProfileIntW(u"S", u"small", 0, kIniPath), 1u);
  EXPECT_EQ(GetPrivateProfileIntW(u"T", u"k", 0, kIniPath), 2u);
  EXPECT_EQ(ReadHostFile(IniHostPath(machine)), stored);
}

// A key whose value is too long to read is left out of its section's list as its read by key
// finds none, yet it is still a key: it is named among the section's keys, and a write replaces
// or deletes its line.
TEST(ProfileLongValueRead, IsLeftOutOfTheSectionListButNamedAmongItsKeys) {
  TestMachine machine;
  WriteHostFile(IniHostPath(machine), "[S]\r\nsmall=1\r\nbig=" + std::string(kTenMegabytes, '7') + "\r\nlast=2\r\n");
  WCHAR list[64] = {};
  EXPECT_EQ(GetPrivateProfileSectionW(u"S", list, 64, kIniPath), 15u);
  EXPECT_EQ(std::u16string(list, 16), std::u16string(u"small=1\0last=2\0\0", 16));
  char narrow[64] = {};
  EXPECT_EQ(GetPrivateProfileSectionA("S", narrow, 64, "C:\\Windows\\test.ini"), 15u);
  EXPECT_EQ(std::string(narrow, 16), std::string("small=1\0last=2\0\0", 16));
  WCHAR keys[64] = {};
  EXPECT_EQ(GetPrivateProfileStringW(u"S", nullptr, u"", keys, 64, kIniPath), 15u);
  EXPECT_EQ(std::u16string(keys, 16), std::u16string(u"small\0big\0last\0\0", 16));
}

// Lines of megabytes, each in both encodings: only a value whose own text is too long is refused;
// a NUL that cuts the value short, a comment or a header of that size read as they always do.
struct LongLine {
  const char* name;
  std::u16string line;         // the line of section [S] between "small=1" and [T]
  std::optional<std::u16string> big;  // what key "big" reads as; none: refused
};

const std::u16string kMegabytes(kTenMegabytes, u'7');

const LongLine kLongLines[] = {
    {"Value", u"big=" + kMegabytes, std::nullopt},
    {"ValueInBlanks", u" big =\t " + kMegabytes + u" \t", std::nullopt},
    {"ValueCutByNul", u"big=short" + std::u16string(1, u'\0') + kMegabytes, u"short"},
    {"Comment", u";big=" + kMegabytes, u"none"},
    {"Header", u"[big=" + kMegabytes + u"]", u"none"},
    {"ShortValueLongName", std::u16string(40000, u'k') + u"=1\r\nbig=2", u"2"},
};

struct LongLineWrite {
  const char* name;
  const WCHAR* value;  // null deletes the key
  const char16_t* after;
};

const LongLineWrite kLongLineWrites[] = {
    {"Replaced", u"short", u"[S]\r\nsmall=1\r\nbig=short\r\n[T]\r\nk=2\r\n"},
    {"Emptied", u"", u"[S]\r\nsmall=1\r\nbig=\r\n[T]\r\nk=2\r\n"},
    {"Deleted", nullptr, u"[S]\r\nsmall=1\r\n[T]\r\nk=2\r\n"},
};

class ProfileLongLine : public testing::TestWithParam<Encoding> {};

TEST_P(ProfileLongLine, ReadsAsItsTextSaysAndOtherKeysStillRead) {
  TestMachine machine;
  for (const LongLine& c : kLongLines) {
    SCOPED_TRACE(c.name);
    WriteHostFile(IniHostPath(machine), FileBytes(u"[S]\r\nsmall=1\r\n" + c.line + u"\r\n[T]\r\nk=2\r\n", GetParam()));
    WCHAR out[16] = {};
    SetLastError(ERROR_SUCCESS);
    GetPrivateProfileStringW(u"S", u"big", u"none", out, 16, kIniPath);
    EXPECT_EQ(std::u16string(out), c.big.value_or(u"none"));
    EXPECT_EQ(GetLastError() == ERROR_INVALID_DATA, !c.big.has_value());
    EXPECT_EQ(GetPrivateProfileIntW(u"S", u"small", 0, kIniPath), 1u);
    EXPECT_EQ(GetPrivateProfileIntW(u"T", u"k", 0, kIniPath), 2u);
  }
}

TEST_P(ProfileLongLine, AWriteChangesItsLineAndLeavesTheOthers) {
  TestMachine machine;
  for (const LongLineWrite& c : kLongLineWrites) {
    SCOPED_TRACE(c.name);
    WriteHostFile(IniHostPath(machine),
                  FileBytes(u"[S]\r\nsmall=1\r\nbig=" + kMegabytes + u"\r\n[T]\r\nk=2\r\n", GetParam()));
    EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"big", c.value, kIniPath));
    EXPECT_TRUE(ReadHostFile(IniHostPath(machine)) == FileBytes(c.after, GetParam()));
  }
}

INSTANTIATE_TEST_SUITE_P(Encodings, ProfileLongLine, testing::Values(Encoding::Ansi, Encoding::Utf16),
                         [](const testing::TestParamInfo<Encoding>& info) { return std::string(Name(info.param)); });

// Files whose sections repeat, end without a terminator, keep blank lines and comments between
// sections, or are UTF-16 with an odd last byte.
const char16_t* const kFiles[] = {
    u"",
    u"top=1\r\n",
    u"[A]\r\nk=1\r\n\r\n; note\r\n[b]\r\nk=2\r\n[a]\r\nk=3\r\n",
    u"[A]\r\nk=1\r\n\r\n\r\n[B]\r\nx=1",
    u"  [ A ] tail\nk = 1\n[B]\nj=2\n\n",
    u"[A]\r\n",
    u"[B]\r\nk=1\r",
};

struct EditCase {
  const char* name;
  const char16_t* section;
  std::function<bool(IniDocument&)> edit;
};

const EditCase kEdits[] = {
    {"SetExisting", u"a", [](IniDocument& d) { return d.SetValue(u"a", u"k", u"new"); }},
    {"AddKey", u"A", [](IniDocument& d) { return d.SetValue(u"A", u"added", u"v"); }},
    {"AddSection", u"C", [](IniDocument& d) { return d.SetValue(u"C", u"k", u"v"); }},
    {"DeleteKey", u"A", [](IniDocument& d) { return d.DeleteKey(u"A", u"k"); }},
    {"DeleteSection", u"a", [](IniDocument& d) { return d.DeleteSection(u"a"); }},
    {"DeleteMissing", u"Z", [](IniDocument& d) { return d.DeleteSection(u"Z"); }},
    {"ReplaceSection", u" A ", [](IniDocument& d) { return d.ReplaceSection(u" A ", {u"x=9", u"y"}); }},
    {"ReplaceMissing", u"C", [](IniDocument& d) { return d.ReplaceSection(u"C", {u"x=9"}); }},
};

TEST(ProfileSectionEdit, LeavesTheBytesAnEditOfTheWholeFileLeaves) {
  TestMachine machine;
  for (const char16_t* text : kFiles) {
    for (Encoding encoding : {Encoding::Ansi, Encoding::Utf16}) {
      std::string bytes = FileBytes(text, encoding);
      if (encoding == Encoding::Utf16 && !bytes.empty()) bytes.push_back('\x41');  // an odd last byte
      for (const EditCase& c : kEdits) {
        SCOPED_TRACE(testing::Message() << c.name << " " << Name(encoding) << " [" << bytes << "]");
        IniDocument whole = IniDocument::Parse(bytes);
        const bool changed = c.edit(whole);
        const auto edited = IniFile::Scan(bytes)->Edited(c.section, c.edit);
        EXPECT_EQ(edited.has_value(), changed);
        EXPECT_EQ(edited.value_or(bytes), whole.Serialize());
        const auto file = IniFile::Scan(bytes);
        EXPECT_EQ(file->SectionNames(), IniDocument::Parse(bytes).SectionNames());
        EXPECT_EQ(file->SectionEntries(c.section), IniDocument::Parse(bytes).SectionEntries(c.section));
      }
    }
  }
}

}  // namespace
