// Name patterns of folder listings: '*' any run, '?' one character, compared without regard to
// case, with the old rules Windows keeps: "*.*" matches every name (even one without a dot), a
// pattern ending in ".*" also matches the name without that extension, and one ending in "."
// matches names without an extension.
#pragma once

#include <string_view>

namespace winsim::files {

bool WildcardMatch(std::u16string_view pattern, std::u16string_view name);

}  // namespace winsim::files
