#include "internal/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <ctime>

#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "internal/store_file.h"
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

// The components as views into `path`, empty ones dropped.
std::vector<std::u16string_view> ComponentViews(std::u16string_view path) {
  std::vector<std::u16string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !IsSeparator(path[i])) continue;
    if (i > start) parts.push_back(path.substr(start, i - start));
    start = i + 1;
  }
  return parts;
}

// Appends a name in UTF-8, the usual ASCII name without a detour through a new string.
void AppendUtf8(std::string& out, std::u16string_view name) {
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] >= 0x80) {
      out += Utf16ToUtf8(name.substr(i));
      return;
    }
    out.push_back(static_cast<char>(name[i]));
  }
}

// Hashes a name or path in full, and compares two by their bytes. The standard hash of a string
// leaves a map of few keys to compare the sought key with each of its keys in turn instead of
// hashing it, and the keys here are paths of one folder that share long beginnings, so each of
// those comparisons runs almost the whole length: a hash and one comparison cost less.
struct PathKey {
  size_t operator()(std::u16string_view key) const { return std::hash<std::u16string_view>()(key); }
  size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
  template <class Key>
  bool operator()(const Key& a, const Key& b) const {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0;
  }
};
template <class Key, class Value>
using PathMap = std::unordered_map<Key, Value, PathKey, PathKey>;

std::u16string UpperName(std::u16string_view name) {
  std::u16string upper(name);
  for (char16_t& c : upper) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    else if (c >= 0x80) c = UpperChar(c);
  }
  return upper;
}

// What the case-blind lookups have learnt of the host folders: for a folder already listed, its
// names by their upper-case form with the state of the folder they were listed in, for a Windows
// folder already resolved, its host folder, and for a file opened, the host file it was found at.
// A listing answers only for the folder state it was taken in (one stat tells), and says a name
// is missing only once that state had settled when it was taken; a name found in one is
// confirmed by a stat of the result, and a cached folder that is gone is resolved again, so
// files made or removed behind winsim's back never give a wrong answer. A new machine root
// empties it.
class FolderCache {
 public:
  static constexpr size_t kMaxFolders = 256;  // a few hundred folders cover a machine's working set
  static constexpr size_t kMaxFiles = 1024;

  enum class Answer { kUnknown, kMissing, kFound };

  // What a listing of `dir` taken in the folder state `state` says of `upper` (an upper-case
  // name), without listing: kFound with its one host name (a name two host names share in
  // different case is left to the caller's stat of the spelling it wrote), kMissing when a
  // settled listing lacks it, else kUnknown.
  Answer Lookup(const std::string& root, const std::string& dir, const FileIdentity& state,
                const std::u16string& upper, std::string& host) {
    std::lock_guard guard(lock_);
    FollowRoot(root);
    auto listed = listings_.find(dir);
    if (listed == listings_.end() || !(listed->second.state == state)) return Answer::kUnknown;
    return Answer_(listed->second, upper, host);
  }

  // Lists `dir` afresh and answers as Lookup, the first of two host names that differ in case
  // only standing for both; kMissing when the folder cannot be listed.
  Answer Relist(const std::string& root, const std::string& dir, const std::u16string& upper, std::string& host) {
    auto listing = List(dir);
    std::lock_guard guard(lock_);
    FollowRoot(root);
    if (!listing) {
      listings_.erase(dir);
      return Answer::kMissing;
    }
    if (!listings_.count(dir) && listings_.size() >= kMaxFolders) listings_.clear();
    const Listing& kept = listings_.insert_or_assign(dir, std::move(*listing)).first->second;
    auto found = kept.names.find(upper);
    if (found == kept.names.end()) return Answer::kMissing;
    host = found->second.host;
    return Answer::kFound;
  }

