#include "storage/ini_access.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "storage_fixture.h"

namespace zema {
namespace {

using testing::StorageTest;

constexpr char16_t kFile[] = u"C:\\Windows\\System32\\zemacfg.ini";

class IniAccessTest : public StorageTest {
 protected:
  static ULONGLONG LastWrite(const char16_t* file) {
    HANDLE handle = CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME time{};
    GetFileTime(handle, nullptr, nullptr, &time);
    CloseHandle(handle);
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  }
  std::u16string Read(const char16_t* section, const char16_t* key) {
    char16_t out[64] = {};
    IniReadString(section, key, u"none", out, 64, kFile);
    return out;
  }
};

TEST_F(IniAccessTest, PrinterNamesWithBracketsAreStoredAndFoundUnderCommas) {
  char16_t name[] = u"Office [2nd floor]";
  ASSERT_TRUE(IniWriteString(name, u"Copies", u"3", kFile));
  EXPECT_EQ(std::u16string(name), u"Office [2nd floor]");  // the caller's text stays
  EXPECT_NE(HostText(kFile).find("[Office ,2nd floor,]"), std::string::npos);
  EXPECT_EQ(Read(name, u"Copies"), u"3");
  EXPECT_EQ(IniReadInt(name, u"Copies", 0, kFile), 3u);
  EXPECT_EQ(Read(u"Office ,2nd floor,", u"copies"), u"3");
}

TEST_F(IniAccessTest, EachWriteIsOnDiskForAnotherReaderWhenTheCallReturns) {
  ASSERT_TRUE(IniWriteString(u"P", u"A", u"1", kFile));
  ASSERT_TRUE(IniWriteString(u"P", u"B", u"2", kFile));
  ASSERT_TRUE(IniWriteString(u"Q", u"C", u"3", kFile));
  EXPECT_NE(HostText(kFile).find("B=2"), std::string::npos);

  ASSERT_TRUE(IniWriteString(u"P", u"A", nullptr, kFile));  // a null value deletes the key
  EXPECT_EQ(HostText(kFile).find("A=1"), std::string::npos);
  EXPECT_EQ(Read(u"P", u"A"), u"none");
  EXPECT_EQ(Read(u"P", u"B"), u"2");

  ASSERT_TRUE(IniWriteString(u"P", nullptr, nullptr, kFile));  // a null key deletes the section
  EXPECT_EQ(HostText(kFile).find("[P]"), std::string::npos);
  EXPECT_EQ(Read(u"Q", u"C"), u"3");
}

TEST_F(IniAccessTest, ASectionNameTooLongForItsCopyIsRefusedNotCut) {
  const std::u16string fits(kIniSectionChars - 1, u'a');
  const std::u16string too_long(kIniSectionChars, u'a');
  EXPECT_TRUE(IniWriteString(fits.c_str(), u"K", u"short", kFile));
  EXPECT_FALSE(IniWriteString(too_long.c_str(), u"K", u"long", kFile));
  EXPECT_EQ(Read(too_long.c_str(), u"K"), u"none");
  EXPECT_EQ(IniReadInt(too_long.c_str(), u"K", 9, kFile), 9u);
  EXPECT_EQ(Read(fits.c_str(), u"K"), u"short");
}

TEST_F(IniAccessTest, WritingWithTheTimeKeptLeavesTheLastWriteTime) {
  ASSERT_TRUE(IniWriteString(u"Install", u"Used", u"1", kFile));
  const ULONGLONG before = LastWrite(kFile);
  winsim::testing::FreezeClock(1000, 134000000000000000ULL);
  EXPECT_TRUE(IniWriteStringKeepTime(u"Install", u"Used", nullptr, kFile, 1));
  EXPECT_EQ(Read(u"Install", u"Used"), u"none");
  EXPECT_EQ(LastWrite(kFile), before);
  EXPECT_NE(before, 0u);

  // A missing file is made empty by the first open and then written.
  const char16_t missing[] = u"C:\\Windows\\System32\\fresh.ini";
  EXPECT_TRUE(IniWriteStringKeepTime(u"S", u"K", u"v", missing, 1));
  EXPECT_NE(HostText(missing).find("K=v"), std::string::npos);

  // A file that cannot be opened: mode 1 gives up, mode 0 writes without restoring a time.
  winsim::testing::InjectFault("CreateFileW", ERROR_ACCESS_DENIED);
  EXPECT_FALSE(IniWriteStringKeepTime(u"S", u"K", u"w", missing, 1));
  EXPECT_NE(HostText(missing).find("K=v"), std::string::npos);
  winsim::testing::InjectFault("CreateFileW", ERROR_ACCESS_DENIED);
  IniWriteStringKeepTime(u"S", u"K", u"w", missing, 0);
  EXPECT_NE(HostText(missing).find("K=w"), std::string::npos);
}

// A key is deleted from every line it has, whatever its lines hold: a value too long for the
// system to read (a file an administrator filled by hand) reads as the default, yet its line is
// there and must go, or the key is applied as absent and stays in the file for every later pass.
struct DeleteAllCase {
  const char* name;
  std::string lines;  // of section [S]; "BIG" stands for a value of 10 MB
};

const DeleteAllCase kDeleteAllCases[] = {
    {"OneShortLine", "Code=1234\r\n"},
    {"OneTooLongLine", "Code=BIG\r\n"},
    {"ShortThenTooLong", "Code=1\r\ncode = BIG\r\n"},
    {"TooLongThenShort", "CODE=BIG\r\nCode=2\r\n"},
    {"TooLongTwice", "Code=BIG\r\nCode=BIG\r\n"},
};

class IniDeleteKeyAllTest : public IniAccessTest, public ::testing::WithParamInterface<DeleteAllCase> {};

TEST_P(IniDeleteKeyAllTest, RemovesEveryLineOfTheKeyAndNothingElse) {
  std::string lines = GetParam().lines;
  const std::string big(10u << 20, '7');
  for (size_t at; (at = lines.find("BIG")) != std::string::npos;) lines.replace(at, 3, big);
  std::filesystem::create_directories(Host(kFile).parent_path());
  std::ofstream(Host(kFile), std::ios::binary) << "[S]\r\nBefore=a\r\n" << lines << "After=b\r\n[T]\r\nCode=9\r\n";
  EXPECT_TRUE(IniDeleteKeyAll(u"S", u"Code", kFile));
  const std::string left = HostText(kFile);
  // Compared whole but shown by its size: a failure would otherwise print megabytes.
  EXPECT_TRUE(left == "[S]\r\nBefore=a\r\nAfter=b\r\n[T]\r\nCode=9\r\n") << left.size() << " bytes left";
  EXPECT_EQ(Read(u"S", u"Code"), u"none");
}

INSTANTIATE_TEST_SUITE_P(Lines, IniDeleteKeyAllTest, ::testing::ValuesIn(kDeleteAllCases),
                         [](const ::testing::TestParamInfo<DeleteAllCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zema
