// The hive files under <root>/registry. A change is made under an exclusive lock on "<hive>.lock"
// on the hive as the file holds it then, and appended to the file as one record before the lock
// is released, so two processes changing one hive one after the other both keep their changes;
// now and then the hive is written whole to a new file renamed over the old one. A read checks
// with one stat that the file is as this process last saw it and then needs neither lock nor
// read; otherwise it reads the file under a shared lock.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <memory>
#include <mutex>

#include "internal/host_files.h"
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

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do fd = open(path, flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// The registry's answer for what the host refused: a full disk and a refused access say so, and
// anything else is the registry's own read or write failure.
LONG HiveError(DWORD host_error, LONG otherwise) {
  return host_error == ERROR_DISK_FULL || host_error == ERROR_ACCESS_DENIED ? static_cast<LONG>(host_error) : otherwise;
}

// A hive as its file held it, with where the file's parts end.
struct LoadedHive {
  FileIdentity identity;
  HiveLayout layout;
  std::shared_ptr<Hive> hive;
};

// Reads and decodes the file under the caller's lock (which keeps the file as it is meanwhile).
LONG LoadHive(const std::filesystem::path& file, LoadedHive& loaded) {
  loaded = LoadedHive{};
  loaded.hive = std::make_shared<Hive>();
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
// as it was serves the hive kept here; a writer takes the entry out while it changes the hive.
struct HiveCache {
  static constexpr size_t kMaxFiles = 16;  // machines come and go in tests; keep the recent ones
  std::mutex lock;
  std::map<std::filesystem::path, LoadedHive> files;

  std::optional<LoadedHive> Find(const std::filesystem::path& file, const FileIdentity& identity) {
    std::lock_guard guard(lock);
    auto it = files.find(file);
    if (it == files.end() || !(it->second.identity == identity)) return std::nullopt;
    return it->second;
  }
  std::optional<LoadedHive> Take(const std::filesystem::path& file) {
    std::lock_guard guard(lock);
    auto it = files.find(file);
    if (it == files.end()) return std::nullopt;
    LoadedHive taken = std::move(it->second);
    files.erase(it);
    return taken;
  }
  void Keep(const std::filesystem::path& file, LoadedHive loaded) {
    std::lock_guard guard(lock);
    if (files.size() >= kMaxFiles) files.clear();
    files[file] = std::move(loaded);
  }
};

HiveCache& TheHiveCache() {
  static auto* cache = new HiveCache;
  return *cache;
}

// The whole hive into a new file renamed over the old one: readers see the old or the new whole.
LONG StoreHive(const std::filesystem::path& file, LoadedHive& loaded) {
  std::vector<BYTE> bytes = EncodeHive(*loaded.hive);
  // The header records the payload's size in 32 bits; a larger hive cannot be read back.
  if (bytes.size() > 0xFFFFFFFFull) return ERROR_CANTWRITE;
  std::string temp = file.string() + ".new";
  {
    FileDescriptor fd(OpenRetrying(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666));
    if (fd.get() < 0) return HiveError(ErrorFromErrno(errno), ERROR_CANTWRITE);
    struct stat info {};
    bool written = WriteAllAt(fd.get(), bytes.data(), bytes.size(), 0);
    const int cause = errno;
    if (written) StampAfter(fd.get(), loaded.identity);
    if (!written || fstat(fd.get(), &info) != 0) {
      unlink(temp.c_str());
      return HiveError(ErrorFromErrno(written ? errno : cause), ERROR_CANTWRITE);
    }
    loaded.identity = FileIdentity::Of(info);
  }
  if (rename(temp.c_str(), file.c_str()) != 0) {
    const int cause = errno;
    unlink(temp.c_str());
    return HiveError(ErrorFromErrno(cause), ERROR_CANTWRITE);
  }
  loaded.layout = HiveLayout{bytes.size(), bytes.size()};
  return ERROR_SUCCESS;
}

// A change as one record after the last whole one. When the records outgrow the key tree the
// hive is written whole again instead, so the file stays within twice the hive's size and each
// change costs, spread over the changes, about what it writes.
LONG StoreChange(const std::filesystem::path& file, LoadedHive& loaded, const HiveChanges& changes) {
  constexpr size_t kMinLog = 16 * 1024;
  std::vector<BYTE> record = EncodeHiveRecord(*loaded.hive, changes);
  const size_t log = loaded.layout.whole - loaded.layout.base;
  if (loaded.identity.absent || log + record.size() > std::max(loaded.layout.base, kMinLog))
    return StoreHive(file, loaded);
  FileDescriptor fd(OpenRetrying(file.c_str(), O_WRONLY));
  if (fd.get() < 0) return HiveError(ErrorFromErrno(errno), ERROR_CANTWRITE);
  const off_t at = static_cast<off_t>(loaded.layout.whole);
  struct stat info {};
  // A record that does not go on whole (a full disk) is taken back, or the hive would not read.
  if (!WriteAllAt(fd.get(), record.data(), record.size(), at)) {
    const int cause = errno;
    [[maybe_unused]] int taken_back = ftruncate(fd.get(), at);
    return HiveError(ErrorFromErrno(cause), ERROR_CANTWRITE);
  }
  StampAfter(fd.get(), loaded.identity);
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
  // The file as this process last saw it: one stat, no lock, no read.
  if (auto identity = IdentifyFile(file)) {
    if (identity->absent) return work(Hive{});
    if (auto kept = cache.Find(file, *identity)) return work(*kept->hive);
  }
  HostFileLock lock(file.string() + ".lock", false);
  if (lock.error()) return HiveError(lock.error(), ERROR_CANTOPEN);
  LONG error;
  LoadedHive loaded;
  if ((error = LoadHive(file, loaded)) != ERROR_SUCCESS) return error;
  std::shared_ptr<const Hive> hive = loaded.hive;
  if (!loaded.identity.absent) cache.Keep(file, std::move(loaded));
  return work(*hive);
}

LONG UpdateHive(const std::filesystem::path& file, const std::function<LONG(Hive&, HiveChanges&)>& work) {
  if (file.empty()) return ERROR_CANTOPEN;  // the process has no machine
  HostFileLock lock(file.string() + ".lock", true);
  if (lock.error()) return HiveError(lock.error(), ERROR_CANTOPEN);
  LONG error = ERROR_SUCCESS;
  auto& cache = TheHiveCache();
  // The kept hive when the file is as it was; changed in place when no reader holds it.
  std::optional<LoadedHive> kept = cache.Take(file);
  LoadedHive loaded;
  auto identity = IdentifyFile(file);
  if (kept && identity && kept->identity == *identity) {
    loaded = std::move(*kept);
    if (loaded.hive.use_count() > 1) loaded.hive = std::make_shared<Hive>(*loaded.hive);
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
