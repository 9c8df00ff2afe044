// A named mutex is one object for every process of the machine: a forked child holds it while
// the parent waits, a child that dies holding it (however it dies) leaves it abandoned, and a lock
// file another layout made is never read as one of its own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <future>
#include <thread>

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

// However the child ends while it holds the mutex, without releasing it: by its own exit, or
// killed where it stands.
TEST(CrossProcessMutex, AChildThatDiesHoldingItLeavesItAbandoned) {
  struct Case {
    const char* how;
    bool killed;
  };
  const Case cases[] = {{"exits", false}, {"is killed", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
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
    if (c.killed) {
      kill(child, SIGKILL);
      EXPECT_EQ(ChildStatus(child), -1);
    } else {
      channel.TellChild();
    }
    EXPECT_EQ(WaitForSingleObject(mutex, 10000), static_cast<DWORD>(WAIT_ABANDONED));
    if (!c.killed) {
      EXPECT_EQ(ChildStatus(child), 0);
    }
    // Abandonment is told once: the next owner finds it in order.
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(mutex);
  }
}

// A thread that owns the mutex keeps it when another thread closes the process's last handle:
// another process sees it owned until that thread ends, and then abandoned.
TEST(CrossProcessMutex, ClosedByAnotherThreadWhileOwnedItIsAbandonedWhenTheOwnerEnds) {
  TestMachine machine;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, u"Global\\ClosedUnderIt");
  ASSERT_NE(mutex, nullptr);
  Channel channel;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Its copy of the parent's handle is one of its own.
    channel.TellParent();
    channel.WaitForParent();
    const DWORD while_owned = WaitForSingleObject(mutex, 0);
    channel.TellParent();
    if (while_owned != WAIT_TIMEOUT) _exit(10 + static_cast<int>(while_owned));
    if (WaitForSingleObject(mutex, 10000) != WAIT_ABANDONED) _exit(2);
    _exit(ReleaseMutex(mutex) ? 0 : 3);
  }
  ASSERT_TRUE(channel.HearFromChild());
  std::promise<void> end;
  std::promise<void> owned;
  std::thread owner([&] {
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    owned.set_value();
    end.get_future().wait();
  });
  owned.get_future().wait();
  EXPECT_TRUE(CloseHandle(mutex));
  channel.TellChild();
  ASSERT_TRUE(channel.HearFromChild());
  end.set_value();
  owner.join();
  EXPECT_EQ(ChildStatus(child), 0);
}

// The lock file of a name made by another layout: one nobody has open any more is made afresh
// (what it held, an owner mark included, no concern); one another process has open is refused,
// and left as it is, rather than read as something it is not.
TEST(CrossProcessMutex, ALockFileOfAnotherLayoutIsMadeAfreshOrRefused) {
  struct Case {
    const char* what;
    bool held_open;
  };
  const Case cases[] = {{"left behind", false}, {"held open by another process", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestMachine machine;
    const auto lock_file = winsim::internal::ObjectLockPath(u"Global\\OldLayout", "mutex");
    std::filesystem::create_directories(lock_file.parent_path());
    // A header of 16 bytes with the owner mark set, then an empty descriptor.
    const char old_layout[20] = {0, 0, 0, 0, 0, 0, 0, 0, '1', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    int fd = open(lock_file.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, old_layout, sizeof old_layout), static_cast<ssize_t>(sizeof old_layout));
    close(fd);
    Channel channel;
    pid_t child = -1;
    if (c.held_open) {
      child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        // Joins the object as an opener does, with its shared lock on byte 1.
        int theirs = open(lock_file.c_str(), O_RDWR);
        struct flock joined {};
        joined.l_type = F_RDLCK;
        joined.l_whence = SEEK_SET;
        joined.l_start = 1;
        joined.l_len = 1;
        if (theirs < 0 || fcntl(theirs, F_OFD_SETLK, &joined) != 0) _exit(1);
        channel.TellParent();
        channel.WaitForParent();
        _exit(0);
      }
      ASSERT_TRUE(channel.HearFromChild());
    }
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"Global\\OldLayout");
    if (c.held_open) {
      EXPECT_EQ(mutex, nullptr);
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
      EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, u"Global\\OldLayout"), nullptr);
      EXPECT_EQ(std::filesystem::file_size(lock_file), sizeof old_layout);
      channel.TellChild();
      EXPECT_EQ(ChildStatus(child), 0);
    } else {
      ASSERT_NE(mutex, nullptr);
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
      EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
      EXPECT_TRUE(ReleaseMutex(mutex));
      CloseHandle(mutex);
    }
  }
}

// The machine's objects folder removed while a process holds a mutex of it: the process's
// handles go on working as one object (its lock file lives on while open), and an owner that
// ends still abandons it.
TEST(CrossProcessMutex, HandlesOutliveTheirLockFilesFolder) {
  TestMachine machine;
  const auto lock_file = winsim::internal::ObjectLockPath(u"Global\\Wiped", "mutex");
  HANDLE mutex = CreateMutexW(nullptr, TRUE, u"Global\\Wiped");
  ASSERT_NE(mutex, nullptr);
  HANDLE second = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, u"Global\\Wiped");
  ASSERT_NE(second, nullptr);
  std::filesystem::remove_all(lock_file.parent_path());
  ASSERT_FALSE(std::filesystem::exists(lock_file));
  std::thread([&] { EXPECT_EQ(WaitForSingleObject(second, 0), static_cast<DWORD>(WAIT_TIMEOUT)); }).join();
  EXPECT_TRUE(ReleaseMutex(mutex));
  std::thread([&] { EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0); }).join();  // ends owning it
  EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_ABANDONED));
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_TRUE(CloseHandle(second));
  EXPECT_TRUE(CloseHandle(mutex));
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
