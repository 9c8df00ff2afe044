#include "internal/host_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "winsim/errors.h"

namespace winsim::internal {

int OpenRetrying(const char* path, int flags, mode_t mode) {
  int fd;
  do fd = open(path, flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return false;
    if (put == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return true;
}

}  // namespace

DWORD ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES: case EPERM: case EROFS: case EISDIR: return ERROR_ACCESS_DENIED;
    // A file-size limit on the host is the same lack of room as a full disk.
    case ENOSPC: case EDQUOT: case EFBIG: return ERROR_DISK_FULL;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EBUSY: return ERROR_SHARING_VIOLATION;
    case EMFILE: case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return ERROR_GEN_FAILURE;
  }
}

DWORD ReadHostFile(const std::filesystem::path& file, std::vector<BYTE>& bytes) {
  bytes.clear();
  int fd = OpenRetrying(file.c_str(), O_RDONLY);
  if (fd < 0) return ErrorFromErrno(errno);
  DWORD error = ERROR_SUCCESS;
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    error = ErrorFromErrno(errno);
  } else if (!S_ISREG(info.st_mode)) {
    error = ERROR_ACCESS_DENIED;
  } else {
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) error = ErrorFromErrno(errno);
      // A file that shrank under its lock is not what the lock promised.
      if (n == 0) error = ERROR_READ_FAULT;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
  }
  close(fd);
  if (error) bytes.clear();
  return error;
}

// A hidden name beside `file`: a dot, its name, then `suffix` (built by appending, which the
// release compiler's overlap check reads without a false alarm).
namespace {
std::string HiddenSibling(const std::filesystem::path& file, std::string_view suffix) {
  std::string name = ".";
  name += file.filename().string();
  name += suffix;
  return (file.parent_path() / name).string();
}
}  // namespace

std::filesystem::path LockedTemporaryFile(const std::filesystem::path& file) { return HiddenSibling(file, ".new"); }

void RemoveLockedTemporaryFile(const std::filesystem::path& file) { unlink(LockedTemporaryFile(file).c_str()); }

DWORD ReplaceHostFile(const std::filesystem::path& file, std::string_view bytes, const ReplaceOptions& options) {
  std::string temp;
  int fd = -1;
  if (options.locked) {
    // Made exclusively after the old one is gone: a link planted under the name is removed, not followed.
    temp = LockedTemporaryFile(file).string();
    unlink(temp.c_str());
    fd = OpenRetrying(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, options.mode);
  } else {
    temp = HiddenSibling(file, ".XXXXXX");
    fd = mkstemp(temp.data());
  }
  if (fd < 0) return ErrorFromErrno(errno);
  DWORD error = ERROR_SUCCESS;
  if (fchmod(fd, options.mode) != 0 || !WriteAll(fd, bytes) || (options.durable && fsync(fd) != 0))
    error = ErrorFromErrno(errno);
  if (!error && options.identity != nullptr) {
    StampAfter(fd, *options.identity);
    struct stat info {};
    if (fstat(fd, &info) != 0) error = ErrorFromErrno(errno);
    else *options.identity = FileIdentity::Of(info);
  }
  if (close(fd) != 0 && !error) error = ErrorFromErrno(errno);
  if (!error && rename(temp.c_str(), file.c_str()) != 0) error = ErrorFromErrno(errno);
  if (error) {
    unlink(temp.c_str());
    return error;
  }
  if (options.durable) {
    int folder = OpenRetrying(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
      fsync(folder);  // makes the rename itself durable
      close(folder);
    }
  }
  return ERROR_SUCCESS;
}

HostFileLock::HostFileLock(const std::filesystem::path& lock_file, bool exclusive) {
  std::error_code ec;
  std::filesystem::create_directories(lock_file.parent_path(), ec);
  fd_ = OpenRetrying(lock_file.c_str(), O_RDWR | O_CREAT, 0666);
  // flock needs no write access: a lock file others made is enough to read under.
  if (fd_ < 0) fd_ = OpenRetrying(lock_file.c_str(), O_RDONLY);
  if (fd_ < 0) {
    const int cause = errno;
    // A read-only machine may lack even the folder of its lock files.
    if (!exclusive && (cause == EACCES || cause == EROFS || cause == EPERM || cause == ENOENT)) return;
    error_ = ErrorFromErrno(cause);
    return;
  }
  int rc;
  do rc = flock(fd_, exclusive ? LOCK_EX : LOCK_SH);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) error_ = ErrorFromErrno(errno);
}

HostFileLock::~HostFileLock() {
  if (fd_ >= 0) close(fd_);  // closing the descriptor releases the lock
}

}  // namespace winsim::internal
