#include "profile/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "internal/change_watch.h"
#include "internal/file_writes.h"
#include "internal/store_changes.h"
#include "internal/host_files.h"
#include "internal/paths.h"
#include "internal/store_file.h"
#include "internal/unicode.h"
#include "winsim/errors.h"
#include "winsim/machine.h"

namespace winsim::internal {
namespace {

// A name without a folder means a file in the Windows folder; no name means win.ini.
std::u16string ProfilePathName(const WCHAR* file_name) {
  std::u16string_view name = file_name ? WideView(file_name) : std::u16string_view(u"win.ini");
  if (name.find_first_of(u"\\/:") != std::u16string_view::npos) return std::u16string(name);
  return u"C:\\Windows\\" + std::u16string(name);
}

DWORD ProfileErrorFromErrno(int error) {
  switch (error) {
    case ENOENT: case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES: case EPERM: case EROFS: case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOSPC: case EDQUOT: case EFBIG: return ERROR_DISK_FULL;
    case EMFILE: case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_GEN_FAILURE;
  }
}

// The lock file of one INI file, shared by every process of the machine. It is named by a hash
// of the upper-cased full path, so every spelling of the path meets the same lock.
std::filesystem::path ProfileLockFile(std::u16string_view full_path) {
  std::u16string upper;
  for (char16_t c : full_path) upper.push_back(UpperChar(c));
  ULONGLONG hash = 14695981039346656037ULL;  // FNV-1a: stable across processes and builds
  for (char c : Utf16ToUtf8(upper)) hash = (hash ^ static_cast<BYTE>(c)) * 1099511628211ULL;
  char name[40];
  std::snprintf(name, sizeof name, "profile-%016llx.lock", static_cast<unsigned long long>(hash));
  return MachineRoot() / "objects" / name;
}

// Reads the file; `state` receives the stat of what was read.
DWORD ReadBytes(const std::filesystem::path& host, std::string& bytes, FileIdentity* state = nullptr) {
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? static_cast<DWORD>(ERROR_FILE_NOT_FOUND) : ProfileErrorFromErrno(errno);
  struct stat st {};
  DWORD error = ERROR_SUCCESS;
  if (fstat(fd, &st) != 0) {
    error = ProfileErrorFromErrno(errno);
  } else if (S_ISDIR(st.st_mode)) {
    error = ERROR_ACCESS_DENIED;
  } else {
    if (state) *state = FileIdentity::Of(st);
    // Read straight into storage of the file's size: a large file is then copied once, not
    // through a bounce buffer into storage that grows (and is copied again) as it fills.
    size_t used = bytes.size();
    bytes.resize(used + static_cast<size_t>(st.st_size) + 1);
    for (;;) {
      if (used == bytes.size()) bytes.resize(bytes.size() * 2);  // the file grew while read
      const ssize_t got = read(fd, bytes.data() + used, bytes.size() - used);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) error = ProfileErrorFromErrno(errno);
      if (got <= 0) break;
      used += static_cast<size_t>(got);
    }
    bytes.resize(used);
  }
  close(fd);
  return error;
}

// The new text goes to a temporary file beside the old one, reaches the disk, and is renamed over
// it: a reader never sees half a file, and a failed write leaves the old file whole. The caller
// holds the file's exclusive lock, so the temporary file has one name, and the one a killed writer
// left is removed by the next.
DWORD ReplaceBytes(const std::filesystem::path& host, std::string_view bytes) {
  mode_t mode = 0644;
  struct stat st {};
  if (stat(host.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR)) return ERROR_ACCESS_DENIED;
    mode = st.st_mode & 07777;
  }
  return ReplaceHostFile(host, bytes, {nullptr, true, mode, true});
}

// The documents of the files read lately, by host file, each with the state of the file it was
// parsed from. A document serves a read while the file shows that state, which every writer
// changes: writers here and in other processes put a new file in place, and one that writes
// the file where it stands changes its size or times. A document read before the file had
// settled is not kept, since a change within the same clock tick could leave the stat as it was.
// A document confirmed after its path was put under watch (or a name confirmed missing) also
// serves by the path's full name while the watch notes no change, without a stat.
// Documents follow the machine: a new profile may read the same bytes in another code page.
class DocumentCache {
 public:
  static constexpr size_t kMaxFiles = 64;

  // What a watched path reads as: its document, and the last error the read leaves (0: none set).
  struct Watched {
    std::uint64_t mark = 0;
    std::shared_ptr<const IniFile> document;
    DWORD error = ERROR_SUCCESS;
  };

  std::shared_ptr<const IniFile> Find(const std::string& host, const FileIdentity& state) {
    std::lock_guard guard(lock_);
    FollowMachine();
    auto found = documents_.find(host);
    if (found == documents_.end() || !(found->second.state == state)) return nullptr;
    return found->second.document;
  }

  void Keep(const std::string& host, const FileIdentity& state, std::shared_ptr<const IniFile> document) {
    std::lock_guard guard(lock_);
    FollowMachine();
    if (documents_.size() >= kMaxFiles) documents_.clear();
    documents_.insert_or_assign(host, Entry{state, std::move(document)});
  }

  void Forget(const std::string& host) {
    std::lock_guard guard(lock_);
    documents_.erase(host);
  }

  std::optional<Watched> FindWatched(const std::u16string& full) {
    std::lock_guard guard(lock_);
    FollowMachine();
    auto found = watched_.find(full);
    if (found == watched_.end()) return std::nullopt;
    if (!UnchangedSince(found->second.mark)) {
      watched_.erase(found);
      return std::nullopt;
    }
    return found->second;
  }

