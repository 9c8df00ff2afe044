// The public DEVMODEW fields as byte offsets of a devmode image, with small typed accessors, and
// the model-node questions the public-field steps ask of an item (described, its type, its range).
#pragma once

#include <cstdint>

#include "devmode/byte_fields.h"
#include "winsim/devmode.h"

namespace zema {

struct DriverContext;

namespace dm {
inline constexpr std::uint32_t kDeviceName = 0, kDeviceNameChars = 32;
inline constexpr std::uint32_t kSpecVersion = 64, kDriverVersion = 66, kSize = 68, kDriverExtra = 70, kFields = 72,
                               kOrientation = 76, kPaperSize = 78, kPaperLength = 80, kPaperWidth = 82, kScale = 84,
                               kCopies = 86, kDefaultSource = 88, kPrintQuality = 90, kColor = 92, kDuplex = 94,
                               kYResolution = 96, kTTOption = 98, kCollate = 100, kFormName = 102, kICMMethod = 188,
                               kICMIntent = 192, kMediaType = 196, kDitherType = 200;
inline constexpr std::uint32_t kFormNameChars = 32;
// The public header fields every layout has: a devmode shorter than this carries nothing.
inline constexpr std::uint32_t kHeaderBytes = kFields + 4;
}  // namespace dm

inline std::int16_t DmShort(const std::uint8_t* d, std::uint32_t offset) { return ReadField<std::int16_t>(d, offset); }
inline void DmSetShort(std::uint8_t* d, std::uint32_t offset, std::int32_t v) {
  WriteField<std::int16_t>(d, offset, static_cast<std::int16_t>(v));
}
inline std::uint32_t DmLong(const std::uint8_t* d, std::uint32_t offset) { return ReadField<std::uint32_t>(d, offset); }
inline void DmSetLong(std::uint8_t* d, std::uint32_t offset, std::uint32_t v) { WriteField<std::uint32_t>(d, offset, v); }
inline std::uint16_t DmSize(const std::uint8_t* d) { return ReadU16(d, dm::kSize); }
inline std::uint16_t DmDriverExtra(const std::uint8_t* d) { return ReadU16(d, dm::kDriverExtra); }
inline std::uint16_t DmDriverVersion(const std::uint8_t* d) { return ReadU16(d, dm::kDriverVersion); }
inline std::uint32_t DmFields(const std::uint8_t* d) { return DmLong(d, dm::kFields); }
inline void DmSetFields(std::uint8_t* d, std::uint32_t fields) { DmSetLong(d, dm::kFields, fields); }
inline void DmAddFields(std::uint8_t* d, std::uint32_t bits) { DmSetFields(d, DmFields(d) | bits); }
inline void DmClearFields(std::uint8_t* d, std::uint32_t bits) { DmSetFields(d, DmFields(d) & ~bits); }
inline void DmSetFieldBits(std::uint8_t* d, std::uint32_t bits, bool on) { on ? DmAddFields(d, bits) : DmClearFields(d, bits); }

// Node questions: 0 for an item the model does not describe, else its masked node type.
std::uint16_t DevmodeNodeType(int item, DriverContext* context);
// The Numeric node's range; false without a Numeric node.
bool DevmodeNodeRange(int item, DriverContext* context, std::int32_t* low, std::int32_t* high);

// dmOrientation 2 of the context's working devmode.
bool DevmodeIsLandscape(DriverContext* context);

}  // namespace zema
