// CreateFileW: the five dispositions, the read-only and hidden/system rules, share modes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>

#include "files/call_support.h"
#include "files/file_meta.h"
#include "files/file_object.h"
#include "files/share_locks.h"
#include "internal/clock.h"
#include "internal/fail.h"
#include "internal/faults.h"
#include "internal/file_writes.h"
#include "internal/modules.h"
#include "internal/store_changes.h"
#include "internal/unicode.h"
#include "winsim/errors.h"
#include "winsim/files.h"

using winsim::internal::FailInvalidHandle;

namespace winsim::files {
namespace {

constexpr DWORD kWantsWrite = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA;
constexpr DWORD kCreatableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                       FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                       FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

struct Request {
  DWORD access;
  DWORD share;
  const SECURITY_ATTRIBUTES* security;
  DWORD disposition;
  DWORD flags;
};

// The access an open claims against other openers: deleting on close needs delete access.
DWORD ClaimedAccess(const Request& request) {
  return request.access | ((request.flags & FILE_FLAG_DELETE_ON_CLOSE) ? DELETE : 0);
}

int OpenHost(const std::string& host, int extra) {
  int fd = open(host.c_str(), O_RDWR | O_CLOEXEC | extra, 0666);
  if (fd < 0 && (errno == EACCES || errno == EROFS) && !(extra & O_CREAT)) fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  return fd;
}

HANDLE Publish(int fd, const Request& request, bool is_directory, DWORD last_error) {
  auto file = std::make_shared<FileObject>(fd, request.access, is_directory);
  file->security_given = request.security && request.security->lpSecurityDescriptor;
  file->inherit = request.security && request.security->bInheritHandle;
  file->delete_on_close = (request.flags & FILE_FLAG_DELETE_ON_CLOSE) != 0;
  file->size_fixed = !is_directory && !file->can_write && !(request.share & FILE_SHARE_WRITE);
  HANDLE handle = internal::InsertHandle(std::move(file));
  SetLastError(last_error);
  return handle;
}

// A folder opens only for its times and information, as with backup semantics on Windows.
HANDLE OpenDirectory(const Request& request, const internal::ResolvedPath& path) {
  if (!(request.flags & FILE_FLAG_BACKUP_SEMANTICS)) return FailInvalidHandle(ERROR_ACCESS_DENIED);
  if (request.disposition == CREATE_NEW) return FailInvalidHandle(ERROR_FILE_EXISTS);
  if (request.disposition != OPEN_EXISTING && request.disposition != OPEN_ALWAYS) return FailInvalidHandle(ERROR_ACCESS_DENIED);
  int fd = open(path.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return FailInvalidHandle(ErrorFromErrno(errno));
  Request folder = request;
  folder.access &= ~kWantsWrite;
  return Publish(fd, folder, true, request.disposition == OPEN_ALWAYS ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
}

// Opens the existing file at `host`; `fd`, when not -1, is the host file opened already (and given
// to this call, which closes it on failure).
HANDLE OpenExisting(const Request& request, const std::string& host, int fd = -1) {
  auto fail = [&fd](DWORD error) {
    if (fd >= 0) close(fd);
    return FailInvalidHandle(error);
  };
  const DWORD d = request.disposition;
  if (d == CREATE_NEW) return fail(ERROR_FILE_EXISTS);
  if (d == TRUNCATE_EXISTING && !(request.access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA)))
    return fail(ERROR_INVALID_PARAMETER);
  const bool truncates = d == CREATE_ALWAYS || d == TRUNCATE_EXISTING;
  // Only a change of the file meets its read-only, hidden and system bits.
  const bool changes = truncates || (ClaimedAccess(request) & (kWantsWrite | DELETE));
  const DWORD attributes = changes ? ReadAttributes(MetaTarget{fd, fd < 0 ? host.c_str() : nullptr}, false) : 0;
  if ((attributes & FILE_ATTRIBUTE_READONLY) && changes) return fail(ERROR_ACCESS_DENIED);
  // Overwriting keeps a hidden or system file only when the caller asks for those bits again.
  if (d == CREATE_ALWAYS) {
    DWORD kept = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    if ((request.flags & kept) != kept) return fail(ERROR_ACCESS_DENIED);
  }

  if (fd < 0) fd = OpenHost(host, 0);
  if (fd < 0) return FailInvalidHandle(ErrorFromErrno(errno));
  // Windows drops the kept image of a freed library when its file is opened to be changed.
  if (changes) internal::LetGoKeptLibraryFile(host);
  // Truncation writes the file, so it must be shared for writing whatever the handle asked.
  DWORD checked_access = ClaimedAccess(request) | (truncates ? FILE_WRITE_DATA : 0);
  if (DWORD error = AcquireShare(fd, checked_access, request.share)) {
    close(fd);
    return FailInvalidHandle(error);
  }
  if (truncates) {
    if (HasMapping(fd)) {
      close(fd);
      return FailInvalidHandle(ERROR_USER_MAPPED_FILE);
    }
    if (ftruncate(fd, 0) != 0) {
      DWORD error = ErrorFromErrno(errno);
      close(fd);
      return FailInvalidHandle(error);
    }
    struct timespec times[2] = {{0, UTIME_OMIT}, TimespecFrom100ns(internal::SystemTime100ns())};
    futimens(fd, times);
    if (d == CREATE_ALWAYS) WriteAttributes(MetaTarget{fd, nullptr}, (request.flags & kCreatableAttributes) | FILE_ATTRIBUTE_ARCHIVE);
  }
  bool reports_existing = d == CREATE_ALWAYS || d == OPEN_ALWAYS;
  return Publish(fd, request, false, reports_existing ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
}

// Answers nothing (and no error) when another opener created the file first.
std::optional<HANDLE> CreateNew(const Request& request, const internal::ResolvedPath& path) {
  int fd = OpenHost(path.host, O_CREAT | O_EXCL);
  if (fd < 0) {
    if (errno == EEXIST) return std::nullopt;
    return FailInvalidHandle(ErrorFromErrno(errno));
  }
  ULONGLONG now = internal::SystemTime100ns();
  struct timespec times[2] = {TimespecFrom100ns(now), TimespecFrom100ns(now)};
  futimens(fd, times);
  WriteCreationTime(MetaTarget{fd, nullptr}, now);
  WriteAttributes(MetaTarget{fd, nullptr}, (request.flags & kCreatableAttributes) | FILE_ATTRIBUTE_ARCHIVE);
  RecordFileSecurity(path.host, request.security);
  // Another opener may have found the new file already; its claims count as on any file.
  if (DWORD error = AcquireShare(fd, ClaimedAccess(request), request.share)) {
    close(fd);
    return FailInvalidHandle(error);
  }
  return Publish(fd, request, false, ERROR_SUCCESS);
}

// A file opened before on this machine, opened again where it was found with no look at its
// path: nothing when it is not known or the host file is no longer there as a file (the caller
// then resolves the path as for any other).
std::optional<HANDLE> OpenKnown(LPCWSTR name, const Request& request) {
  if (!name || !*name) return std::nullopt;
  // The full path and the host path live only through this call: the thread's own buffers hold
  // them, so a file opened again costs no allocation for its names.
  thread_local std::u16string full;
  thread_local std::string known;
  const std::u16string_view written = internal::WideView(name);
  const bool extended = written.starts_with(u"\\\\?\\");
  if (internal::FullWindowsPath(written, full) != ERROR_SUCCESS) return std::nullopt;
  if (full.back() == u'\\' || (!extended && full.size() >= MAX_PATH)) return std::nullopt;
  if (!internal::KnownFile(full, known)) return std::nullopt;
  // A folder does not open for writing, so what opens here is a file.
  int fd = OpenHost(known, 0);
  if (fd < 0) return std::nullopt;
  return OpenExisting(request, known, fd);
}

HANDLE CreateFileInternal(LPCWSTR name, const Request& request) {
  if (request.disposition < CREATE_NEW || request.disposition > TRUNCATE_EXISTING) return FailInvalidHandle(ERROR_INVALID_PARAMETER);
  if (auto handle = OpenKnown(name, request)) return *handle;
  auto path = ResolveForCall(name);
  if (!path) return INVALID_HANDLE_VALUE;
  // A name that ends in a separator names a folder, never a file to create.
  bool names_folder = !path->full.empty() && path->full.back() == u'\\';
  for (int attempt = 0; attempt < 2; ++attempt) {
    struct stat st {};
    // The resolution has seen the object already; one made meanwhile by another opener has not.
    if (path->exists && (attempt == 0 || stat(path->host.c_str(), &st) == 0)) {
      if (attempt == 0 ? path->is_directory : S_ISDIR(st.st_mode)) return OpenDirectory(request, *path);
      if (names_folder) return FailInvalidHandle(ERROR_INVALID_NAME);
      internal::RememberFile(path->full, path->host);
      return OpenExisting(request, path->host);
    }
    if (!path->parent_exists) return FailInvalidHandle(ERROR_PATH_NOT_FOUND);
    if (request.disposition == OPEN_EXISTING || request.disposition == TRUNCATE_EXISTING)
      return FailInvalidHandle(ERROR_FILE_NOT_FOUND);
    if (names_folder) return FailInvalidHandle(ERROR_INVALID_NAME);
    if (auto handle = CreateNew(request, *path)) return *handle;
    path->exists = true;  // created by someone else meanwhile: open it as existing
  }
  return FailInvalidHandle(ERROR_SHARING_VIOLATION);
}

}  // namespace
}  // namespace winsim::files

using winsim::files::Request;

HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE /*hTemplateFile*/) {
  if (winsim::internal::FailNow("CreateFileW")) return INVALID_HANDLE_VALUE;
  // Every disposition but opening what exists may make or empty a file.
  std::optional<winsim::internal::StoreWrite> noted;
  if (dwCreationDisposition != OPEN_EXISTING) noted.emplace();
  HANDLE handle = winsim::files::CreateFileInternal(
      lpFileName, Request{dwDesiredAccess, dwShareMode, lpSecurityAttributes, dwCreationDisposition, dwFlagsAndAttributes});
  if (handle != INVALID_HANDLE_VALUE && winsim::internal::CountingFileWrites() && lpFileName) {
    const DWORD error = GetLastError();
    if (auto file = winsim::files::LookupFile(handle); file && file->can_write) {
      std::lock_guard guard(file->lock);
      file->counted_name = lpFileName;
    }
    SetLastError(error);
  }
  return handle;
}

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
  if (winsim::internal::FailNow("CreateFileA")) return INVALID_HANDLE_VALUE;
  auto wide = winsim::files::AnsiPath(lpFileName);
  if (!wide) return INVALID_HANDLE_VALUE;
  return CreateFileW(wide->c_str(), dwDesiredAccess, dwShareMode, lpSecurityAttributes, dwCreationDisposition,
                     dwFlagsAndAttributes, hTemplateFile);
}
