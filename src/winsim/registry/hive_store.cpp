// The hive files under <root>/registry. Each call reads the file as it is now under a lock on
// "<hive>.lock" (shared to read, exclusive to change) and writes a changed hive to a temporary
// file that is renamed over the old one, so readers see either the old or the new hive whole and
// two processes changing one hive one after the other both keep their changes.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>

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

// The lock is held for as long as the descriptor is open.
LONG LockHive(const std::filesystem::path& file, int operation, int& fd) {
  if (file.empty()) return ERROR_CANTOPEN;  // the process has no machine
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  fd = OpenRetrying((file.string() + ".lock").c_str(), O_RDWR | O_CREAT, 0666);
  if (fd < 0) return ERROR_CANTOPEN;
  int rc;
  do rc = flock(fd, operation);
  while (rc != 0 && errno == EINTR);
  return rc == 0 ? ERROR_SUCCESS : ERROR_CANTOPEN;
}

// The file's bytes; an absent file is an empty hive and leaves `bytes` empty with `absent` set.
LONG ReadHiveFile(const std::filesystem::path& file, std::vector<BYTE>& bytes, bool& absent) {
  bytes.clear();
  FileDescriptor fd(OpenRetrying(file.c_str(), O_RDONLY));
  absent = fd.get() < 0 && errno == ENOENT;
  if (fd.get() < 0) return absent ? ERROR_SUCCESS : ERROR_CANTREAD;
  struct stat info {};
  if (fstat(fd.get(), &info) != 0) return ERROR_CANTREAD;
  bytes.resize(static_cast<size_t>(info.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return ERROR_CANTREAD;  // a file that shrank under us is not what the lock promised
    done += static_cast<size_t>(n);
  }
  return ERROR_SUCCESS;
}

LONG LoadHive(const std::filesystem::path& file, Hive& hive) {
  std::vector<BYTE> bytes;
  bool absent = false;
  if (LONG error = ReadHiveFile(file, bytes, absent)) return error;
  if (absent) {
    hive = Hive{};
    return ERROR_SUCCESS;
  }
  return DecodeHive(bytes.data(), bytes.size(), hive) ? ERROR_SUCCESS : ERROR_BADDB;
}

// Decoding dominates a read of a hive of some size, so readers keep the last decoded hive of each
// file with the exact bytes it came from; any change to the file, by whoever, shows in the bytes.
struct CachedHive {
  std::vector<BYTE> bytes;
  std::shared_ptr<const Hive> hive;
};

struct HiveCache {
  static constexpr size_t kMaxFiles = 16;  // machines come and go in tests; keep the recent ones
  std::mutex lock;
  std::map<std::filesystem::path, CachedHive> files;
};

HiveCache& TheHiveCache() {
  static auto* cache = new HiveCache;
  return *cache;
}

LONG LoadHiveShared(const std::filesystem::path& file, std::shared_ptr<const Hive>& hive) {
  std::vector<BYTE> bytes;
  bool absent = false;
  if (LONG error = ReadHiveFile(file, bytes, absent)) return error;
  if (absent) {
    hive = std::make_shared<const Hive>();
    return ERROR_SUCCESS;
  }
  auto& cache = TheHiveCache();
  {
    std::lock_guard guard(cache.lock);
    auto it = cache.files.find(file);
    if (it != cache.files.end() && it->second.bytes == bytes) {
      hive = it->second.hive;
      return ERROR_SUCCESS;
    }
  }
  auto decoded = std::make_shared<Hive>();
  if (!DecodeHive(bytes.data(), bytes.size(), *decoded)) return ERROR_BADDB;
  hive = decoded;
  std::lock_guard guard(cache.lock);
  if (cache.files.size() >= HiveCache::kMaxFiles) cache.files.clear();
  cache.files[file] = CachedHive{std::move(bytes), std::move(decoded)};
  return ERROR_SUCCESS;
}

LONG StoreHive(const std::filesystem::path& file, const Hive& hive) {
  std::vector<BYTE> bytes = EncodeHive(hive);
  // The header records the payload's size in 32 bits; a larger hive cannot be read back.
  if (bytes.size() > 0xFFFFFFFFull) return ERROR_CANTWRITE;
  std::string temp = file.string() + ".new";
  {
    FileDescriptor fd(OpenRetrying(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666));
    if (fd.get() < 0) return ERROR_CANTWRITE;
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(fd.get(), bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        unlink(temp.c_str());
        return ERROR_CANTWRITE;
      }
      done += static_cast<size_t>(n);
    }
  }
  if (rename(temp.c_str(), file.c_str()) != 0) {
    unlink(temp.c_str());
    return ERROR_CANTWRITE;
  }
  return ERROR_SUCCESS;
}

}  // namespace

std::filesystem::path MachineHivePath() {
  auto root = MachineRoot();
  return root.empty() ? root : root / "registry" / "machine.hive";
}

std::filesystem::path UserHivePath() {
  auto root = MachineRoot();
  return root.empty() ? root : root / "registry" / ("user-" + CurrentProfile().user_name + ".hive");
}

LONG ReadHive(const std::filesystem::path& file, const std::function<LONG(const Hive&)>& work) {
  int raw = -1;
  LONG error = LockHive(file, LOCK_SH, raw);
  FileDescriptor lock(raw);
  if (error != ERROR_SUCCESS) return error;
  std::shared_ptr<const Hive> hive;
  error = LoadHiveShared(file, hive);
  return error != ERROR_SUCCESS ? error : work(*hive);
}

LONG UpdateHive(const std::filesystem::path& file, const std::function<LONG(Hive&, bool& changed)>& work) {
  int raw = -1;
  LONG error = LockHive(file, LOCK_EX, raw);
  FileDescriptor lock(raw);
  if (error != ERROR_SUCCESS) return error;
  Hive hive;
  if ((error = LoadHive(file, hive)) != ERROR_SUCCESS) return error;
  bool changed = false;
  error = work(hive, changed);
  return error != ERROR_SUCCESS || !changed ? error : StoreHive(file, hive);
}

}  // namespace winsim::internal
