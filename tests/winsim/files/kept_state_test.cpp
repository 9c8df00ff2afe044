// What winsim keeps of a file between calls (its stored attributes and creation time, the size
// behind a handle) answers every query as a fresh look would: after the file settles, and at the
// first query after a change by this process or another.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "files_fixture.h"

namespace files_test {
namespace {

constexpr const char16_t* kPath = u"C:\\ProgramData\\kept.dat";

ULONGLONG Ticks(const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }
FILETIME Time(ULONGLONG ticks) { return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)}; }

// What one query reports of the file; a query that reports no attributes leaves them 0.
struct Reported {
  DWORD attributes = 0;
  ULONGLONG creation = 0;
};

HANDLE OpenForQuery() {
  return CreateFileW(kPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
}

struct Query {
  const char* name;
  Reported (*ask)();
};

const Query kQueries[] = {
    {"GetFileAttributesW", [] { return Reported{GetFileAttributesW(kPath), 0}; }},
    {"GetFileAttributesExW",
     [] {
       WIN32_FILE_ATTRIBUTE_DATA data{};
       EXPECT_TRUE(GetFileAttributesExW(kPath, GetFileExInfoStandard, &data));
       return Reported{data.dwFileAttributes, Ticks(data.ftCreationTime)};
     }},
    {"GetFileInformationByName",
     [] {
       FILE_STAT_BASIC_INFORMATION info{};
       EXPECT_TRUE(GetFileInformationByName(kPath, FileStatBasicByNameInfo, &info, sizeof info));
       return Reported{info.FileAttributes, static_cast<ULONGLONG>(info.CreationTime.QuadPart)};
     }},
    {"FindFirstFileW",
     [] {
       WIN32_FIND_DATAW data{};
       HANDLE find = FindFirstFileW(kPath, &data);
       EXPECT_NE(find, INVALID_HANDLE_VALUE);
       FindClose(find);
       return Reported{data.dwFileAttributes, Ticks(data.ftCreationTime)};
     }},
    {"GetFileInformationByHandle",
     [] {
       HANDLE h = OpenForQuery();
       BY_HANDLE_FILE_INFORMATION info{};
       EXPECT_TRUE(GetFileInformationByHandle(h, &info));
       CloseHandle(h);
       return Reported{info.dwFileAttributes, Ticks(info.ftCreationTime)};
     }},
    {"GetFileInformationByHandleEx",
     [] {
       HANDLE h = OpenForQuery();
       FILE_BASIC_INFO info{};
       EXPECT_TRUE(GetFileInformationByHandleEx(h, FileBasicInfo, &info, sizeof info));
       CloseHandle(h);
       return Reported{info.FileAttributes, static_cast<ULONGLONG>(info.CreationTime.QuadPart)};
     }},
    {"GetFileTime",
     [] {
       HANDLE h = OpenForQuery();
       FILETIME created{};
       EXPECT_TRUE(GetFileTime(h, &created, nullptr, nullptr));
       CloseHandle(h);
       return Reported{0, Ticks(created)};
     }},
};

void ExpectEveryQuery(DWORD attributes, ULONGLONG creation, const char* when) {
  for (const Query& query : kQueries) {
    const Reported got = query.ask();
    if (got.attributes) {
      EXPECT_EQ(got.attributes, attributes) << query.name << ", " << when;
    }
    if (query.name != std::string_view("GetFileAttributesW")) {
      EXPECT_EQ(got.creation, creation) << query.name << ", " << when;
    }
  }
}

bool SetBoth(DWORD attributes, ULONGLONG creation) {
  HANDLE h = CreateFileW(kPath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const FILETIME t = Time(creation);
  const bool timed = SetFileTime(h, &t, nullptr, nullptr);
  CloseHandle(h);
  return timed && SetFileAttributesW(kPath, attributes);
}

// Long enough for the file's last change to lie behind the file system's coarsest clock tick.
void LetSettle() { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }

TEST_F(FilesTest, StoredAttributesAndCreationTimeReadBackThroughEveryQueryAfterAnyChange) {
  Make(kPath, "data");
  const ULONGLONG first = 133000000000000000ULL, second = 133100000000000000ULL, third = 133200000000000000ULL;
  ASSERT_TRUE(SetBoth(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, first));
  ExpectEveryQuery(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, first, "just set");
  LetSettle();
  ExpectEveryQuery(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, first, "settled");
  ExpectEveryQuery(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, first, "settled, asked again");

  // This process changes the settled file.
  ASSERT_TRUE(SetBoth(FILE_ATTRIBUTE_ARCHIVE, second));
  ExpectEveryQuery(FILE_ATTRIBUTE_ARCHIVE, second, "changed here");

  // Another process changes it once more, and the next query here sees that.
  LetSettle();
  ExpectEveryQuery(FILE_ATTRIBUTE_ARCHIVE, second, "settled again");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(SetBoth(FILE_ATTRIBUTE_NORMAL, third) ? 0 : 1);
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ExpectEveryQuery(FILE_ATTRIBUTE_NORMAL, third, "changed by another process");
}

// A handle that reads only and shares no writing keeps the size it first saw, since no writer
// can open the file meanwhile; one that shares writing sees each write at its next query.
TEST_F(FilesTest, SizeBehindAReadHandleFollowsTheWritesItShares) {
  Make(kPath, "abc");
  auto size = [](HANDLE h) {
    LARGE_INTEGER got{};
    EXPECT_TRUE(GetFileSizeEx(h, &got));
    return got.QuadPart;
  };
  HANDLE fixed = CreateFileW(kPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(fixed, INVALID_HANDLE_VALUE);
  FILETIME written{};
  ASSERT_TRUE(GetFileTime(fixed, nullptr, nullptr, &written));
  EXPECT_EQ(size(fixed), 3);
  EXPECT_EQ(CreateFileW(kPath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(size(fixed), 3);
  CloseHandle(fixed);

  HANDLE reader = CreateFileW(kPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_EQ(size(reader), 3);
  HANDLE writer = CreateFileW(kPath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  DWORD put = 0;
  ASSERT_TRUE(WriteFile(writer, "abcdefgh", 8, &put, nullptr));
  EXPECT_EQ(size(reader), 8);
  EXPECT_EQ(GetFileSize(reader, nullptr), 8u);
  EXPECT_EQ(SetFilePointer(reader, 0, nullptr, FILE_END), 8u);
  CloseHandle(writer);
  CloseHandle(reader);
}

}  // namespace
}  // namespace files_test
