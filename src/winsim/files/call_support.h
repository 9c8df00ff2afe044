// What the file and path calls share: resolving a caller's path under the MAX_PATH rules, the
// string-out buffer protocol and the ANSI forms' conversions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "internal/paths.h"
#include "winsim/errors.h"
#include "winsim/types.h"

namespace winsim::files {

// Resolves `name` for a call, or sets the last error and answers nothing. Full paths of MAX_PATH
// characters or more fail with `too_long_error` unless written in the "\\?\" form.
std::optional<internal::ResolvedPath> ResolveForCall(LPCWSTR name, bool allow_wildcards = false, size_t limit = MAX_PATH,
                                                     DWORD too_long_error = ERROR_PATH_NOT_FOUND);
// The same into `path` (see internal::ResolvePath): false, with the last error set, when it fails.
bool ResolveForCall(LPCWSTR name, internal::ResolvedPath& path, bool allow_wildcards = false, size_t limit = MAX_PATH,
                    DWORD too_long_error = ERROR_PATH_NOT_FOUND);

// The error for a path whose object is missing: the file, or the folder that should hold it.
DWORD MissingError(const internal::ResolvedPath& path);

// The common string-out protocol: the length without NUL when it fits, else the size needed with
// the NUL (and the buffer untouched).
DWORD CopyOut(std::u16string_view text, WCHAR* buffer, DWORD size);
DWORD CopyOutAnsi(std::u16string_view text, CHAR* buffer, DWORD size);

// An ANSI path as UTF-16, or nothing (ERROR_FILENAME_EXCED_RANGE set) when it is MAX_PATH
// characters or longer: the ANSI calls convert into a buffer of that size.
std::optional<std::u16string> AnsiPath(LPCSTR name);

}  // namespace winsim::files
