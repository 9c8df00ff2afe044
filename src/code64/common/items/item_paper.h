// Item helpers over the output paper and the administrator's resolution lock.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

// Fit to the automatic size: the front functions fit to A4 with an automatic output size, no
// print method or scaling that forbids it, and a feed-list paper other than the automatic size.
bool ItemIsAutoFitPaper(DriverContext* context);
// Item 46 with same-as-paper (1024) and the automatic codes (1025-1028) resolved.
std::int32_t ItemGetOutputPaperSize(DriverContext* context);
// The administrator locked the resolution (item 10425).
bool ItemIsResolutionLocked(DriverContext* context);

}  // namespace zema
