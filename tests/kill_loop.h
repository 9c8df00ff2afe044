// A writer killed at random instants, for tests of stores that must survive it: this test program
// run again as a child (see child_process.h) that writes in a loop and reports the number of each
// write that returned on a pipe, killed with SIGKILL after a random number of reports and a
// random pause more. Several rounds, each checked by the test with every write reported so far.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "child_process.h"

namespace zema_test {

// A write a child reported as returned: its round and its number within the round.
struct Committed {
  int round = 0;
  int number = 0;
};

// The child's side: the round it writes in, and the report of each write that returned.
class CommitReporter {
 public:
  explicit CommitReporter(const char* role) { std::sscanf(role, "%d %d", &fd_, &round_); }
  int round() const { return round_; }
  bool Report(int number) const { return write(fd_, &number, sizeof number) == static_cast<ssize_t>(sizeof number); }

 private:
  int fd_ = -1;
  int round_ = 0;
};

// The parent's side. `check` runs after each kill with every write reported in any round so far.
// A child whose writes are slow is killed after fewer reports (`most_reports`), so that its
// rounds stay short, and after a longer pause (`most_pause_us`), so that the kill may land
// anywhere inside one write.
inline void RunKillLoop(const std::string& child_test, const std::string& variable, int rounds,
                        const std::function<void(int round, const std::vector<Committed>& committed)>& check,
                        int most_reports = 24, int most_pause_us = 3000) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> reports(1, most_reports), pause_us(0, most_pause_us);
  std::vector<Committed> committed;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    fcntl(ends[0], F_SETFD, FD_CLOEXEC);  // the child inherits only the end it writes to
    const pid_t child = StartChild(child_test, variable, std::to_string(ends[1]) + " " + std::to_string(round));
    close(ends[1]);
    ASSERT_GT(child, 0);
    // Reads one report; false at the end of the pipe or when none comes for a long time.
    auto next = [&](bool wait) {
      pollfd poll_fd{ends[0], POLLIN, 0};
      if (wait && poll(&poll_fd, 1, 60'000) != 1) return false;
      int number = 0;
      if (read(ends[0], &number, sizeof number) != static_cast<ssize_t>(sizeof number)) return false;
      committed.push_back({round, number});
      return true;
    };
    const int before_kill = reports(random);
    int seen = 0;
    while (seen < before_kill && next(true)) ++seen;
    EXPECT_EQ(seen, before_kill) << "the writer stopped before it was killed";
    std::this_thread::sleep_for(std::chrono::microseconds(pause_us(random)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    while (next(false)) {
    }
    close(ends[0]);
    check(round, committed);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace zema_test
