// The job settings one device instance hands to the next when GDI resets the device in the
// middle of a document: the job-code and authentication texts go from context to context, and a
// devmode that describes the same job keeps the old job's settings with the new page's fields.
#pragma once

#include <cstdint>

namespace zema {
struct DriverContext;
}

namespace zema::gr {

// Copies the job-code texts, the job and stored passwords and, at feature level 0, the
// authentication texts from the old context's items into the new one's.
void JobSettingsCarryOver(DriverContext* to, DriverContext* from);
// Equal colour, print quality and two-sided switch.
bool JobSettingsSameJob(std::uint8_t* a, std::uint8_t* b);
// The page-level fields of `source` into `target` (orientation, paper, copies, scale, the output
// paper and tray when the target's output size is automatic, and the picture quality settings);
// single bits leave the other bits of their word alone.
void JobSettingsTakePageFields(std::uint8_t* target, std::uint8_t* source);
// When both copies are whole devmodes of this driver of one size and describe the same job, the
// new copy becomes the old one but for its own page-level fields; true then. Otherwise nothing
// changes; false.
bool JobSettingsMergeDevmodes(std::uint8_t* old_copy, std::uint8_t* new_copy);

}  // namespace zema::gr
