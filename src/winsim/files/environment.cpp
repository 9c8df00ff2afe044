/*
 * Keeps one process-wide table of names and values behind the Windows environment calls. Lookups
 * and changes take the table's lock and then run the seeding step, which rebuilds the table when
 * the current machine profile is a different object from the one it was built from. Reads go
 * through EnvironmentValue, which returns a copy, so the lock is already released when text is
 * written to the caller's buffer. Expansion looks up one name at a time and holds no lock across
 * the whole text.
 */
#include "files/environment.h"

#include <mutex>
#include <utility>
#include <vector>

#include "files/call_support.h"
#include "internal/codepage.h"
#include "internal/faults.h"
#include "internal/unicode.h"
#include "winsim/errors.h"
#include "winsim/files.h"
#include "winsim/machine.h"

namespace winsim::files {
namespace {

// The lock guards both other fields; the functions ending in Locked expect their caller to hold
// it.
struct Environment {
  std::mutex lock;
  const MachineProfile* seeded_for = nullptr;  // each reading of a machine's profile is a new object
  std::vector<std::pair<std::u16string, std::u16string>> variables;
};

// Allocated on first use and never deleted, so a call made during static destruction at exit still
// finds a live table.
Environment& TheEnvironment() {
  static auto* environment = new Environment;
  return *environment;
}

// The profile's address decides whether the table is current. A rebuild replaces the whole table,
// so variables set or removed by the program since the last seeding are lost with it.
void SeedLocked(Environment& env) {
  const MachineProfile& profile = CurrentProfile();
  if (env.seeded_for == &profile) return;
  env.seeded_for = &profile;
  const std::u16string user = internal::Utf8ToUtf16(profile.user_name);
  const std::u16string home = u"C:\\Users\\" + user;
  const std::u16string temp = home + u"\\AppData\\Local\\Temp";
  env.variables = {
      {u"ALLUSERSPROFILE", u"C:\\ProgramData"},
      {u"APPDATA", home + u"\\AppData\\Roaming"},
      {u"COMPUTERNAME", internal::Utf8ToUtf16(profile.computer_name)},
      {u"LOCALAPPDATA", home + u"\\AppData\\Local"},
      {u"PATH", u"C:\\Windows\\System32;C:\\Windows"},
      {u"ProgramData", u"C:\\ProgramData"},
      {u"SystemDrive", u"C:"},
      {u"SystemRoot", u"C:\\Windows"},
      {u"TEMP", temp},
      {u"TMP", temp},
      {u"USERNAME", user},
      {u"USERPROFILE", home},
      {u"windir", u"C:\\Windows"},
  };
}

// Returns an iterator into the vector, or its end when no name matches. It stays usable only while
// the lock is held and the vector is not changed.
auto FindLocked(Environment& env, std::u16string_view name) {
  for (auto it = env.variables.begin(); it != env.variables.end(); ++it)
    if (internal::EqualNoCase(it->first, name)) return it;
  return env.variables.end();
}

// An equals sign is refused anywhere in the name, the first character included.
bool ValidName(std::u16string_view name) { return !name.empty() && name.find(u'=') == std::u16string_view::npos; }

}  // namespace

std::optional<std::u16string> EnvironmentValue(std::u16string_view name) {
  auto& env = TheEnvironment();
  std::lock_guard guard(env.lock);
  SeedLocked(env);
  auto it = FindLocked(env, name);
  if (it == env.variables.end()) return std::nullopt;
  return it->second;
}

// Values are inserted as they are and not scanned again. An unknown name uses up both of its
// percent signs: in "%x%TEMP%" with x undefined, "%x%" is copied, the scan resumes at "TEMP%", and
// the single sign left there opens nothing.
std::u16string ExpandEnvironment(std::u16string_view text) {
  std::u16string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t open = text.find(u'%', i);
    if (open == std::u16string_view::npos) break;
    size_t close = text.find(u'%', open + 1);
    if (close == std::u16string_view::npos) break;
    out.append(text.substr(i, open - i));
    auto value = EnvironmentValue(text.substr(open + 1, close - open - 1));
    out += value ? *value : text.substr(open, close - open + 1);  // an unknown name stays as written
    i = close + 1;
  }
  out.append(text.substr(i));
  return out;
}

}  // namespace winsim::files

DWORD WINAPI GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize) {
  if (winsim::internal::FailNow("GetEnvironmentVariableW")) return 0;
  auto value = winsim::files::EnvironmentValue(winsim::internal::WideView(lpName));
  if (!value) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  if (value->empty()) SetLastError(ERROR_SUCCESS);  // an empty value answers 0 too
  return winsim::files::CopyOut(*value, lpBuffer, nSize);
}

DWORD WINAPI GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize) {
  if (winsim::internal::FailNow("GetEnvironmentVariableA")) return 0;
  auto value = winsim::files::EnvironmentValue(winsim::internal::AnsiToWide(lpName ? lpName : ""));
  if (!value) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  if (value->empty()) SetLastError(ERROR_SUCCESS);
  return winsim::files::CopyOutAnsi(*value, lpBuffer, nSize);
}

BOOL WINAPI SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue) {
  if (winsim::internal::FailNow("SetEnvironmentVariableW")) return FALSE;
  auto name = winsim::internal::WideView(lpName);
  if (!winsim::files::ValidName(name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto& env = winsim::files::TheEnvironment();
  std::lock_guard guard(env.lock);
  winsim::files::SeedLocked(env);
  auto it = winsim::files::FindLocked(env, name);
  // A null value pointer removes the variable, while a pointer to an empty string stores an empty
  // value.
  if (!lpValue) {
    if (it != env.variables.end()) env.variables.erase(it);
    return TRUE;  // removing a variable that is not there succeeds too
  }
  // An existing entry keeps the spelling of its name: setting "path" changes the value of "PATH"
  // and adds no second entry.
  if (it != env.variables.end())
    it->second = lpValue;
  else
    env.variables.emplace_back(std::u16string(name), lpValue);
  return TRUE;
}

DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize) {
  if (winsim::internal::FailNow("ExpandEnvironmentStringsW")) return 0;
  if (!lpSrc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string expanded = winsim::files::ExpandEnvironment(winsim::internal::WideView(lpSrc));
  // Unlike the other string calls, the answer counts the NUL whether or not the text fits.
  DWORD needed = static_cast<DWORD>(expanded.size() + 1);
  // A null or short destination is left untouched. For a result of "abc" the answer is 4, and a
  // buffer of 3 receives nothing.
  if (lpDst && nSize >= needed) winsim::files::CopyOut(expanded, lpDst, nSize);
  return needed;
}
