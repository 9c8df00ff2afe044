#include "storage/ini_memory.h"

#include <cstring>
#include <vector>

#include "system/memory.h"
#include "system/services.h"
#include "storage/folders.h"

namespace zema {
namespace {

constexpr int kIniNameBytes = 522;
constexpr int kIniNumberChars = 11;

// A section or key name in the ANSI code page; a name whose bytes do not fit is refused, so
// that a cut name never matches a shorter one.
struct AnsiName {
  explicit AnsiName(const char16_t* name) {
    if (!name) return;
    SysWideToAnsi(bytes, name, kIniNameBytes);
    ok = bytes[kIniNameBytes - 1] == '\0';
    length = ok ? std::strlen(bytes) : 0;
  }
  char bytes[kIniNameBytes + 1] = {};
  std::size_t length = 0;
  bool ok = false;
};

std::uint8_t Fold(std::uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<std::uint8_t>(c + 32) : c; }

// The name's bytes at `text`, without regard to ASCII case; stops at the block's zero.
bool MatchesAt(const std::uint8_t* text, const AnsiName& name) {
  for (std::size_t i = 0; i < name.length; ++i)
    if (text[i] == 0 || Fold(text[i]) != Fold(static_cast<std::uint8_t>(name.bytes[i]))) return false;
  return true;
}

bool IsSectionEnd(const std::uint8_t* line) { return *line == '[' || *line == 0; }

std::uint32_t StoreDefault(const char16_t* fallback, char16_t* out, int size) {
  if (!out || size < 1) return 0;
  std::memset(out, 0, static_cast<std::size_t>(size) * sizeof(char16_t));
  if (fallback) lstrcpynW(out, fallback, size);
  return static_cast<std::uint32_t>(lstrlenW(out));
}

// The ANSI form of `text` (empty for null) without its terminator, or false when it cannot
// be converted.
bool ToAnsi(const char16_t* text, std::vector<char>& ansi) {
  ansi.clear();
  if (!text || !*text) return true;
  const int needed = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return false;
  ansi.resize(static_cast<std::size_t>(needed));
  WideCharToMultiByte(CP_ACP, 0, text, -1, ansi.data(), needed, nullptr, nullptr);
  ansi.pop_back();
  return true;
}

}  // namespace

const std::uint8_t* IniMemNextLine(const std::uint8_t* line) {
  if (!line) return line;
  while (*line && *line != '\n') ++line;
  return *line ? line + 1 : line;
}

std::uint8_t* IniMemLoad(const char16_t* path) {
  if (!path || !path[0] || path[1] != u':') return nullptr;
  // Only read: a missing file is an empty settings file, never a reason to create one.
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) return nullptr;
    return static_cast<std::uint8_t*>(MemAllocZero(1));
  }
  LARGE_INTEGER size{};
  std::uint8_t* block = nullptr;
  // The format counts in 32 bits; a larger file is refused rather than read in part.
  if (GetFileSizeEx(file, &size) && size.QuadPart >= 0 && size.QuadPart <= 0x7FFFFFFFLL) {
    const auto bytes = static_cast<DWORD>(size.QuadPart);
    block = static_cast<std::uint8_t*>(MemAllocZero(static_cast<std::size_t>(bytes) + 1));
    // A file that shrank or could not be read whole is refused, never taken in part.
    if (block && PathReadFileBytes(file, block, bytes) != static_cast<int>(bytes)) {
      MemFree(block);
      block = nullptr;
    }
  }
  CloseHandle(file);
  return block;
}

int IniMemFree(std::uint8_t* block) {
  MemFree(block);
  return 1;
}

const std::uint8_t* IniMemFindSection(const char16_t* section, const std::uint8_t* block) {
  if (!block) return nullptr;
  const AnsiName name(section);
  if (!name.ok) return nullptr;
  for (const std::uint8_t* line = block; *line; line = IniMemNextLine(line)) {
    if (*line != '[' || !MatchesAt(line + 1, name) || line[1 + name.length] != ']') continue;
    return IniMemNextLine(line + 1 + name.length);
  }
  return nullptr;
}

std::uint32_t IniMemReadString(const char16_t* key, const char16_t* fallback, char16_t* out, int size,
                               const std::uint8_t* body, std::uint32_t* position) {
  if (!body) {
    if (position) *position = 0;
    return StoreDefault(fallback, out, size);
  }
  const AnsiName name(key);
  if (!position || !out || size < 1 || !name.ok) return StoreDefault(fallback, out, size);

  const std::uint8_t* start = body + *position;
  const std::uint8_t* line = start;
  bool wrapped = false;
  for (;;) {
    if (IsSectionEnd(line)) {
      if (wrapped) {
        *position = 0;
        return StoreDefault(fallback, out, size);
      }
      wrapped = true;
      line = body;
      continue;
    }
    if (wrapped && line == start) return StoreDefault(fallback, out, size);
    if (MatchesAt(line, name) && line[name.length] == '=') break;
    line = IniMemNextLine(line);
  }

  std::vector<char> value(static_cast<std::size_t>(size), '\0');
  const std::uint8_t* text = line + name.length + 1;
  std::uint32_t count = 0;
  while (count + 1 < static_cast<std::uint32_t>(size) && text[count] && text[count] != '\r' && text[count] != '\n')
    ++count;
  std::memcpy(value.data(), text, count);
  SysAnsiToWide(out, value.data(), size);
  *position = static_cast<std::uint32_t>(IniMemNextLine(line) - body);
  return count;
}

std::int32_t IniMemReadInt(const char16_t* key, std::int32_t fallback, const std::uint8_t* body,
                           std::uint32_t* position) {
  char16_t text[kIniNumberChars] = {};
  if (IniMemReadString(key, u"", text, kIniNumberChars, body, position) == 0) return fallback;
  const char16_t* c = text;
  while (*c == u' ' || *c == u'\t') ++c;
  bool negative = false;
  if (*c == u'-' || *c == u'+') negative = *c++ == u'-';
  std::int64_t number = 0;  // at most ten digits: no overflow here
  for (; *c >= u'0' && *c <= u'9'; ++c) number = number * 10 + (*c - u'0');
  return static_cast<std::int32_t>(negative ? -number : number);
}

int IniMemAppendKey(std::uint32_t* end, const char16_t* key, const char16_t* value, std::uint8_t* block,
                    std::uint32_t capacity) {
  if (!end || !key || !value || !block) return 0;
  if (!*key) return 1;
  std::vector<char> ansi_key, ansi_value;
  if (!ToAnsi(key, ansi_key) || !ToAnsi(value, ansi_value)) return 0;
  const std::size_t line = ansi_key.size() + 1 + ansi_value.size() + 2;
  if (*end >= capacity || line >= capacity - *end) return 0;  // keep the terminating zero
  std::uint8_t* at = block + *end;
  std::memcpy(at, ansi_key.data(), ansi_key.size());
  at += ansi_key.size();
  *at++ = '=';
  if (!ansi_value.empty()) std::memcpy(at, ansi_value.data(), ansi_value.size());
  at += ansi_value.size();
  *at++ = '\r';
  *at++ = '\n';
  *at = 0;
  *end = static_cast<std::uint32_t>(at - block);
  return 1;
}

}  // namespace zema
