// Opening, sharing, reading and writing files through handles.
#include <sys/stat.h>

#include "files/file_object.h"
#include "files_fixture.h"

namespace files_test {
namespace {

// Checks what a file handle may do from its opening to its closing: which opens can coexist, what
// each creation disposition leaves behind, and how access, attributes, pointer, size and times
// behave. Two tables of cases drive parameterized tests for sharing and dispositions; the other
// tests each walk through one scenario. Each test starts on the fixture's own machine and usually
// creates its file with Make, which closes it again so that no claim lingers. Failures are checked
// by return value and then at once by last error, because a later call may overwrite it.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// One pair of opens of the same file. The test is symmetric in its demands: the first share mode
// must allow the second access, and the second share mode must allow the access the first handle
// already holds.
struct ShareCase {
  const char* name;
  DWORD first_access, first_share;
  DWORD second_access, second_share;
  bool second_opens;
};

class ShareModes : public FilesTest, public ::testing::WithParamInterface<ShareCase> {};

// Holds the first handle open while the second open is tried, then repeats the second request once
// the first handle is closed.
TEST_P(ShareModes, SecondOpenMeetsTheFirst) {
  const auto& c = GetParam();
  Make(u"C:\\shared.bin", "data");
  HANDLE first = CreateFileW(u"C:\\shared.bin", c.first_access, c.first_share, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  // The path differs from the first only in letter case, so the conflict is found only if both
  // spellings lead to the same file.
  HANDLE second = CreateFileW(u"c:\\SHARED.BIN", c.second_access, c.second_share, nullptr, OPEN_EXISTING, 0, nullptr);
  if (c.second_opens) {
    EXPECT_NE(second, INVALID_HANDLE_VALUE) << GetLastError();
    CloseHandle(second);
  } else {
    EXPECT_EQ(second, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  }
  CloseHandle(first);
  // Closing the first handle ends its claim.
  HANDLE third = CreateFileW(u"C:\\shared.bin", c.second_access, c.second_share, nullptr, OPEN_EXISTING, 0, nullptr);
  // The same request as the second now has to succeed, which shows that a refusal above came from
  // the first handle and not from the request itself.
  EXPECT_NE(third, INVALID_HANDLE_VALUE);
  CloseHandle(third);
}

// For example, WriterNeedsSecondToShareWriting has a first handle that shares everything, yet the
// second open fails: it shares only reading while the first holds write access.
// AttributesOnlyOpenIgnoresSharing succeeds against share mode 0 because FILE_READ_ATTRIBUTES asks
// for neither reading, writing nor deleting of the data.
INSTANTIATE_TEST_SUITE_P(
    Files, ShareModes,
    ::testing::Values(
        ShareCase{"ReadersShareReading", GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
        ShareCase{"ExclusiveRefusesReaders", GENERIC_READ, 0, GENERIC_READ, kShareAll, false},
        ShareCase{"ReaderRefusesWriterItDoesNotShare", GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, kShareAll, false},
        ShareCase{"WriterNeedsSecondToShareWriting", GENERIC_WRITE, kShareAll, GENERIC_READ, FILE_SHARE_READ, false},
        ShareCase{"WriterSharedBothWays", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_READ | GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        ShareCase{"DeleteAccessNeedsShareDelete", GENERIC_READ, FILE_SHARE_READ, DELETE, kShareAll, false},
        ShareCase{"DeleteAccessShared", GENERIC_READ, kShareAll, DELETE, kShareAll, true},
        ShareCase{"AttributesOnlyOpenIgnoresSharing", GENERIC_READ, 0, FILE_READ_ATTRIBUTES, kShareAll, true},
        // A writer that does not share writing meets an opener that does not share it either, though
        // that one only reads; one that shares writing joins it.
        ShareCase{"DenierMeetsAWriterThatDenies", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ,
                  FILE_SHARE_READ, false},
        ShareCase{"ReaderSharingWritingJoinsAWriter", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        ShareCase{"AppendCountsAsWriting", FILE_APPEND_DATA, kShareAll, GENERIC_READ, FILE_SHARE_READ, false}),
    [](const auto& info) { return std::string(info.param.name); });

// One creation disposition tried on a file that is either missing or holds "old".
struct DispositionCase {
  const char* name;
  DWORD disposition;
  bool exists_before;
  bool succeeds;
  DWORD error;             // the last error after the call
  const char* content;     // what the file holds afterwards ("" when missing or emptied)
};

class Dispositions : public FilesTest, public ::testing::WithParamInterface<DispositionCase> {};

// Makes one open with the disposition under test, then looks at the outcome, the last error,
// whether the file exists and what it holds.
TEST_P(Dispositions, FollowWindows) {
  const auto& c = GetParam();
  if (c.exists_before) Make(u"C:\\d.txt", "old");
  // Plants a value no case expects, so that a success which leaves the last error untouched fails
  // the check against ERROR_SUCCESS.
  SetLastError(12345);
  HANDLE h = CreateFileW(u"C:\\d.txt", GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition, 0, nullptr);
  EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.succeeds);
  EXPECT_EQ(GetLastError(), c.error);
  // The handle shares nothing, so it has to be closed before Read can open the file below.
  CloseHandle(h);
  // A refused open must not remove a file: CREATE_NEW on an existing one fails, and the file is
  // still there with "old" in it.
  EXPECT_EQ(GetFileAttributesW(u"C:\\d.txt") != INVALID_FILE_ATTRIBUTES, c.exists_before || c.succeeds);
  if (c.exists_before || c.succeeds) {
    EXPECT_EQ(Read(u"C:\\d.txt"), c.content);
  }
}

// CREATE_ALWAYS and OPEN_ALWAYS both succeed on an existing file and both report
// ERROR_ALREADY_EXISTS, so callers must not take that error for a failure. They differ in the
// content: the first leaves "", the second keeps "old".
INSTANTIATE_TEST_SUITE_P(
    Files, Dispositions,
    ::testing::Values(DispositionCase{"CreateNewMissing", CREATE_NEW, false, true, ERROR_SUCCESS, ""},
                      DispositionCase{"CreateNewExisting", CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
                      DispositionCase{"CreateAlwaysMissing", CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
                      DispositionCase{"CreateAlwaysExisting", CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
                      DispositionCase{"OpenExistingMissing", OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, ""},
                      DispositionCase{"OpenExistingExisting", OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
                      DispositionCase{"OpenAlwaysMissing", OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
                      DispositionCase{"OpenAlwaysExisting", OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
                      DispositionCase{"TruncateMissing", TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, ""},
                      DispositionCase{"TruncateExisting", TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing parent folder gives ERROR_PATH_NOT_FOUND, unlike a missing file in an existing folder,
// which gives ERROR_FILE_NOT_FOUND. An existing folder opened like a file, without
// FILE_FLAG_BACKUP_SEMANTICS, is refused with ERROR_ACCESS_DENIED.
TEST_F(FilesTest, MissingFolderIsPathNotFound) {
  EXPECT_EQ(CreateFileW(u"C:\\NoSuchDir\\x.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(CreateFileW(u"C:\\Windows", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// Shows that the read-only attribute blocks both write access and deletion, and that the file
// becomes deletable once the attribute is removed.
TEST_F(FilesTest, ReadOnlyRefusesWritesAndDeletesUntilCleared) {
  Make(u"C:\\ro.ini", "keep");
  ASSERT_TRUE(SetFileAttributesW(u"C:\\ro.ini", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  // The stored set replaces the earlier one, so the archive bit a new file carries is gone here.
  EXPECT_EQ(GetFileAttributesW(u"C:\\RO.INI"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);

  // CREATE_ALWAYS and TRUNCATE_EXISTING would empty the file, so the refusal has to come before
  // any change to the content; reading back "keep" below confirms it.
  for (DWORD disposition : {OPEN_EXISTING, OPEN_ALWAYS, CREATE_ALWAYS, TRUNCATE_EXISTING}) {
    SCOPED_TRACE(disposition);
    EXPECT_EQ(CreateFileW(u"C:\\ro.ini", GENERIC_WRITE, 0, nullptr, disposition, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }
  EXPECT_FALSE(DeleteFileW(u"C:\\ro.ini"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(Read(u"C:\\ro.ini"), "keep");

  // FILE_ATTRIBUTE_NORMAL stands for no other attribute, so setting it clears both read-only and
  // hidden.
  ASSERT_TRUE(SetFileAttributesW(u"C:\\ro.ini", FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesW(u"C:\\ro.ini"), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(DeleteFileW(u"C:\\ro.ini"));
  EXPECT_EQ(GetFileAttributesW(u"C:\\ro.ini"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// CREATE_ALWAYS refuses to replace a hidden file unless the call names the hidden attribute too;
// otherwise the replacement would silently drop it.
TEST_F(FilesTest, CreateAlwaysOverHiddenFileNeedsHiddenAgain) {
  Make(u"C:\\h.dat", "x");
  ASSERT_TRUE(SetFileAttributesW(u"C:\\h.dat", FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(CreateFileW(u"C:\\h.dat", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  HANDLE h = CreateFileW(u"C:\\h.dat", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  // Only hidden was requested; the archive bit is added because the file was created anew.
  EXPECT_EQ(GetFileAttributesW(u"C:\\h.dat"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
}

// Deleting and renaming both need delete access to the file, so a handle opened without
// FILE_SHARE_DELETE blocks them even if it only reads.
TEST_F(FilesTest, DeleteRefusesAFileOpenWithoutShareDelete) {
  Make(u"C:\\open.txt", "x");
  HANDLE h = CreateFileW(u"C:\\open.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_FALSE(DeleteFileW(u"C:\\open.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(MoveFileW(u"C:\\open.txt", u"C:\\moved.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(h);
  h = CreateFileW(u"C:\\open.txt", GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
  // This handle shares deletion, so the delete succeeds while it is still open.
  EXPECT_TRUE(DeleteFileW(u"C:\\open.txt"));
  CloseHandle(h);
}

// Delete-on-close belongs to the open file and not to the path it was opened by, so a rename in
// between does not save the file.
TEST_F(FilesTest, DeleteOnCloseTakesTheFileUnderItsLatestName) {
  HANDLE h = CreateFileW(u"C:\\job.tmp", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                         FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Others must share delete with it.
  EXPECT_EQ(CreateFileW(u"C:\\job.tmp", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  // The delete-on-close handle counts as holding delete access, which an opener sharing only
  // reading does not allow.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  // The rename is possible because the handle was opened with FILE_SHARE_DELETE.
  ASSERT_TRUE(MoveFileW(u"C:\\job.tmp", u"C:\\job2.tmp"));
  CloseHandle(h);
  EXPECT_EQ(GetFileAttributesW(u"C:\\job2.tmp"), INVALID_FILE_ATTRIBUTES);
}

// Three handles with different access are open on one file at the same time; each shares
// everything, so that only the access of a handle can cause a refusal.
TEST_F(FilesTest, HandleAccessDecidesReadsAndWrites) {
  Make(u"C:\\a.bin", "abc");
  char buffer[8] = {};
  // A value that no call here would report, so the check for 0 after the refused write proves that
  // the count was reset.
  DWORD n = 99;
  HANDLE reader = CreateFileW(u"C:\\a.bin", GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_FALSE(WriteFile(reader, "z", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(n, 0u);
  HANDLE writer = CreateFileW(u"C:\\a.bin", GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_FALSE(ReadFile(writer, buffer, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  HANDLE appender = CreateFileW(u"C:\\a.bin", FILE_APPEND_DATA, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
  // Append access alone is enough to write, and the data goes to the end although this handle was
  // just opened: "abc" becomes "abcde".
  EXPECT_TRUE(WriteFile(appender, "de", 2, &n, nullptr));
  EXPECT_TRUE(WriteFile(writer, "X", 1, &n, nullptr));  // the writer's pointer is still at 0
  // Each handle has its own pointer, and the refused write did not move the reader's. It reads
  // from 0 and gets the five bytes "Xbcde", fewer than the eight asked for.
  EXPECT_TRUE(ReadFile(reader, buffer, sizeof buffer, &n, nullptr));
  EXPECT_EQ(std::string(buffer, n), "Xbcde");
  EXPECT_TRUE(ReadFile(reader, buffer, sizeof buffer, &n, nullptr));  // end of file: success, nothing read
  EXPECT_EQ(n, 0u);
  for (HANDLE h : {reader, writer, appender}) CloseHandle(h);
}

TEST_F(FilesTest, InjectedDiskFullFailsTheWriteAndKeepsTheFile) {
  Make(u"C:\\full.bin", "before");
  HANDLE h = CreateFileW(u"C:\\full.bin", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // Set only after Make has run, because Make writes through WriteFile as well and has to succeed.
  winsim::testing::InjectFault("WriteFile", ERROR_DISK_FULL);
  DWORD n = 1;
  EXPECT_FALSE(WriteFile(h, "after!", 6, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  // The count started at 1, so 0 shows that the failed call wrote to it.
  EXPECT_EQ(n, 0u);
  CloseHandle(h);
  EXPECT_EQ(Read(u"C:\\full.bin"), "before");
}

// Walks one pointer through relative moves, refused moves and a 64-bit position, then uses it to
// cut the file.
TEST_F(FilesTest, FilePointerFollowsTheDocumentedErrorRule) {
  Make(u"C:\\p.bin", "0123456789");
  HANDLE h = CreateFileW(u"C:\\p.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // The file has 10 bytes, so 3 back from the end is position 7.
  EXPECT_EQ(SetFilePointer(h, -3, nullptr, FILE_END), 7u);
  // 7 - 8 would be -1, before the start of the file.
  EXPECT_EQ(SetFilePointer(h, -8, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 7u);  // a refused move leaves the pointer

  // A position whose low part is all ones is a success told apart by a clear last error.
  LONG high = -1;
  SetLastError(ERROR_INVALID_DATA);
  EXPECT_EQ(SetFilePointer(h, -1, &high, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));  // -1 with a high part of -1 is negative
  high = 0;
  // With a high part of 0 the low part is taken as unsigned, so the target is 0xFFFFFFFF, or
  // 4294967295. Its low half equals INVALID_SET_FILE_POINTER, and the error left by the refused
  // move above must be cleared for the caller to recognize success.
  EXPECT_EQ(SetFilePointer(h, -1, &high, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(high, 0);

  LARGE_INTEGER to{}, at{};
  to.QuadPart = 4;
  EXPECT_TRUE(SetFilePointerEx(h, to, &at, FILE_BEGIN));
  EXPECT_EQ(at.QuadPart, 4);
  // Cuts the file at the current pointer, 4, so "0123" remains of the ten bytes.
  EXPECT_TRUE(SetEndOfFile(h));
  // Starts at a nonzero value so that the check for 0 proves the high half is written even for a
  // small file.
  DWORD size_high = 7;
  EXPECT_EQ(GetFileSize(h, &size_high), 4u);
  EXPECT_EQ(size_high, 0u);
  LARGE_INTEGER size{};
  EXPECT_TRUE(GetFileSizeEx(h, &size));
  EXPECT_EQ(size.QuadPart, 4);
  // 7 is not one of the move methods FILE_BEGIN, FILE_CURRENT and FILE_END.
  EXPECT_FALSE(SetFilePointerEx(h, to, nullptr, 7));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  CloseHandle(h);
  EXPECT_EQ(Read(u"C:\\p.bin"), "0123");
}

TEST_F(FilesTest, FileTimesKeepEvery100nsTick) {
  Make(u"C:\\t.bin");
  HANDLE h = CreateFileW(u"C:\\t.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // The low halves are all odd, so none of the times is a whole number of microseconds (10 ticks).
  // A store that keeps time only to the microsecond would fail the comparisons below.
  const FILETIME created{0x12345679u, 0x01D9ABCDu}, accessed{0x1111111Fu, 0x01D9ABCEu}, written{0x7654321Bu, 0x01D9ABCFu};
  ASSERT_TRUE(SetFileTime(h, &created, &accessed, &written));
  // A write through the handle after SetFileTime leaves the chosen write time alone.
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "x", 1, &n, nullptr));
  CloseHandle(h);

  h = CreateFileW(u"C:\\t.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  FILETIME c{}, a{}, w{};
  ASSERT_TRUE(GetFileTime(h, &c, &a, &w));
  EXPECT_EQ(c.dwLowDateTime, created.dwLowDateTime);
  EXPECT_EQ(c.dwHighDateTime, created.dwHighDateTime);
  EXPECT_EQ(a.dwLowDateTime, accessed.dwLowDateTime);
  EXPECT_EQ(w.dwLowDateTime, written.dwLowDateTime);
  EXPECT_EQ(w.dwHighDateTime, written.dwHighDateTime);
  BY_HANDLE_FILE_INFORMATION info{};
  ASSERT_TRUE(GetFileInformationByHandle(h, &info));
  EXPECT_EQ(info.ftLastWriteTime.dwLowDateTime, written.dwLowDateTime);
  // The single byte written after SetFileTime counts in the size, although it left the write time
  // alone.
  EXPECT_EQ(info.nFileSizeLow, 1u);
  EXPECT_EQ(info.nNumberOfLinks, 1u);
  // Without write access the times cannot change.
  EXPECT_FALSE(SetFileTime(h, nullptr, nullptr, &created));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(h);

  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(u"C:\\t.bin", GetFileExInfoStandard, &data));
  EXPECT_EQ(data.ftCreationTime.dwLowDateTime, created.dwLowDateTime);
  EXPECT_EQ(data.nFileSizeLow, 1u);
}

// The change time moves with any change, also one that keeps the size and sets the write time
// back, so it tells a file apart from its earlier content where the write time cannot.
TEST_F(FilesTest, TheBasicInformationCarriesAChangeTimeThatCannotBeSetBack) {
  Make(u"C:\\b.bin", "abc");
  // Asks anew on each call, so the results before and after the change can be compared.
  auto basic = [](HANDLE h) {
    FILE_BASIC_INFO info{};
    EXPECT_TRUE(GetFileInformationByHandleEx(h, FileBasicInfo, &info, sizeof info));
    return info;
  };
  HANDLE h = CreateFileW(u"C:\\b.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  const FILE_BASIC_INFO before = basic(h);
  FILETIME c{}, a{}, w{};
  ASSERT_TRUE(GetFileTime(h, &c, &a, &w));
  // A FILETIME holds the tick count in two 32-bit halves; they are joined here to compare with the
  // single 64-bit value.
  EXPECT_EQ(before.LastWriteTime.QuadPart, static_cast<LONGLONG>(uint64_t{w.dwHighDateTime} << 32 | w.dwLowDateTime));
  EXPECT_EQ(before.CreationTime.QuadPart, static_cast<LONGLONG>(uint64_t{c.dwHighDateTime} << 32 | c.dwLowDateTime));
  EXPECT_EQ(before.FileAttributes, GetFileAttributesW(u"C:\\b.bin"));
  DWORD n = 0;
  // Replaces three bytes with three others, so the size gives no hint of the change.
  ASSERT_TRUE(WriteFile(h, "xyz", 3, &n, nullptr));
  // Puts back the write time read earlier; the null pointers leave creation and access time as
  // they are.
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &w));
  const FILE_BASIC_INFO after = basic(h);
  EXPECT_EQ(after.LastWriteTime.QuadPart, before.LastWriteTime.QuadPart);
  EXPECT_GT(after.ChangeTime.QuadPart, before.ChangeTime.QuadPart);

  FILE_BASIC_INFO info{};
  // A buffer one byte too short is refused as a whole rather than filled in part.
  EXPECT_FALSE(GetFileInformationByHandleEx(h, FileBasicInfo, &info, sizeof info - 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_LENGTH));
  EXPECT_FALSE(GetFileInformationByHandleEx(h, FileStandardInfo, &info, sizeof info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  CloseHandle(h);
  EXPECT_FALSE(GetFileInformationByHandleEx(h, FileBasicInfo, &info, sizeof info));
}

TEST_F(FilesTest, NewFilesTakeTheMachineClock) {
  const ULONGLONG now = 133500000001234567ULL;
  // The clock has to be frozen before the file is made, as its times are taken at creation and at
  // the write.
  winsim::testing::FreezeClock(1000, now);
  Make(u"C:\\clock.txt", "x");
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(u"C:\\clock.txt", GetFileExInfoStandard, &data));
  for (const FILETIME& t : {data.ftCreationTime, data.ftLastWriteTime}) {
    EXPECT_EQ((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime, now);
  }
  // Make asks for FILE_ATTRIBUTE_NORMAL, but a new file carries the archive bit instead.
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
}

// Looks only at whether a descriptor was passed and whether the handle is inheritable; the content
// of the descriptor plays no part in the checks.
TEST_F(FilesTest, SecurityAttributesAreRecordedOnTheHandle) {
  char descriptor[20] = {};
  SECURITY_ATTRIBUTES sa{sizeof sa, descriptor, TRUE};
  HANDLE h = CreateFileW(u"C:\\s.txt", GENERIC_WRITE, 0, &sa, CREATE_NEW, 0, nullptr);
  bool given = false, inherit = false;
  ASSERT_TRUE(winsim::files::FileHandleSecurity(h, given, inherit));
  EXPECT_TRUE(given);
  EXPECT_TRUE(inherit);
  CloseHandle(h);
}

// The older calls have to share access rules, share modes and last errors with CreateFileW while
// reporting failure as HFILE_ERROR.
TEST_F(FilesTest, OldStyleOpensMapOntoHandles) {
  HFILE f = _lcreat("C:\\old.txt", 0);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(_lwrite(f, "hello", 5), 5u);
  EXPECT_EQ(_llseek(f, 1, FILE_BEGIN), 1);
  char buffer[8] = {};
  // Reading starts at 1 after the seek, so 4 of the 5 bytes of "hello" are left for the 8-byte
  // buffer.
  EXPECT_EQ(_lread(f, buffer, sizeof buffer), 4u);
  EXPECT_EQ(std::string(buffer, 4), "ello");
  EXPECT_EQ(_lclose(f), 0);
  // The first close ended the handle, so closing it again must report failure.
  EXPECT_EQ(_lclose(f), HFILE_ERROR);

  HFILE exclusive = _lopen("C:\\OLD.TXT", OF_READ | OF_SHARE_EXCLUSIVE);
  ASSERT_NE(exclusive, HFILE_ERROR);
  // Sharing everything does not help the second open, because the first one shares nothing.
  EXPECT_EQ(_lopen("C:\\old.txt", OF_READ | OF_SHARE_DENY_NONE), HFILE_ERROR);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  // The file was opened with OF_READ only. The cast is needed because _lwrite returns an unsigned
  // count, in which HFILE_ERROR appears as its largest value.
  EXPECT_EQ(_lwrite(exclusive, "x", 1), static_cast<UINT>(HFILE_ERROR));
  _lclose(exclusive);
  EXPECT_EQ(_lopen("C:\\missing.txt", OF_READWRITE), HFILE_ERROR);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
}  // namespace files_test
