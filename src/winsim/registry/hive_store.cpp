// The hive files under <root>/registry. A change is made under an exclusive lock on "<hive>.lock"
// on the hive as the file holds it then, and appended to the file as one record before the lock
// is released, so two processes changing one hive one after the other both keep their changes;
// now and then the hive is written whole to a new file renamed over the old one (".<hive>.new",
// which a writer killed meanwhile leaves behind and the next writer removes). A read checks
// with one stat that the file is as this process last saw it and then needs neither lock nor
// read; otherwise it reads the file under a shared lock. A missing hive (a machine nobody has
// written machine values on) is checked by a stat of its folder instead, which a file made there
// changes: a stat that fails is not cheap, and every machine-key read would make one. Once a read
// has confirmed the kept hive (or the absence) with a kernel watch on the path in place, the
// reads that follow need no stat at all until the watch notes a change anywhere it looks.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <optional>
#include <memory>
#include <mutex>

#include "internal/change_watch.h"
#include "internal/host_files.h"
#include "internal/kept_state.h"
#include "internal/store_changes.h"
#include "internal/store_file.h"
#include "internal/unicode.h"
#include "registry/hive.h"
#include "winsim/errors.h"
#include "winsim/machine.h"

namespace winsim::internal {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The registry's answer for what the host refused: a full disk and a refused access say so, and
// anything else is the registry's own read or write failure.
LONG HiveError(DWORD host_error, LONG otherwise) {
  return host_error == ERROR_DISK_FULL || host_error == ERROR_ACCESS_DENIED ? static_cast<LONG>(host_error) : otherwise;
}

// A hive as its file held it, with where the file's parts end.
struct LoadedHive {
  FileIdentity identity;
  HiveLayout layout;
  std::unique_ptr<Hive> hive;
};

// Reads and decodes the file under the caller's lock (which keeps the file as it is meanwhile).
LONG LoadHive(const std::filesystem::path& file, LoadedHive& loaded) {
  loaded = LoadedHive{};
  loaded.hive = std::make_unique<Hive>();
  auto identity = IdentifyFile(file);
  if (!identity) return ERROR_CANTREAD;
  std::vector<BYTE> bytes;
  DWORD error = ReadHostFile(file, bytes);
  if (error == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;  // no file yet: an empty hive
  if (error) return HiveError(error, ERROR_CANTREAD);
  loaded.identity = *identity;
  return DecodeHive(bytes.data(), bytes.size(), *loaded.hive, &loaded.layout) ? ERROR_SUCCESS : ERROR_BADDB;
}

// The last state of each hive file this process read or wrote. A read whose stat shows the file
// as it was shares the hive kept here; a writer takes the entry out while it changes the hive.
// Entries are found by the file's host path as text: every registry read looks one up, and a
// comparison of texts costs a fraction of one of paths.
class HiveCache {
 public:
  // Where a missing hive was found missing: its folder, and the folder's state then.
  struct Absence {
    std::string folder;
    FileIdentity state;
    std::optional<std::uint64_t> mark;  // the watch the absence was confirmed under
  };

  static constexpr size_t kMaxFiles = 16;  // machines come and go in tests; keep the recent ones

  std::shared_ptr<const Hive> Find(const std::filesystem::path& file, const FileIdentity& identity) {
    std::lock_guard guard(lock_);
    auto it = files_.find(file.native());
    if (it == files_.end() || !(it->second.identity == identity)) return nullptr;
    return it->second.hive.Share();
  }
  // The kept hive while the watch put on the file after it was last confirmed notes no change.
  std::shared_ptr<const Hive> FindWatched(const std::filesystem::path& file) {
    std::lock_guard guard(lock_);
    auto it = files_.find(file.native());
    if (it == files_.end() || !StillWatched(it->second.mark)) return nullptr;
    return it->second.hive.Share();
  }
  // The file, under watch since `mark`, was confirmed as `identity` once the watch was in place.
  void Watched(const std::filesystem::path& file, const FileIdentity& identity, std::uint64_t mark) {
    std::lock_guard guard(lock_);
    auto it = files_.find(file.native());
    if (it != files_.end() && it->second.identity == identity) it->second.mark = mark;
  }
  // Whether `file` is still missing by the watch its absence was last confirmed under.
  bool AbsentWatched(const std::filesystem::path& file) {
    std::lock_guard guard(lock_);
    auto it = absent_.find(file.native());
    return it != absent_.end() && StillWatched(it->second.mark);
  }
  void WatchedAbsent(const std::filesystem::path& file, const FileIdentity& folder, std::uint64_t mark) {
    std::lock_guard guard(lock_);
    auto it = absent_.find(file.native());
    if (it != absent_.end() && it->second.state == folder) it->second.mark = mark;
  }
  // The kept hive when the file is still as it was kept; the hive itself unless a reader holds it.
  std::optional<LoadedHive> Take(const std::filesystem::path& file, const FileIdentity& identity) {
    KeptState<Hive> hive;
    LoadedHive taken;
    {
      std::lock_guard guard(lock_);
      absent_.erase(file.native());
      auto it = files_.find(file.native());
      if (it == files_.end()) return std::nullopt;
      const bool current = it->second.identity == identity;
      taken.identity = it->second.identity;
      taken.layout = it->second.layout;
      hive = std::move(it->second.hive);
      files_.erase(it);
      if (!current) return std::nullopt;
    }
    taken.hive = hive.Take();
    return taken;
  }
  // Keeps the hive and hands a share of it back.
  std::shared_ptr<const Hive> Keep(const std::filesystem::path& file, LoadedHive loaded) {
    std::lock_guard guard(lock_);
    absent_.erase(file.native());
    if (files_.size() >= kMaxFiles) files_.clear();
    Entry& entry = files_[file.native()];
    entry = Entry{loaded.identity, loaded.layout, KeptState<Hive>(std::move(loaded.hive)), std::nullopt};
    return entry.hive.Share();
  }

  // The folder in which `file` was last found missing and the folder's state then, if it was.
  std::optional<Absence> AbsentIn(const std::filesystem::path& file) {
    std::lock_guard guard(lock_);
    auto it = absent_.find(file.native());
    if (it == absent_.end()) return std::nullopt;
    return it->second;
  }
  // `file` is missing while its folder's stat shows `folder`: making, renaming or removing a
  // file in a folder moves the folder's times, and `folder` had settled before the file was
  // found missing, so no later change can leave the folder's stat as it was.
  void KeepAbsent(const std::filesystem::path& file, const FileIdentity& folder) {
    std::lock_guard guard(lock_);
    if (absent_.size() >= kMaxFiles) absent_.clear();
    absent_.insert_or_assign(file.native(), Absence{file.parent_path().native(), folder, std::nullopt});
  }
  void ForgetAbsent(const std::filesystem::path& file) {
    std::lock_guard guard(lock_);
    absent_.erase(file.native());
  }

 private:
  struct Entry {
    FileIdentity identity;
    HiveLayout layout;
    KeptState<Hive> hive;
    std::optional<std::uint64_t> mark;  // the watch the kept hive was confirmed under
  };
  // Whether `mark` names a watch that has noted nothing since; a watch that noted something is
  // forgotten, and the next read looks at the file again.
  static bool StillWatched(std::optional<std::uint64_t>& mark) {
    if (!mark) return false;
    if (UnchangedSince(*mark)) return true;
    mark.reset();
    return false;
  }
  std::mutex lock_;
  std::map<std::string, Entry, std::less<>> files_;
  std::map<std::string, Absence, std::less<>> absent_;
};

// Whether `file`, just found missing, is still missing while its folder's stat stays as it is
// now; remembered when it is. The folder is looked at before the file is looked at again, so a
// file made between the two looks is found rather than taken as missing.
void NoteAbsent(HiveCache& cache, const std::filesystem::path& file) {
  timespec started{};
  clock_gettime(CLOCK_REALTIME, &started);
  const auto folder = IdentifyFile(file.parent_path());
  if (!folder || folder->absent || !SettledBefore(*folder, started)) return;
  const auto again = IdentifyFile(file);
  if (again && again->absent) cache.KeepAbsent(file, *folder);
}

HiveCache& TheHiveCache() {
  static auto* cache = new HiveCache;
  return *cache;
}

// Puts `file` under watch and confirms, with the watch in place, that it is still as `identity`
// says: the kept hive then serves without a stat until the watch notes a change.
void WatchHive(HiveCache& cache, const std::filesystem::path& file, const FileIdentity& identity) {
  const auto mark = ArmChangeWatch(MachineRoot().native(), file.native());
  if (!mark) return;
  const auto again = IdentifyFile(file);
  if (again && !again->absent && *again == identity) cache.Watched(file, identity, *mark);
}

// The same for a missing hive: still missing, and its folder as it was, once the watch is in place.
void WatchAbsent(HiveCache& cache, const std::filesystem::path& file, const FileIdentity& folder) {
  const auto mark = ArmChangeWatch(MachineRoot().native(), file.native());
  if (!mark) return;
  const auto again = IdentifyFile(file);
  const auto folder_now = IdentifyFile(file.parent_path());
  if (again && again->absent && folder_now && *folder_now == folder) cache.WatchedAbsent(file, folder, *mark);
}

// The whole hive into a new file renamed over the old one: readers see the old or the new whole.
LONG StoreHive(const std::filesystem::path& file, LoadedHive& loaded) {
  std::vector<BYTE> bytes = EncodeHive(*loaded.hive);
  // The header records the payload's size in 32 bits; a larger hive cannot be read back.
  if (bytes.size() > 0xFFFFFFFFull) return ERROR_CANTWRITE;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (DWORD error = ReplaceHostFile(file, text, {&loaded.identity, true})) return HiveError(error, ERROR_CANTWRITE);
  loaded.layout = HiveLayout{bytes.size(), bytes.size(), true};
  return ERROR_SUCCESS;
}

// A change as one record after the last committed one, then the committed length that takes it
// in: a writer killed before that leaves bytes that no reader takes, and the next writer cuts them
// off. When the records outgrow the key tree the hive is written whole again instead, so the file
// stays within twice the hive's size and each change costs, spread over the changes, about what
// it writes.
LONG StoreChange(const std::filesystem::path& file, LoadedHive& loaded, const HiveChanges& changes) {
  constexpr size_t kMinLog = 16 * 1024;
  std::vector<BYTE> record = EncodeHiveRecord(*loaded.hive, changes);
  const size_t log = loaded.layout.whole - loaded.layout.base;
  if (loaded.identity.absent || !loaded.layout.commits || log + record.size() > std::max(loaded.layout.base, kMinLog))
    return StoreHive(file, loaded);
  FileDescriptor fd(OpenRetrying(file.c_str(), O_WRONLY));
  if (fd.get() < 0) return HiveError(ErrorFromErrno(errno), ERROR_CANTWRITE);
  const off_t at = static_cast<off_t>(loaded.layout.whole);
  const std::vector<BYTE> commit = EncodeHiveCommit(loaded.layout.whole + record.size());
  // What an interrupted append left goes first; a record that does not go on whole (a full disk)
  // is taken back, and the committed length still names the file as it was.
  bool written = (loaded.identity.size == at || ftruncate(fd.get(), at) == 0) &&
                 WriteAllAt(fd.get(), record.data(), record.size(), at) &&
                 WriteAllAt(fd.get(), commit.data(), commit.size(), static_cast<off_t>(kHiveCommitAt));
  if (!written) {
    const int cause = errno;
    [[maybe_unused]] int taken_back = ftruncate(fd.get(), at);
    return HiveError(ErrorFromErrno(cause), ERROR_CANTWRITE);
  }
  StampAfter(fd.get(), loaded.identity);
  struct stat info {};
  if (fstat(fd.get(), &info) != 0) return ERROR_CANTWRITE;
  loaded.identity = FileIdentity::Of(info);
  loaded.layout.whole += record.size();
  return ERROR_SUCCESS;
}

}  // namespace

std::filesystem::path MachineHivePath() {
  // Joining splits the path into its parts again each time, and every machine-key call asks for
  // it: each thread makes it once for each machine, which each new root makes a new profile of
  // (a cheaper test than a copy of the root).
  thread_local const MachineProfile* machine = nullptr;
  thread_local std::filesystem::path hive;
  if (const MachineProfile* now = &CurrentProfile(); now != machine) {
    auto root = MachineRoot();
    hive = root.empty() ? root : root / "registry" / "machine.hive";
    machine = now;
  }
  return hive;
}

std::filesystem::path UserHivePath() {
  auto root = MachineRoot();
  // A user name names one account however it is spelt: "ZemaUser" and "zemauser" share a hive.
  return root.empty() ? root : root / "registry" / ("user-" + FoldedUtf8(CurrentProfile().user_name) + ".hive");
}

LONG ReadHive(const std::filesystem::path& file, const std::function<LONG(const Hive&)>& work) {
  if (file.empty()) return ERROR_CANTOPEN;  // the process has no machine
  auto& cache = TheHiveCache();
  // What a watch on the path has seen no change to since it was confirmed: no stat.
  if (auto kept = cache.FindWatched(file)) return work(*kept);
  if (cache.AbsentWatched(file)) return work(Hive{});
  // Still missing while its folder is as it was when the file was found missing.
  if (auto absence = cache.AbsentIn(file)) {
    struct stat info {};
    if (stat(absence->folder.c_str(), &info) == 0 && FileIdentity::Of(info) == absence->state) {
      WatchAbsent(cache, file, absence->state);
      return work(Hive{});
    }
    cache.ForgetAbsent(file);
  }
  // The file as this process last saw it: one stat, no lock, no read.
  if (auto identity = IdentifyFile(file)) {
    if (identity->absent) {
      NoteAbsent(cache, file);
      return work(Hive{});
    }
    if (auto kept = cache.Find(file, *identity)) {
      WatchHive(cache, file, *identity);
      return work(*kept);
    }
  }
  HostFileLock lock(file.string() + ".lock", false);
  if (lock.error()) return HiveError(lock.error(), ERROR_CANTOPEN);
  LONG error;
  LoadedHive loaded;
  if ((error = LoadHive(file, loaded)) != ERROR_SUCCESS) return error;
  if (loaded.identity.absent) return work(*loaded.hive);
  std::shared_ptr<const Hive> hive = cache.Keep(file, std::move(loaded));
  return work(*hive);
}

LONG UpdateHive(const std::filesystem::path& file, const std::function<LONG(Hive&, HiveChanges&)>& work) {
  if (file.empty()) return ERROR_CANTOPEN;  // the process has no machine
  const StoreWrite noted;
  HostFileLock lock(file.string() + ".lock", true);
  if (lock.error()) return HiveError(lock.error(), ERROR_CANTOPEN);
  RemoveLockedTemporaryFile(file);
  LONG error = ERROR_SUCCESS;
  auto& cache = TheHiveCache();
  // The kept hive when the file is as it was; changed in place when no reader holds it.
  auto identity = IdentifyFile(file);
  std::optional<LoadedHive> kept = identity ? cache.Take(file, *identity) : std::nullopt;
  LoadedHive loaded;
  if (kept) {
    loaded = std::move(*kept);
  } else if ((error = LoadHive(file, loaded)) != ERROR_SUCCESS) {
    return error;
  }
  HiveChanges changes;
  error = work(*loaded.hive, changes);
  // A failed change may have left the hive half done: nothing of it is kept.
  if (error != ERROR_SUCCESS) return error;
  if (!changes.empty() && (error = StoreChange(file, loaded, changes)) != ERROR_SUCCESS) return error;
  if (!loaded.identity.absent) cache.Keep(file, std::move(loaded));
  return ERROR_SUCCESS;
}

}  // namespace winsim::internal
