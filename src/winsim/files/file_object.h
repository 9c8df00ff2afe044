// An open file: the host descriptor with its share locks, what the handle may do, and its
// file pointer. Mapped views hold the object too, so the file stays open (and its sharing in
// force) while a view of it exists, as on Windows.
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "internal/handles.h"
#include "winsim/files.h"

namespace winsim::files {

class FileObject final : public internal::KernelObject {
 public:
  FileObject(int fd, DWORD desired_access, bool is_directory);
  ~FileObject() override;
  FileObject(const FileObject&) = delete;
  FileObject& operator=(const FileObject&) = delete;
  internal::ObjectKind Kind() const override { return internal::ObjectKind::File; }

  const int fd;
  const bool can_read;
  const bool can_write;
  const bool append_only;  // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end
  const bool can_write_attributes;
  const bool is_directory;
  // What the caller's SECURITY_ATTRIBUTES asked for; descriptors themselves go to the recorder.
  bool security_given = false;
  bool inherit = false;
  // FILE_FLAG_DELETE_ON_CLOSE: the file goes when its last reference here does, under whatever
  // name it has by then.
  bool delete_on_close = false;
  // Neither this handle nor any other open of the file may write it (this one reads only and
  // shares no writing, and every writer, this machine's other processes' too, meets that claim),
  // so the file's size cannot change while the handle is open: the first stat answers for the rest.
  bool size_fixed = false;

  std::mutex lock;  // guards what follows
  ULONGLONG position = 0;
  // SetFileTime gave a last-write time: later writes through this handle keep it.
  std::optional<ULONGLONG> fixed_write_time;
  // The name the handle was opened by, kept only while a test counts file writes, and whether
  // its first write was counted.
  std::u16string counted_name;
  bool write_counted = false;

  // The size of the file: a stat of it, or the one taken before when the size is fixed; false
  // (last error set) when the stat fails. Every stat of the file through the handle is noted.
  bool Size(ULONGLONG& size);
  void NoteStat(const struct stat& st);

 private:
  static constexpr ULONGLONG kSizeUnknown = ~0ULL;
  std::atomic<ULONGLONG> known_size_{kSizeUnknown};
};

// The file behind a handle; null with ERROR_INVALID_HANDLE set when it is not an open file.
std::shared_ptr<FileObject> LookupFile(HANDLE handle);

// A write happened: the last-write time becomes the machine clock, or stays what SetFileTime
// fixed for this handle.
// Call with the object's lock held.
void NoteWrite(FileObject& file);

// Whether a mapping of the file behind `fd` exists in this process: such a file cannot be cut
// shorter (ERROR_USER_MAPPED_FILE), since its views would lose their pages.
bool HasMapping(int fd);

// The Windows error for a failed host call.
DWORD ErrorFromErrno(int error);

// Where security descriptors given to CreateFileW and CreateDirectoryW go: the security area
// installs a recorder; without one, only the handle's flags remember that one was given.
using FileSecurityRecorder = void (*)(const std::filesystem::path& host, const void* security_descriptor);
WINSIM_API void SetFileSecurityRecorder(FileSecurityRecorder recorder);
void RecordFileSecurity(const std::filesystem::path& host, const SECURITY_ATTRIBUTES* attributes);

// What CreateFileW recorded of the caller's SECURITY_ATTRIBUTES for this handle.
WINSIM_API bool FileHandleSecurity(HANDLE handle, bool& descriptor_given, bool& inherit);

}  // namespace winsim::files
