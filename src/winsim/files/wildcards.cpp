/*
 * Matches a name against a listing pattern. A plain glob is tried first, and only when it fails
 * are the endings ".*" and "." cut off for a second try.
 */
#include "files/wildcards.h"


#include "internal/unicode.h"

namespace winsim::files {
namespace {

// Iterative glob with one backtrack point: linear in practice, never exponential.
bool Glob(std::u16string_view pattern, std::u16string_view name) {
  size_t p = 0, n = 0;
  size_t star = std::u16string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || internal::UpperChar(pattern[p]) == internal::UpperChar(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      // The star first takes nothing; each later mismatch returns here with its run one character
      // longer. For "*ab" and "aab" it ends up holding the first "a".
      resume = n;
    } else if (star != std::u16string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

}  // namespace

bool WildcardMatch(std::u16string_view pattern, std::u16string_view name) {
  if (pattern == u"*.*") return true;
  if (Glob(pattern, name)) return true;
  // Lets "file.*" match "file", which has no dot for the glob to meet.
  if (pattern.size() >= 2 && pattern.ends_with(u".*")) return Glob(pattern.substr(0, pattern.size() - 2), name);
  if (pattern.size() >= 2 && pattern.back() == u'.' && name.find(u'.') == std::u16string_view::npos)
    return Glob(pattern.substr(0, pattern.size() - 1), name);
  return false;
}

}  // namespace winsim::files
