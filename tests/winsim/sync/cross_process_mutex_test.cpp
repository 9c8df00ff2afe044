// A named mutex is one object for every process of the machine: a forked child holds it while
// the parent waits, and a child that dies holding it leaves it abandoned.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

using winsim::testing::TestMachine;

// The child side of a pipe pair: it reports with one byte and waits for one.
struct Channel {
  int to_parent[2];
  int to_child[2];
  Channel() {
    EXPECT_EQ(pipe(to_parent), 0);
    EXPECT_EQ(pipe(to_child), 0);
  }
  ~Channel() {
    for (int fd : {to_parent[0], to_parent[1], to_child[0], to_child[1]}) close(fd);
  }
  void TellParent() {
    char c = 1;
    if (write(to_parent[1], &c, 1) != 1) _exit(90);
  }
  void WaitForParent() {
    char c;
    if (read(to_child[0], &c, 1) != 1) _exit(91);
  }
  bool HearFromChild() {
    char c;
    return read(to_parent[0], &c, 1) == 1;
  }
  void TellChild() {
    char c = 1;
    EXPECT_EQ(write(to_child[1], &c, 1), 1);
  }
};

int ChildStatus(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CrossProcessMutex, ParentWaitsUntilTheChildReleases) {
  TestMachine machine;
  Channel channel;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, u"Global\\Shared");
    if (!mutex) _exit(1);
    channel.TellParent();
    channel.WaitForParent();
    _exit(ReleaseMutex(mutex) ? 0 : 2);
  }
  ASSERT_TRUE(channel.HearFromChild());
  HANDLE opened = OpenMutexW(SYNCHRONIZE, FALSE, u"Global\\Shared");
  EXPECT_NE(opened, nullptr);
  HANDLE mutex = CreateMutexW(nullptr, TRUE, u"Global\\Shared");
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(WaitForSingleObject(mutex, 30), static_cast<DWORD>(WAIT_TIMEOUT));
  channel.TellChild();
  EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(ChildStatus(child), 0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
  CloseHandle(opened);
}

TEST(CrossProcessMutex, AChildThatDiesHoldingItLeavesItAbandoned) {
  TestMachine machine;
  Channel channel;
  HANDLE mutex = nullptr;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!CreateMutexW(nullptr, TRUE, u"Global\\Dying")) _exit(1);
    channel.TellParent();
    channel.WaitForParent();
    _exit(0);  // without releasing
  }
  ASSERT_TRUE(channel.HearFromChild());
  mutex = CreateMutexW(nullptr, FALSE, u"Global\\Dying");
  ASSERT_NE(mutex, nullptr);
  channel.TellChild();
  EXPECT_EQ(WaitForSingleObject(mutex, 10000), static_cast<DWORD>(WAIT_ABANDONED));
  EXPECT_EQ(ChildStatus(child), 0);
  // Abandonment is told once: the next owner finds it in order.
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

TEST(CrossProcessMutex, ANameNobodyHoldsOpenAnyMoreStartsAfresh) {
  TestMachine machine;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(CreateMutexW(nullptr, TRUE, u"Global\\Gone") ? 0 : 1);  // dies owning it
  ASSERT_EQ(ChildStatus(child), 0);
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, u"Global\\Gone"), nullptr);
  HANDLE mutex = CreateMutexW(nullptr, FALSE, u"Global\\Gone");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

}  // namespace
