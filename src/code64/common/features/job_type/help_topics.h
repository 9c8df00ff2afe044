// The help topic of a help context id, for the property sheets' context help.
#pragma once

#include <cstdint>

namespace zema {

// The topic path of the first row of the help-topic table whose id equals `id` in its low 16
// bits; null for an id without a row (id 0 ends the table and is never found).
const char16_t* PageGetHelpTopic(std::uint64_t id);

}  // namespace zema
