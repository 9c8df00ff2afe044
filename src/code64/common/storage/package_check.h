// The check a settings package's main file carries. The main file is plain INI that the import
// takes value by value, so a byte changed after the export (a disk or copy fault, a cut file)
// would become a setting. The export begins the main file with its "ScenarioInstallData" section
// and that section with "PackageCheck" (so that a file cut anywhere after it still has it), and
// fills it in last: eight hex digits of a CRC-32 over what the file says, read as the
// INI layer reads it (every section's name, then its entries as "key=value" and its other lines
// that are not comments or blank, each ended by a new line, in UTF-16LE), leaving out the check
// itself and the import's own marks ("DrvInstPresetDone", "DrvInstQualityDone"), which an import
// adds to the file afterwards. A reader that knows no check passes the key over, and a package
// without it imports as before. The check guards against damage, not against a person: whoever
// edits a package on purpose can write the check again.
#pragma once

#include <cstdint>

namespace zema {

inline constexpr char16_t kPackageCheckSection[] = u"ScenarioInstallData";
inline constexpr char16_t kPackageCheckKey[] = u"PackageCheck";

enum class PackageCheckResult {
  kWhole,      // the check is there and matches
  kUnchecked,  // no check: a package of an earlier export or one written by hand
  kDamaged,    // the check is there and does not match, or cannot be read as one
};

// The check's line, empty, as the first line of a main file not yet written (the export's
// first write to it); false when it was not written.
bool PackageCheckReserve(const char16_t* main);
// The main file's check as the INI layer reads it now (a write batch holding the file answers
// from its copy); false when the file cannot be read whole.
bool PackageCheckCompute(const char16_t* main, std::uint32_t* check);
// Writes the check of what the main file says now into it (in the reserved line, else after the
// section's last key); false when it was not written.
bool PackageCheckWrite(const char16_t* main);
// The main file held against its check (read through a batch of its own that is never committed,
// so the file is read as one and nothing is written).
PackageCheckResult PackageCheckVerify(const char16_t* main);

}  // namespace zema
