// Process-wide state of the rendering library: its own module handle, kept from process attach
// to process detach (device instances refuse to start without it), and the page-number texts
// the user-interface library hands over at the start of every document.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema::gr {

HMODULE GrModuleHandle();
void GrSetModuleHandle(HMODULE module);

// The texts table: three fixed 526-byte records {key, string id, 261 UTF-16 characters}, then an
// end record of key 0. The last document's texts are in force for every device instance.
inline constexpr std::uint32_t kEscapeTextRecordBytes = 526;
inline constexpr int kEscapeTextChars = 261;  // with the terminator
inline constexpr int kEscapeTextRows = 3;
// Takes the text of each record of `block` that lies wholly within `size` bytes, by position,
// cut to its field and terminated; records past the block keep their texts.
void GrStoreEscapeTexts(const std::uint8_t* block, std::uint32_t size);
// The text of the row of `key` (and its string id in `*string_id`); false for a key of no row.
bool GrEscapeText(std::uint16_t key, char16_t* text, int chars, std::uint16_t* string_id);

}  // namespace zema::gr
