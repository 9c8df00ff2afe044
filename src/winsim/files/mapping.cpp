// File mappings and their views. A view holds its mapping and the mapping holds its file, so a
// view stays usable (and the file open, with its sharing) after both handles are closed.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "files/file_object.h"
#include "internal/fail.h"
#include "internal/faults.h"
#include "internal/handles.h"
#include "internal/unicode.h"
#include "winsim/errors.h"
#include "winsim/files.h"

using winsim::internal::FailNull;

namespace {

using winsim::files::FileObject;

// View offsets must be multiples of 64 KiB, as on Windows. With 4 KiB host pages such an offset
// also meets mmap's own alignment rule.
constexpr ULONGLONG kAllocationGranularity = 64 * 1024;

// A host file by device and inode, whichever handle or name reached it.
using FileIdentity = std::pair<dev_t, ino_t>;

// Two descriptors opened separately on one file give the same pair, which lets HasMapping answer
// for a handle that was never mapped itself.
std::optional<FileIdentity> IdentityOf(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino};
}

struct MappedFiles {
  std::mutex lock;
  std::map<FileIdentity, int> mappings;  // live mapping objects of each file
};

MappedFiles& MappedViews() {
  // Not freed, so mapping objects destroyed late in process exit can still lower their counts.
  static auto* mapped = new MappedFiles;
  return *mapped;
}

void CountMapping(const std::optional<FileIdentity>& identity, int delta) {
  if (!identity) return;
  auto& mapped = MappedViews();
  std::lock_guard guard(mapped.lock);
  // An entry exists only while its count is above zero, so HasMapping need only test for presence.
  // Two mappings of one file take the count to 2; the first to go leaves 1, the second erases the
  // entry.
  if ((mapped.mappings[*identity] += delta) <= 0) mapped.mappings.erase(*identity);
}

// A mapping backed by a file or by memory. With a file, the shared FileObject owns the descriptor
// and owned_fd is -1; without one, this object owns the memory descriptor and closes it. Only the
// file kind has an identity and is counted.
class MappingObject : public winsim::internal::KernelObject {
 public:
  MappingObject(std::shared_ptr<FileObject> file_in, int own_fd, ULONGLONG size_in, DWORD protect_in)
      : file(std::move(file_in)), owned_fd(own_fd), size(size_in), protect(protect_in) {
    if (file) identity_ = IdentityOf(file->fd);
    CountMapping(identity_, +1);
  }
  ~MappingObject() override {
    // Runs while `file` still holds its descriptor, as members are released after this body. Until
    // then the inode number cannot pass to a new file, so the count lowered is the right one.
    CountMapping(identity_, -1);
    if (owned_fd >= 0) close(owned_fd);
  }
  MappingObject(const MappingObject&) = delete;
  MappingObject& operator=(const MappingObject&) = delete;
  winsim::internal::ObjectKind Kind() const override { return winsim::internal::ObjectKind::Mapping; }
  int fd() const { return file ? file->fd : owned_fd; }

  const std::shared_ptr<FileObject> file;  // null for a mapping backed by memory alone
  const int owned_fd;
  const ULONGLONG size;
  const DWORD protect;

 private:
  std::optional<FileIdentity> identity_;
};

// Unmapping is given only a base address, so the length munmap needs is kept here. The reference
// keeps the mapping alive after its handle is closed.
struct View {
  SIZE_T length;
  std::shared_ptr<MappingObject> mapping;
};

// The process's views by base address and its named mappings.
struct MappingState {
  std::mutex lock;
  std::map<UINT_PTR, View> views;
  // Weak references: a name does not keep its mapping alive. It stops resolving when the last
  // handle and view are gone, and the stale entry is replaced when the name is created again.
  std::map<std::u16string, std::weak_ptr<MappingObject>> named;  // key: upper-cased name
};

MappingState& Mappings() {
  static auto* state = new MappingState;
  return *state;
}

std::u16string NameKey(LPCWSTR name) {
  std::u16string key(winsim::internal::WideView(name));
  for (auto& c : key) c = winsim::internal::UpperChar(c);
  return key;
}

