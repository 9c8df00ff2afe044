// The by-name query answers a name it has looked at before (a file, or none) from what it kept
// while nothing changed; any change to the file, its name or its folders, by this process or
// another, shows in the very next answer, which must match what a handle opened afresh reports.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "files_fixture.h"

namespace files_test {
// Named for this file: the test files of a program are compiled together.
namespace stat_by_name_test {

namespace fs = std::filesystem;

constexpr const char16_t* kPath = u"C:\\ProgramData\\Kept\\byname.dat";

// What the query answers; ok false with the error when it fails.
struct Answer {
  bool ok = false;
  DWORD error = 0;
  FILE_STAT_BASIC_INFORMATION info{};
};

Answer ByName() {
  Answer answer;
  answer.ok = GetFileInformationByName(kPath, FileStatBasicByNameInfo, &answer.info, sizeof answer.info);
  if (!answer.ok) answer.error = GetLastError();
  return answer;
}

ULONGLONG Ticks(const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

// Checks `got` against what a handle opened now reports of the file, or against the failure a
// missing file gives.
void ExpectFresh(const Answer& got, const std::string& when) {
  HANDLE h = CreateFileW(kPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    EXPECT_FALSE(got.ok) << when;
    EXPECT_EQ(got.error, error) << when;
    return;
  }
  BY_HANDLE_FILE_INFORMATION file{};
  FILE_BASIC_INFO basic{};
  const bool read = GetFileInformationByHandle(h, &file) && GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic);
  CloseHandle(h);
  ASSERT_TRUE(read) << when;
  ASSERT_TRUE(got.ok) << when << ": error " << got.error;
  const FILE_STAT_BASIC_INFORMATION& info = got.info;
  EXPECT_EQ(static_cast<ULONGLONG>(info.FileId.QuadPart), (ULONGLONG{file.nFileIndexHigh} << 32) | file.nFileIndexLow)
      << when;
  EXPECT_EQ(static_cast<ULONGLONG>(info.EndOfFile.QuadPart), (ULONGLONG{file.nFileSizeHigh} << 32) | file.nFileSizeLow)
      << when;
  EXPECT_EQ(info.NumberOfLinks, file.nNumberOfLinks) << when;
  EXPECT_EQ(static_cast<DWORD>(info.VolumeSerialNumber.QuadPart), file.dwVolumeSerialNumber) << when;
  EXPECT_EQ(info.FileAttributes, basic.FileAttributes) << when;
  EXPECT_EQ(info.CreationTime.QuadPart, basic.CreationTime.QuadPart) << when;
  EXPECT_EQ(info.LastAccessTime.QuadPart, basic.LastAccessTime.QuadPart) << when;
  EXPECT_EQ(info.LastWriteTime.QuadPart, basic.LastWriteTime.QuadPart) << when;
  EXPECT_EQ(info.ChangeTime.QuadPart, basic.ChangeTime.QuadPart) << when;
  EXPECT_EQ(static_cast<ULONGLONG>(info.LastWriteTime.QuadPart), Ticks(file.ftLastWriteTime)) << when;
}

bool WriteHost(const fs::path& host, const std::string& content, std::ios::openmode mode = std::ios::trunc) {
  std::ofstream out(host, std::ios::binary | mode);
  out << content;
  out.close();
  return out.good();
}

// What stands at the path before the change.
enum class Start { kFile, kNoFile, kNoFolder };

// One change between two queries, made on the host as any process could make it; false when it
// could not be made.
struct Change {
  const char* name;
  std::function<bool(const fs::path& file)> make;
  Start start = Start::kFile;
};

const Change kChanges[] = {
    {"made where none was", [](const fs::path& file) { return WriteHost(file, "data"); }, Start::kNoFile},
    {"made with its folder",
     [](const fs::path& file) { return fs::create_directory(file.parent_path()) && WriteHost(file, "data"); },
     Start::kNoFolder},
    {"rewritten in place to the same size, write time set back",
     [](const fs::path& file) {
       const auto before = fs::last_write_time(file);
       const bool written = WriteHost(file, "DATA");
       fs::last_write_time(file, before);
       return written;
     }},
    {"grown", [](const fs::path& file) { return WriteHost(file, "more", std::ios::app); }},
    {"renamed over by another file",
     [](const fs::path& file) {
       const fs::path other = file.parent_path() / "other.tmp";
       const bool written = WriteHost(other, "data");
       fs::rename(other, file);
       return written;
     }},
    {"deleted", [](const fs::path& file) { return fs::remove(file); }},
    {"deleted and made again",
     [](const fs::path& file) {
       return fs::remove(file) && WriteHost(file, "data");
     }},
    {"given another name as well",
     [](const fs::path& file) {
       fs::create_hard_link(file, file.parent_path() / "link.dat");
       return true;
     }},
    {"attributes set", [](const fs::path&) { return SetFileAttributesW(kPath, FILE_ATTRIBUTE_HIDDEN) != FALSE; }},
    {"read (its access time moves after a write)",
     [](const fs::path& file) {
       std::ifstream in(file, std::ios::binary);
       std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
       return text == "data";
     }},
    {"its folder renamed away and another put in its place",
     [](const fs::path& file) {
       const fs::path folder = file.parent_path();
       fs::rename(folder, folder.parent_path() / "Kept.old");
       return fs::create_directory(folder) && WriteHost(file, "other data");
     }},
};

TEST(FilesByName, AnswersAfterAnyChangeMatchAFreshLook) {
  for (const bool elsewhere : {false, true}) {
    for (const Change& change : kChanges) {
      const std::string when = std::string(change.name) + (elsewhere ? ", by another process" : ", here");
      winsim::testing::TestMachine machine;
      const fs::path host = machine.root() / "drive/c/ProgramData/Kept/byname.dat";
      if (change.start != Start::kNoFolder) fs::create_directories(host.parent_path());
      if (change.start == Start::kFile) {
        ASSERT_TRUE(WriteHost(host, "data"));
      }
      // Written, then looked at: the first answer is kept, the second comes from what was kept.
      // The fresh look opens a handle, which this check does not rely on leaving the kept answer
      // in place, so the answers are taken before it and the file looked at once more after it.
      const Answer first = ByName();
      const Answer second = ByName();
      ExpectFresh(first, when + ": first look");
      ExpectFresh(second, when + ": second look");
      ByName();
      // Far enough apart for the file system's clock to tell the change's times from the making's.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (elsewhere) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
          // The child looks too, before and after, so it takes its own notes of the change.
          ByName();
          const bool made = change.make(host);
          ByName();
          _exit(made ? 0 : 1);
        }
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << when;
      } else {
        ASSERT_TRUE(change.make(host)) << when;
      }
      ExpectFresh(ByName(), when + ": after");
      ExpectFresh(ByName(), when + ": after, asked again");
    }
  }
}

}  // namespace stat_by_name_test
}  // namespace files_test
