// A named mutex is one object for every process of the machine: a forked child holds it while
// the parent waits, and a child that dies holding it leaves it abandoned.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

#include "sync/named_objects.h"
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

// Two processes take one mutex in turn many times. While it holds the mutex, each opens and
// closes other descriptors of the mutex's lock file, as any code that touches the file would: the
// ownership must survive that (record locks of the process would not), so the two never hold it
// at once, and neither ever hears of an abandonment, since nobody died.
TEST(CrossProcessMutex, OneOwnerAtATimeWhileTheLockFileIsOpenedAndClosed) {
  TestMachine machine;
  constexpr int kRounds = 150;
  struct Shared {
    std::atomic<int> holder;
    std::atomic<int> overlaps;
    std::atomic<int> abandoned;
  };
  void* memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  auto* shared = new (memory) Shared{};
  const auto lock_file = winsim::internal::ObjectLockPath(u"Global\\Hammered", "mutex");

  auto hammer = [&](int me) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"Global\\Hammered");
    if (!mutex) return 1;
    for (int round = 0; round < kRounds; ++round) {
      DWORD waited = WaitForSingleObject(mutex, INFINITE);
      if (waited == WAIT_ABANDONED) shared->abandoned++;
      if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) return 2;
      if (shared->holder.exchange(me) != 0) shared->overlaps++;
      int fd = open(lock_file.c_str(), O_RDWR);
      if (fd >= 0) close(fd);
      usleep(200);  // room for the other process to take what it should not
      if (shared->holder.exchange(0) != me) shared->overlaps++;
      if (!ReleaseMutex(mutex)) return 3;
    }
    CloseHandle(mutex);
    return 0;
  };
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(hammer(2));
  EXPECT_EQ(hammer(1), 0);
  EXPECT_EQ(ChildStatus(child), 0);
  EXPECT_EQ(shared->overlaps.load(), 0);
  EXPECT_EQ(shared->abandoned.load(), 0);
  munmap(memory, sizeof(Shared));
}

// A child made by fork() while the parent owns a mutex does not own it: its copy of the
// parent's handle is a handle of its own to the same mutex, which it can neither release for the
// parent nor take while the parent holds it, and which serves it once the parent lets go.
TEST(CrossProcessMutex, AForkedChildsHandlesAreItsOwn) {
  TestMachine machine;
  HANDLE mutex = CreateMutexW(nullptr, TRUE, u"Global\\Inherited");
  ASSERT_NE(mutex, nullptr);
  Channel channel;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (ReleaseMutex(mutex) || GetLastError() != ERROR_NOT_OWNER) _exit(1);
    if (WaitForSingleObject(mutex, 0) != WAIT_TIMEOUT) _exit(2);
    channel.TellParent();
    if (WaitForSingleObject(mutex, 10000) != WAIT_OBJECT_0) _exit(3);
    _exit(ReleaseMutex(mutex) ? 0 : 4);
  }
  ASSERT_TRUE(channel.HearFromChild());
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // still the parent's, recursively
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(ChildStatus(child), 0);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

// The lock file of a name goes with the last handle of the last process.
TEST(CrossProcessMutex, TheLockFileGoesWithTheLastHandle) {
  TestMachine machine;
  const auto lock_file = winsim::internal::ObjectLockPath(u"Global\\Counted", "mutex");
  HANDLE first = CreateMutexW(nullptr, FALSE, u"Global\\Counted");
  HANDLE second = OpenMutexW(SYNCHRONIZE, FALSE, u"Global\\Counted");
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(std::filesystem::exists(lock_file));
  CloseHandle(first);
  EXPECT_TRUE(std::filesystem::exists(lock_file));

  Channel channel;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HANDLE theirs = OpenMutexW(SYNCHRONIZE, FALSE, u"Global\\Counted");
    channel.TellParent();
    channel.WaitForParent();
    CloseHandle(theirs);
    CloseHandle(second);  // its copy of the parent's handle is one of its own too
    _exit(theirs ? 0 : 1);
  }
  ASSERT_TRUE(channel.HearFromChild());
  CloseHandle(second);
  EXPECT_TRUE(std::filesystem::exists(lock_file));  // the child still has it open
  channel.TellChild();
  EXPECT_EQ(ChildStatus(child), 0);
  EXPECT_FALSE(std::filesystem::exists(lock_file));
}

}  // namespace