BOOL FailFalse(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// The backing of a new mapping: the file grown to `size` when the protection lets it write, or
// anonymous memory when there is no file.
HANDLE NewMapping(HANDLE hFile, DWORD protect, ULONGLONG size) {
  if (hFile == INVALID_HANDLE_VALUE) {
    if (size == 0) return FailNull(ERROR_INVALID_PARAMETER);
    int fd = memfd_create("winsim-mapping", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
      // No object owns the descriptor yet, so a failed resize must close it here.
      if (fd >= 0) close(fd);
      return FailNull(ERROR_NOT_ENOUGH_MEMORY);
    }
    return winsim::internal::InsertHandle(std::make_shared<MappingObject>(nullptr, fd, size, protect));
  }
  auto file = winsim::files::LookupFile(hFile);
  if (!file) return nullptr;
  // PAGE_WRITECOPY does not count as writable: its changes never reach the file, so read access is
  // enough and the file may not be grown for it.
  bool writable = protect == PAGE_READWRITE;
  if (!file->can_read || (writable && !file->can_write)) return FailNull(ERROR_ACCESS_DENIED);
  struct stat st {};
  if (fstat(file->fd, &st) != 0) return FailNull(winsim::files::ErrorFromErrno(errno));
  ULONGLONG file_size = static_cast<ULONGLONG>(st.st_size);
  // Zero asks for the file's present size. For a 100-byte file, 0 maps 100 bytes; 4096 grows the
  // file when the protection is PAGE_READWRITE and fails with ERROR_NOT_ENOUGH_MEMORY otherwise.
  if (size == 0) {
    if (file_size == 0) return FailNull(ERROR_FILE_INVALID);  // nothing to map
    size = file_size;
  } else if (size > file_size) {
    if (!writable) return FailNull(ERROR_NOT_ENOUGH_MEMORY);
    if (ftruncate(file->fd, static_cast<off_t>(size)) != 0) return FailNull(ERROR_DISK_FULL);
  }
  return winsim::internal::InsertHandle(std::make_shared<MappingObject>(std::move(file), -1, size, protect));
}

}  // namespace

bool winsim::files::HasMapping(int fd) {
  auto identity = IdentityOf(fd);
  if (!identity) return false;
  auto& mapped = MappedViews();
  std::lock_guard guard(mapped.lock);
  // Mapping objects are counted, not views. A view holds its mapping, so the file still counts as
  // mapped after the mapping handle is closed.
  return mapped.mappings.count(*identity) != 0;
}

HANDLE WINAPI CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES /*lpFileMappingAttributes*/, DWORD flProtect,
                                 DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCWSTR lpName) {
  if (winsim::internal::FailNow("CreateFileMappingW")) return nullptr;
  // The page protection is the low byte; section flags above it, such as SEC_COMMIT, are accepted
  // and dropped.
  DWORD protect = flProtect & 0xFF;
  if (protect != PAGE_READONLY && protect != PAGE_READWRITE && protect != PAGE_WRITECOPY)
    return FailNull(ERROR_INVALID_PARAMETER);
  ULONGLONG size = (static_cast<ULONGLONG>(dwMaximumSizeHigh) << 32) | dwMaximumSizeLow;
  auto& state = Mappings();
  // Held from the name lookup to the insertion, so two threads creating the same name end up
  // sharing one mapping.
  std::lock_guard guard(state.lock);
  if (lpName && *lpName) {
    auto it = state.named.find(NameKey(lpName));
    if (it != state.named.end()) {
      // The live mapping wins, and the file, protection and size of this call are ignored. The
      // call still succeeds; only ERROR_ALREADY_EXISTS tells the caller.
      if (auto existing = it->second.lock()) {
        HANDLE handle = winsim::internal::InsertHandle(existing);
        SetLastError(ERROR_ALREADY_EXISTS);
        return handle;
      }
    }
  }
  HANDLE handle = NewMapping(hFile, protect, size);
  if (!handle) return nullptr;
  if (lpName && *lpName)
    state.named[NameKey(lpName)] = winsim::internal::LookupHandleAs<MappingObject>(handle);
  // Clears any older error, so a caller testing for ERROR_ALREADY_EXISTS is not misled by a
  // leftover value.
  SetLastError(ERROR_SUCCESS);
  return handle;
}

HANDLE WINAPI OpenFileMappingW(DWORD /*dwDesiredAccess*/, BOOL /*bInheritHandle*/, LPCWSTR lpName) {
  if (winsim::internal::FailNow("OpenFileMappingW")) return nullptr;
  if (!lpName || !*lpName) return FailNull(ERROR_INVALID_PARAMETER);
  auto& state = Mappings();
  std::lock_guard guard(state.lock);
  auto it = state.named.find(NameKey(lpName));
  std::shared_ptr<MappingObject> existing = it == state.named.end() ? nullptr : it->second.lock();
  if (!existing) return FailNull(ERROR_FILE_NOT_FOUND);
  return winsim::internal::InsertHandle(existing);
}

LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                            DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap) {
  if (winsim::internal::FailNow("MapViewOfFile")) return nullptr;
  auto mapping = winsim::internal::LookupHandleAs<MappingObject>(hFileMappingObject);
  if (!mapping) return nullptr;
  // FILE_MAP_WRITE wins when both bits are set, as in FILE_MAP_ALL_ACCESS, so such a view is
  // shared and its writes reach the file.
  bool copy = (dwDesiredAccess & FILE_MAP_COPY) && !(dwDesiredAccess & FILE_MAP_WRITE);
  bool write = (dwDesiredAccess & FILE_MAP_WRITE) != 0;
  if (write && mapping->protect != PAGE_READWRITE) return FailNull(ERROR_ACCESS_DENIED);
  if (!(dwDesiredAccess & (FILE_MAP_READ | FILE_MAP_WRITE | FILE_MAP_COPY))) return FailNull(ERROR_INVALID_PARAMETER);
  ULONGLONG offset = (static_cast<ULONGLONG>(dwFileOffsetHigh) << 32) | dwFileOffsetLow;
  if (offset % kAllocationGranularity) return FailNull(ERROR_MAPPED_ALIGNMENT);
  if (offset >= mapping->size) return FailNull(ERROR_ACCESS_DENIED);
  // Zero maps the rest: size 200000 at offset 65536 leaves 134464 bytes. The offset is already
  // known to be below the size, so the subtraction cannot wrap, and comparing with the remainder
  // avoids an overflowing offset + length.
  ULONGLONG length = dwNumberOfBytesToMap ? dwNumberOfBytesToMap : mapping->size - offset;
  if (length > mapping->size - offset) return FailNull(ERROR_ACCESS_DENIED);
  // A copy view is writable even over a file opened for reading, because MAP_PRIVATE keeps the
  // changed pages in this process.
  int prot = PROT_READ | ((write || copy) ? PROT_WRITE : 0);
  void* base = mmap(nullptr, length, prot, copy ? MAP_PRIVATE : MAP_SHARED, mapping->fd(), static_cast<off_t>(offset));
  if (base == MAP_FAILED) return FailNull(ERROR_NOT_ENOUGH_MEMORY);
  auto& state = Mappings();
  std::lock_guard guard(state.lock);
  state.views[reinterpret_cast<UINT_PTR>(base)] = View{static_cast<SIZE_T>(length), std::move(mapping)};
  return base;
}

BOOL WINAPI FlushViewOfFile(LPCVOID lpBaseAddress, SIZE_T dwNumberOfBytesToFlush) {
  if (winsim::internal::FailNow("FlushViewOfFile")) return FALSE;
  auto address = reinterpret_cast<UINT_PTR>(lpBaseAddress);
  auto& state = Mappings();
  std::lock_guard guard(state.lock);
  // Finds the first view that starts above the address, so the one before it is the only view that
  // can contain it. The length test below rejects an address in the gap after that view.
  auto it = state.views.upper_bound(address);
  if (it == state.views.begin()) return FailFalse(ERROR_INVALID_ADDRESS);
  --it;
  if (address >= it->first + it->second.length) return FailFalse(ERROR_INVALID_ADDRESS);
  UINT_PTR page = static_cast<UINT_PTR>(sysconf(_SC_PAGESIZE));
  // msync wants a page-aligned start. With 4 KiB pages and a view at 0x10000, address 0x11234 is
  // 0x234 into its page, so the flush starts at 0x11000.
  UINT_PTR start = address - (address - it->first) % page;
  UINT_PTR end = it->first + it->second.length;
  // A count of zero, or one that reaches past the view, flushes up to the view's end.
  if (dwNumberOfBytesToFlush && address + dwNumberOfBytesToFlush < end) end = address + dwNumberOfBytesToFlush;
  // The lock is still held: UnmapViewOfFile erases the entry under it before unmapping, so this
  // range stays mapped during the flush.
  if (msync(reinterpret_cast<void*>(start), end - start, MS_SYNC) != 0) return FailFalse(ERROR_INVALID_ADDRESS);
  return TRUE;
}

BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress) {
  if (winsim::internal::FailNow("UnmapViewOfFile")) return FALSE;
  // Declared outside the locked block, so the last reference, which may close the file, is dropped
  // after the lock is released.
  View view;
  {
    auto& state = Mappings();
    std::lock_guard guard(state.lock);
    auto it = state.views.find(reinterpret_cast<UINT_PTR>(lpBaseAddress));
    if (it == state.views.end()) return FailFalse(ERROR_INVALID_ADDRESS);
    view = std::move(it->second);
    state.views.erase(it);
  }
  // The entry is erased before the address range is freed. In the other order, a MapViewOfFile on
  // another thread could be given the same base and have its new entry erased.
  munmap(const_cast<void*>(lpBaseAddress), view.length);
  return TRUE;  // the mapping (and its file) go when `view` releases the last reference
}
