// MultiByteToWideChar and WideCharToMultiByte: the Windows buffer protocol over the conversion
// tables of internal/codepage.h.
#include <algorithm>
#include <cstring>
#include <string>

#include "internal/codepage.h"
#include "internal/fail.h"
#include "winsim/errors.h"
#include "winsim/text.h"

using winsim::internal::FailZero;

namespace {

using winsim::internal::DecodeText;
using winsim::internal::EncodeText;
using winsim::internal::IsLeadByte;
using winsim::internal::IsSupportedCodePage;
using winsim::internal::ResolveCodePage;

// The thread's ANSI page is the machine's: threads do not pick their own locale here.
UINT EffectiveCodePage(UINT code_page) { return code_page == CP_THREAD_ACP ? CP_ACP : code_page; }

// How many units of `wide` fit into `room` without splitting a surrogate pair.
size_t WideUnitsThatFit(std::u16string_view wide, size_t room) {
  if (room >= wide.size()) return wide.size();
  // The letter a followed by an emoji is three units. With room for two, index 1 holds the high
  // surrogate, so only the a is copied.
  if (room > 0 && wide[room - 1] >= 0xD800 && wide[room - 1] <= 0xDBFF) --room;
  return room;
}

// How many bytes of `bytes` (encoded in `cp`) fit into `room` without splitting a character.
size_t BytesThatFit(std::string_view bytes, UINT cp, size_t room) {
  // Walks from the start, because in a double-byte page a trail byte can have the value of a lead
  // byte and cannot be judged alone.
  size_t used = 0;
  while (used < bytes.size()) {
    auto b = static_cast<BYTE>(bytes[used]);
    size_t len = 1;
    if (cp == CP_UTF8) {
      // The first byte tells the length. Characters of 1, 2 and 3 bytes with room for 5 stop at 3,
      // since the last would need 6.
      len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    } else if (IsLeadByte(cp, b)) {
      len = 2;
    }
    if (used + len > room) break;
    used += len;
  }
  return used;
}

bool IsAscii(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

}  // namespace

// When the buffer is too small the call fails; the characters that fit are left in the buffer,
// whole, as the system leaves them, but callers must not rely on them.
WINSIM_API int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                                          LPWSTR lpWideCharStr, int cchWideChar) {
  // A count of -1 means terminated text, and other negative counts are refused. A null output is
  // allowed only with size 0, which asks for the needed length.
  if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
      (cchWideChar > 0 && !lpWideCharStr) ||
      (cchWideChar > 0 && static_cast<const void*>(lpMultiByteStr) == static_cast<const void*>(lpWideCharStr))) {
    return FailZero(ERROR_INVALID_PARAMETER);
  }
  // Names such as CP_ACP become a real page number first, so the UTF-8 rules below apply also when
  // such a name resolves to UTF-8.
  UINT cp = ResolveCodePage(EffectiveCodePage(CodePage));
  if (!IsSupportedCodePage(cp)) return FailZero(ERROR_INVALID_PARAMETER);
  constexpr DWORD kKnown = MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS;
  // Precomposed and composite contradict each other, and UTF-8 accepts no flag but
  // MB_ERR_INVALID_CHARS.
  if ((dwFlags & ~kKnown) != 0 || (dwFlags & (MB_PRECOMPOSED | MB_COMPOSITE)) == (MB_PRECOMPOSED | MB_COMPOSITE) ||
      (cp == CP_UTF8 && (dwFlags & ~static_cast<DWORD>(MB_ERR_INVALID_CHARS)) != 0)) {
    return FailZero(ERROR_INVALID_FLAGS);
  }
  // With -1 the terminator is converted and counted too, so "abc" returns 4. With an explicit
  // count of 3 it returns 3 and the output is not terminated.
  size_t length = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
  bool invalid = false;
  std::u16string wide = DecodeText(std::string_view(lpMultiByteStr, length), cp, &invalid);
  // Without the flag, invalid input is no failure and the call goes on with what DecodeText made
  // of it.
  if (invalid && (dwFlags & MB_ERR_INVALID_CHARS)) return FailZero(ERROR_NO_UNICODE_TRANSLATION);
  // The length is returned as an int, so a longer result could not be reported.
  if (wide.size() > static_cast<size_t>(INT32_MAX)) return FailZero(ERROR_ARITHMETIC_OVERFLOW);
  if (cchWideChar == 0) return static_cast<int>(wide.size());
  size_t fit = WideUnitsThatFit(wide, static_cast<size_t>(cchWideChar));
  std::copy_n(wide.data(), fit, lpWideCharStr);
  if (fit < wide.size()) return FailZero(ERROR_INSUFFICIENT_BUFFER);
  return static_cast<int>(wide.size());
}

