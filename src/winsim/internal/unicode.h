// UTF-8 ⇄ UTF-16 for host names and the case folding every case-blind comparison shares.
#pragma once

#include <string>
#include <string_view>

#include "winsim/types.h"

namespace winsim::internal {

WINSIM_API std::u16string Utf8ToUtf16(std::string_view text);
WINSIM_API std::string Utf16ToUtf8(std::u16string_view text);

// The upper-case form of one UTF-16 unit, as CharUpperW maps it (surrogates unchanged).
WINSIM_API WCHAR UpperChar(WCHAR c);
WINSIM_API WCHAR LowerChar(WCHAR c);

// UTF-8 text in one case (lower), for host names of things Windows finds without regard to case.
WINSIM_API std::string FoldedUtf8(std::string_view text);

// Ordinal comparison after upper-casing both sides: <0, 0, >0.
WINSIM_API int CompareNoCase(std::u16string_view a, std::u16string_view b);
inline bool EqualNoCase(std::u16string_view a, std::u16string_view b) { return CompareNoCase(a, b) == 0; }

// Length of a NUL-terminated wide string (0 for null).
WINSIM_API size_t WideLength(const WCHAR* text);
inline std::u16string_view WideView(const WCHAR* text) { return text ? std::u16string_view(text, WideLength(text)) : std::u16string_view(); }

}  // namespace winsim::internal
