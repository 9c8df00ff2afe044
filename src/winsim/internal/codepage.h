// Conversions between UTF-16 and the machine's ANSI code page (1252, 932), its OEM code page
// (437, 850, 932) or UTF-8. The Windows calls MultiByteToWideChar/WideCharToMultiByte add their
// buffer rules on top of these.
#pragma once

#include <string>
#include <string_view>

#include "winsim/types.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_UTF8 65001

namespace winsim::internal {

// The machine code page for CP_ACP, the machine OEM code page for CP_OEMCP, else the number itself.
WINSIM_API UINT ResolveCodePage(UINT code_page);
WINSIM_API bool IsSupportedCodePage(UINT code_page);

// The OEM code page that goes with the machine's locale and ANSI code page.
WINSIM_API UINT MachineOemCodePage();

// Bytes that cannot be read become U+FFFD (1252 keeps its five unassigned bytes as C1 controls).
WINSIM_API std::u16string AnsiToWide(std::string_view text, UINT code_page = CP_ACP);

// Characters the code page lacks become '?'; `lossy` tells whether that happened.
WINSIM_API std::string WideToAnsi(std::u16string_view text, UINT code_page = CP_ACP, bool* lossy = nullptr);

// True when `byte` opens a two-byte character in the code page (932: 0x81-0x9F, 0xE0-0xFC).
WINSIM_API bool IsLeadByte(UINT code_page, BYTE byte);

// AnsiToWide that also tells whether any byte could not be read (`invalid`).
WINSIM_API std::u16string DecodeText(std::string_view text, UINT code_page, bool* invalid);

// WideToAnsi with the caller's replacement: characters the code page lacks become `replacement`
// (UTF-8 lacks none: an unpaired surrogate becomes U+FFFD there); `replaced` tells whether either happened.
WINSIM_API std::string EncodeText(std::u16string_view text, UINT code_page, std::string_view replacement,
                                  bool* replaced);

}  // namespace winsim::internal
