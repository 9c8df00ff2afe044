// Where the channel finds the spooler-side library: the driver folder, the library's file name
// from the model record, and the process PATH that must hold the driver folder so that the
// library finds its own companions there.
#pragma once

#include <cstdint>
#include <string_view>

#include "winsim/win32.h"

namespace zema::gr {

struct Pdev;

// The printer's driver folder (without a trailing backslash) into `folder` of `size` characters.
bool SysGetDriverFolder(Pdev* pdev, HANDLE printer, std::uint32_t size, char16_t* folder);
// Appends "\" and the library's file name when the result stays below `size` characters.
bool SysAppendSplLibraryName(Pdev* pdev, std::uint32_t size, char16_t* path);
// True when the folder must not be added: PATH holds it already (in any letter case, with any
// runs of separators), or it is a network path or ends with a separator.
bool SysPathListHasFolder(std::u16string_view path_list, std::u16string_view folder);
// Appends ";" and the folder to PATH unless it is there; only a failed allocation fails.
bool SysAddFolderToPath(Pdev* pdev, const char16_t* folder);

}  // namespace zema::gr
