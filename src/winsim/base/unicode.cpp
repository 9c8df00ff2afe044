/*
 * Converts text between UTF-8 and UTF-16, and folds or compares it without regard to case. Case is
 * mapped one UTF-16 unit at a time, so folding never changes the number of units. The mappings
 * here use a locale object of their own, so the program's setlocale calls do not affect them.
 */
#include "internal/unicode.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

namespace winsim::internal {

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    // This stands when no branch below matches: a stray continuation byte, or a sequence cut off
    // by the end of the text, gives U+FFFD and advances one byte.
    char32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < text.size()) {
      cp = ((c & 0x1F) << 6) | (text[i + 1] & 0x3F);
      len = 2;
    } else if ((c & 0xF0) == 0xE0 && i + 2 < text.size()) {
      cp = ((c & 0x0F) << 12) | ((text[i + 1] & 0x3F) << 6) | (text[i + 2] & 0x3F);
      len = 3;
    } else if ((c & 0xF8) == 0xF0 && i + 3 < text.size()) {
      cp = ((c & 0x07) << 18) | ((text[i + 1] & 0x3F) << 12) | ((text[i + 2] & 0x3F) << 6) | (text[i + 3] & 0x3F);
      len = 4;
    }
    i += len;
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      // U+1F600 leaves 0xF600 here, which splits into 0xD83D and 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      // Four-byte forms can hold values above 0x10FFFF, which no surrogate pair can express.
      out.push_back(static_cast<char16_t>(cp > 0xFFFF ? 0xFFFD : cp));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    // A full pair is joined and its second half skipped; a lone half becomes U+FFFD, as UTF-8 has
    // no form for it.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

namespace {
locale_t Utf8Locale() {
  // Created once, on first use, and kept for the life of the process, so callers must not free it.
  static locale_t locale = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
  }();
  return locale;
}
}  // namespace

WCHAR UpperCharBeyondAscii(WCHAR c) {
  // Half of a surrogate pair has no case of its own, so characters above U+FFFF keep theirs.
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  wint_t up = towupper_l(static_cast<wint_t>(c), Utf8Locale());
  return up <= 0xFFFF ? static_cast<WCHAR>(up) : c;
}

WCHAR LowerCharBeyondAscii(WCHAR c) {
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  wint_t low = towlower_l(static_cast<wint_t>(c), Utf8Locale());
  // A mapping that does not fit one unit is discarded for the original character.
  return low <= 0xFFFF ? static_cast<WCHAR>(low) : c;
}

std::string FoldedUtf8(std::string_view text) {
  std::u16string wide = Utf8ToUtf16(text);
  for (char16_t& c : wide) c = LowerChar(c);
  return Utf16ToUtf8(wide);
}

int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    // Upper case decides the order as well as equality: '_' (0x5F) sorts after 'a', compared as
    // 0x41, though lower case would put it before.
    WCHAR x = UpperChar(a[i]);
    WCHAR y = UpperChar(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // With a common prefix the shorter text sorts first: "ab" comes before "ABC".
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

size_t WideLength(const WCHAR* text) {
  if (!text) return 0;
  // Four characters a round, each tested before the next is read: every path and name a call
  // takes is measured here, and the plain loop costs more than twice as long.
  for (size_t n = 0;; n += 4) {
    if (!text[n]) return n;
    if (!text[n + 1]) return n + 1;
    if (!text[n + 2]) return n + 2;
    if (!text[n + 3]) return n + 3;
  }
}

}  // namespace winsim::internal
