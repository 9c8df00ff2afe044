// The state a store keeps in memory between calls (a hive, the spooler's state), shared by the
// calls that read it and handed to the one writer that changes it next. Readers hold shares while
// they read; the writer takes the state itself only once every share is given back, and a copy
// while any reader still holds one. That a share was given back is told by the release of the
// shares' own hold on the state, a release store that the writer reads with an acquire load: every
// read a reader made through its share happens before the writer's first change, which a plain
// count of the holders (a relaxed load) would not promise.
#pragma once

#include <atomic>
#include <memory>
#include <utility>

namespace winsim::internal {

template <class T>
class KeptState {
 public:
  KeptState() = default;
  KeptState(const KeptState&) = delete;
  KeptState& operator=(const KeptState&) = delete;
  KeptState(KeptState&&) noexcept = default;
  KeptState& operator=(KeptState&&) noexcept = default;
  explicit KeptState(std::unique_ptr<T> state) {
    if (!state) return;
    holder_ = std::make_shared<Holder>();
    holder_->state = std::move(state);
    // The shares hold the holder, so a state a writer copied stays there until the last reader
    // is done with it.
    shared_ = std::shared_ptr<const T>(holder_->state.get(), [holder = holder_](const T*) {
      holder->returned.store(true, std::memory_order_release);
    });
  }

  explicit operator bool() const { return holder_ != nullptr; }

  // A share for a reader, held as long as it reads.
  std::shared_ptr<const T> Share() const { return shared_; }

  // For the writer, which changes what it takes; the kept state is empty after. The caller
  // makes sure no reader can take a new share meanwhile (both under one lock).
  std::unique_ptr<T> Take() {
    std::shared_ptr<Holder> holder = std::move(holder_);
    shared_.reset();
    if (!holder) return nullptr;
    if (holder->returned.load(std::memory_order_acquire)) return std::move(holder->state);
    return std::make_unique<T>(*holder->state);
  }

 private:
  struct Holder {
    std::unique_ptr<T> state;
    std::atomic<bool> returned{false};
  };
  std::shared_ptr<Holder> holder_;
  std::shared_ptr<const T> shared_;
};

}  // namespace winsim::internal
