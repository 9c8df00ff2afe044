// FormatMessage: a message from a string or the system's table, its inserts %1..%99 (with
// printf-style !format! fields) and escapes filled in, into the caller's buffer or a new one.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "internal/codepage.h"
#include "internal/faults.h"
#include "internal/messages.h"
#include "internal/unicode.h"
#include "winsim/errors.h"
#include "winsim/memory.h"
#include "winsim/resources.h"

namespace {

// The insert values: an array of pointer-sized values, or the caller's variable arguments,
// which on x64 are each one pointer-sized slot as well.
class Inserts {
 public:
  Inserts(DWORD flags, va_list* arguments) : flags_(flags), arguments_(arguments) {}

  bool present() const { return arguments_ != nullptr; }

  // Reads the variable arguments once, as many as the highest insert the message uses.
  void Prepare(int highest) {
    if (!arguments_ || (flags_ & FORMAT_MESSAGE_ARGUMENT_ARRAY)) return;
    va_list copy;
    va_copy(copy, *arguments_);
    for (int i = 0; i < highest; ++i) values_.push_back(va_arg(copy, ULONG_PTR));
    va_end(copy);
  }

  ULONG_PTR Get(int number) const {
    if (flags_ & FORMAT_MESSAGE_ARGUMENT_ARRAY) return reinterpret_cast<const DWORD_PTR*>(arguments_)[number - 1];
    return values_[number - 1];
  }

 private:
  DWORD flags_;
  va_list* arguments_;
  std::vector<ULONG_PTR> values_;
};

struct InsertFormat {
  std::string flags;
  std::string width;
  std::string precision;  // without the dot; empty when none
  std::string length;     // h, l, ll, w, I, I32, I64
  char conversion = 's';
  int star_arguments = 0;  // '*' width and precision, each taken from the next argument
  bool star_width = false;
  bool star_precision = false;
};

bool ParseInsertFormat(std::u16string_view text, InsertFormat& field) {
  size_t i = 0;
  auto take = [&](auto accept) {
    std::string out;
    while (i < text.size() && text[i] < 0x80 && accept(static_cast<char>(text[i]))) out += static_cast<char>(text[i++]);
    return out;
  };
  field.flags = take([](char c) { return std::strchr("-+ #0", c) != nullptr; });
  auto star = [&] {
    if (i >= text.size() || text[i] != u'*') return false;
    ++i;
    ++field.star_arguments;
    return true;
  };
  field.star_width = star();
  if (!field.star_width) field.width = take([](char c) { return c >= '0' && c <= '9'; });
  if (i < text.size() && text[i] == u'.') {
    ++i;
    field.star_precision = star();
    if (!field.star_precision) field.precision = take([](char c) { return c >= '0' && c <= '9'; });
    if (field.precision.empty()) field.precision = "0";
  }
  if (text.substr(i, 3) == u"I64" || text.substr(i, 3) == u"I32") {
    field.length = text[i + 1] == u'6' ? "I64" : "I32";
    i += 3;
  } else {
    field.length = take([](char c) { return c == 'h' || c == 'l' || c == 'w' || c == 'I'; });
  }
  if (i + 1 != text.size() || text[i] >= 0x80 || !std::strchr("diuxXocCsSp", static_cast<char>(text[i]))) return false;
  field.conversion = static_cast<char>(text[i]);
  return field.width.size() < 4 && field.precision.size() < 4;
}

// Width and precision given as '*' come from the arguments before the insert's value, which
// an argument array allows (the insert's numbers then count them). Widths stay below 1000.
bool TakeStarArguments(InsertFormat& field, const Inserts& inserts, int number) {
  if (field.star_width) {
    ULONG_PTR width = inserts.Get(number);
    if (width > 999) return false;
    field.width = std::to_string(width);
  }
  if (field.star_precision) {
    ULONG_PTR precision = inserts.Get(number + (field.star_width ? 1 : 0));
    if (precision > 999) return false;
    field.precision = std::to_string(precision);
  }
  return true;
}

std::u16string FormatString(const InsertFormat& field, std::u16string text) {
  if (!field.precision.empty()) text = text.substr(0, std::stoul(field.precision));
  size_t width = field.width.empty() ? 0 : std::stoul(field.width);
  if (text.size() < width) {
    std::u16string pad(width - text.size(), u' ');
    text = field.flags.find('-') != std::string::npos ? text + pad : pad + text;
  }
  return text;
}

// One insert with its field. `ansi`: the call is FormatMessageA, whose plain strings are ANSI.
std::u16string FormatInsert(const InsertFormat& field, ULONG_PTR value, bool ansi) {
  char c = field.conversion;
  if (c == 's' || c == 'S' || c == 'c' || c == 'C') {
    bool upper = c == 'S' || c == 'C';
    bool wide = field.length == "w" || field.length == "l" ? true : field.length == "h" ? false : ansi == upper;
    if (c == 'c' || c == 'C') {
      std::u16string one = wide ? std::u16string(1, static_cast<WCHAR>(value))
                                : winsim::internal::AnsiToWide(std::string(1, static_cast<char>(value)));
      return FormatString(field, one);
    }
    if (!value) return FormatString(field, u"(null)");
    if (wide) return FormatString(field, std::u16string(winsim::internal::WideView(reinterpret_cast<LPCWSTR>(value))));
    return FormatString(field, winsim::internal::AnsiToWide(reinterpret_cast<const char*>(value)));
  }
  bool wide_value = field.length == "ll" || field.length == "I64" || field.length == "I" || c == 'p';
  std::string format = "%" + field.flags + field.width + (field.precision.empty() ? "" : "." + field.precision) + "ll";
  format += c == 'p' ? 'X' : c;
  unsigned long long number = value;
  if (!wide_value) {
    bool is_signed = c == 'd' || c == 'i';
    number = is_signed ? static_cast<unsigned long long>(static_cast<long long>(static_cast<LONG>(value)))
                       : static_cast<DWORD>(value);
    if (field.length == "h") number = is_signed ? static_cast<unsigned long long>(static_cast<SHORT>(value)) : static_cast<WORD>(value);
  }
  if (c == 'p' && field.width.empty() && field.precision.empty()) format = "%016llX";
  char buffer[1100];  // widths and precisions have at most three digits
  std::snprintf(buffer, sizeof buffer, format.c_str(), number);
  return winsim::internal::Utf8ToUtf16(buffer);
}

bool IsDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }

