// The Windows path of the driver folder of a test machine, with its trailing backslash.
#pragma once

namespace zema::testing {

inline constexpr char16_t kDriverFolder[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";

}  // namespace zema::testing
