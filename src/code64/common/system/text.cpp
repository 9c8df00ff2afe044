// Text conversion between the machine's ANSI code page and UTF-16 with the truncation rules the
// fixed-width fields of the settings rely on.
#include <cstring>
#include <string>
#include <vector>

#include "system/services.h"

namespace zema {
namespace {

// The bytes of `text` that hold whole characters: a text cut at a byte limit may end in the
// lead byte of a double-byte character whose trail byte was cut off, and that byte is left out
// rather than converted to a replacement character.
int WholeCharacterBytes(const char* text, int length) {
  int at = 0;
  while (at < length) {
    const auto byte = static_cast<BYTE>(text[at]);
    const int width = byte >= 0x80 && IsDBCSLeadByte(byte) ? 2 : 1;
    if (at + width > length) break;
    at += width;
  }
  return at;
}

// The UTF-16 units of the whole characters of `text` (without a terminator).
std::u16string WholeToWide(const char* text, int length) {
  const int bytes = WholeCharacterBytes(text, length);
  if (bytes <= 0) return {};
  const int needed = MultiByteToWideChar(CP_ACP, 0, text, bytes, nullptr, 0);
  if (needed <= 0) return {};
  std::u16string wide(static_cast<std::size_t>(needed), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text, bytes, reinterpret_cast<LPWSTR>(wide.data()), needed);
  return wide;
}

}  // namespace

char16_t* SysAnsiToWide(char16_t* buffer, const char* text, int size) {
  if (!buffer || !text) return buffer;
  const int length = lstrlenA(text);
  if (size < 1) size = length + 1;
  const std::u16string wide = WholeToWide(text, length);
  const int count = static_cast<int>(wide.size()) < size - 1 ? static_cast<int>(wide.size()) : size - 1;
  std::memcpy(buffer, wide.data(), count * sizeof(char16_t));
  buffer[count] = u'\0';
  return buffer;
}

bool SysFitsAnsi(const char16_t* text) {
  if (!text) return true;
  BOOL replaced = FALSE;
  const int needed = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, -1, nullptr, 0, nullptr, &replaced);
  return needed > 0 && !replaced;
}

char* SysWideToAnsi(char* buffer, const char16_t* text, int size) {
  if (!buffer || !text) return buffer;
  const int length = lstrlenW(text);
  if (size <= 0) size = length + 1;
  std::memset(buffer, 0, size);
  // No ANSI code page takes more than three bytes for a UTF-16 unit, so a text of an item's
  // length converts in one call on the stack.
  char local[3 * 1026];
  std::vector<char> heap;
  char* ansi = local;
  int needed = 0;
  if (length < static_cast<int>(sizeof local / 3)) {
    needed = WideCharToMultiByte(CP_ACP, 0, text, -1, local, static_cast<int>(sizeof local), nullptr, nullptr);
  } else {
    needed = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (needed > 0) {
      heap.resize(needed);
      ansi = heap.data();
      WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, needed, nullptr, nullptr);
    }
  }
  if (needed <= 0) return buffer;
  // Cut at a character boundary: a double-byte character either fits whole or is left out. No
  // byte below 0x80 opens one.
  int kept = needed <= size ? needed : 0;
  while (kept < needed) {
    const auto byte = static_cast<BYTE>(ansi[kept]);
    const int width = byte >= 0x80 && IsDBCSLeadByte(byte) && kept + 1 < needed ? 2 : 1;
    if (kept + width > size) break;
    kept += width;
  }
  std::memcpy(buffer, ansi, kept);
  return buffer;
}

std::u16string SysAnsiToWideText(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  return WholeToWide(text.data(), static_cast<int>(text.size()));
}

std::u16string_view SysWideView(const char16_t* text) {
  return text ? std::u16string_view(text, static_cast<std::size_t>(lstrlenW(text))) : std::u16string_view();
}

bool SysEqualNoCase(std::u16string_view a, std::u16string_view b) {
  // CharUpperW turns one character held in the low word of its argument.
  auto upper = [](char16_t c) {
    return static_cast<char16_t>(reinterpret_cast<UINT_PTR>(CharUpperW(reinterpret_cast<LPWSTR>(static_cast<UINT_PTR>(c)))));
  };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

}  // namespace zema
