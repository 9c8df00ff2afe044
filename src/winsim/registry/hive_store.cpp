// The hive files under <root>/registry. Each call reads the file as it is now under a lock on
// "<hive>.lock" (shared to read, exclusive to change) and writes a changed hive to a temporary
// file that is renamed over the old one, so readers see either the old or the new hive whole and
// two processes changing one hive one after the other both keep their changes.
#include <map>
#include <memory>
#include <mutex>

#include "internal/host_files.h"
#include "internal/unicode.h"
#include "registry/hive.h"
#include "winsim/errors.h"
#include "winsim/machine.h"

namespace winsim::internal {
namespace {

// The registry's answer for what the host refused: a full disk and a refused access say so, and
// anything else is the registry's own read or write failure.
LONG HiveError(DWORD host_error, LONG otherwise) {
  return host_error == ERROR_DISK_FULL || host_error == ERROR_ACCESS_DENIED ? static_cast<LONG>(host_error) : otherwise;
}

// The file's bytes; an absent file is an empty hive and leaves `bytes` empty with `absent` set.
LONG ReadHiveFile(const std::filesystem::path& file, std::vector<BYTE>& bytes, bool& absent) {
  DWORD error = ReadHostFile(file, bytes);
  absent = error == ERROR_FILE_NOT_FOUND;
  return absent || !error ? ERROR_SUCCESS : HiveError(error, ERROR_CANTREAD);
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
  DWORD error = ReplaceHostFile(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return error ? HiveError(error, ERROR_CANTWRITE) : ERROR_SUCCESS;
}

}  // namespace

std::filesystem::path MachineHivePath() {
  auto root = MachineRoot();
  return root.empty() ? root : root / "registry" / "machine.hive";
}

std::filesystem::path UserHivePath() {
  auto root = MachineRoot();
  // A user name names one account however it is spelt: "ZemaUser" and "zemauser" share a hive.
  return root.empty() ? root : root / "registry" / ("user-" + FoldedUtf8(CurrentProfile().user_name) + ".hive");
}

LONG ReadHive(const std::filesystem::path& file, const std::function<LONG(const Hive&)>& work) {
  if (file.empty()) return ERROR_CANTOPEN;  // the process has no machine
  HostFileLock lock(file.string() + ".lock", false);
  if (lock.error()) return HiveError(lock.error(), ERROR_CANTOPEN);
  std::shared_ptr<const Hive> hive;
  LONG error = LoadHiveShared(file, hive);
  return error != ERROR_SUCCESS ? error : work(*hive);
}

LONG UpdateHive(const std::filesystem::path& file, const std::function<LONG(Hive&, bool& changed)>& work) {
  if (file.empty()) return ERROR_CANTOPEN;  // the process has no machine
  HostFileLock lock(file.string() + ".lock", true);
  if (lock.error()) return HiveError(lock.error(), ERROR_CANTOPEN);
  Hive hive;
  LONG error = LoadHive(file, hive);
  if (error != ERROR_SUCCESS) return error;
  bool changed = false;
  error = work(hive, changed);
  return error != ERROR_SUCCESS || !changed ? error : StoreHive(file, hive);
}

}  // namespace winsim::internal
