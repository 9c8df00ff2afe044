#include "internal/change_watch.h"

#include <pthread.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <string>
#include <iterator>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "internal/store_changes.h"
#include "winsim/store_changes.h"

namespace winsim::internal {
namespace {

// A folder notes a change of its entries or of itself; the notes of the files in it come from
// the files' own watches, so a write to a neighbour in the folder does not end the trust.
constexpr uint32_t kFolderChanges =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ATTRIB | IN_ONLYDIR;
// A read is a change too: it may move the file's access time, which no other note reports.
constexpr uint32_t kFileChanges = IN_ACCESS | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;

// The calling thread's batch of reads (BeginStoreReadBatch): how deep, and the last look at the
// watch in it that found no note: the store change count read before it and the note count then.
struct ReadBatch {
  int depth = 0;
  bool trusted = true;  // no program started in it
  bool looked = false;
  std::uint64_t count = 0;
  std::uint64_t generation = 0;
};
thread_local ReadBatch batch;

class Watcher {
 public:
  Watcher() {
    // A child of fork shares the parent's queue of notes: were it to take notes from it, the
    // parent would miss them. The child starts a queue of its own, trusting nothing it read.
    pthread_atfork([] { Get().lock_.lock(); }, [] { Get().lock_.unlock(); },
                   [] {
                     Watcher& watcher = Get();
                     const int fd = watcher.fd_.exchange(-1);
                     if (fd >= 0) close(fd);
                     watcher.failed_ = false;
                     watcher.Forget();
                     watcher.lock_.unlock();
                   });
  }

  static Watcher& Get() {
    static auto* watcher = new Watcher;
    return *watcher;
  }

  std::optional<std::uint64_t> Arm(std::string_view root, std::string_view host) {
    if (root.empty() || host.size() <= root.size() || host.substr(0, root.size()) != root || host[root.size()] != '/')
      return std::nullopt;
    std::lock_guard guard(lock_);
    int fd = fd_.load();
    if (fd < 0) {
      if (failed_) return std::nullopt;
      fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      if (fd < 0) {
        failed_ = true;
        return std::nullopt;
      }
      fd_.store(fd);
    }
    if (Queued(fd)) Drain(fd);
    // Each folder from the root down, then the name itself.
    for (size_t end = root.size(); end != std::string_view::npos; end = host.find('/', end + 1)) {
      if (!Add(fd, std::string(host.substr(0, end)), kFolderChanges)) return std::nullopt;
    }
    // A name not made yet is watched through its folder, which notes its making.
    if (!Add(fd, std::string(host), kFileChanges) && errno != ENOENT) return std::nullopt;
    return generation_.load();
  }

  bool Unchanged(std::uint64_t mark) {
    // Read before the queue is asked: a write through the system that ends after this moves it.
    std::uint64_t count = 0;
    bool counted = false;
    if (batch.depth > 0 && batch.trusted) {
      const std::optional<std::uint64_t> settled = SettledStoreChangeCount();
      counted = settled.has_value();
      count = settled.value_or(0);
    }
    // The batch's look found no note at this mark's note count, and nothing counted moved since.
    if (counted && batch.looked && count == batch.count && mark == batch.generation &&
        generation_.load() == batch.generation)
      return true;
    const int fd = fd_.load();
    if (fd < 0) return false;
    if (Queued(fd)) {
      std::lock_guard guard(lock_);
      if (fd_.load() == fd) Drain(fd);
      return false;
    }
    // Read after the queue was found empty: one who emptied it counted its notes first.
    const std::uint64_t generation = generation_.load();
    if (counted) batch = {batch.depth, true, true, count, generation};
    return generation == mark;
  }

 private:
  static bool Queued(int fd) {
    int bytes = 0;
    return ioctl(fd, FIONREAD, &bytes) != 0 || bytes > 0;
  }

  // Under the lock. Counts the notes before taking them, so a reader that finds the queue empty
  // finds the count moved. A path whose folder notes a new, gone or renamed entry at it, or whose
  // own object went, may stand for another object now and is watched again when next armed; a
  // file written in place keeps its watch.
  void Drain(int fd) {
    generation_.fetch_add(1);
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got <= 0) break;
      for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (event->mask & IN_Q_OVERFLOW) {
          watched_.clear();
          paths_.clear();
          continue;
        }
        auto found = paths_.find(event->wd);
        if (found == paths_.end()) continue;
        for (const std::string& path : found->second) {
          if (event->len > 0) Unwatch(path + '/' + event->name);
          else if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) Unwatch(path);
        }
        if (event->mask & IN_IGNORED) paths_.erase(found);
      }
    }
  }

  // Under the lock: `path` and whatever lies beneath it.
  void Unwatch(const std::string& path) {
    for (auto it = watched_.begin(); it != watched_.end();) {
      const bool under = it->size() >= path.size() && it->compare(0, path.size(), path) == 0 &&
                         (it->size() == path.size() || (*it)[path.size()] == '/');
      it = under ? watched_.erase(it) : std::next(it);
    }
  }

  // Under the lock: every mark handed out ends, and nothing is watched any longer.
  void Forget() {
    generation_.fetch_add(1);
    watched_.clear();
    paths_.clear();
  }

  // Under the lock.
  bool Add(int fd, std::string path, uint32_t mask) {
    if (watched_.count(path)) return true;
    const int wd = inotify_add_watch(fd, path.c_str(), mask);
    if (wd < 0) return false;
    auto& paths = paths_[wd];
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
    watched_.insert(std::move(path));
    return true;
  }

  std::mutex lock_;
  std::atomic<int> fd_{-1};
  bool failed_ = false;  // the process may have no queue of notes (a limit of the host); then none is tried again
  std::atomic<std::uint64_t> generation_{1};
  std::unordered_set<std::string> watched_;  // the paths under watch as they stood when added
  std::unordered_map<int, std::vector<std::string>> paths_;  // the paths each watch was added for (one object may have two)
};

}  // namespace

std::optional<std::uint64_t> ArmChangeWatch(std::string_view root, std::string_view host) {
  return Watcher::Get().Arm(root, host);
}

bool UnchangedSince(std::uint64_t mark) { return Watcher::Get().Unchanged(mark); }

void EndBatchTrustOnThisThread() {
  if (batch.depth > 0) batch.trusted = false;
}

}  // namespace winsim::internal

void WINAPI BeginStoreReadBatch() { ++winsim::internal::batch.depth; }

void WINAPI EndStoreReadBatch() {
  auto& batch = winsim::internal::batch;
  if (batch.depth == 0) return;
  if (--batch.depth == 0) batch = {};
}
