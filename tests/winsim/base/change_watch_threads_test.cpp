// Change watches armed and read from several threads of one process while a writer changes the
// watched files, first another thread, then another process: every change made after a watch was
// armed ends the trust in it, and once the changes stop a watch armed anew holds.
#include "internal/change_watch.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kReaders = 4, kRounds = 200;

// How far the writer is: the round it started, the round it finished, and whether it is done.
// Lock-free atomics, so that they also work in memory two processes share.
struct Progress {
  std::atomic<int> started{0}, done{0};
  std::atomic<bool> stop{false};
};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

class ChangeWatchThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(::testing::TempDir()) / "zema-watch-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "a");
    fs::create_directories(root_ / "b");
    files_ = {root_ / "a/one.ini", root_ / "a/two.ini", root_ / "b/three.ini"};
    for (const auto& file : files_) std::ofstream(file) << "[s]\nk=0\n";
  }
  void TearDown() override {
    std::error_code error;
    fs::remove_all(root_, error);
  }

  // All rounds of changes. Each file is changed in its own way: written in place, replaced by a
  // rename, removed and made.
  void Write(Progress& progress) {
    for (int round = 1; round <= kRounds; ++round) {
      progress.started.store(round);
      std::ofstream(files_[0], std::ios::app) << "k=" << round << "\n";
      const fs::path fresh = files_[1].string() + ".new";
      std::ofstream(fresh) << "[s]\nk=" << round << "\n";
      std::error_code error;
      fs::rename(fresh, files_[1], error);
      fs::remove(files_[2], error);
      std::ofstream(files_[2]) << "[s]\nk=" << round << "\n";
      progress.done.store(round);
    }
    progress.stop.store(true);
  }

  // The readers, arming watches on the files in turn until the writer stops; `armed` counts the
  // watches they had.
  std::vector<std::thread> StartReaders(const Progress& progress, std::atomic<int>& armed) {
    std::vector<std::thread> readers;
    for (int t = 0; t < kReaders; ++t) {
      readers.emplace_back([&, t] {
        for (int i = 0; !progress.stop.load(); ++i) {
          const auto mark = winsim::internal::ArmChangeWatch(root_.string(), files_[(t + i) % files_.size()].string());
          if (!mark) {
            ++unarmed_;
            continue;
          }
          ++armed;
          // A round that starts after this point changes the armed file after the watch was in place.
          const int before = progress.started.load();
          for (int look = 0; look < 8; ++look) {
            const int finished = progress.done.load();
            const bool unchanged = winsim::internal::UnchangedSince(*mark);
            if (finished > before && unchanged) ++missed_;
          }
        }
      });
    }
    return readers;
  }

  // Nothing changes any longer: a watch armed now is trusted.
  void ExpectAQuietWatchHolds() {
    EXPECT_EQ(missed_.load(), 0) << "a change made after arming left the watch trusted";
    EXPECT_EQ(unarmed_.load(), 0);
    const auto mark = winsim::internal::ArmChangeWatch(root_.string(), files_[2].string());
    ASSERT_TRUE(mark.has_value());
    EXPECT_TRUE(winsim::internal::UnchangedSince(*mark));
  }

  fs::path root_;
  std::vector<fs::path> files_;
  std::atomic<int> missed_{0}, unarmed_{0};
};

TEST_F(ChangeWatchThreads, EveryChangeMadeAfterAWatchWasArmedEndsItsTrust) {
  Progress progress;
  std::atomic<int> armed{0};
  std::thread writer([&] { Write(progress); });
  std::vector<std::thread> readers = StartReaders(progress, armed);
  writer.join();
  for (auto& reader : readers) reader.join();
  ExpectAQuietWatchHolds();
}

// The same with the files changed by another process, as a second program of the machine changes
// them: the notes come from the kernel, so a change made anywhere ends the trust of every
// thread's watch. The writer's progress is shared through memory both processes map.
TEST_F(ChangeWatchThreads, EveryChangeAnotherProcessMakesAfterAWatchWasArmedEndsItsTrust) {
  void* shared = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto* progress = new (shared) Progress;
  // The pipe holds the writer back until the readers have their first watches.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    close(go[1]);
    char byte = 0;
    if (read(go[0], &byte, 1) != 1) _exit(2);
    Write(*progress);
    _exit(0);
  }
  close(go[0]);

  std::atomic<int> armed{0};
  std::vector<std::thread> readers = StartReaders(*progress, armed);
  while (armed.load() == 0 && unarmed_.load() == 0) std::this_thread::yield();
  const bool released = write(go[1], "g", 1) == 1;
  close(go[1]);
  int status = 0;
  const bool waited = waitpid(writer, &status, 0) == writer;
  // A writer that died before its end must not leave the readers waiting for it.
  progress->stop.store(true);
  for (auto& reader : readers) reader.join();
  munmap(shared, sizeof(Progress));
  ASSERT_TRUE(released && waited);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer did not finish its rounds";
  ExpectAQuietWatchHolds();
}

}  // namespace
