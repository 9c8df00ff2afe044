/*
 * Keeps the state behind an open file handle. The constructor turns the requested access bits into
 * fixed permissions, and the destructor closes the descriptor, unlinking the file first when that
 * was asked for. Size and NoteStat share one cached value, which is filled only while the size is
 * fixed. Security descriptors are passed to a process-wide recorder, held in an atomic so it can
 * be swapped while other threads create files.
 */
#include "files/file_object.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "files/file_meta.h"
#include "internal/clock.h"
#include "internal/host_files.h"
#include "winsim/errors.h"

namespace winsim::files {
namespace {

constexpr DWORD kReadAccess = GENERIC_READ | GENERIC_ALL | FILE_READ_DATA;
constexpr DWORD kWriteDataAccess = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA;

std::atomic<FileSecurityRecorder>& Recorder() {
  static std::atomic<FileSecurityRecorder> recorder{nullptr};
  return recorder;
}

}  // namespace

// FILE_APPEND_DATA alone gives both can_write and append_only; adding GENERIC_WRITE or
// FILE_WRITE_DATA clears append_only.
FileObject::FileObject(int fd_in, DWORD access, bool directory)
    : fd(fd_in),
      can_read((access & kReadAccess) != 0),
      can_write((access & (kWriteDataAccess | FILE_APPEND_DATA)) != 0),
      append_only((access & FILE_APPEND_DATA) != 0 && (access & kWriteDataAccess) == 0),
      can_write_attributes((access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_ATTRIBUTES)) != 0),
      is_directory(directory) {}

FileObject::~FileObject() {
  if (fd < 0) return;
  if (delete_on_close) {
    std::error_code ec;
    // The kernel's link for the descriptor gives the file's present name, so it has to be read
    // before the close below.
    auto current = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    if (!ec) unlink(current.c_str());
  }
  close(fd);
}

bool FileObject::Size(ULONGLONG& size) {
  size = known_size_.load(std::memory_order_relaxed);
  // The all-ones value means nothing is cached. Without size_fixed NoteStat stores nothing, so
  // every call takes a fresh stat.
  if (size != kSizeUnknown) return true;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return false;
  }
  NoteStat(st);
  size = static_cast<ULONGLONG>(st.st_size);
  return true;
}

void FileObject::NoteStat(const struct stat& st) {
  if (size_fixed) known_size_.store(static_cast<ULONGLONG>(st.st_size), std::memory_order_relaxed);
}

std::shared_ptr<FileObject> LookupFile(HANDLE handle) { return internal::LookupHandleAs<FileObject>(handle); }

void NoteWrite(FileObject& file) {
  struct timespec times[2];
  // The last-access time stays as it is; with UTIME_OMIT the seconds of this entry are ignored.
  times[0].tv_nsec = UTIME_OMIT;
  times[1] = TimespecFrom100ns(file.fixed_write_time ? *file.fixed_write_time : internal::SystemTime100ns());
  futimens(file.fd, times);
}

DWORD ErrorFromErrno(int error) { return internal::ErrorFromErrno(error); }

void SetFileSecurityRecorder(FileSecurityRecorder recorder) { Recorder().store(recorder); }

void RecordFileSecurity(const std::filesystem::path& host, const SECURITY_ATTRIBUTES* attributes) {
  if (!attributes || !attributes->lpSecurityDescriptor) return;
  // One load serves both the test and the call, so a swap in between cannot lead to a null call.
  if (auto recorder = Recorder().load()) recorder(host, attributes->lpSecurityDescriptor);
}

bool FileHandleSecurity(HANDLE handle, bool& descriptor_given, bool& inherit) {
  auto file = LookupFile(handle);
  if (!file) return false;
  descriptor_given = file->security_given;
  inherit = file->inherit;
  return true;
}

}  // namespace winsim::files
