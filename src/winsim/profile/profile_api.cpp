// The private-profile calls. Both forms work in UTF-16 on the file's document; the ANSI form
// converts its arguments from, and its answers to, the machine code page, and measures its
// buffer in bytes.
#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "internal/codepage.h"
#include "internal/faults.h"
#include "internal/unicode.h"
#include "profile/profile_file.h"
#include "winsim/errors.h"
#include "winsim/profile.h"

namespace {

using winsim::internal::IniDocument;

constexpr size_t kMaxValueChars = IniDocument::kMaxValueChars;

// What a string query answers: one value, or a list of names (sections or keys).
struct Answer {
  bool list = false;
  std::u16string value;
  std::vector<std::u16string> items;
};

std::u16string StripQuotes(std::u16string value) {
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

Answer QueryString(const WCHAR* app, const WCHAR* key, const WCHAR* fallback, const WCHAR* file) {
  using winsim::internal::WideView;
  const auto doc = winsim::internal::LoadProfile(file);
  Answer answer;
  if (!app || !key) {
    answer.list = true;
    answer.items = app ? doc->KeyNames(WideView(app)) : doc->SectionNames();
    return answer;
  }
  // The value is read in place: only what is answered is copied.
  bool too_long = false;
  const std::u16string* value = doc->ValueOf(WideView(app), WideView(key), too_long);
  if (too_long) SetLastError(ERROR_INVALID_DATA);
  if (value) {
    answer.value = StripQuotes(*value);
  } else {
    // Only spaces are cut from the end of a default; tabs and leading spaces stay.
    answer.value = WideView(fallback);
    while (!answer.value.empty() && answer.value.back() == u' ') answer.value.pop_back();
  }
  return answer;
}

// Decimal digits after an optional sign; anything after them is ignored and a value with no
// digits is 0. The arithmetic wraps as a 32-bit number, and a negative number comes back as
// its two's complement.
UINT ParseProfileInt(std::u16string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  UINT number = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) number = number * 10u + (text[i] - u'0');
  return negative ? 0u - number : number;
}

UINT QueryInt(const WCHAR* app, const WCHAR* key, INT fallback, const WCHAR* file) {
  using winsim::internal::WideView;
  if (!app || !key) return static_cast<UINT>(fallback);
  const auto doc = winsim::internal::LoadProfile(file);
  // A key with an empty value answers the default, like a missing one.
  bool too_long = false;
  const std::u16string* value = doc->ValueOf(WideView(app), WideView(key), too_long);
  if (too_long) SetLastError(ERROR_INVALID_DATA);
  if (!value || value->empty()) return static_cast<UINT>(fallback);
  return ParseProfileInt(StripQuotes(*value));
}

// The longest prefix of `text` within `room` units. A double-byte character is never cut in
// half, so an ANSI answer can stop one byte short of the room it had.
size_t Fit(std::u16string_view text, size_t room) { return std::min(text.size(), room); }
size_t Fit(std::string_view text, size_t room) {
  size_t i = 0;
  while (i < text.size()) {
    size_t width = winsim::internal::IsLeadByte(CP_ACP, static_cast<BYTE>(text[i])) && i + 1 < text.size() ? 2 : 1;
    if (i + width > room) break;
    i += width;
  }
  return i;
}

// A value: cut to size-1 units when longer, always NUL-terminated; answers the units copied.
template <class Char>
DWORD CopyValue(Char* out, DWORD size, std::basic_string_view<Char> value) {
  if (!out || size == 0) return 0;
  size_t count = Fit(value, size - 1);
  value.copy(out, count);
  out[count] = 0;
  return static_cast<DWORD>(count);
}

// A list: each item NUL-terminated and one more NUL at the end. When it does not fit, what fits
// of it in size-2 units is kept, followed by both terminators, and the answer is that count.
// The items are added in order, each from parts written one after another, once their whole
// length (`total`, terminators not counted) is known.
template <class Char>
class ListWriter {
 public:
  using View = std::basic_string_view<Char>;
  ListWriter(Char* out, DWORD size, size_t total)
      : out_(size ? out : nullptr), size_(size), total_(total), fits_(total + 1 <= size),
        room_(fits_ ? total : (size >= 2 ? size - 2 : 0)) {}

  void Add(std::initializer_list<View> parts) {
    if (!out_ || cut_) return;
    size_t length = 0;
    for (View part : parts) length += part.size();
    if (at_ + length + 1 <= room_) {
      for (View part : parts) at_ += part.copy(out_ + at_, part.size());
      out_[at_++] = 0;
      return;
    }
    // The item that does not fit: its longest prefix that does, and nothing after it.
    std::basic_string<Char> item;
    for (View part : parts) item += part;
    at_ += View(item).copy(out_ + at_, Fit(View(item), room_ - at_));
    cut_ = true;
  }

