// Moving devmodes between the public layouts (the 188-byte 3.51 layout, the 212-byte and the
// current 220-byte one) and between a caller's buffer and the working devmode. Nothing here
// interprets item values; every size of a devmode handed in is checked before a byte is moved,
// and no byte is read past its dmSize + dmDriverExtra.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

inline constexpr std::uint16_t kSpecVersion351 = 0x0320;
inline constexpr std::uint16_t kDriverVersion351 = 0x0350;
inline constexpr std::uint16_t kPublicSize351 = 188;

std::uint32_t DevmodeGetSpecVersion(const std::uint8_t* devmode);
// A public header whose layout can be told: a known size or a dmSpecVersion of its own.
bool DevmodeHasKnownLayout(const std::uint8_t* devmode);
// Bytes copied (public plus private) or -1.
int DevmodeCopy(const std::uint8_t* source, std::uint8_t* target);
int DevmodeConvert(const std::uint8_t* source, std::uint8_t* target);
// The working devmode into a caller's output: 1, 0 when nothing was copied, -1 without output.
int DevmodeMerge(const std::uint8_t* working, const std::uint8_t* input, std::uint8_t* output, DriverContext* context);
// The property-sheet commit's form: the context's working devmode into `out`.
void DevmodeMerge(DriverContext* context, const std::uint8_t* in, std::uint8_t* out);
// The core of DrvConvertDevMode: 1 converted, 2 nothing converted (mode 4: the caller fills a
// default devmode), 0 with the last error set. `size` is the output buffer's size in bytes.
int DevmodeConvertCore(const char16_t* printer_name, const std::uint8_t* input, std::uint8_t* output, DWORD* size,
                       DWORD mode);

}  // namespace zema
