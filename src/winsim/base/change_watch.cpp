#include "internal/change_watch.h"

#include <pthread.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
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
    const std::optional<std::uint32_t> name = NameOf(host);
    if (!name) return std::nullopt;
    // Each folder from the root down, then the name itself. A name beneath a folder not made yet
    // (or a file where a folder would be) is watched through the last folder there is, which
    // notes the making of the entry the name would lie through; a name not made yet is watched
    // through its folder, which notes its making.
    bool beneath_missing = false;
    for (size_t end = root.size(); end != std::string_view::npos; end = host.find('/', end + 1)) {
      if (Add(fd, std::string(host.substr(0, end)), kFolderChanges)) continue;
      if (end == root.size() || (errno != ENOENT && errno != ENOTDIR)) return std::nullopt;
      beneath_missing = true;
      break;
    }
    if (!beneath_missing && !Add(fd, std::string(host), kFileChanges) && errno != ENOENT) return std::nullopt;
    const std::uint64_t generation = generation_.load();
    if (generation >= kGenerations) return std::nullopt;
    return std::uint64_t{*name} << kGenerationBits | generation;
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
    const auto name = static_cast<std::uint32_t>(mark >> kGenerationBits);
    const std::uint64_t armed = mark & (kGenerations - 1);
    // The batch's look found the queue empty, no notes were taken since, and nothing counted
    // moved: the names' notes stand as they stood then.
    if (counted && batch.looked && count == batch.count && generation_.load() == batch.generation)
      return ChangedAt(name) <= armed;
    const int fd = fd_.load();
    if (fd < 0) return false;
    // Under the lock: notes another thread is taking are counted against their names before
    // this look, which finds the queue they came from empty.
    std::lock_guard guard(lock_);
    if (fd_.load() != fd) return false;
    if (Queued(fd)) {
      Drain(fd);
    } else if (counted) {
      batch = {batch.depth, true, true, count, generation_.load()};
    }
    return ChangedAt(name) <= armed;
  }

 private:
  static bool Queued(int fd) {
    int bytes = 0;
    return ioctl(fd, FIONREAD, &bytes) != 0 || bytes > 0;
  }

  // Under the lock. Counts the notes before taking them, so a batch's look that finds the count
  // where it was finds no notes taken since. A note changes the names it may concern: a file's
  // own note its name; a folder's note of an entry the names through that entry (compared as
  // the system compares names, without regard to case); a folder's note of itself every name
  // beneath it. A path whose folder notes a new, gone or renamed entry at it, or whose own object
  // went, may stand for another object now and is watched again when next armed; a file written
  // in place keeps its watch.
  void Drain(int fd) {
    const std::uint64_t generation = generation_.fetch_add(1) + 1;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got <= 0) break;
      for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (event->mask & IN_Q_OVERFLOW) {
          // Notes were lost: any name may have changed.
          ChangeAll(generation);
          watched_.clear();
          paths_.clear();
          continue;
        }
        auto found = paths_.find(event->wd);
        if (found == paths_.end()) continue;
        const std::string_view entry = event->len > 0 ? std::string_view(event->name) : std::string_view();
        for (const std::string& path : found->second) {
          Change(path, entry, generation);
          if (event->len > 0) Unwatch(path + '/' + event->name);
          else if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) Unwatch(path);
        }
        if (event->mask & IN_IGNORED) paths_.erase(found);
      }
    }
  }

  // Under the lock: the names at or beneath `path` (through its entry `entry`, when one is
  // given) changed in `generation`.
  void Change(const std::string& path, std::string_view entry, std::uint64_t generation) {
    for (const auto& [name, id] : names_) {
      const bool beneath =
          name.size() > path.size() && name.compare(0, path.size(), path) == 0 && name[path.size()] == '/';
      if (!beneath && name != path) continue;
      if (!entry.empty()) {
        if (!beneath) continue;  // only a folder's note names an entry
        const std::string_view rest = std::string_view(name).substr(path.size() + 1);
        if (!SameEntry(rest.substr(0, rest.find('/')), entry)) continue;
      }
      Slot(id).store(generation);
    }
  }

  // Under the lock.
  void ChangeAll(std::uint64_t generation) {
    for (const auto& [name, id] : names_) Slot(id).store(generation);
  }

  // Whether two entry names may name the same entry: equal but for the case of ASCII letters.
  // Any other byte above 127 may fold to another, so names holding one are taken as the same.
  static bool SameEntry(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return !Ascii(a) || !Ascii(b);
    for (size_t i = 0; i < a.size(); ++i) {
      const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
      if (x > 127 || y > 127) return true;
      if (std::tolower(x) != std::tolower(y)) return false;
    }
    return true;
  }
  static bool Ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= 127; });
  }

  // The number of a name handed out in marks; none once the numbers are used up. Under the lock.
  std::optional<std::uint32_t> NameOf(std::string_view host) {
    const std::string key(host);
    if (auto found = names_.find(key); found != names_.end()) return found->second;
    const std::uint32_t id = next_name_;
    if (id >= kNames) return std::nullopt;
    std::atomic<std::uint64_t>*& chunk = chunks_[id >> kChunkBits];
    if (!chunk) {
      auto* made = new std::atomic<std::uint64_t>[kChunkSize];
      for (size_t i = 0; i < kChunkSize; ++i) made[i].store(0);
      published_[id >> kChunkBits].store(made, std::memory_order_release);
      chunk = made;
    }
    names_.emplace(key, id);
    ++next_name_;
    return id;
  }

  // The note count at which the name last changed. A number handed out is in a chunk published
  // before the mark that holds it.
  std::uint64_t ChangedAt(std::uint32_t name) const {
    const std::atomic<std::uint64_t>* chunk = published_[name >> kChunkBits].load(std::memory_order_acquire);
    return chunk ? chunk[name & (kChunkSize - 1)].load() : ~std::uint64_t{0};
  }
  std::atomic<std::uint64_t>& Slot(std::uint32_t name) { return chunks_[name >> kChunkBits][name & (kChunkSize - 1)]; }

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
    ChangeAll(generation_.fetch_add(1) + 1);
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

  // A mark is a name's number above the note count when it was armed.
  static constexpr int kGenerationBits = 40;
  static constexpr std::uint64_t kGenerations = std::uint64_t{1} << kGenerationBits;
  static constexpr std::uint32_t kNames = 1u << 20;
  static constexpr int kChunkBits = 10;
  static constexpr size_t kChunkSize = size_t{1} << kChunkBits;

  std::mutex lock_;
  std::atomic<int> fd_{-1};
  bool failed_ = false;  // the process may have no queue of notes (a limit of the host); then none is tried again
  std::atomic<std::uint64_t> generation_{1};
  // Every name a mark was handed out for, by number, and the note count at which each last
  // changed, in chunks made as numbers are handed out and kept for the process's life (marks
  // still held may name them).
  std::unordered_map<std::string, std::uint32_t> names_;
  std::uint32_t next_name_ = 0;
  std::atomic<std::uint64_t>* chunks_[kNames >> kChunkBits] = {};  // under the lock
  std::atomic<std::atomic<std::uint64_t>*> published_[kNames >> kChunkBits] = {};  // read without it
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
