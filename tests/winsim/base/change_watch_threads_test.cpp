// Change watches armed and read from several threads of one process while another thread, in
// the place of another process, changes the watched files: every change made after a watch was
// armed ends the trust in it, and once the changes stop a watch armed anew holds.
#include "internal/change_watch.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(ChangeWatchThreads, EveryChangeMadeAfterAWatchWasArmedEndsItsTrust) {
  std::string pattern = (fs::path(::testing::TempDir()) / "zema-watch-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  fs::create_directories(root / "a");
  fs::create_directories(root / "b");
  // Each file is changed in its own way: written in place, replaced by a rename, removed and made.
  const std::vector<fs::path> files = {root / "a/one.ini", root / "a/two.ini", root / "b/three.ini"};
  for (const auto& file : files) std::ofstream(file) << "[s]\nk=0\n";

  constexpr int kReaders = 4, kRounds = 200;
  std::atomic<int> started{0}, done{0};
  std::atomic<bool> stop{false};
  std::atomic<int> missed{0}, unarmed{0};
  std::thread writer([&] {
    for (int round = 1; round <= kRounds; ++round) {
      started.store(round);
      std::ofstream(files[0], std::ios::app) << "k=" << round << "\n";
      const fs::path fresh = files[1].string() + ".new";
      std::ofstream(fresh) << "[s]\nk=" << round << "\n";
      fs::rename(fresh, files[1]);
      fs::remove(files[2]);
      std::ofstream(files[2]) << "[s]\nk=" << round << "\n";
      done.store(round);
    }
    stop.store(true);
  });
  std::vector<std::thread> readers;
  for (int t = 0; t < kReaders; ++t) {
    readers.emplace_back([&, t] {
      for (int i = 0; !stop.load(); ++i) {
        const auto mark = winsim::internal::ArmChangeWatch(root.string(), files[(t + i) % files.size()].string());
        if (!mark) {
          ++unarmed;
          continue;
        }
        // A round that starts after this point changes the armed file after the watch was in place.
        const int before = started.load();
        for (int look = 0; look < 8; ++look) {
          const int finished = done.load();
          const bool unchanged = winsim::internal::UnchangedSince(*mark);
          if (finished > before && unchanged) ++missed;
        }
      }
    });
  }
  writer.join();
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(missed.load(), 0) << "a change made after arming left the watch trusted";
  EXPECT_EQ(unarmed.load(), 0);

  // Nothing changes any longer: a watch armed now is trusted.
  const auto mark = winsim::internal::ArmChangeWatch(root.string(), files[0].string());
  ASSERT_TRUE(mark.has_value());
  EXPECT_TRUE(winsim::internal::UnchangedSince(*mark));
  fs::remove_all(root);
}

}  // namespace
