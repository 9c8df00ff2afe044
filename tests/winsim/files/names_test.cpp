// Folders, listings, copies and moves by name.
#include <vector>

#include "files_fixture.h"
#include "internal/unicode.h"

namespace files_test {
namespace {

// Checks what the simulated machine answers when folders are listed and files are made, copied,
// moved, removed and queried by name. The parameterized fixtures build a small tree in SetUp, and
// their test body runs once for each row of the table instantiated below it; the plain tests build
// what they need themselves. Steps within a test build on the ones before, and a last error is
// read before another Windows call can replace it.
struct FindCase {
  const char16_t* pattern;
  std::vector<std::u16string> names;  // in the order FindNextFileW gives them; empty: ERROR_FILE_NOT_FOUND
};

class FindPatterns : public FilesTest, public ::testing::WithParamInterface<FindCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Data", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Data\\Sub", nullptr));
    // Mixed case shows that matching ignores it while listings keep it. README has no extension,
    // and a1 and a22 differ in length so that ? and * give different results.
    for (const char16_t* name : {u"C:\\Data\\Alpha.ini", u"C:\\Data\\beta.INI", u"C:\\Data\\README", u"C:\\Data\\a1.zcd",
                                 u"C:\\Data\\a22.zcd"})
      Make(name, "x");
  }
};

