// The page-number form texts of the rendering library: the user-interface library hands them
// over at the start of every document (a private escape), and the page-number form's special
// command reloads a row's text from the language library before it writes it. The last
// document's texts are in force for every device instance.
#pragma once

#include <cstdint>

namespace zema::gr {

// The texts table: three fixed 526-byte records {key, string id, 261 UTF-16 characters}, then an
// end record of key 0.
inline constexpr std::uint32_t kEscapeTextRecordBytes = 526;
inline constexpr int kEscapeTextChars = 261;  // with the terminator
inline constexpr int kEscapeTextRows = 3;
// Takes the text of each record of `block` that lies wholly within `size` bytes, by position,
// cut to its field and terminated; records past the block keep their texts.
void GrStoreEscapeTexts(const std::uint8_t* block, std::uint32_t size);
// The text of the row of `key` (and its string id in `*string_id`); false for a key of no row.
bool GrEscapeText(std::uint16_t key, char16_t* text, int chars, std::uint16_t* string_id);
// Replaces the text of the row of `key`, cut to the row and terminated; false for no row.
bool GrSetEscapeText(std::uint16_t key, const char16_t* text);

}  // namespace zema::gr
