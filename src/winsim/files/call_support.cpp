/*
 * Turns callers' paths into resolved ones and copies strings out to their buffers, reporting path
 * failures through the thread's last error. The optional form of ResolveForCall wraps the form
 * that fills a caller's object, so both apply the same checks. Success means only that the name
 * resolved: callers still test path.exists and take the error from MissingError.
 */
#include "files/call_support.h"

#include <cstring>

#include "internal/codepage.h"
#include "internal/unicode.h"
#include "winsim/errors.h"

namespace winsim::files {

bool ResolveForCall(LPCWSTR name, internal::ResolvedPath& path, bool allow_wildcards, size_t limit,
                    DWORD too_long_error) {
  if (!name || !*name) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  internal::ResolvePath(internal::WideView(name), allow_wildcards, path);
  if (path.error) {
    SetLastError(path.error);
    return false;
  }
  // The limit applies to the full path, so a short relative name can fail in a deep folder. The
  // count leaves out the NUL: at a limit of 260, 259 characters pass and 260 fail.
  if (!path.extended && path.full.size() >= limit) {
    SetLastError(too_long_error);
    return false;
  }
  return true;
}

std::optional<internal::ResolvedPath> ResolveForCall(LPCWSTR name, bool allow_wildcards, size_t limit,
                                                     DWORD too_long_error) {
  std::optional<internal::ResolvedPath> path(std::in_place);
  if (!ResolveForCall(name, *path, allow_wildcards, limit, too_long_error)) path.reset();
  return path;
}

DWORD MissingError(const internal::ResolvedPath& path) {
  return path.parent_exists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

DWORD CopyOut(std::u16string_view text, WCHAR* buffer, DWORD size) {
  // Equal sizes do not fit, as the NUL needs a place: three characters with size 3 return 4, and
  // with size 4 are copied and return 3.
  if (!buffer || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.data(), text.size() * sizeof(WCHAR));
  buffer[text.size()] = 0;
  return static_cast<DWORD>(text.size());
}

DWORD CopyOutAnsi(std::u16string_view text, CHAR* buffer, DWORD size) {
  std::string ansi = internal::WideToAnsi(text);
  if (!buffer || size <= ansi.size()) return static_cast<DWORD>(ansi.size() + 1);
  std::memcpy(buffer, ansi.data(), ansi.size());
  buffer[ansi.size()] = 0;
  return static_cast<DWORD>(ansi.size());
}

std::optional<std::u16string> AnsiPath(LPCSTR name) {
  if (!name) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  std::u16string wide = internal::AnsiToWide(name);
  // Measured after conversion, in UTF-16 units, not in the bytes the caller passed.
  if (wide.size() >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return std::nullopt;
  }
  return wide;
}

}  // namespace winsim::files