  // Whether a settled listing of `dir` lacks `upper`: the state the folder had then, while
  // which the name is missing from it.
  std::optional<FileIdentity> Lacks(const std::string& root, const std::string& dir, const std::u16string& upper) {
    std::lock_guard guard(lock_);
    FollowRoot(root);
    auto listed = listings_.find(dir);
    if (listed == listings_.end() || !listed->second.settled || listed->second.names.count(upper)) return std::nullopt;
    return listed->second.state;
  }

  std::optional<std::string> Folder(const std::string& root, const std::u16string& upper_path) {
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

  // A full path's last resolution, kept when it can be confirmed by one stat: a file found under
  // the name as written (confirmed when the stat finds it), or a name missing from a folder whose
  // settled listing lacked it, or one of whose folders is missing from such a listing (confirmed
  // while the folder's stat shows the state of that listing).
  struct Resolution {
    std::string host;          // the host path as written
    bool missing = false;
    std::string folder;        // for a missing name: the folder that lacks it or its first missing
    FileIdentity folder_state; // folder, and that folder's state
    bool parent_exists = true;
  };

  // Copies the last resolution of `full` into `into`, whose strings keep their room; false when
  // there is none.
  bool Resolved(const MachineProfile* machine, const std::u16string& full, Resolution& into) {
    std::lock_guard guard(lock_);
    FollowMachine(machine);
    auto found = resolved_.find(full);
    if (found == resolved_.end()) return false;
    into = found->second;
    return true;
  }

  void RememberResolved(const MachineProfile* machine, const std::u16string& full, Resolution resolution) {
    std::lock_guard guard(lock_);
    FollowMachine(machine);
    if (resolved_.size() >= kMaxFiles) resolved_.clear();
    resolved_.insert_or_assign(full, std::move(resolution));
  }

  // Files are kept per machine profile, which each new machine root makes anew: a cheaper test
  // than comparing roots on a call that may touch no other part of the cache.
  bool File(const MachineProfile* machine, const std::u16string& full, std::string& host) {
    std::lock_guard guard(lock_);
    FollowMachine(machine);
    auto found = files_.find(full);
    if (found == files_.end()) return false;
    host.assign(found->second);
    return true;
  }

  void RememberFile(const MachineProfile* machine, const std::u16string& full, const std::string& host) {
    std::lock_guard guard(lock_);
    FollowMachine(machine);
    if (files_.size() >= kMaxFiles) files_.clear();
    files_.insert_or_assign(full, host);
  }

 private:
  struct Name {
    std::string host;
    bool twins = false;  // another host name has the same upper-case form
  };
  struct Listing {
    PathMap<std::u16string, Name> names;
    FileIdentity state;     // the folder's stat once listed
    bool settled = false;  // the folder had settled in `state` when it was listed
  };

  static Answer Answer_(const Listing& listing, const std::u16string& upper, std::string& host) {
    auto found = listing.names.find(upper);
    if (found == listing.names.end()) return listing.settled ? Answer::kMissing : Answer::kUnknown;
    if (found->second.twins) return Answer::kUnknown;
    host = found->second.host;
    return Answer::kFound;
  }

  void FollowRoot(const std::string& root) {
    if (root == root_) return;
    root_ = root;
    listings_.clear();
    folders_.clear();
  }

  void FollowMachine(const MachineProfile* machine) {
    if (machine == files_machine_) return;
    files_machine_ = machine;
    files_.clear();
    resolved_.clear();
  }

  static std::optional<Listing> List(const std::string& dir) {
    timespec started{};
    clock_gettime(CLOCK_REALTIME, &started);
    DIR* d = opendir(dir.c_str());
    if (!d) return std::nullopt;
    Listing listing;
    while (dirent* entry = readdir(d)) {
      std::string host = entry->d_name;
      if (host == "." || host == "..") continue;
      auto [name, added] = listing.names.try_emplace(UpperName(Utf8ToUtf16(host)));
      if (added) name->second.host = std::move(host);  // the first of a case-blind pair wins
      else name->second.twins = true;
    }
    // The state after the listing: a change made while it ran shows in it and has not settled
    // by the start, so such a listing never says a name is missing.
    struct stat st {};
    if (fstat(dirfd(d), &st) == 0) {
      listing.state = FileIdentity::Of(st);
      listing.settled = SettledBefore(listing.state, started);
    }
    closedir(d);
    return listing;
  }

  std::mutex lock_;
  std::string root_;
  PathMap<std::string, Listing> listings_;
  PathMap<std::u16string, std::string> folders_;
  PathMap<std::u16string, std::string> files_;
  PathMap<std::u16string, Resolution> resolved_;
  const MachineProfile* files_machine_ = nullptr;
};

FolderCache& Folders() {
  static auto* cache = new FolderCache;
  return *cache;
}

// Where `name` (`host_name` on the host) lives in the host folder `dir` (whose stat is `state`):
// its host path when there is one (confirmed by a stat into `st`), else the name as written.
// `tried` says the name as written is known missing. The folder is listed only when no listing
// of its present state answers and the name as written is not there.
bool FindIn(const std::string& root, const std::string& dir, const struct stat& state, std::u16string_view name,
            std::string_view host_name, bool tried, std::string& host, struct stat& st) {
  using Answer = FolderCache::Answer;
  const std::u16string upper = UpperName(name);
  std::string match;
  auto found_as = [&](const std::string& found) {
    host = dir;
    (host += '/') += found;
    return stat(host.c_str(), &st) == 0;
  };
  const Answer listed = Folders().Lookup(root, dir, FileIdentity::Of(state), upper, match);
  if (listed == Answer::kFound && found_as(match)) return true;
  host = dir;
  (host += '/') += host_name;
  if (listed == Answer::kMissing) return false;
  if (!tried && (listed != Answer::kFound || match != host_name) && stat(host.c_str(), &st) == 0) return true;
  if (Folders().Relist(root, dir, upper, match) == Answer::kFound && found_as(match)) return true;
  host = dir;
  (host += '/') += host_name;
  return false;
}

bool IsFolder(const std::string& path, struct stat& st) { return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode); }

