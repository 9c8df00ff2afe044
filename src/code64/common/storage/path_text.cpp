#include "storage/path_text.h"

namespace zema {

bool PathAppendAll(char16_t* buffer, int size, std::initializer_list<const char16_t*> parts) {
  if (!buffer || size <= 0) return false;
  int length = lstrlenW(buffer);
  for (const char16_t* part : parts) {
    const int add = part ? lstrlenW(part) : 0;
    if (length + add + 1 > size) {
      buffer[0] = u'\0';
      return false;
    }
    for (int i = 0; i < add; ++i) buffer[length + i] = part[i];
    length += add;
    buffer[length] = u'\0';
  }
  return true;
}

bool PathCopyFits(char16_t* buffer, int size, const char16_t* text) {
  if (!buffer || size <= 0) return false;
  buffer[0] = u'\0';
  return PathAppendAll(buffer, size, {text});
}

bool PathStartsWith(const char16_t* text, const char16_t* prefix) {
  if (!text || !prefix) return false;
  for (; *prefix; ++text, ++prefix) {
    auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    if (!*text || fold(*text) != fold(*prefix)) return false;
  }
  return true;
}

bool PathIsAbsolute(const char16_t* path) { return path && path[0] && path[1] == u':'; }

bool PathCutAfterLastSeparator(char16_t* path) {
  if (!path) return false;
  int cut = -1;
  for (int i = 0; path[i]; ++i)
    if (path[i] == u'\\') cut = i;
  if (cut < 0) return false;
  path[cut + 1] = u'\0';
  return true;
}

bool PathStaysInside(const char16_t* path) {
  if (!path || path[0] == u'\\' || path[0] == u'/' || PathIsAbsolute(path)) return false;
  const char16_t* part = path;
  for (const char16_t* c = path;; ++c) {
    if (*c == u':') return false;
    if (*c == u'\\' || *c == u'/' || *c == u'\0') {
      if (c - part == 2 && part[0] == u'.' && part[1] == u'.') return false;
      if (!*c) return true;
      part = c + 1;
    }
  }
}

namespace {

char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// The component's base name (up to its first dot) is one of the system's device names, which
// open the device instead of a file in any folder.
bool IsDeviceName(const char16_t* part, int length) {
  int base = 0;
  while (base < length && part[base] != u'.') ++base;
  while (base > 0 && part[base - 1] == u' ') --base;  // "CON .ini" is the device too
  char16_t name[8] = {};
  if (base == 0 || base > 7) return false;
  for (int i = 0; i < base; ++i) name[i] = AsciiUpper(part[i]);
  static constexpr const char16_t* kNames[] = {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"};
  for (const char16_t* device : kNames)
    if (lstrcmpW(name, device) == 0) return true;
  // The numbered ports take the superscript digits one to three as well as 0-9.
  const char16_t digit = name[3];
  const bool numbered =
      base == 4 && ((digit >= u'0' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2' || digit == u'\u00B3');
  return numbered && ((name[0] == u'C' && name[1] == u'O' && name[2] == u'M') ||
                      (name[0] == u'L' && name[1] == u'P' && name[2] == u'T'));
}

bool IsPlainComponent(const char16_t* part, int length) {
  if (length == 0) return false;
  if (part[length - 1] == u'.' || part[length - 1] == u' ') return false;  // also "." and ".."
  return !IsDeviceName(part, length);
}

}  // namespace

// One component the plain-local-file check would take: a device name ("NUL", "com1.zsd") opens
// the device in whatever folder it is joined to, and a trailing dot or space ("." and ".."
// among them) names another file than the one written.
bool PathIsBareName(const char16_t* name) {
  if (!name || !*name) return false;
  int length = 0;
  for (const char16_t* c = name; *c; ++c, ++length)
    if (*c == u'\\' || *c == u'/' || *c == u':') return false;
  return IsPlainComponent(name, length);
}

bool PathIsPlainLocalFile(const char16_t* path) {
  if (!path) return false;
  const char16_t drive = AsciiUpper(path[0]);
  if (drive < u'A' || drive > u'Z' || path[1] != u':' || path[2] != u'\\') return false;
  const char16_t* part = path + 3;
  for (const char16_t* c = part;; ++c) {
    if (c - path >= MAX_PATH) return false;
    const char16_t ch = *c;
    if (ch == u'\\' || ch == u'\0') {
      if (!IsPlainComponent(part, static_cast<int>(c - part))) return false;
      if (ch == u'\0') return true;
      part = c + 1;
      continue;
    }
    if (ch < 0x20 || ch == u':' || ch == u'/' || ch == u'*' || ch == u'?' || ch == u'"' || ch == u'<' || ch == u'>' ||
        ch == u'|')
      return false;
  }
}

}  // namespace zema
