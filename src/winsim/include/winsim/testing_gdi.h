// Test views of GDI and the engine: pictures of surfaces and the log of the DDI calls GDI made
// on a rendering library.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "winsim/ddi.h"

namespace winsim::testing {

// Writes the surface as an RGB PNG; false when it has no bits or the file cannot be written.
WINSIM_API bool SaveSurfacePng(SURFOBJ* so, const std::filesystem::path& file);

// One DDI call GDI made: the entry point's name and what it was given, in a short text form
// (e.g. "DrvBitBlt rop=CCCC clip=1 brush=solid").
struct DdiCall {
  std::string name;
  std::string detail;
};
// The calls since the log was last cleared. A process keeps no log until it first clears it:
// a test clears the log before the calls it reads.
WINSIM_API std::vector<DdiCall> DdiCallLog();
WINSIM_API void ClearDdiCallLog();

}  // namespace winsim::testing