// The insert number at `i` (after the '%'), one or two digits; advances past them.
int InsertNumber(std::u16string_view text, size_t& i) {
  int number = text[i++] - u'0';
  if (i < text.size() && IsDigit(text[i])) number = number * 10 + (text[i++] - u'0');
  return number;
}

int HighestInsert(std::u16string_view text) {
  int highest = 0;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'%') continue;
    size_t j = i + 1;
    if (IsDigit(text[j]) && text[j] != u'0') {
      highest = std::max(highest, InsertNumber(text, j));
      i = j - 1;
    } else {
      i = j;  // an escape such as %% or %n
    }
  }
  return highest;
}

// What "%" and a character other than a digit stand for: a hard line break, a carriage return,
// a tab, or else the character itself (%%, %!, %., "% ").
std::u16string_view Escape(const WCHAR& c) {
  switch (c) {
    case u'n': return u"\r\n";
    case u'r': return u"\r";
    case u't': return u"\t";
    default: return std::u16string_view(&c, 1);
  }
}

// Fills in the message; 0 or the error of the call.
DWORD Expand(std::u16string_view text, DWORD flags, Inserts& inserts, bool ansi, std::u16string& out) {
  bool ignore_inserts = flags & FORMAT_MESSAGE_IGNORE_INSERTS;
  bool join_lines = (flags & FORMAT_MESSAGE_MAX_WIDTH_MASK) != 0;
  if (!ignore_inserts) {
    int highest = HighestInsert(text);
    if (highest && !inserts.present()) return ERROR_INVALID_PARAMETER;
    inserts.Prepare(highest);
  }
  for (size_t i = 0; i < text.size();) {
    WCHAR c = text[i];
    if (c == u'\r' || c == u'\n') {
      // A line break of the text itself; once a width is given only %n breaks a line.
      size_t length = c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1;
      out += join_lines ? std::u16string_view(u" ") : text.substr(i, length);
      i += length;
      continue;
    }
    if (c != u'%') {
      out += c;
      ++i;
      continue;
    }
    size_t start = i++;
    if (i >= text.size()) break;
    WCHAR e = text[i];
    if (e == u'0') return 0;  // ends the message without its trailing line break
    if (!IsDigit(e)) {
      out += Escape(e);
      ++i;
      continue;
    }
    int number = InsertNumber(text, i);
    InsertFormat field;
    if (i < text.size() && text[i] == u'!') {
      size_t close = text.find(u'!', i + 1);
      if (close == std::u16string_view::npos) return ERROR_INVALID_PARAMETER;
      if (!ignore_inserts && !ParseInsertFormat(text.substr(i + 1, close - i - 1), field)) return ERROR_INVALID_PARAMETER;
      i = close + 1;
    }
    if (ignore_inserts) {
      out += text.substr(start, i - start);
      continue;
    }
    if (field.star_arguments && (!(flags & FORMAT_MESSAGE_ARGUMENT_ARRAY) || !TakeStarArguments(field, inserts, number))) {
      return ERROR_INVALID_PARAMETER;
    }
    out += FormatInsert(field, inserts.Get(number + field.star_arguments), ansi);
  }
  return 0;
}

