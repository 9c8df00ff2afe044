// Where an INI file lives and how it is read and replaced: every read of the file holds a shared
// lock and every read-modify-write an exclusive one, on a lock file under <root>/objects/ named
// after the file's full Windows path, so writers in any process never lose each other's keys.
// A file read once serves later reads from its scanned bytes while one stat shows it unchanged.
#pragma once

#include <functional>
#include <memory>

#include "profile/ini_file.h"
#include "winsim/types.h"

namespace winsim::internal {

// The file; a missing file reads as an empty one (last error ERROR_FILE_NOT_FOUND).
std::shared_ptr<const IniFile> LoadProfile(const WCHAR* file_name);

// Reads the file under the exclusive lock, applies `edit` to the lines of `section` (as
// IniFile::Edited gives them), and when it changed anything puts the new text in place before
// returning. FALSE with the last error set when the file cannot be read or written.
BOOL EditProfile(const WCHAR* file_name, std::u16string_view section, const std::function<bool(IniDocument&)>& edit);

}  // namespace winsim::internal
