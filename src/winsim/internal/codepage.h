// Conversions between UTF-16 and the machine's ANSI code page (1252, 932) or UTF-8, through iconv.
// The Windows calls MultiByteToWideChar/WideCharToMultiByte add their buffer rules on top of these.
#pragma once

#include <string>
#include <string_view>

#include "winsim/types.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_UTF8 65001

namespace winsim::internal {

// The machine code page for CP_ACP, else the number itself.
WINSIM_API UINT ResolveCodePage(UINT code_page);
WINSIM_API bool IsSupportedCodePage(UINT code_page);

// Bytes that cannot be read become U+FFFD (1252 keeps its five unassigned bytes as C1 controls).
WINSIM_API std::u16string AnsiToWide(std::string_view text, UINT code_page = CP_ACP);

// Characters the code page lacks become '?'; `lossy` tells whether that happened.
WINSIM_API std::string WideToAnsi(std::u16string_view text, UINT code_page = CP_ACP, bool* lossy = nullptr);

// True when `byte` opens a two-byte character in the code page (932: 0x81-0x9F, 0xE0-0xFC).
WINSIM_API bool IsLeadByte(UINT code_page, BYTE byte);

}  // namespace winsim::internal
