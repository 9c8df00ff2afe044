// wsprintf: the system's small formatter. It knows integers, characters and strings (no floating
// point, no pointers), the flags '-', '0' and '#', a width and a precision, and writes at most
// 1024 characters including the terminator.
#include <algorithm>
#include <cstdarg>
#include <string>
#include <type_traits>

#include "internal/codepage.h"
#include "winsim/text.h"

namespace {

constexpr size_t kMaxOutput = 1024;

// What one % specification asks for: Format fills it from left to right, and Integer and Pad read
// it.
struct Conversion {
  bool left = false;
  bool zero = false;
  bool alternate = false;
  int width = 0;
  // -1 means none was given, which differs from 0: "%.0s" prints nothing, "%s" the whole string.
  int precision = -1;
  char size = 0;  // 'h', 'l' or 'w'
};

template <class C>
using Text = std::basic_string<C>;

template <class C>
Text<C> Widen(std::string_view ascii) {
  return Text<C>(ascii.begin(), ascii.end());
}

// A string argument in the caller's character width, or in the other one.
template <class C>
Text<C> FromNarrow(const char* s) {
  if constexpr (std::is_same_v<C, char>) {
    return Text<C>(s);
  } else {
    return winsim::internal::AnsiToWide(s);
  }
}
template <class C>
Text<C> FromWide(const WCHAR* s) {
  if constexpr (std::is_same_v<C, char>) {
    return winsim::internal::WideToAnsi(s);
  } else {
    return Text<C>(s);
  }
}

// Appends body, filled up to the field width. A longer body is written whole, since a width never
// cuts. The '-' flag wins over '0', and callers forbid zeros for characters, strings and integers
// with a precision.
template <class C>
void Pad(Text<C>& out, const Text<C>& body, const Conversion& conv, bool zero_allowed) {
  size_t width = conv.width > 0 ? static_cast<size_t>(conv.width) : 0;
  size_t fill = body.size() < width ? width - body.size() : 0;
  if (conv.left) {
    out += body;
    out.append(fill, C(' '));
  } else if (conv.zero && zero_allowed) {
    // Zeros go between the sign or the 0x prefix and the digits.
    size_t prefix = (!body.empty() && body[0] == C('-')) ? 1 : 0;
    // For "%#08x" and 31 the body 0x1f has a prefix of two and a fill of four, giving 0x00001f.
    // For "%06d" and -42 the result is -00042.
    if (body.size() >= prefix + 2 && body[prefix] == C('0') && (body[prefix + 1] == C('x') || body[prefix + 1] == C('X')))
      prefix += 2;
    out.append(body, 0, prefix);
    out.append(fill, C('0'));
    out.append(body, prefix, Text<C>::npos);
  } else {
    out.append(fill, C(' '));
    out += body;
  }
}

template <class C>
Text<C> Integer(ULONGLONG magnitude, bool negative, unsigned base, bool upper, const Conversion& conv) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string text;
  // Runs at least once, so zero still gives one digit.
  do {
    text.push_back(digits[magnitude % base]);
    magnitude /= base;
  } while (magnitude);
  // The digits are still in reverse here, so appended zeros end up in front: 42 with precision 5
  // goes from 24 to 24000 to 00042. The sign comes later and does not count towards the precision.
  if (conv.precision >= 0 && text.size() < static_cast<size_t>(conv.precision)) text.append(conv.precision - text.size(), '0');
  std::reverse(text.begin(), text.end());
  return Widen<C>(negative ? "-" + text : text);
}

