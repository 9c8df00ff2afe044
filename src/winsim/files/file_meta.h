// What a host file cannot hold by itself: the Windows attributes and the creation time, kept as
// user extended attributes on the host object so they follow it through renames and go with it
// when it is deleted. Last-access and last-write times live in the host times at 100-ns precision.
#pragma once

#include <sys/stat.h>

#include <filesystem>

#include "internal/clock.h"
#include "winsim/files.h"
#include "winsim/types.h"

namespace winsim::files {

// Where the metadata is read or written: an open descriptor when there is one, else the path.
struct MetaTarget {
  int fd = -1;
  const char* path = nullptr;  // the host path
};

// The attributes Windows reports: stored bits, FILE_ATTRIBUTE_DIRECTORY for folders, and
// FILE_ATTRIBUTE_NORMAL when nothing else is set. A file never given attributes by this machine
// reports FILE_ATTRIBUTE_ARCHIVE, as a newly written file does.
DWORD ReadAttributes(MetaTarget target, bool is_directory);
// The same for the object whose stat the caller has just taken: a value read before for the
// object in that same, settled state answers without a look at the object.
DWORD ReadAttributes(MetaTarget target, const struct stat& st);
bool WriteAttributes(MetaTarget target, DWORD attributes);

// The creation time on the FILETIME scale; a file without one reports its last-write time. Kept
// between calls as the attributes are.
ULONGLONG ReadCreationTime(MetaTarget target, const struct stat& st);
bool WriteCreationTime(MetaTarget target, ULONGLONG time100ns);

ULONGLONG TimespecTo100ns(const struct timespec& ts);
struct timespec TimespecFrom100ns(ULONGLONG time100ns);
using internal::FromFileTime;
using internal::ToFileTime;

// The fields every file description shares (attributes, the three times, the size).
struct FileFacts {
  DWORD attributes = 0;
  FILETIME creation{};
  FILETIME last_access{};
  FILETIME last_write{};
  ULONGLONG size = 0;
};
FileFacts DescribeFile(MetaTarget target, const struct stat& st);

// Fills the fields that WIN32_FIND_DATAW, WIN32_FILE_ATTRIBUTE_DATA and the handle information share.
template <class Record>
void FillStandard(const FileFacts& facts, Record& record) {
  record.dwFileAttributes = facts.attributes;
  record.ftCreationTime = facts.creation;
  record.ftLastAccessTime = facts.last_access;
  record.ftLastWriteTime = facts.last_write;
  record.nFileSizeHigh = static_cast<DWORD>(facts.size >> 32);
  record.nFileSizeLow = static_cast<DWORD>(facts.size);
}

// Describes the object at `host`; false (last error set) when it is gone.
bool DescribePath(const std::filesystem::path& host, FileFacts& facts);

}  // namespace winsim::files
