#include "internal/paths.h"

#include <dirent.h>

#include <mutex>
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

// The host name in `dir` that equals `name` without regard to case, if any.
std::string MatchHostName(const std::filesystem::path& dir, std::u16string_view name) {
  DIR* d = opendir(dir.c_str());
  if (!d) return {};
  std::string found;
  while (dirent* entry = readdir(d)) {
    std::string host = entry->d_name;
    if (host == "." || host == "..") continue;
    if (EqualNoCase(Utf8ToUtf16(host), name)) {
      found = host;
      break;
    }
  }
  closedir(d);
  return found;
}

bool IsExtendedForm(std::u16string_view path) { return path.starts_with(u"\\\\?\\"); }

}  // namespace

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

DWORD FullWindowsPath(std::u16string_view path, std::u16string& full) {
  if (IsExtendedForm(path)) path.remove_prefix(4);
  if (path.empty()) return ERROR_PATH_NOT_FOUND;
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
  char letter = static_cast<char>(LowerChar(result.full[0]));
  std::filesystem::path host = root / "drive" / std::string(1, letter);
  std::error_code ec;
  if (!std::filesystem::is_directory(host, ec)) {
    result.error = ERROR_PATH_NOT_FOUND;
    return result;
  }

  auto parts = SplitComponents(std::u16string_view(result.full).substr(3));
  bool present = true;  // every component so far exists on the host
  for (size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    for (char16_t c : parts[i]) {
      if (IsInvalidNameChar(c, allow_wildcards && last)) {
        result.error = ERROR_INVALID_NAME;
        return result;
      }
    }
    // A component holds at most 255 characters, and the host must be able to hold it too.
    if (parts[i].size() > kMaxComponent || Utf16ToUtf8(parts[i]).size() > kMaxComponent) {
      result.error = ERROR_FILENAME_EXCED_RANGE;
      return result;
    }
    if (last) result.parent_exists = present && std::filesystem::is_directory(host, ec);
    std::string match = present ? MatchHostName(host, parts[i]) : std::string();
    if (match.empty()) {
      present = false;
      host /= Utf16ToUtf8(parts[i]);
    } else {
      host /= match;
    }
  }
  if (parts.empty()) result.parent_exists = true;
  result.host = host;
  result.exists = present && std::filesystem::exists(host, ec);
  return result;
}

}  // namespace winsim::internal