TEST_P(FindPatterns, ListTheMatchingNames) {
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW(GetParam().pattern, &data);
  std::vector<std::u16string> found;
  if (find != INVALID_HANDLE_VALUE) {
    // FindFirstFileW has already filled data with the first match, so that name is taken before
    // asking for the next; a while loop would lose it.
    do {
      found.emplace_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    // A listing must end because the names ran out, not for another error. Checked before
    // FindClose, which could change the last error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(find));
  } else {
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  }
  EXPECT_EQ(found, GetParam().names);
}

// The rows pin the wildcard rules: *.* also takes names without a dot, *. takes just those plus
// the two dot entries, readme.* takes README with no extension, and A?.ZCD takes a1.zcd but not
// a22.zcd, as ? stands for one character there. A path without wildcards gives one entry, in its
// stored case.
INSTANTIATE_TEST_SUITE_P(
    Files, FindPatterns,
    ::testing::Values(
        FindCase{u"C:\\Data\\*", {u".", u"..", u"a1.zcd", u"a22.zcd", u"Alpha.ini", u"beta.INI", u"README", u"Sub"}},
        FindCase{u"C:\\data\\*.*", {u".", u"..", u"a1.zcd", u"a22.zcd", u"Alpha.ini", u"beta.INI", u"README", u"Sub"}},
        FindCase{u"C:\\Data\\*.ini", {u"Alpha.ini", u"beta.INI"}},
        FindCase{u"C:\\Data\\A?.ZCD", {u"a1.zcd"}},
        FindCase{u"C:\\Data\\a*.zcd", {u"a1.zcd", u"a22.zcd"}},
        FindCase{u"C:\\Data\\*.", {u".", u"..", u"README", u"Sub"}},
        FindCase{u"C:\\Data\\readme.*", {u"README"}},
        FindCase{u"C:\\DATA\\ALPHA.INI", {u"Alpha.ini"}},
        FindCase{u"C:\\Data\\*.txt", {}},
        FindCase{u"C:\\Data\\Sub\\*", {u".", u".."}}));

TEST_F(FilesTest, FindReportsMissingFoldersAndRootEntries) {
  WIN32_FIND_DATAW data{};
  EXPECT_EQ(FindFirstFileW(u"C:\\Nowhere\\*", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  HANDLE find = FindFirstFileW(u"C:\\*", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_NE(std::u16string(data.cFileName), u".");  // a drive's root has no "." entry
  FindClose(find);
  // With no wildcard the folder itself is the match, not its contents.
  find = FindFirstFileW(u"C:\\Windows", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  FindClose(find);
}

TEST_F(FilesTest, FoldersAreMadeAndRemovedAsOnWindows) {
  EXPECT_FALSE(CreateDirectoryW(u"C:\\windows", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // One call makes one level, so B fails while A is missing.
  EXPECT_FALSE(CreateDirectoryW(u"C:\\A\\B", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  ASSERT_TRUE(CreateDirectoryW(u"C:\\A", nullptr));
  Make(u"C:\\a\\f.txt");
  EXPECT_FALSE(RemoveDirectoryW(u"C:\\A"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  // Each removal call refuses the other kind of object with its own error: ERROR_DIRECTORY for a
  // file here, ERROR_ACCESS_DENIED for a folder given to DeleteFileW.
  EXPECT_FALSE(RemoveDirectoryW(u"C:\\A\\f.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  EXPECT_FALSE(DeleteFileW(u"C:\\A"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ASSERT_TRUE(DeleteFileW(u"C:\\A\\F.TXT"));
  EXPECT_TRUE(RemoveDirectoryW(u"c:\\a"));
  EXPECT_EQ(GetFileAttributesW(u"C:\\A"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FilesTest, CopyKeepsContentsAttributesAndWriteTime) {
  Make(u"C:\\src.ini", "[s]\r\nk=v\r\n");
  HANDLE h = CreateFileW(u"C:\\src.ini", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // The low word is 1, a single 100-nanosecond tick, so a copy that rounded the time would fail
  // the comparison.
  const FILETIME written{0x00000001u, 0x01D00000u};
  SetFileTime(h, nullptr, nullptr, &written);
  CloseHandle(h);
  // Set after the write time, since a read-only file can't be opened with GENERIC_WRITE. It also
  // drops the archive bit, so the bit found on the copy was added by CopyFileW.
  ASSERT_TRUE(SetFileAttributesW(u"C:\\src.ini", FILE_ATTRIBUTE_READONLY));

  ASSERT_TRUE(CopyFileW(u"C:\\src.ini", u"C:\\dst.ini", TRUE));
  EXPECT_EQ(Read(u"C:\\dst.ini"), "[s]\r\nk=v\r\n");
  EXPECT_EQ(GetFileAttributesW(u"C:\\dst.ini"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(u"C:\\dst.ini", GetFileExInfoStandard, &data));
  EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, written.dwHighDateTime);
  EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, written.dwLowDateTime);

  // TRUE stops at the existing name, whereas FALSE below goes on to overwrite it and meets the
  // read-only attribute.
  EXPECT_FALSE(CopyFileW(u"C:\\src.ini", u"C:\\dst.ini", TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_FALSE(CopyFileW(u"C:\\src.ini", u"C:\\dst.ini", FALSE));  // the copy is read-only now
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(CopyFileW(u"C:\\none.ini", u"C:\\x.ini", FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FilesTest, MoveReplacesOnlyWhenAsked) {
  Make(u"C:\\one.txt", "1");
  Make(u"C:\\two.txt", "2");
  EXPECT_FALSE(MoveFileExW(u"C:\\one.txt", u"C:\\two.txt", 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  ASSERT_TRUE(MoveFileExW(u"C:\\one.txt", u"C:\\two.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(Read(u"C:\\two.txt"), "1");
  EXPECT_EQ(GetFileAttributesW(u"C:\\one.txt"), INVALID_FILE_ATTRIBUTES);

  // Attributes travel with the file; a change of case alone renames it.
  ASSERT_TRUE(SetFileAttributesW(u"C:\\two.txt", FILE_ATTRIBUTE_HIDDEN));
  // Both spellings name the same file, so the target must not count as an existing one, even
  // though MoveFileW doesn't replace.
  ASSERT_TRUE(MoveFileW(u"C:\\two.txt", u"C:\\TWO.TXT"));
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW(u"C:\\two.txt", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::u16string(data.cFileName), u"TWO.TXT");
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_HIDDEN);
  FindClose(find);

  EXPECT_FALSE(MoveFileExW(u"C:\\TWO.TXT", u"D:\\two.txt", 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));  // the machine has no drive D:
  EXPECT_FALSE(MoveFileExW(u"C:\\gone.txt", u"C:\\x.txt", 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// The information by name is what a handle of the same object reports, with no handle opened;
// a name that is not there answers the error an open would.
struct StatByNameCase {
  // Becomes the test's name suffix through the lambda at the instantiation, so it must be unique
  // and hold only letters, digits or underscores.
  const char* name;
  const char16_t* path;
  DWORD error;  // 0: found, and equal to its handle's information
};

class StatByName : public FilesTest, public ::testing::WithParamInterface<StatByNameCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Models", nullptr));
    Make(u"C:\\Models\\Sample.zcs", "*FileVersion: 9.01\n");
    ASSERT_TRUE(SetFileAttributesW(u"C:\\Models\\Sample.zcs", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
  }
};

TEST_P(StatByName, MatchesTheHandleOfTheSameObject) {
  const auto& c = GetParam();
  FILE_STAT_BASIC_INFORMATION info{};
  const BOOL found = GetFileInformationByName(c.path, FileStatBasicByNameInfo, &info, sizeof info);
  if (c.error != 0) {
    EXPECT_FALSE(found);
    EXPECT_EQ(GetLastError(), c.error);
    return;
  }
  ASSERT_TRUE(found) << GetLastError();
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder, which the Folder row needs.
  HANDLE h = CreateFileW(c.path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                         nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
  BY_HANDLE_FILE_INFORMATION by_handle{};
  FILE_BASIC_INFO basic{};
  ASSERT_TRUE(GetFileInformationByHandle(h, &by_handle));
  ASSERT_TRUE(GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic));
  CloseHandle(h);
  // Widened before the shift, since shifting a 32-bit value by 32 is undefined. High 1 and low 2
  // give 0x100000002.
  auto whole = [](DWORD high, DWORD low) { return static_cast<LONGLONG>(uint64_t{high} << 32 | low); };
  EXPECT_EQ(info.FileId.QuadPart, whole(by_handle.nFileIndexHigh, by_handle.nFileIndexLow));
  EXPECT_EQ(info.CreationTime.QuadPart, basic.CreationTime.QuadPart);
  EXPECT_EQ(info.LastAccessTime.QuadPart, basic.LastAccessTime.QuadPart);
  EXPECT_EQ(info.LastWriteTime.QuadPart, basic.LastWriteTime.QuadPart);
  EXPECT_EQ(info.ChangeTime.QuadPart, basic.ChangeTime.QuadPart);
  EXPECT_EQ(info.EndOfFile.QuadPart, whole(by_handle.nFileSizeHigh, by_handle.nFileSizeLow));
  EXPECT_EQ(info.FileAttributes, by_handle.dwFileAttributes);
  EXPECT_EQ(info.FileAttributes, GetFileAttributesW(c.path));
  EXPECT_EQ(info.NumberOfLinks, by_handle.nNumberOfLinks);
  // The by-handle form has only 32 bits of serial number, so the low half is compared.
  EXPECT_EQ(static_cast<DWORD>(info.VolumeSerialNumber.QuadPart), by_handle.dwVolumeSerialNumber);
  EXPECT_EQ(info.DeviceType, static_cast<DWORD>(FILE_DEVICE_DISK));
  uint64_t id128_low = 0;
  // Builds the low half of the 128-bit id with byte 0 lowest: bytes 0x34, 0x12 and then zeros give
  // 0x1234. It must equal the 64-bit id.
  for (int i = 0; i < 8; ++i) id128_low |= uint64_t{info.FileId128.Identifier[i]} << (8 * i);
  EXPECT_EQ(id128_low, static_cast<uint64_t>(info.FileId.QuadPart));
}

INSTANTIATE_TEST_SUITE_P(
    Files, StatByName,
    ::testing::Values(StatByNameCase{"ExistingFile", u"C:\\Models\\Sample.zcs", 0},
                      StatByNameCase{"OtherLetterCase", u"c:\\MODELS\\sample.ZCS", 0},
                      StatByNameCase{"Folder", u"C:\\Models", 0},
                      StatByNameCase{"MissingFile", u"C:\\Models\\Other.zcs", ERROR_FILE_NOT_FOUND},
                      StatByNameCase{"MissingFolder", u"C:\\Nowhere\\Sample.zcs", ERROR_PATH_NOT_FOUND}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilesTest, StatByNameAnswersTheExtendedClassAloneAndNeedsNoShare) {
  Make(u"C:\\locked.bin", "abc");
  // Share mode 0 would make a second open for reading fail with a sharing violation; the query by
  // name must succeed all the same.
  HANDLE exclusive = CreateFileW(u"C:\\locked.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
  FILE_STAT_BASIC_INFORMATION info{};
  EXPECT_TRUE(GetFileInformationByName(u"C:\\locked.bin", FileStatBasicByNameInfo, &info, sizeof info));
  EXPECT_EQ(info.EndOfFile.QuadPart, 3);
  CloseHandle(exclusive);
  // One byte short of the structure is refused for its length, and the next query, with a
  // full-size buffer, for its class.
  EXPECT_FALSE(GetFileInformationByName(u"C:\\locked.bin", FileStatBasicByNameInfo, &info, sizeof info - 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_LENGTH));
  EXPECT_FALSE(GetFileInformationByName(u"C:\\locked.bin", FileStatByNameInfo, &info, sizeof info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
}  // namespace files_test