  void KeepWatched(const std::u16string& full, Watched watched) {
    std::lock_guard guard(lock_);
    FollowMachine();
    if (watched_.size() >= kMaxFiles) watched_.clear();
    watched_.insert_or_assign(full, std::move(watched));
  }

 private:
  struct Entry {
    FileIdentity state;
    std::shared_ptr<const IniFile> document;
  };

  void FollowMachine() {
    const MachineProfile* now = &CurrentProfile();
    if (now == machine_) return;
    machine_ = now;
    documents_.clear();
    watched_.clear();
  }

  std::mutex lock_;
  const MachineProfile* machine_ = nullptr;
  std::unordered_map<std::string, Entry> documents_;
  std::unordered_map<std::u16string, Watched> watched_;
};

DocumentCache& Documents() {
  static auto* cache = new DocumentCache;
  return *cache;
}

// What a file that cannot be read reads as; the last error says why. No document is ever edited
// in place, so every such read shares one.
std::shared_ptr<const IniFile> EmptyDocument(DWORD error) {
  static const auto* empty =
      new std::shared_ptr<const IniFile>(IniFile::Scan({}));
  SetLastError(error);
  return *empty;
}

// Puts the path of a read just answered under watch and confirms, with the watch in place, that
// the path still resolves to what answered it (the same file in the same state, or no file);
// from then on the answer serves by the path's full name until the watch notes a change.
void Watch(const std::u16string& name, const ResolvedPath& path, const std::shared_ptr<const IniFile>& document,
           DWORD error) {
  std::u16string full;
  if (FullWindowsPath(path.full, full) != ERROR_SUCCESS || full != path.full) return;
  const auto mark = ArmChangeWatch(MachineRoot().native(), path.host);
  if (!mark) return;
  const ResolvedPath again = ResolvePath(name);
  const bool same = !again.error && !again.is_directory && again.full == path.full && again.host == path.host &&
                    again.exists == path.exists &&
                    (!again.exists || FileIdentity::Of(again.info) == FileIdentity::Of(path.info));
  if (same) Documents().KeepWatched(path.full, {*mark, document, error});
}

}  // namespace

std::shared_ptr<const IniFile> LoadProfile(const WCHAR* file_name) {
  std::u16string name = ProfilePathName(file_name);
  // Watched paths are kept by full names that are their own full name, so a name found among
  // them as written is that path; another spelling is made full first.
  std::optional<DocumentCache::Watched> watched = Documents().FindWatched(name);
  std::u16string full;
  if (!watched && FullWindowsPath(name, full) == ERROR_SUCCESS && full != name) watched = Documents().FindWatched(full);
  if (watched) {
    if (watched->error) SetLastError(watched->error);
    return std::move(watched->document);
  }
  ResolvedPath path = ResolvePath(name);
  if (path.error) return EmptyDocument(path.error);
  if (path.exists && !path.is_directory) {
    if (auto document = Documents().Find(path.host, FileIdentity::Of(path.info))) {
      Watch(name, path, document, ERROR_SUCCESS);
      return document;
    }
  } else if (!path.exists) {
    // Writers put a whole new file in place, so a file missing now reads as empty without the
    // lock: taking it could only tell of a file made after this look.
    auto empty = EmptyDocument(ERROR_FILE_NOT_FOUND);
    Watch(name, path, empty, ERROR_FILE_NOT_FOUND);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return empty;
  }
  HostFileLock lock(ProfileLockFile(path.full), false);
  // Resolved again under the lock: another process may have made the file meanwhile.
  path = ResolvePath(name);
  std::string bytes;
  FileIdentity state;
  timespec started{};
  clock_gettime(CLOCK_REALTIME, &started);
  DWORD error = lock.error() ? lock.error() : path.error ? path.error : ReadBytes(path.host, bytes, &state);
  auto document = IniFile::Scan(std::move(bytes));
  if (error) SetLastError(error);
  else if (SettledBefore(state, started)) Documents().Keep(path.host, state, document);
  return document;
}

BOOL EditProfile(const WCHAR* file_name, std::u16string_view section, const std::function<bool(IniDocument&)>& edit) {
  std::u16string name = ProfilePathName(file_name);
  ResolvedPath path = ResolvePath(name);
  if (path.error) {
    SetLastError(path.error);
    return FALSE;
  }
  const StoreWrite noted;
  HostFileLock lock(ProfileLockFile(path.full), true);
  if (lock.error()) {
    SetLastError(lock.error());
    return FALSE;
  }
  path = ResolvePath(name);
  if (path.error || !path.parent_exists) {
    SetLastError(path.error ? path.error : static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    return FALSE;
  }
  RemoveLockedTemporaryFile(path.host);  // what a writer killed while it replaced the file left
  // A file unchanged since a read scanned it is edited from that scan: a writer of one key then
  // reads no file it has read before.
  std::shared_ptr<const IniFile> file;
  if (path.exists) file = Documents().Find(path.host, FileIdentity::Of(path.info));
  if (!file) {
    std::string bytes;
    if (path.exists) {
      if (DWORD error = ReadBytes(path.host, bytes)) {
        SetLastError(error);
        return FALSE;
      }
    }
    file = IniFile::Scan(std::move(bytes));
  }
  const auto edited = file->Edited(section, edit);
  if (!edited) return TRUE;
  Documents().Forget(path.host);
  if (DWORD error = ReplaceBytes(path.host, *edited)) {
    SetLastError(error);
    return FALSE;
  }
  NoteFileWritten(path.full);
  return TRUE;
}

}  // namespace winsim::internal
