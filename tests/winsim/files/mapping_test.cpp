// Mapped views of files.
#include <cstring>

#include "files_fixture.h"

namespace files_test {
namespace {

// Follows mapped memory from creation to release, for files and for named memory without a file. A
// file handle yields a mapping and the mapping yields a view; the view then stands on its own,
// keeping content, sharing claim and minimum file size in force after the handles are closed. The
// tests also check which requests are refused at each step and how two mappings of one name meet.
TEST_F(FilesTest, ViewOutlivesItsFileAndMappingHandles) {
  Make(u"C:\\model.zcd", "compiled image");
  HANDLE file = CreateFileW(u"C:\\model.zcd", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr);
  auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(CloseHandle(mapping));
  EXPECT_TRUE(CloseHandle(file));

  EXPECT_EQ(std::string(view, 14), "compiled image");
  // Overwrites 8 of the 14 bytes in place, so " image" stays behind the new word.
  std::memcpy(view, "COMPILED", 8);
  // The view keeps the file open with its sharing: a writer is still refused.
  EXPECT_EQ(CreateFileW(u"C:\\model.zcd", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                        nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_TRUE(FlushViewOfFile(view, 0));
  EXPECT_TRUE(UnmapViewOfFile(view));
  // The address stopped being a view with the first call, so a second release is refused.
  EXPECT_FALSE(UnmapViewOfFile(view));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
  // Read shares only reading, so it can open the file only now that the view no longer holds the
  // write access of the closed file handle.
  EXPECT_EQ(Read(u"C:\\model.zcd"), "COMPILED image");
}

TEST_F(FilesTest, MappedFileCannotBeCutShorter) {
  Make(u"C:\\cache.bin", "0123456789");
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE file = CreateFileW(u"C:\\cache.bin", GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  ASSERT_NE(view, nullptr);
  // From here on the view alone keeps the file from being shortened.
  CloseHandle(mapping);

  // Through the same handle, another handle, or a truncating open: the view's pages stay.
  HANDLE other = CreateFileW(u"C:\\cache.bin", GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr);
  // Each handle has its own pointer, so each is moved to 4 before trying to cut the 10 bytes
  // there.
  for (HANDLE h : {file, other}) {
    SetFilePointer(h, 4, nullptr, FILE_BEGIN);
    EXPECT_FALSE(SetEndOfFile(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_USER_MAPPED_FILE));
  }
  EXPECT_EQ(CreateFileW(u"C:\\cache.bin", GENERIC_WRITE, share, nullptr, TRUNCATE_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_USER_MAPPED_FILE));
  // Position 20 lies past the 10 bytes, so the end moves outwards and no mapped page is lost.
  SetFilePointer(other, 20, nullptr, FILE_BEGIN);
  EXPECT_TRUE(SetEndOfFile(other));  // growing is fine

  UnmapViewOfFile(view);
  // The pointer of this handle is still at 4 from the loop, and with the view gone the same cut
  // succeeds.
  EXPECT_TRUE(SetEndOfFile(file));
  EXPECT_EQ(GetFileSize(file, nullptr), 4u);
  CloseHandle(other);
  CloseHandle(file);
}

TEST_F(FilesTest, MappingRefusals) {
  Make(u"C:\\empty.bin");
  Make(u"C:\\small.bin", "abc");
  HANDLE empty = CreateFileW(u"C:\\empty.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // A size of 0 means the size of the file, and a mapping of an empty file would have no bytes.
  EXPECT_EQ(CreateFileMappingW(empty, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_INVALID));
  CloseHandle(empty);

  HANDLE reader = CreateFileW(u"C:\\small.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // A writable mapping needs a file handle with write access, which this one lacks.
  EXPECT_EQ(CreateFileMappingW(reader, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  HANDLE mapping = CreateFileMappingW(reader, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr);
  struct ViewCase {
    DWORD access;
    DWORD offset;
    SIZE_T bytes;
    DWORD error;
  };
  // The offset 4096 is a whole page but not a multiple of the 64 KiB granularity, and 4 bytes are
  // one more than the 3-byte file offers.
  const ViewCase refused[] = {
      {FILE_MAP_WRITE, 0, 0, ERROR_ACCESS_DENIED},      // the mapping is read-only
      {FILE_MAP_READ, 4096, 0, ERROR_MAPPED_ALIGNMENT},  // offsets go by the allocation granularity
      {FILE_MAP_READ, 0, 4, ERROR_ACCESS_DENIED},       // past the end of the mapping
  };
  for (const auto& c : refused) {
    EXPECT_EQ(MapViewOfFile(mapping, c.access, 0, c.offset, c.bytes), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  auto* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 3));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(std::string(view, 3), "abc");
  UnmapViewOfFile(view);
  CloseHandle(mapping);
  CloseHandle(reader);
}

TEST_F(FilesTest, NamedMemoryMappingIsSharedByName) {
  // INVALID_HANDLE_VALUE asks for memory with no file behind it, so the size of 100 bytes must be
  // given.
  HANDLE first = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 100, u"ZemaStatus");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // The name matches regardless of letter case. The call still returns a usable handle, and only
  // the last error tells that the mapping existed before.
  HANDLE again = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 100, u"zemastatus");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  HANDLE opened = OpenFileMappingW(FILE_MAP_READ, FALSE, u"ZemaStatus");
  ASSERT_NE(opened, nullptr);
  auto* writer = static_cast<char*>(MapViewOfFile(first, FILE_MAP_WRITE, 0, 0, 0));
  auto* reader = static_cast<const char*>(MapViewOfFile(opened, FILE_MAP_READ, 0, 0, 0));
  // Copies 6 bytes to include the terminating zero that the string comparison relies on.
  std::memcpy(writer, "ready", 6);
  EXPECT_STREQ(reader, "ready");
  UnmapViewOfFile(writer);
  UnmapViewOfFile(reader);
  for (HANDLE h : {first, again, opened}) CloseHandle(h);
  // The name disappears with the last handle and view, so both views had to be released as well.
  EXPECT_EQ(OpenFileMappingW(FILE_MAP_READ, FALSE, u"ZemaStatus"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
}  // namespace files_test
