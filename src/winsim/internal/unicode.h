// UTF-8 ⇄ UTF-16 for host names and the case folding every case-blind comparison shares.
#pragma once

#include <string>
#include <string_view>

#include "winsim/types.h"

namespace winsim::internal {

WINSIM_API std::u16string Utf8ToUtf16(std::string_view text);
WINSIM_API std::string Utf16ToUtf8(std::u16string_view text);

// The case forms of a UTF-16 unit past ASCII, from the host's Unicode tables (surrogates unchanged).
WINSIM_API WCHAR UpperCharBeyondAscii(WCHAR c);
WINSIM_API WCHAR LowerCharBeyondAscii(WCHAR c);

// The upper-case form of one UTF-16 unit, as CharUpperW maps it. Nearly every character of a
// path or name is ASCII, which is mapped here without a call.
inline WCHAR UpperChar(WCHAR c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<WCHAR>(c - 32) : c;
  return UpperCharBeyondAscii(c);
}
inline WCHAR LowerChar(WCHAR c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<WCHAR>(c + 32) : c;
  return LowerCharBeyondAscii(c);
}

// UTF-8 text in one case (lower), for host names of things Windows finds without regard to case.
WINSIM_API std::string FoldedUtf8(std::string_view text);

// Ordinal comparison after upper-casing both sides: <0, 0, >0.
WINSIM_API int CompareNoCase(std::u16string_view a, std::u16string_view b);
// Upper-casing keeps the length, so texts of two lengths differ without a look at their units.
inline bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

// Length of a NUL-terminated wide string (0 for null).
WINSIM_API size_t WideLength(const WCHAR* text);
inline std::u16string_view WideView(const WCHAR* text) { return text ? std::u16string_view(text, WideLength(text)) : std::u16string_view(); }

}  // namespace winsim::internal
