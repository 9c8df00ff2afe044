// What the writes leave in the file, byte for byte: replaced values keep the rest of the file,
// new keys and sections go where a reader expects them, deletions take what they name, and the
// file keeps its encoding.
#include <gtest/gtest.h>

#include <tuple>

#include "profile_test_util.h"

// Named for this file: the test files of a program are compiled together.
namespace profile_write_test {

using namespace profile_test;
using winsim::testing::TestMachine;

// Runs INI writes on a fresh machine and compares the whole file, byte for byte, with what is
// expected. The edit table starts from this one text, in both encodings and through both forms of
// the call; the separate tests below it cover new files, characters outside the code page, whole
// sections, leftover temporary files and failures. The text mixes its line ends, indents a key,
// repeats Source and leaves its last line open, so an edit that tidied anything beyond its target
// would show.
constexpr std::u16string_view kBefore =
    u"; kept as it is\n"
    u"[Paper]\n"
    u"  Size = A4   ; not a comment\r\n"
    u"Source=Tray1\r\n"
    u"Source=Tray2\r\n"
    u"\r\n"
    u"[Finish]\r\n"
    u"Staple=1";

// One edit and the whole file it must leave, which is kBefore where nothing may change. Null
// pointers are passed on as null, since the writes tell them apart from text.
struct WriteCase {
  const char* name;
  const char16_t* app;
  const char16_t* key;
  const char16_t* value;
  std::u16string_view after;
  BOOL ok = TRUE;
};

// Names match without regard to case, and a new value starts right behind the equals sign: setting
// PAPER/size to Letter turns "  Size = A4   ; not a comment" into "  Size =Letter". The indent,
// the spelling and the CRLF stay, while the semicolon text goes because it was part of the value.
const WriteCase kWriteCases[] = {
    {"ReplacedValueKeepsKeySpellingAndLineEnd", u"PAPER", u"size", u"Letter",
     u"; kept as it is\n[Paper]\n  Size =Letter\r\nSource=Tray1\r\nSource=Tray2\r\n\r\n[Finish]\r\nStaple=1"},
    {"FirstDuplicateChanged", u"Paper", u"Source", u"Manual",
     u"; kept as it is\n[Paper]\n  Size = A4   ; not a comment\r\nSource=Manual\r\nSource=Tray2\r\n\r\n[Finish]\r\n"
     u"Staple=1"},
    {"NewKeyAfterTheSectionsLastLine", u"Paper", u"Duplex", u"On",
     u"; kept as it is\n[Paper]\n  Size = A4   ; not a comment\r\nSource=Tray1\r\nSource=Tray2\r\nDuplex=On\r\n\r\n"
     u"[Finish]\r\nStaple=1"},
    {"NewKeyTerminatesTheLastLine", u"Finish", u"Punch", u"2",
     u"; kept as it is\n[Paper]\n  Size = A4   ; not a comment\r\nSource=Tray1\r\nSource=Tray2\r\n\r\n[Finish]\r\n"
     u"Staple=1\r\nPunch=2\r\n"},
    {"NewSectionAtTheEnd", u"Color", u"Mode", u"Mono",
     u"; kept as it is\n[Paper]\n  Size = A4   ; not a comment\r\nSource=Tray1\r\nSource=Tray2\r\n\r\n[Finish]\r\n"
     u"Staple=1\r\n[Color]\r\nMode=Mono\r\n"},
    {"SpacesAroundNewNamesAreNotWritten", u" Color ", u" Mode ", u"Mono",
     u"; kept as it is\n[Paper]\n  Size = A4   ; not a comment\r\nSource=Tray1\r\nSource=Tray2\r\n\r\n[Finish]\r\n"
     u"Staple=1\r\n[Color]\r\nMode=Mono\r\n"},
    {"NullValueDeletesTheFirstKey", u"Paper", u"Source", nullptr,
     u"; kept as it is\n[Paper]\n  Size = A4   ; not a comment\r\nSource=Tray2\r\n\r\n[Finish]\r\nStaple=1"},
    {"NullKeyDeletesTheSection", u"paper", nullptr, nullptr,
     u"; kept as it is\n\r\n[Finish]\r\nStaple=1"},
    {"DeletingWhatIsMissingChangesNothing", u"Paper", u"None", nullptr, kBefore},
    {"SameValueChangesNothing", u"Finish", u"Staple", u"1", kBefore},
    {"AllNullFlushesAndAnswersFalse", nullptr, nullptr, nullptr, kBefore, FALSE},
    {"NullSectionWritesNothing", nullptr, u"Size", u"A3", kBefore, FALSE},
};

class ProfileWrite : public testing::TestWithParam<std::tuple<WriteCase, Form, Encoding>> {};

TEST_P(ProfileWrite, LeavesTheFileAsExpected) {
  const auto& [c, form, encoding] = GetParam();
  TestMachine machine;
  // FileBytes also builds the expected bytes, so one text serves both encodings, and a lost
  // byte-order mark or a switch of encoding fails the comparison.
  WriteHostFile(IniHostPath(machine), FileBytes(kBefore, encoding));
  BOOL ok;
  if (form == Form::Wide) {
    ok = WritePrivateProfileStringW(c.app, c.key, c.value, kIniPath);
  } else {
    // The optionals must live until the call returns, because Ptr hands out pointers into them.
    // Null stays null; as an empty string it would no longer ask for a deletion.
    auto a = Narrow(c.app), k = Narrow(c.key), v = Narrow(c.value), f = Narrow(kIniPath);
    ok = WritePrivateProfileStringA(Ptr(a), Ptr(k), Ptr(v), Ptr(f));
  }
  EXPECT_EQ(ok, c.ok);
  EXPECT_EQ(ReadHostFile(IniHostPath(machine)), FileBytes(c.after, encoding));
}

INSTANTIATE_TEST_SUITE_P(Edits, ProfileWrite,
                         testing::Combine(testing::ValuesIn(kWriteCases), testing::Values(Form::Wide, Form::Ansi),
                                          testing::Values(Encoding::Ansi, Encoding::Utf16)),
                         [](const testing::TestParamInfo<std::tuple<WriteCase, Form, Encoding>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + Name(std::get<1>(info.param)) +
                                  "_" + Name(std::get<2>(info.param));
                         });

// The wide call makes the file, yet U+00E9 arrives as the single byte E9, so a new file is in the
// code page. The ANSI call then adds its key to the section already there.
TEST(ProfileWriteFile, NewFileIsAnsiWithCrLf) {
  TestMachine machine;
  ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"caf\u00E9", kIniPath));
  ASSERT_TRUE(WritePrivateProfileStringA("S", "k2", "v", "C:\\Windows\\test.ini"));
  EXPECT_EQ(ReadHostFile(IniHostPath(machine)), "[S]\r\nk=caf\xE9\r\nk2=v\r\n");
}

