// The process environment of Windows variables: names compared without regard to case, seeded
// from the machine profile and seeded again whenever the process moves to another machine (or
// the profile of its machine is read again).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace winsim::files {

std::optional<std::u16string> EnvironmentValue(std::u16string_view name);

// Replaces each %name% of a defined variable by its value; anything else stays as written.
std::u16string ExpandEnvironment(std::u16string_view text);

}  // namespace winsim::files
