// Share modes hold between the processes of one machine.
#include <sys/wait.h>
#include <unistd.h>

#include "files_fixture.h"

namespace files_test {
namespace {

// A forked child holds a file open with share mode 0 while this process tries to open and to
// delete it, expecting a sharing violation from both. Two pipes order the steps: the child reports
// on one whether its open worked, then blocks on the other until it is released.
TEST_F(FilesTest, ExclusiveOpenInAnotherProcessRefusesThisOne) {
  Make(u"C:\\ProgramData\\settings.dat", "x");
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HANDLE h = CreateFileW(u"C:\\ProgramData\\settings.dat", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    char byte = h == INVALID_HANDLE_VALUE ? 'n' : 'y';
    (void)!write(ready[1], &byte, 1);
    (void)!read(release[0], &byte, 1);
    // Leaves without running the test teardown the child inherited through fork. The handle is
    // still open here, so only the end of the process gives up the claim.
    _exit(0);
  }
  char opened = 0;
  ASSERT_EQ(read(ready[0], &opened, 1), 1);
  ASSERT_EQ(opened, 'y');
  EXPECT_EQ(CreateFileW(u"C:\\ProgramData\\settings.dat", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(DeleteFileW(u"C:\\ProgramData\\settings.dat"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));

  // Once the other process is gone, so is its claim.
  ASSERT_EQ(write(release[1], "x", 1), 1);
  int status = 0;
  // Waits for the child to be gone, since the open below would otherwise race with its exit.
  waitpid(child, &status, 0);
  HANDLE h = CreateFileW(u"C:\\ProgramData\\settings.dat", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

}  // namespace
}  // namespace files_test