bool IsExtendedForm(std::u16string_view path) { return path.starts_with(u"\\\\?\\"); }

}  // namespace

// Files are known by the path as written, not by its upper-case form: another spelling is
// resolved on its own, as written first, so of two host names that differ in case only, each
// spelling keeps opening the one it names.
bool KnownFile(const std::u16string& full, std::string& host) { return Folders().File(&CurrentProfile(), full, host); }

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

// Whether a character marks a change of the path, looked at with the one before it: a forward
// slash, or a separator after a separator, a dot or a blank (an empty component, or one that
// loses its trailing dots or blanks).
template <class Chars, class Marks>
Marks ChangeMarks(Chars c, Chars before, Chars slash, Chars separator, Chars dot, Chars blank) {
  return (c == slash) | ((c == separator) & ((before == separator) | (before == dot) | (before == blank)));
}

// A path that is full already: a drive, its root and components that FullWindowsPath would keep
// as they are (no ".", "..", empty component, forward slash, or trailing dot or blank). A
// separator may end the path. Every path a call names passes here, so the characters are looked
// at eight at a time.
bool IsFullAlready(std::u16string_view path) {
  if (path.size() < 3 || !IsDriveLetter(path[0]) || path[1] != u':' || path[2] != u'\\') return false;
  using Unit = unsigned short;
  using Lanes = Unit __attribute__((vector_size(16)));
  using LaneMarks = short __attribute__((vector_size(16)));
  const char16_t* p = path.data();
  const Lanes none = {};
  const Lanes slash = none + Unit(u'/'), separator = none + Unit(u'\\'), dot = none + Unit(u'.'),
              blank = none + Unit(u' ');
  LaneMarks marks = {};
  size_t i = 3;
  for (; i + 8 <= path.size(); i += 8) {
    Lanes c, before;
    std::memcpy(&c, p + i, sizeof c);
    std::memcpy(&before, p + i - 1, sizeof before);
    marks |= ChangeMarks<Lanes, LaneMarks>(c, before, slash, separator, dot, blank);
  }
  bool changes = false;
  for (int lane = 0; lane < 8; ++lane) changes |= marks[lane] != 0;
  for (; i < path.size(); ++i) changes |= ChangeMarks<char16_t, bool>(p[i], p[i - 1], u'/', u'\\', u'.', u' ');
  const char16_t last = path.back();
  return !changes && last != u'.' && last != u' ';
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

namespace {

// The object is found at `result.host`.
void Found(ResolvedPath& result, const struct stat& st) {
  result.exists = result.parent_exists = true;
  result.is_directory = S_ISDIR(st.st_mode);
  result.info = st;
}

void Found(ResolvedPath& result, std::string host, const struct stat& st) {
  result.host = std::move(host);
  Found(result, st);
}

void Missing(ResolvedPath& result, std::string host, bool parent_exists = true) {
  result.host = std::move(host);
  result.parent_exists = parent_exists;
}

// A path resolved before answers with the one stat that confirms it: true when it did, with
// `result` filled in.
bool ResolvedBefore(const MachineProfile* machine, ResolvedPath& result) {
  // The thread's own copy of the resolution keeps its room from call to call.
  thread_local FolderCache::Resolution last;
  if (!Folders().Resolved(machine, result.full, last)) return false;
  struct stat st;
  if (!last.missing) {
    if (stat(last.host.c_str(), &st) != 0) return false;
    result.host.assign(last.host);
    Found(result, st);
    return true;
  }
  if (!IsFolder(last.folder, st) || !(FileIdentity::Of(st) == last.folder_state)) return false;
  result.host.assign(last.host);
  result.parent_exists = last.parent_exists;
  result.info = {};
  return true;
}

}  // namespace

void ResolvePath(std::u16string_view path, bool allow_wildcards, ResolvedPath& result) {
  result.error = 0;
  result.full.clear();
  result.host.clear();
  result.exists = result.is_directory = result.parent_exists = false;
  result.extended = IsExtendedForm(path);
  result.error = FullWindowsPath(path, result.full);
  if (result.error) {
    result.info = {};
    return;
  }
  const MachineProfile* machine = &CurrentProfile();
  if (ResolvedBefore(machine, result)) return;
  result.info = {};

  struct stat st {};
  struct stat folder_st {};
  const std::string root = MachineRoot().native();
  if (root.empty()) {
    result.error = ERROR_PATH_NOT_FOUND;
    return;
  }
  const auto parts = ComponentViews(std::u16string_view(result.full).substr(3));
  // The path as written on the host, and where each component ends in it.
  std::string as_written = root;
  as_written += "/drive/";
  as_written += static_cast<char>(LowerChar(result.full[0]));
  const size_t drive_end = as_written.size();
  std::vector<size_t> ends;
  ends.reserve(parts.size());
  // The first bad component decides the answer: a character no name may hold, or a name longer
  // than 255 characters or than the host can hold.
  DWORD name_error = ERROR_SUCCESS;
  for (size_t i = 0; i < parts.size() && !name_error; ++i) {
    for (char16_t c : parts[i]) {
      if (IsInvalidNameChar(c, allow_wildcards && i + 1 == parts.size())) name_error = ERROR_INVALID_NAME;
    }
    const size_t start = as_written.size() + 1;
    as_written += '/';
    AppendUtf8(as_written, parts[i]);
    ends.push_back(as_written.size());
    if (!name_error && (parts[i].size() > kMaxComponent || as_written.size() - start > kMaxComponent)) {
      name_error = ERROR_FILENAME_EXCED_RANGE;
    }
  }
  const bool valid = !name_error;
  auto host_name = [&](size_t i) {
    const size_t start = (i == 0 ? drive_end : ends[i - 1]) + 1;
    return std::string_view(as_written).substr(start, ends[i] - start);
  };

  std::u16string folder_key(1, result.full[0]);
  std::optional<std::string> known;
  std::string_view written_folder;
  if (valid && !parts.empty()) {
    written_folder = std::string_view(as_written).substr(0, parts.size() > 1 ? ends[parts.size() - 2] : drive_end);
    // The folder that holds the last component, when an earlier lookup found it.
    for (size_t i = 0; i + 1 < parts.size(); ++i) (folder_key += u'\\') += UpperName(parts[i]);
    known = Folders().Folder(root, folder_key);
    // A name a settled listing of its folder lacks is missing while the folder stays as it was:
    // one stat of the folder answers, with no look for the name.
    // Paths with wildcards are not kept: they resolve differently for the calls that allow them.
    const bool keep = !allow_wildcards;
    if (known && *known == written_folder) {
      if (auto lacked = Folders().Lacks(root, *known, UpperName(parts.back()))) {
        if (IsFolder(*known, folder_st) && FileIdentity::Of(folder_st) == *lacked) {
          if (keep) Folders().RememberResolved(machine, result.full, {as_written, true, *known, *lacked});
          Missing(result, std::move(as_written));
          return;
        }
      }
    }
    // The path as written first: most callers name files in the case they were made in.
    if (stat(as_written.c_str(), &st) == 0) {
      if (keep) Folders().RememberResolved(machine, result.full, {as_written, false, {}, {}});
      Found(result, std::move(as_written), st);
      return;
    }
    if (known && IsFolder(*known, folder_st)) {
      // A folder still there proves its drive; a name its listing knows needs no more than the
      // stat that confirms it.
      std::string host;
      if (FindIn(root, *known, folder_st, parts.back(), host_name(parts.size() - 1), *known == written_folder, host,
                 st)) {
        Found(result, std::move(host), st);
      } else {
        Missing(result, std::move(host));
      }
      return;
    }
    if (known) Folders().ForgetFolder(folder_key);
  }
  std::string folder = as_written.substr(0, drive_end);
  if (!IsFolder(folder, folder_st)) {
    result.error = ERROR_PATH_NOT_FOUND;
    return;
  }
  if (!valid) {
    result.error = name_error;
    return;
  }
  if (parts.empty()) {
    Found(result, std::move(folder), folder_st);
    return;
  }

  // The folder that holds the last component, found component by component. A folder missing
  // from a settled listing of the folder above it is remembered with that folder's state.
  bool present = true;
  std::optional<std::pair<std::string, FileIdentity>> lacking;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    if (present) {
      std::string next;
      present = FindIn(root, folder, folder_st, parts[i], host_name(i), false, next, st) && S_ISDIR(st.st_mode);
      if (!present) {
        auto lacked = Folders().Lacks(root, folder, UpperName(parts[i]));
        if (lacked && *lacked == FileIdentity::Of(folder_st)) lacking.emplace(folder, *lacked);
      }
      folder = std::move(next);
      folder_st = st;
    } else {
      (folder += '/') += host_name(i);
    }
  }
  result.parent_exists = present;
  if (present) {
    Folders().RememberFolder(folder_key, folder);
    std::string host;
    if (FindIn(root, folder, folder_st, parts.back(), host_name(parts.size() - 1), folder == written_folder, host,
               st)) {
      Found(result, std::move(host), st);
    } else {
      Missing(result, std::move(host));
    }
  } else {
    (folder += '/') += host_name(parts.size() - 1);
    if (lacking && !allow_wildcards)
      Folders().RememberResolved(machine, result.full, {folder, true, lacking->first, lacking->second, false});
    result.host = std::move(folder);
  }
}

ResolvedPath ResolvePath(std::u16string_view path, bool allow_wildcards) {
  ResolvedPath result;
  ResolvePath(path, allow_wildcards, result);
  return result;
}

}  // namespace winsim::internal