// The message text the flags name; 0 or the error of the call.
DWORD MessageText(DWORD flags, LPCVOID source, DWORD id, DWORD language, bool ansi, std::u16string& text) {
  if (flags & FORMAT_MESSAGE_FROM_STRING) {
    if (!source) return ERROR_INVALID_PARAMETER;
    text = ansi ? winsim::internal::AnsiToWide(static_cast<const char*>(source))
                : std::u16string(winsim::internal::WideView(static_cast<LPCWSTR>(source)));
    return 0;
  }
  if (!(flags & (FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_FROM_HMODULE))) return ERROR_INVALID_PARAMETER;
  // Libraries of this system carry no message tables: a module search finds nothing.
  if ((flags & FORMAT_MESSAGE_FROM_HMODULE) && !(flags & FORMAT_MESSAGE_FROM_SYSTEM)) {
    return ERROR_RESOURCE_TYPE_NOT_FOUND;
  }
  // The system's texts are English: a neutral request, or any English one, finds them.
  if (language != 0 && PRIMARYLANGID(language) != LANG_ENGLISH && PRIMARYLANGID(language) != LANG_NEUTRAL) {
    return ERROR_RESOURCE_LANG_NOT_FOUND;
  }
  auto system = winsim::internal::SystemMessageText(id);
  if (system.empty()) return ERROR_MR_MID_NOT_FOUND;
  text = system;
  return 0;
}

// The longest message, in bytes, the call allocates a buffer for.
constexpr size_t kMaxAllocatedMessage = 128 * 1024;

// The block FORMAT_MESSAGE_ALLOCATE_BUFFER hands out, zeroed; the caller releases it with
// LocalFree.
void* AllocateMessageBlock(size_t bytes) { return LocalAlloc(LPTR, bytes); }

// Delivers `units` (with room for its terminator) into the caller's buffer or a new block the
// caller frees with LocalFree. Returns false with the last error set.
template <class Char>
bool Deliver(DWORD flags, const std::basic_string<Char>& units, Char* buffer, DWORD size) {
  if (!buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    if (units.size() * sizeof(Char) > kMaxAllocatedMessage) {
      SetLastError(ERROR_MORE_DATA);
      return false;
    }
    size_t count = std::max<size_t>(size, units.size() + 1);
    auto* block = static_cast<Char*>(AllocateMessageBlock(count * sizeof(Char)));
    if (!block) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return false;
    }
    std::memcpy(block, units.data(), units.size() * sizeof(Char));
    std::memcpy(reinterpret_cast<void*>(buffer), &block, sizeof block);
    return true;
  }
  if (units.size() + 1 > size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  std::memcpy(buffer, units.data(), units.size() * sizeof(Char));
  buffer[units.size()] = Char{};
  return true;
}

DWORD Format(DWORD flags, LPCVOID source, DWORD id, DWORD language, va_list* arguments, bool ansi, std::u16string& out) {
  std::u16string text;
  DWORD error = MessageText(flags, source, id, language, ansi, text);
  if (!error) {
    Inserts inserts(flags, arguments);
    error = Expand(text, flags, inserts, ansi, out);
  }
  if (error) SetLastError(error);
  return error;
}

}  // namespace

WINSIM_API DWORD WINAPI FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                                       LPWSTR lpBuffer, DWORD nSize, va_list* Arguments) {
  if (winsim::internal::FailNow("FormatMessageW")) return 0;
  std::u16string out;
  if (Format(dwFlags, lpSource, dwMessageId, dwLanguageId, Arguments, false, out)) return 0;
  return Deliver(dwFlags, out, lpBuffer, nSize) ? static_cast<DWORD>(out.size()) : 0;
}

WINSIM_API DWORD WINAPI FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                                       LPSTR lpBuffer, DWORD nSize, va_list* Arguments) {
  if (winsim::internal::FailNow("FormatMessageA")) return 0;
  std::u16string out;
  if (Format(dwFlags, lpSource, dwMessageId, dwLanguageId, Arguments, true, out)) return 0;
  std::string ansi = winsim::internal::WideToAnsi(out);
  return Deliver(dwFlags, ansi, lpBuffer, nSize) ? static_cast<DWORD>(ansi.size()) : 0;
}