// Neither call has anything to store. The flush answers FALSE as it does with a file present,
// while deleting a section from a missing file counts as success.
TEST(ProfileWriteFile, FlushOrDeletionDoesNotMakeAFile) {
  TestMachine machine;
  EXPECT_FALSE(WritePrivateProfileStringW(nullptr, nullptr, nullptr, kIniPath));
  EXPECT_TRUE(WritePrivateProfileStringW(u"S", nullptr, nullptr, kIniPath));
  EXPECT_FALSE(std::filesystem::exists(IniHostPath(machine)));
}

TEST(ProfileWriteFile, TextTheCodePageLacksBecomesQuestionMarks) {
  TestMachine machine;
  ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"\u4E00x", kIniPath));
  EXPECT_EQ(ReadHostFile(IniHostPath(machine)), "[S]\r\nk=?x\r\n");
}

TEST(ProfileWriteFile, Utf16FileKeepsTextTheCodePageLacks) {
  TestMachine machine;
  WriteHostFile(IniHostPath(machine), FileBytes(u"[S]\r\n", Encoding::Utf16));
  ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"\u4E00x", kIniPath));
  EXPECT_EQ(ReadHostFile(IniHostPath(machine)), FileBytes(u"[S]\r\nk=\u4E00x\r\n", Encoding::Utf16));
  WCHAR out[8];
  EXPECT_EQ(GetPrivateProfileStringW(u"S", u"k", u"", out, 8, kIniPath), 2u);
  EXPECT_EQ(std::u16string_view(out), u"\u4E00x");
}

