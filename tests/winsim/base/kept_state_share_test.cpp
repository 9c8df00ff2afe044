// The state a store keeps between calls, shared by readers and taken by one writer: a writer
// changes the state itself only once no reader holds it, else a copy, and readers on other
// threads never see a change made while they read.
#include "internal/kept_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using winsim::internal::KeptState;
using Numbers = std::vector<int>;

TEST(KeptStateShares, AWriterTakesTheStateItselfOnlyOnceNoReaderHoldsIt) {
  KeptState<Numbers> kept(std::make_unique<Numbers>(4, 7));
  auto share = kept.Share();
  auto taken = kept.Take();
  EXPECT_FALSE(kept);
  ASSERT_NE(taken, nullptr);
  EXPECT_NE(taken.get(), share.get());  // a reader holds it: the writer changes a copy
  (*taken)[0] = 8;
  EXPECT_EQ(*share, Numbers(4, 7));

  const Numbers* changed = taken.get();
  KeptState<Numbers> again(std::move(taken));
  EXPECT_EQ(again.Share().get(), changed);  // that reader is done at once
  EXPECT_EQ(again.Take().get(), changed);   // so the writer gets the state itself
  EXPECT_EQ(KeptState<Numbers>().Take(), nullptr);
}

// Readers take shares under the store's lock and read them without it, as the stores do; a
// writer takes the state, changes every element and keeps it again. A reader that saw elements
// of two values read a state while it was changed.
TEST(KeptStateShares, ReadersOnOtherThreadsNeverSeeAStateChangeUnderThem) {
  std::mutex lock;
  KeptState<Numbers> kept(std::make_unique<Numbers>(512, 0));
  std::atomic<bool> done{false};
  std::atomic<int> torn{0}, reads{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&] {
      while (!done.load()) {
        std::shared_ptr<const Numbers> share;
        {
          std::lock_guard guard(lock);
          share = kept.Share();
        }
        if (!share) continue;
        for (int value : *share)
          if (value != share->front()) ++torn;
        ++reads;
      }
    });
  }
  for (int round = 1; round <= 2000 || reads.load() < 1000; ++round) {
    KeptState<Numbers> mine;
    {
      std::lock_guard guard(lock);
      mine = std::move(kept);
    }
    auto state = mine.Take();
    for (int& value : *state) value = round;
    std::lock_guard guard(lock);
    kept = KeptState<Numbers>(std::move(state));
  }
  done = true;
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(torn.load(), 0);
}

}  // namespace
