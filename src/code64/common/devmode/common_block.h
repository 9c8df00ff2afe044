// The common-settings block inside the private part (bytes 228 to 348): through it an application
// that does not know the model's private layout reads what the printer offers (the capability
// block) and asks for common finishing, tray, resolution, scale, N-up and paper settings (the
// request block). Both blocks are binary records of 32 bytes.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

inline constexpr std::uint32_t kCommonRequestOffset = 285;
inline constexpr std::uint32_t kCommonCapsOffset = 317;
inline constexpr std::uint32_t kCommonBlockBytes = 32;
inline constexpr std::uint32_t kMergeCommonBlockImported = 0x40000000;

void DevmodeStampCommonBlock(DriverContext* context);
// Carries out the request block of `devmode` (1236 bytes, the merge's work copy) on it: 1 done or
// nothing asked, 0 when a printer refresh failed.
int DevmodeImportCommonBlock(DriverContext* context, std::uint8_t* devmode);
// The capability block into item 726 and a cleared request block into item 725: 1, or 0 when a
// value list cannot be read (nothing written then).
int DevmodeExportCommonCaps(DriverContext* context);
// Sets `id` when it is one of the items a request may set, answering its bit of the change mask;
// 0 and nothing set for any other item.
std::uint32_t ItemSetCommonValue(DriverContext* context, int id, std::int32_t value);
void RuleRunCommonItems(DriverContext* context, std::uint32_t mask);
// Stored values of the visible options of a PickOne item in option order; the count, or -1.
int ItemGetVisibleOptionValues(DriverContext* context, std::int32_t* out, int id);
int DevmodeGetOutputTrayValues(DriverContext* context, std::int32_t* out);

}  // namespace zema
