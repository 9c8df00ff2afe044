// The plain string and character calls.
#include <cwctype>
#include <locale.h>

#include "internal/unicode.h"
#include "winsim/text.h"

namespace {

using winsim::internal::LowerChar;
using winsim::internal::UpperChar;

template <class Char>
int Length(const Char* s) {
  if (!s) return 0;
  int n = 0;
  while (s[n]) ++n;
  return n;
}

// Copies at most max - 1 characters and terminates. A size below one leaves the buffer as it
// is: there is no room even for the terminator.
template <class Char>
Char* CopyBounded(Char* dst, const Char* src, int max) {
  if (!dst || !src) return nullptr;
  if (max <= 0) return dst;
  int i = 0;
  for (; i < max - 1 && src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}

// Character classes follow Unicode, whatever the host process's C locale says.
locale_t UnicodeClasses() {
  static locale_t locale = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
  }();
  return locale;
}

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// A null string sorts before every string, the empty one included.
template <class Compare>
int CompareStrings(LPCWSTR a, LPCWSTR b, Compare compare) {
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  return Sign(compare(winsim::internal::WideView(a), winsim::internal::WideView(b)));
}

template <WCHAR (*Map)(WCHAR)>
LPWSTR MapString(LPWSTR s) {
  if (!s) return nullptr;
  // A pointer whose high bits are zero carries one character in its low word.
  auto value = reinterpret_cast<UINT_PTR>(s);
  if ((value >> 16) == 0) return reinterpret_cast<LPWSTR>(static_cast<UINT_PTR>(Map(static_cast<WCHAR>(value))));
  for (LPWSTR p = s; *p; ++p) *p = Map(*p);
  return s;
}

template <WCHAR (*Map)(WCHAR)>
DWORD MapBuffer(LPWSTR s, DWORD length) {
  if (!s) return 0;
  for (DWORD i = 0; i < length; ++i) s[i] = Map(s[i]);
  return length;
}

}  // namespace

WINSIM_API int WINAPI lstrlenW(LPCWSTR lpString) { return Length(lpString); }
WINSIM_API int WINAPI lstrlenA(LPCSTR lpString) { return Length(lpString); }

WINSIM_API LPWSTR WINAPI lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength) {
  return CopyBounded(lpString1, lpString2, iMaxLength);
}

WINSIM_API LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength) {
  return CopyBounded(lpString1, lpString2, iMaxLength);
}

WINSIM_API LPWSTR WINAPI lstrcpyW(LPWSTR lpString1, LPCWSTR lpString2) {
  if (!lpString1 || !lpString2) return nullptr;
  LPWSTR d = lpString1;
  while ((*d++ = *lpString2++) != 0) {
  }
  return lpString1;
}

WINSIM_API LPWSTR WINAPI lstrcatW(LPWSTR lpString1, LPCWSTR lpString2) {
  if (!lpString1 || !lpString2) return nullptr;
  lstrcpyW(lpString1 + Length(lpString1), lpString2);
  return lpString1;
}

// Windows orders these two linguistically by the user's locale. The driver compares names
// (forms, keys, files, items) for equality and keeps sorted lists that must not change with the
// locale, so ordinal order of the UTF-16 units (after upper-casing for the case-blind call) is
// what it needs; strings that differ only in ways linguistic order ignores are not equal here.
WINSIM_API int WINAPI lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2) {
  return CompareStrings(lpString1, lpString2, [](std::u16string_view a, std::u16string_view b) { return a.compare(b); });
}

WINSIM_API int WINAPI lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2) {
  return CompareStrings(lpString1, lpString2, winsim::internal::CompareNoCase);
}

WINSIM_API LPWSTR WINAPI CharUpperW(LPWSTR lpsz) { return MapString<UpperChar>(lpsz); }
WINSIM_API LPWSTR WINAPI CharLowerW(LPWSTR lpsz) { return MapString<LowerChar>(lpsz); }
WINSIM_API DWORD WINAPI CharUpperBuffW(LPWSTR lpsz, DWORD cchLength) { return MapBuffer<UpperChar>(lpsz, cchLength); }
WINSIM_API DWORD WINAPI CharLowerBuffW(LPWSTR lpsz, DWORD cchLength) { return MapBuffer<LowerChar>(lpsz, cchLength); }

// The next character; the terminator is never stepped over.
WINSIM_API LPWSTR WINAPI CharNextW(LPCWSTR lpsz) {
  if (!lpsz) return nullptr;
  return const_cast<LPWSTR>(*lpsz ? lpsz + 1 : lpsz);
}

WINSIM_API BOOL WINAPI IsCharAlphaW(WCHAR ch) { return iswalpha_l(ch, UnicodeClasses()) ? TRUE : FALSE; }

WINSIM_API BOOL WINAPI IsCharAlphaNumericW(WCHAR ch) { return iswalnum_l(ch, UnicodeClasses()) ? TRUE : FALSE; }