  DWORD Finish() {
    if (!out_) return 0;
    out_[at_] = 0;
    if (!fits_ && at_ + 1 < size_) out_[at_ + 1] = 0;
    if (fits_ && total_ == 0 && size_ >= 2) out_[1] = 0;
    return static_cast<DWORD>(at_);
  }

 private:
  Char* out_;
  DWORD size_;
  size_t total_;
  bool fits_;
  size_t room_;
  size_t at_ = 0;
  bool cut_ = false;
};

template <class Char>
DWORD CopyList(Char* out, DWORD size, const std::vector<std::basic_string<Char>>& items) {
  size_t total = 0;
  for (const auto& item : items) total += item.size() + 1;
  ListWriter<Char> list(out, size, total);
  for (const auto& item : items) list.Add({item});
  return list.Finish();
}

DWORD CopyAnswer(const Answer& answer, LPWSTR out, DWORD size) {
  return answer.list ? CopyList<char16_t>(out, size, answer.items)
                     : CopyValue<char16_t>(out, size, answer.value);
}

DWORD CopyAnswer(const Answer& answer, LPSTR out, DWORD size) {
  using winsim::internal::WideToAnsi;
  if (!answer.list) return CopyValue<char>(out, size, WideToAnsi(answer.value));
  std::vector<std::string> items;
  for (const auto& item : answer.items) items.push_back(WideToAnsi(item));
  return CopyList<char>(out, size, items);
}

// An ANSI argument in UTF-16; a null one stays null.
class WideArg {
 public:
  explicit WideArg(LPCSTR text) {
    if (text) text_ = winsim::internal::AnsiToWide(text);
  }
  const WCHAR* get() const { return text_ ? text_->c_str() : nullptr; }

 private:
  std::optional<std::u16string> text_;
};

// The strings of a NUL-separated list that ends with an empty string.
template <class Char>
std::vector<std::basic_string<Char>> SplitMultiString(const Char* text) {
  std::vector<std::basic_string<Char>> items;
  while (*text) {
    std::basic_string<Char> item(text);
    text += item.size() + 1;
    items.push_back(std::move(item));
  }
  return items;
}

BOOL WriteString(const WCHAR* app, const WCHAR* key, const WCHAR* value, const WCHAR* file) {
  using winsim::internal::WideView;
  // A call without a section only asks for the cached file to be flushed (every change is on
  // disk already); Windows answers such a call with FALSE.
  if (!app) return FALSE;
  if (key && value && WideView(value).size() > kMaxValueChars) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return winsim::internal::EditProfile(file, WideView(app), [&](IniDocument& doc) {
    if (!key) return doc.DeleteSection(WideView(app));
    if (!value) return doc.DeleteKey(WideView(app), WideView(key));
    return doc.SetValue(WideView(app), WideView(key), WideView(value));
  });
}

BOOL WriteSection(const WCHAR* app, const std::optional<std::vector<std::u16string>>& entries, const WCHAR* file) {
  using winsim::internal::WideView;
  if (!app) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (entries) {
    for (const auto& entry : *entries) {
      // The limit is the value's, as for a key written alone: the line's "key=" does not count.
      const size_t equals = entry.find(u'=');
      const size_t value_chars = equals == std::u16string::npos ? entry.size() : entry.size() - equals - 1;
      if (value_chars > kMaxValueChars) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
    }
  }
  return winsim::internal::EditProfile(file, WideView(app), [&](IniDocument& doc) {
    return entries ? doc.ReplaceSection(WideView(app), *entries) : doc.DeleteSection(WideView(app));
  });
}

std::optional<std::vector<std::u16string>> SectionEntries(LPCWSTR text) {
  if (!text) return std::nullopt;
  return SplitMultiString(text);
}

std::optional<std::vector<std::u16string>> SectionEntries(LPCSTR text) {
  if (!text) return std::nullopt;
  std::vector<std::u16string> entries;
  for (const auto& entry : SplitMultiString(text)) entries.push_back(winsim::internal::AnsiToWide(entry));
  return entries;
}

Answer SectionAnswer(const WCHAR* app, const WCHAR* file) {
  Answer answer;
  answer.list = true;
  if (app) answer.items = winsim::internal::LoadProfile(file)->SectionEntries(winsim::internal::WideView(app));
  return answer;
}

// A section's entries for a UTF-16 caller, written from the document without a copy of each: the
// driver reads its whole settings section this way at every open.
DWORD CopySectionEntries(const WCHAR* app, const WCHAR* file, LPWSTR out, DWORD size) {
  using winsim::internal::WideView;
  const auto doc = app ? winsim::internal::LoadProfile(file) : nullptr;
  size_t total = 0;
  if (doc)
    doc->VisitSectionEntries(WideView(app), [&](std::u16string_view name, const std::u16string* value) {
      total += name.size() + (value ? 1 + value->size() : 0) + 1;
    });
  ListWriter<char16_t> list(out, size, total);
  if (doc)
    doc->VisitSectionEntries(WideView(app), [&](std::u16string_view name, const std::u16string* value) {
      if (value) list.Add({name, u"=", *value});
      else list.Add({name});
    });
  return list.Finish();
}

Answer SectionNamesAnswer(const WCHAR* file) { return QueryString(nullptr, nullptr, nullptr, file); }

constexpr WCHAR kWinIni[] = u"win.ini";

}  // namespace

