// Folder listings: FindFirstFileW, FindNextFileW and FindClose.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "files/call_support.h"
#include "files/file_meta.h"
#include "files/wildcards.h"
#include "internal/faults.h"
#include "internal/handles.h"
#include "internal/unicode.h"
#include "winsim/errors.h"
#include "winsim/files.h"

namespace {

using winsim::internal::Utf16ToUtf8;
using winsim::internal::Utf8ToUtf16;

// A snapshot of one listing: files made or deleted after the search began do not change it. `next`
// is the index of the entry FindNextFileW hands out, and `lock` keeps two threads from receiving
// the same one.
class FileSearch : public winsim::internal::KernelObject {
 public:
  winsim::internal::ObjectKind Kind() const override { return winsim::internal::ObjectKind::Find; }
  std::mutex lock;
  std::vector<WIN32_FIND_DATAW> entries;  // taken when the search began, in name order
  size_t next = 0;
};

bool Entry(const std::filesystem::path& host, std::u16string_view name, WIN32_FIND_DATAW& data) {
  winsim::files::FileFacts facts;
  // The name needs room for its terminating null in cFileName, so 259 units is the longest that
  // fits. An entry that vanished after the folder was read is left out in the same way.
  if (name.size() >= MAX_PATH || !winsim::files::DescribePath(host, facts)) return false;
  // The zeroed record supplies the terminating null, which the copy below does not write.
  data = WIN32_FIND_DATAW{};
  winsim::files::FillStandard(facts, data);
  std::memcpy(data.cFileName, name.data(), name.size() * sizeof(WCHAR));
  return true;
}

// The entries of `folder` whose names match `pattern`; "." and ".." lead, as Windows lists them
// for any folder but a drive's root.
std::vector<WIN32_FIND_DATAW> List(const std::filesystem::path& folder, std::u16string_view pattern, bool drive_root) {
  std::vector<WIN32_FIND_DATAW> found;
  WIN32_FIND_DATAW data;
  if (!drive_root) {
    for (std::u16string_view dots : {u".", u".."}) {
      // ".." carries the attributes and times of the parent folder, "." those of the folder
      // itself.
      auto host = dots == u"." ? folder : folder.parent_path();
      if (winsim::files::WildcardMatch(pattern, dots) && Entry(host, dots, data)) found.push_back(data);
    }
  }
  // Remembers where the real names start, so the sort leaves "." and ".." in front.
  size_t dot_entries = found.size();
  DIR* dir = opendir(folder.c_str());
  if (!dir) return found;
  while (dirent* entry = readdir(dir)) {
    std::string host_name = entry->d_name;
    // The host lists these two for every folder; they were added above, or must stay out for a
    // drive's root.
    if (host_name == "." || host_name == "..") continue;
    std::u16string name = Utf8ToUtf16(host_name);
    if (winsim::files::WildcardMatch(pattern, name) && Entry(folder / host_name, name, data)) found.push_back(data);
  }
  closedir(dir);
  std::sort(found.begin() + static_cast<std::ptrdiff_t>(dot_entries), found.end(),
            [](const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
              return winsim::internal::CompareNoCase(winsim::internal::WideView(a.cFileName),
                                                     winsim::internal::WideView(b.cFileName)) < 0;
            });
  return found;
}

}  // namespace

HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
  if (winsim::internal::FailNow("FindFirstFileW")) return INVALID_HANDLE_VALUE;
  if (!lpFindFileData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  auto path = winsim::files::ResolveForCall(lpFileName, true);
  if (!path) return INVALID_HANDLE_VALUE;
  auto slash = path->full.find_last_of(u'\\');
  // Wildcards are taken as written: making the path full drops trailing dots, which "*." needs.
  auto written = winsim::internal::WideView(lpFileName);
  auto written_slash = written.find_last_of(u"\\/");
  auto written_last = written.substr(written_slash == std::u16string_view::npos ? 0 : written_slash + 1);
  // For "C:\dir\*." the pattern is "*." as written. Without a wildcard, the last part of the full
  // path is the pattern.
  std::u16string pattern(written_last.find_first_of(u"*?") != std::u16string_view::npos ? written_last
                                                                                            : std::u16string_view(path->full).substr(slash + 1));
  if (pattern.empty()) {
    // "C:\dir\" names no entry of the folder.
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::filesystem::path folder = std::filesystem::path(path->host).parent_path();
  // Tested before listing, so a missing folder is told apart from a folder without a match.
  if (!path->parent_exists) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto search = std::make_shared<FileSearch>();
  // A last backslash at index 2 stands right after the drive, as in "C:\*", so the folder is the
  // root. In "C:\dir\*" it is at index 6.
  search->entries = List(folder, pattern, slash == 2);
  if (search->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *lpFindFileData = search->entries[0];
  // Entry 0 has just been returned, so the next call starts at 1.
  search->next = 1;
  return winsim::internal::InsertHandle(std::move(search));
}

BOOL WINAPI FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
  if (winsim::internal::FailNow("FindNextFileW")) return FALSE;
  auto search = winsim::internal::LookupHandleAs<FileSearch>(hFindFile);
  if (!search) return FALSE;
  std::lock_guard guard(search->lock);
  // The end is tested before the pointer, so an exhausted search reports ERROR_NO_MORE_FILES even
  // for a null record. A null record before the end fails without skipping an entry.
  if (search->next >= search->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  if (!lpFindFileData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpFindFileData = search->entries[search->next++];
  return TRUE;
}

BOOL WINAPI FindClose(HANDLE hFindFile) {
  if (winsim::internal::FailNow("FindClose")) return FALSE;
  // The typed lookup refuses handles of other kinds. A FindNextFileW still running on another
  // thread holds its own reference, so the search outlives the removal until that call ends.
  if (!winsim::internal::LookupHandleAs<FileSearch>(hFindFile)) return FALSE;
  winsim::internal::RemoveHandle(hFindFile);
  return TRUE;
}
