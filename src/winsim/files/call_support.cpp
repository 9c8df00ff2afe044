#include "files/call_support.h"

#include <cstring>

#include "internal/codepage.h"
#include "internal/unicode.h"
#include "winsim/errors.h"

namespace winsim::files {

std::optional<internal::ResolvedPath> ResolveForCall(LPCWSTR name, bool allow_wildcards, size_t limit,
                                                     DWORD too_long_error) {
  if (!name || !*name) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  auto resolved = internal::ResolvePath(internal::WideView(name), allow_wildcards);
  if (resolved.error) {
    SetLastError(resolved.error);
    return std::nullopt;
  }
  if (!resolved.extended && resolved.full.size() >= limit) {
    SetLastError(too_long_error);
    return std::nullopt;
  }
  return resolved;
}

DWORD MissingError(const internal::ResolvedPath& path) {
  return path.parent_exists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

DWORD CopyOut(std::u16string_view text, WCHAR* buffer, DWORD size) {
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
  if (wide.size() >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return std::nullopt;
  }
  return wide;
}

}  // namespace winsim::files