TEST(ProfileWriteFile, SectionReplacedWholeAndKeysAfterItKept) {
  TestMachine machine;
  WriteHostFile(IniHostPath(machine), "[A]\r\nold=1\r\n;note\r\nother=2\r\n\r\n[B]\r\nk=v\r\n");
  // The written \0 and the literal's own terminator give the double null that ends the list. The
  // name a finds [A], whose heading keeps its spelling; the comment among the old lines goes with
  // them, but the blank line before [B] stays.
  ASSERT_TRUE(WritePrivateProfileSectionW(u"a", u"x=1\0y = 2\0", kIniPath));
  ASSERT_TRUE(WritePrivateProfileSectionA("New", "n=3\0", "C:\\Windows\\test.ini"));
  EXPECT_EQ(ReadHostFile(IniHostPath(machine)), "[A]\r\nx=1\r\ny = 2\r\n\r\n[B]\r\nk=v\r\n[New]\r\nn=3\r\n");
  WCHAR out[32];
  // Each entry takes four units including its null, so 8 leaves out the final null. The read drops
  // the spaces around the equals sign that the file keeps.
  EXPECT_EQ(GetPrivateProfileSectionW(u"A", out, 32, kIniPath), 8u);
  EXPECT_EQ(std::u16string_view(out, 8), std::u16string_view(u"x=1\0y=2\0", 8));
  ASSERT_TRUE(WritePrivateProfileSectionW(u"B", nullptr, kIniPath));
  EXPECT_EQ(ReadHostFile(IniHostPath(machine)), "[A]\r\nx=1\r\ny = 2\r\n\r\n[New]\r\nn=3\r\n");
}

// Unlike the replacement above, which drops ;note, a deletion keeps comment lines. The key and the
// loose line go, so the comment ends up directly above [B].
TEST(ProfileWriteFile, DeletedSectionLeavesItsComments) {
  TestMachine machine;
  WriteHostFile(IniHostPath(machine), "[A]\r\nk=1\r\n; about A\r\nloose line\r\n[B]\r\nk=2\r\n");
  ASSERT_TRUE(WritePrivateProfileStringW(u"A", nullptr, nullptr, kIniPath));
  EXPECT_EQ(ReadHostFile(IniHostPath(machine)), "; about A\r\n[B]\r\nk=2\r\n");
}

// A writer killed while it replaced the file leaves its temporary file beside it: the next
// writer removes it, whether it changes the file or finds nothing to change, and the file holds
// what was written before and after.
TEST(ProfileWriteFile, TheNextWriterRemovesAKilledWritersTemporaryFile) {
  TestMachine machine;
  ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"old", kIniPath));
  const auto temporary = IniHostPath(machine).parent_path() / ".test.ini.new";
  // The first round changes old to new and the second finds new already there, so both paths must
  // clear the file.
  for (const char16_t* value : {u"new", u"new"}) {
    WriteHostFile(temporary, "[S]\r\nk=ha");
    EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"k", value, kIniPath));
    EXPECT_FALSE(std::filesystem::exists(temporary));
  }
  EXPECT_EQ(ReadHostFile(IniHostPath(machine)), "[S]\r\nk=new\r\n");
}

struct FailureCase {
  const char* name;
  const char16_t* file;
  DWORD injected;  // 0: nothing injected
  DWORD error;
};

const FailureCase kFailures[] = {
    {"InjectedFault", kIniPath, ERROR_DISK_FULL, ERROR_DISK_FULL},
    {"MissingFolder", u"C:\\NoSuchFolder\\test.ini", 0, ERROR_PATH_NOT_FOUND},
};

class ProfileWriteFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(ProfileWriteFailure, FailsAndKeepsTheFile) {
  const FailureCase& c = GetParam();
  TestMachine machine;
  WriteHostFile(IniHostPath(machine), "[S]\r\nk=old\r\n");
  if (c.injected) winsim::testing::InjectFault("WritePrivateProfileStringW", c.injected);
  EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"new", c.file));
  // Read right after the write, before another Win32 call can replace the thread's last error.
  EXPECT_EQ(GetLastError(), c.error);
  EXPECT_EQ(ReadHostFile(IniHostPath(machine)), "[S]\r\nk=old\r\n");
}

INSTANTIATE_TEST_SUITE_P(Causes, ProfileWriteFailure, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

}  // namespace profile_write_test