// Checks its arguments much as the other direction does, then takes a short way for pure ASCII and
// EncodeText for the rest. Both ways must agree on size queries, short buffers and the
// used-default flag.
WINSIM_API int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                                          LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                                          LPBOOL lpUsedDefaultChar) {
  if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
      (cbMultiByte > 0 && !lpMultiByteStr) ||
      (cbMultiByte > 0 && static_cast<const void*>(lpMultiByteStr) == static_cast<const void*>(lpWideCharStr))) {
    return FailZero(ERROR_INVALID_PARAMETER);
  }
  UINT cp = ResolveCodePage(EffectiveCodePage(CodePage));
  if (!IsSupportedCodePage(cp)) return FailZero(ERROR_INVALID_PARAMETER);
  // Stands in for characters the page cannot write, unless the caller names another; an empty
  // default character counts as none.
  std::string replacement = "?";
  if (cp == CP_UTF8) {
    // UTF-8 can write every character, so it has no default character to report.
    if ((dwFlags & ~static_cast<DWORD>(WC_ERR_INVALID_CHARS)) != 0) return FailZero(ERROR_INVALID_FLAGS);
    if (lpDefaultChar || lpUsedDefaultChar) return FailZero(ERROR_INVALID_PARAMETER);
  } else {
    constexpr DWORD kKnown = WC_COMPOSITECHECK | WC_DEFAULTCHAR | WC_DISCARDNS | WC_SEPCHARS | WC_NO_BEST_FIT_CHARS;
    if ((dwFlags & ~kKnown) != 0) return FailZero(ERROR_INVALID_FLAGS);
    if (lpDefaultChar && lpDefaultChar[0]) {
      // A default character may take two bytes, but the second is used only after a lead byte and
      // when it is not the terminator.
      bool two = IsLeadByte(cp, static_cast<BYTE>(lpDefaultChar[0])) && lpDefaultChar[1];
      replacement.assign(lpDefaultChar, two ? 2 : 1);
    }
  }
  size_t length = cchWideChar == -1 ? std::char_traits<char16_t>::length(lpWideCharStr) + 1
                                    : static_cast<size_t>(cchWideChar);
  std::u16string_view wide(lpWideCharStr, length);
  // Comes after the page and flag checks, so ASCII text gets the same argument errors as any
  // other.
  if (IsAscii(wide)) {
    // Every code page carried here writes an ASCII character as its own single byte.
    if (lpUsedDefaultChar) *lpUsedDefaultChar = FALSE;
    if (length > static_cast<size_t>(INT32_MAX)) return FailZero(ERROR_ARITHMETIC_OVERFLOW);
    if (cbMultiByte == 0) return static_cast<int>(length);
    // One unit is one byte here, so cutting at the buffer size cannot split a character.
    size_t fit = std::min(length, static_cast<size_t>(cbMultiByte));
    for (size_t i = 0; i < fit; ++i) lpMultiByteStr[i] = static_cast<char>(wide[i]);
    if (fit < length) return FailZero(ERROR_INSUFFICIENT_BUFFER);
    return static_cast<int>(length);
  }
  bool replaced = false;
  std::string bytes = EncodeText(wide, cp, replacement, &replaced);
  // In UTF-8 a replacement means an unpaired surrogate, the one kind of unit it cannot encode.
  if (cp == CP_UTF8 && replaced && (dwFlags & WC_ERR_INVALID_CHARS)) return FailZero(ERROR_NO_UNICODE_TRANSLATION);
  // Set before the size checks, so a size query or a buffer that is too small still reports it.
  if (lpUsedDefaultChar) *lpUsedDefaultChar = replaced ? TRUE : FALSE;
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) return FailZero(ERROR_ARITHMETIC_OVERFLOW);
  if (cbMultiByte == 0) return static_cast<int>(bytes.size());
  // The cut is made on a character boundary, so the bytes left behind by a failed call hold no
  // half character.
  size_t fit = BytesThatFit(bytes, cp, static_cast<size_t>(cbMultiByte));
  std::memcpy(lpMultiByteStr, bytes.data(), fit);
  if (fit < bytes.size()) return FailZero(ERROR_INSUFFICIENT_BUFFER);
  return static_cast<int>(bytes.size());
}

WINSIM_API UINT WINAPI GetACP(void) { return ResolveCodePage(CP_ACP); }
WINSIM_API UINT WINAPI GetOEMCP(void) { return ResolveCodePage(CP_OEMCP); }

WINSIM_API BOOL WINAPI IsDBCSLeadByte(BYTE TestChar) { return IsLeadByte(CP_ACP, TestChar) ? TRUE : FALSE; }

WINSIM_API BOOL WINAPI IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar) {
  UINT cp = EffectiveCodePage(CodePage);
  if (!IsSupportedCodePage(cp)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return IsLeadByte(cp, TestChar) ? TRUE : FALSE;
}