WINSIM_BEGIN_C

DWORD WINAPI GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                                      LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName) {
  return CopyAnswer(QueryString(lpAppName, lpKeyName, lpDefault, lpFileName), lpReturnedString, nSize);
}

DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                      LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
  WideArg app(lpAppName), key(lpKeyName), fallback(lpDefault), file(lpFileName);
  return CopyAnswer(QueryString(app.get(), key.get(), fallback.get(), file.get()), lpReturnedString, nSize);
}

UINT WINAPI GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName) {
  return QueryInt(lpAppName, lpKeyName, nDefault, lpFileName);
}

UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
  WideArg app(lpAppName), key(lpKeyName), file(lpFileName);
  return QueryInt(app.get(), key.get(), nDefault, file.get());
}

DWORD WINAPI GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName) {
  return CopySectionEntries(lpAppName, lpFileName, lpReturnedString, nSize);
}

DWORD WINAPI GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
  WideArg app(lpAppName), file(lpFileName);
  return CopyAnswer(SectionAnswer(app.get(), file.get()), lpReturnedString, nSize);
}

DWORD WINAPI GetPrivateProfileSectionNamesW(LPWSTR lpszReturnBuffer, DWORD nSize, LPCWSTR lpFileName) {
  return CopyAnswer(SectionNamesAnswer(lpFileName), lpszReturnBuffer, nSize);
}

DWORD WINAPI GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName) {
  WideArg file(lpFileName);
  return CopyAnswer(SectionNamesAnswer(file.get()), lpszReturnBuffer, nSize);
}

BOOL WINAPI WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString, LPCWSTR lpFileName) {
  if (winsim::internal::FailNow("WritePrivateProfileStringW")) return FALSE;
  return WriteString(lpAppName, lpKeyName, lpString, lpFileName);
}

BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName) {
  if (winsim::internal::FailNow("WritePrivateProfileStringA")) return FALSE;
  WideArg app(lpAppName), key(lpKeyName), value(lpString), file(lpFileName);
  return WriteString(app.get(), key.get(), value.get(), file.get());
}

BOOL WINAPI WritePrivateProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString, LPCWSTR lpFileName) {
  if (winsim::internal::FailNow("WritePrivateProfileSectionW")) return FALSE;
  return WriteSection(lpAppName, SectionEntries(lpString), lpFileName);
}

BOOL WINAPI WritePrivateProfileSectionA(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName) {
  if (winsim::internal::FailNow("WritePrivateProfileSectionA")) return FALSE;
  WideArg app(lpAppName), file(lpFileName);
  return WriteSection(app.get(), SectionEntries(lpString), file.get());
}

DWORD WINAPI GetProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault, LPWSTR lpReturnedString,
                               DWORD nSize) {
  return CopyAnswer(QueryString(lpAppName, lpKeyName, lpDefault, kWinIni), lpReturnedString, nSize);
}

DWORD WINAPI GetProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize) {
  WideArg app(lpAppName), key(lpKeyName), fallback(lpDefault);
  return CopyAnswer(QueryString(app.get(), key.get(), fallback.get(), kWinIni), lpReturnedString, nSize);
}

UINT WINAPI GetProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault) {
  return QueryInt(lpAppName, lpKeyName, nDefault, kWinIni);
}

UINT WINAPI GetProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault) {
  WideArg app(lpAppName), key(lpKeyName);
  return QueryInt(app.get(), key.get(), nDefault, kWinIni);
}

BOOL WINAPI WriteProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString) {
  if (winsim::internal::FailNow("WriteProfileStringW")) return FALSE;
  return WriteString(lpAppName, lpKeyName, lpString, kWinIni);
}

BOOL WINAPI WriteProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString) {
  if (winsim::internal::FailNow("WriteProfileStringA")) return FALSE;
  WideArg app(lpAppName), key(lpKeyName), value(lpString);
  return WriteString(app.get(), key.get(), value.get(), kWinIni);
}

WINSIM_END_C
