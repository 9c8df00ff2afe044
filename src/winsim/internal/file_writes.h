// The file layer's side of the counts of testing_files.h.
#pragma once

#include <string_view>

#include "winsim/export.h"

namespace winsim::internal {

// Whether a test counts file writes; every note below costs nothing while it does not.
WINSIM_API bool CountingFileWrites();
// One write of the file `path` names (a Windows path, made full here).
WINSIM_API void NoteFileWritten(std::u16string_view path);

}  // namespace winsim::internal