// The common body of all four entry points. No buffer size is passed, so out must have room for
// 1024 characters unless the caller knows the text to be shorter.
template <class C>
int Format(C* out, const C* fmt, va_list args) {
  Text<C> result;
  // Stops early once the limit is reached, but one long argument can still overshoot it, hence the
  // second cut after the loop.
  for (const C* p = fmt; *p && result.size() < kMaxOutput; ++p) {
    if (*p != C('%')) {
      result.push_back(*p);
      continue;
    }
    ++p;
    Conversion conv;
    // Flags may come in any order and repeat. A 0 counts as a flag only before the width: in
    // "%10d" it is a digit.
    for (;; ++p) {
      if (*p == C('-')) conv.left = true;
      else if (*p == C('0')) conv.zero = true;
      else if (*p == C('#')) conv.alternate = true;
      else break;
    }
    // Capped at every digit, so a long run of digits cannot overflow the int. The cap is already
    // more than the output can hold.
    for (; *p >= C('0') && *p <= C('9'); ++p) conv.width = std::min(conv.width * 10 + (*p - C('0')), 4096);
    if (*p == C('.')) {
      conv.precision = 0;
      for (++p; *p >= C('0') && *p <= C('9'); ++p) conv.precision = std::min(conv.precision * 10 + (*p - C('0')), 4096);
    }
    if (*p == C('l') || *p == C('h') || *p == C('w')) conv.size = static_cast<char>(*p++);
    // The format ended inside a specification. Leaving here keeps the loop's ++p from stepping
    // past the terminator.
    if (!*p) break;
    // In the wide call a plain %s or %c is wide and %S/%C narrow; the narrow call the reverse.
    // 'h' forces narrow and 'l'/'w' wide.
    constexpr bool kWideCall = !std::is_same_v<C, char>;
    auto wide_argument = [&](bool upper_form) {
      if (conv.size == 'h') return false;
      if (conv.size == 'l' || conv.size == 'w') return true;
      return upper_form ? !kWideCall : kWideCall;
    };
    switch (*p) {
      case C('d'):
      case C('i'): {
        int v = va_arg(args, int);
        // Negating the smallest int would overflow, so the value is widened first and subtracted
        // as unsigned: -2147483648 gives 2147483648.
        ULONGLONG magnitude = v < 0 ? 0ULL - static_cast<ULONGLONG>(static_cast<LONGLONG>(v)) : static_cast<ULONGLONG>(v);
        // A precision turns zero padding off: "%08.3d" with 5 gives five blanks and 005.
        Pad(result, Integer<C>(magnitude, v < 0, 10, false, conv), conv, conv.precision < 0);
        break;
      }
      case C('u'):
        Pad(result, Integer<C>(va_arg(args, unsigned), false, 10, false, conv), conv, conv.precision < 0);
        break;
      case C('x'):
      case C('X'): {
        unsigned v = va_arg(args, unsigned);
        bool upper = *p == C('X');
        Text<C> body = Integer<C>(v, false, 16, upper, conv);
        // Added after Integer has applied the precision, so the prefix does not count towards it;
        // zero gets no prefix.
        if (conv.alternate && v != 0) body.insert(0, Widen<C>(upper ? "0X" : "0x"));
        Pad(result, body, conv, conv.precision < 0);
        break;
      }
      case C('c'):
      case C('C'): {
        int v = va_arg(args, int);
        Text<C> body;
        if (wide_argument(*p == C('C'))) {
          // The character travels as a one-character string, so it goes through the same
          // conversion as %s.
          WCHAR w[2] = {static_cast<WCHAR>(v), 0};
          body = FromWide<C>(w);
        } else {
          char n[2] = {static_cast<char>(v), 0};
          body = FromNarrow<C>(n);
        }
        if (body.empty()) body.push_back(C(0));  // a NUL character is still written
        Pad(result, body, conv, false);
        break;
      }
      case C('s'):
      case C('S'): {
        Text<C> body;
        if (wide_argument(*p == C('S'))) {
          const WCHAR* s = va_arg(args, const WCHAR*);
          body = s ? FromWide<C>(s) : Widen<C>("(null)");
        } else {
          const char* s = va_arg(args, const char*);
          body = s ? FromNarrow<C>(s) : Widen<C>("(null)");
        }
        // The precision counts characters of the converted text, in the caller's width.
        if (conv.precision >= 0 && body.size() > static_cast<size_t>(conv.precision)) body.resize(conv.precision);
        Pad(result, body, conv, false);
        break;
      }
      default:
        result.push_back(*p);  // "%%" and any type the formatter does not know print the character
        break;
    }
  }
  // Leaves room for the terminator: at most 1023 characters are kept, and the return value counts
  // what was kept, without the terminator.
  if (result.size() > kMaxOutput - 1) result.resize(kMaxOutput - 1);
  std::copy(result.begin(), result.end(), out);
  out[result.size()] = 0;
  return static_cast<int>(result.size());
}

}  // namespace

WINSIM_API int WINAPI wvsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, va_list arglist) { return Format(lpOut, lpFmt, arglist); }
WINSIM_API int WINAPI wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list arglist) { return Format(lpOut, lpFmt, arglist); }

WINSIM_API int wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...) {
  va_list args;
  va_start(args, lpFmt);
  int n = Format(lpOut, lpFmt, args);
  va_end(args);
  return n;
}

WINSIM_API int wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...) {
  va_list args;
  va_start(args, lpFmt);
  int n = Format(lpOut, lpFmt, args);
  va_end(args);
  return n;
}
