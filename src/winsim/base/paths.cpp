#include "internal/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "internal/unicode.h"
#include "winsim/errors.h"
#include "winsim/machine.h"

namespace winsim::internal {
namespace {

// The longest file or folder name, in characters.
constexpr size_t kMaxComponent = 255;

// The current directory starts at the root of C: on every machine the process moves to, so
// one test's directory never leaks into the next test's machine.
struct CurrentDir {
  std::mutex lock;
  std::u16string path = u"C:\\";
  const MachineProfile* machine = nullptr;  // each reading of a machine's profile is a new object

  void FollowMachineLocked() {
    const MachineProfile* now = &CurrentProfile();
    if (now == machine) return;
    machine = now;
    path = u"C:\\";
  }
};

CurrentDir& Current() {
  static auto* current = new CurrentDir;
  return *current;
}

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }
bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

bool IsInvalidNameChar(char16_t c, bool allow_wildcards) {
  if (c < 32) return true;
  switch (c) {
    case u'<': case u'>': case u':': case u'"': case u'|':
      return true;
    case u'*': case u'?':
      return !allow_wildcards;
    default:
      return false;
  }
}

// Splits on separators, dropping empty components.
std::vector<std::u16string> SplitComponents(std::u16string_view path) {
  std::vector<std::u16string> parts;
  std::u16string part;
  for (char16_t c : path) {
    if (IsSeparator(c)) {
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

std::u16string UpperName(std::u16string_view name) {
  std::u16string upper(name);
  for (char16_t& c : upper) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    else if (c >= 0x80) c = UpperChar(c);
  }
  return upper;
}

// What the case-blind lookups have learnt of the host folders: for a folder already listed, its
// names by their upper-case form, for a Windows folder already resolved, its host folder, and for
// a file opened, the host file it was found at. All are hints: a name found in a listing is confirmed by a stat of the result, a name missing
// from one makes a fresh listing, and a cached folder that is gone is resolved again, so files
// made or removed behind winsim's back never give a wrong answer. A new machine root empties it.
class FolderCache {
 public:
  static constexpr size_t kMaxFolders = 256;  // a few hundred folders cover a machine's working set
  static constexpr size_t kMaxFiles = 1024;

  // The host name in `dir` of `name` without regard to case; empty when there is none. With
  // `fresh` the folder is listed again first.
  std::string Match(const std::filesystem::path& root, const std::string& dir, std::u16string_view name,
                    bool fresh) {
    const std::u16string upper = UpperName(name);
    std::lock_guard guard(lock_);
    FollowRoot(root);
    auto listed = listings_.find(dir);
    if (listed == listings_.end() || fresh) {
      auto names = List(dir);
      if (!names) {
        if (listed != listings_.end()) listings_.erase(listed);
        return {};
      }
      if (listings_.size() >= kMaxFolders) listings_.clear();
      listed = listings_.insert_or_assign(dir, std::move(*names)).first;
    }
    auto found = listed->second.find(upper);
    return found == listed->second.end() ? std::string() : found->second;
  }

  std::optional<std::string> Folder(const std::filesystem::path& root, const std::u16string& upper_path) {
    std::lock_guard guard(lock_);
    FollowRoot(root);
    auto found = folders_.find(upper_path);
    if (found == folders_.end()) return std::nullopt;
    return found->second;
  }

  void RememberFolder(const std::u16string& upper_path, const std::string& host) {
    std::lock_guard guard(lock_);
    if (folders_.size() >= kMaxFolders) folders_.clear();
    folders_.insert_or_assign(upper_path, host);
  }

  void ForgetFolder(const std::u16string& upper_path) {
    std::lock_guard guard(lock_);
    folders_.erase(upper_path);
  }

  // Files are kept per machine profile, which each new machine root makes anew: a cheaper test
  // than comparing roots on a call that may touch no other part of the cache.
  std::optional<std::string> File(const MachineProfile* machine, const std::u16string& full) {
    std::lock_guard guard(lock_);
    FollowMachine(machine);
    auto found = files_.find(full);
    if (found == files_.end()) return std::nullopt;
    return found->second;
  }

  void RememberFile(const MachineProfile* machine, const std::u16string& full, const std::string& host) {
    std::lock_guard guard(lock_);
    FollowMachine(machine);
    if (files_.size() >= kMaxFiles) files_.clear();
    files_.insert_or_assign(full, host);
  }

 private:
  using Listing = std::unordered_map<std::u16string, std::string>;

  void FollowRoot(const std::filesystem::path& root) {
    if (root == root_) return;
    root_ = root;
    listings_.clear();
    folders_.clear();
  }

  void FollowMachine(const MachineProfile* machine) {
    if (machine == files_machine_) return;
    files_machine_ = machine;
    files_.clear();
  }

  static std::optional<Listing> List(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (!d) return std::nullopt;
    Listing names;
    while (dirent* entry = readdir(d)) {
      std::string host = entry->d_name;
      if (host == "." || host == "..") continue;
      names.emplace(UpperName(Utf8ToUtf16(host)), std::move(host));  // the first of a case-blind pair wins
    }
    closedir(d);
    return names;
  }

  std::mutex lock_;
  std::filesystem::path root_;
  std::unordered_map<std::string, Listing> listings_;
  std::unordered_map<std::u16string, std::string> folders_;
  std::unordered_map<std::u16string, std::string> files_;
  const MachineProfile* files_machine_ = nullptr;
};

FolderCache& Folders() {
  static auto* cache = new FolderCache;
  return *cache;
}

// Where `name` lives in the host folder `dir`: its host name when there is one (confirmed by a
// stat into `st`), else the name as written. `tried` says the name as written is known missing.
bool FindIn(const std::filesystem::path& root, const std::string& dir, std::u16string_view name, bool tried,
            std::string& host, struct stat& st) {
  host = dir + '/' + Utf16ToUtf8(name);
  if (!tried && stat(host.c_str(), &st) == 0) return true;
  for (bool fresh : {false, true}) {
    std::string match = Folders().Match(root, dir, name, fresh);
    if (match.empty()) continue;
    std::string found = dir + '/' + match;
    if (stat(found.c_str(), &st) == 0) {
      host = std::move(found);
      return true;
    }
  }
  return false;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsExtendedForm(std::u16string_view path) { return path.starts_with(u"\\\\?\\"); }

}  // namespace

// Files are known by the path as written, not by its upper-case form: another spelling is
// resolved on its own, as written first, so of two host names that differ in case only, each
// spelling keeps opening the one it names.
std::optional<std::string> KnownFile(const std::u16string& full) { return Folders().File(&CurrentProfile(), full); }

void RememberFile(const std::u16string& full, const std::string& host) {
  Folders().RememberFile(&CurrentProfile(), full, host);
}

std::u16string CurrentDirectory() {
  auto& current = Current();
  std::lock_guard guard(current.lock);
  current.FollowMachineLocked();
  return current.path;
}

void SetCurrentDirectoryPath(std::u16string full) {
  auto& current = Current();
  std::lock_guard guard(current.lock);
  current.FollowMachineLocked();
  if (full.empty() || full.back() != u'\\') full.push_back(u'\\');
  current.path = std::move(full);
}

namespace {

// A path that is full already: a drive, its root and components that FullWindowsPath would keep
// as they are (no ".", "..", empty component, forward slash, or trailing dot or blank).
bool IsFullAlready(std::u16string_view path) {
  if (path.size() < 3 || !IsDriveLetter(path[0]) || path[1] != u':' || path[2] != u'\\') return false;
  size_t start = 3;
  for (size_t i = 3; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != u'\\') {
      if (path[i] == u'/') return false;
      continue;
    }
    std::u16string_view part = path.substr(start, i - start);
    if (part.empty()) {
      if (i < path.size()) return false;  // an empty component; a trailing separator is kept
    } else if (part.back() == u'.' || part.back() == u' ') {
      return false;  // ".", ".." and trailing dots or blanks change
    }
    start = i + 1;
  }
  return true;
}

}  // namespace

DWORD FullWindowsPath(std::u16string_view path, std::u16string& full) {
  if (IsExtendedForm(path)) path.remove_prefix(4);
  if (path.empty()) return ERROR_PATH_NOT_FOUND;
  if (IsFullAlready(path)) {
    full.assign(path);
    full[0] = UpperChar(full[0]);
    return ERROR_SUCCESS;
  }
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return ERROR_BAD_NETPATH;

  std::u16string cwd = CurrentDirectory();
  char16_t drive;
  std::u16string_view rest;
  std::vector<std::u16string> parts;
  if (path.size() >= 2 && path[1] == u':' && IsDriveLetter(path[0])) {
    drive = UpperChar(path[0]);
    rest = path.substr(2);
    bool rooted = !rest.empty() && IsSeparator(rest[0]);
    // "C:name" is relative to the current directory when it is on that drive.
    if (!rooted && UpperChar(cwd[0]) == drive) parts = SplitComponents(std::u16string_view(cwd).substr(2));
  } else {
    drive = UpperChar(cwd[0]);
    rest = path;
    if (!IsSeparator(path[0])) parts = SplitComponents(std::u16string_view(cwd).substr(2));
  }

  for (auto& part : SplitComponents(rest)) {
    if (part == u".") continue;
    if (part == u"..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    // Windows drops trailing dots and blanks of each component.
    while (!part.empty() && (part.back() == u'.' || part.back() == u' ')) part.pop_back();
    if (part.empty()) continue;
    parts.push_back(std::move(part));
  }

  full.assign(1, drive);
  full += u":\\";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) full.push_back(u'\\');
    full += parts[i];
  }
  // A path that ended in a separator keeps it, as GetFullPathNameW answers it.
  if (!parts.empty() && IsSeparator(path.back())) full.push_back(u'\\');
  return ERROR_SUCCESS;
}

ResolvedPath ResolvePath(std::u16string_view path, bool allow_wildcards) {
  ResolvedPath result;
  result.extended = IsExtendedForm(path);
  result.error = FullWindowsPath(path, result.full);
  if (result.error) return result;

  std::filesystem::path root = MachineRoot();
  if (root.empty()) {
    result.error = ERROR_PATH_NOT_FOUND;
    return result;
  }
  auto parts = SplitComponents(std::u16string_view(result.full).substr(3));
  // The first bad component decides the answer: a character no name may hold, or a name longer
  // than 255 characters or than the host can hold.
  DWORD name_error = ERROR_SUCCESS;
  for (size_t i = 0; i < parts.size() && !name_error; ++i) {
    for (char16_t c : parts[i]) {
      if (IsInvalidNameChar(c, allow_wildcards && i + 1 == parts.size())) name_error = ERROR_INVALID_NAME;
    }
    if (!name_error && (parts[i].size() > kMaxComponent || Utf16ToUtf8(parts[i]).size() > kMaxComponent)) {
      name_error = ERROR_FILENAME_EXCED_RANGE;
    }
  }
  const bool valid = !name_error;
  const char letter = static_cast<char>(LowerChar(result.full[0]));
  const std::string drive = (root / "drive" / std::string(1, letter)).native();

  // The path as written first: most callers name files in the case they were made in.
  struct stat st {};
  std::string as_written = drive;
  if (valid && !parts.empty()) {
    for (const auto& part : parts) as_written += '/' + Utf16ToUtf8(part);
    if (stat(as_written.c_str(), &st) == 0) {
      result.host = std::move(as_written);
      result.exists = result.parent_exists = true;
      result.is_directory = S_ISDIR(st.st_mode);
      return result;
    }
  }
  if (!IsFolder(drive)) {
    result.error = ERROR_PATH_NOT_FOUND;
    return result;
  }
  if (!valid) {
    result.error = name_error;
    return result;
  }
  if (parts.empty()) {
    result.host = drive;
    result.exists = result.parent_exists = result.is_directory = true;
    return result;
  }

  // The folder that holds the last component: known already, or found component by component.
  std::u16string folder_key(1, result.full[0]);
  for (size_t i = 0; i + 1 < parts.size(); ++i) folder_key += u"\\" + UpperName(parts[i]);
  const std::u16string& last = parts.back();
  const std::string_view written_folder = std::string_view(as_written).substr(0, as_written.rfind('/'));
  std::string host;
  if (auto known = Folders().Folder(root, folder_key)) {
    // A name its listing knows needs no more than the stat that confirms it.
    std::string match = Folders().Match(root, *known, last, false);
    if (!match.empty() && stat((*known + '/' + match).c_str(), &st) == 0) {
      result.host = *known + '/' + match;
      result.exists = result.parent_exists = true;
      result.is_directory = S_ISDIR(st.st_mode);
      return result;
    }
    if (IsFolder(*known)) {
      result.parent_exists = true;
      result.exists = FindIn(root, *known, last, *known == written_folder, host, st);
      result.is_directory = result.exists && S_ISDIR(st.st_mode);
      result.host = std::move(host);
      return result;
    }
    Folders().ForgetFolder(folder_key);
  }
  std::string folder = drive;
  bool present = true;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    if (present) {
      std::string next;
      present = FindIn(root, folder, parts[i], false, next, st) && S_ISDIR(st.st_mode);
      folder = std::move(next);
    } else {
      folder += '/' + Utf16ToUtf8(parts[i]);
    }
  }
  result.parent_exists = present;
  if (present) {
    Folders().RememberFolder(folder_key, folder);
    result.exists = FindIn(root, folder, last, folder == written_folder, host, st);
    result.is_directory = result.exists && S_ISDIR(st.st_mode);
    result.host = std::move(host);
  } else {
    result.host = folder + '/' + Utf16ToUtf8(last);
  }
  return result;
}

}  // namespace winsim::internal
