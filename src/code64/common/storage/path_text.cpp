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

bool PathIsBareName(const char16_t* name) {
  if (!name || !*name) return false;
  for (const char16_t* c = name; *c; ++c)
    if (*c == u'\\' || *c == u'/' || *c == u':') return false;
  return lstrcmpW(name, u".") != 0 && lstrcmpW(name, u"..") != 0;
}

}  // namespace zema
