// The texts record: the localized page-number texts of the header and footer print that the
// user-interface library hands the rendering library at the start of every document through the
// private printer escape 122. The block is a table of fixed 526-byte records, the last one with
// key 0; the receiver takes the texts by position.
#pragma once

#include <array>
#include <cstdint>

#include "winsim/win32.h"

namespace zema::ui {

inline constexpr int kTextsEscape = 122;
inline constexpr std::uint32_t kTextsRecordBytes = 526;
inline constexpr int kTextsChars = 260;  // before the terminator
inline constexpr int kTextsRows = 3;     // before the end record
inline constexpr std::uint32_t kTextsBlockBytes = (kTextsRows + 1) * kTextsRecordBytes;

// Record fields.
namespace texts_record {
inline constexpr std::uint32_t kKey = 0;       // option of the page-number form the text replaces
inline constexpr std::uint32_t kStringId = 2;  // the text's id in the driver's resource library
inline constexpr std::uint32_t kText = 4;      // UTF-16LE, zero-terminated, 261 characters
}  // namespace texts_record

using TextsBlock = std::array<std::uint8_t, kTextsBlockBytes>;

// The table's keys and string ids with empty texts and the end record.
TextsBlock DocEventTextsTable();
// The table with each text loaded from the driver's resource library (empty where it cannot be).
TextsBlock DocEventFillTexts(HANDLE printer);
// Fills the table and sends it to the rendering library on `dc`.
void DocEventSendTexts(HANDLE printer, HDC dc);

// The driver's resource library, named after the help file of the printer's data with "dll" in
// place of its extension and loaded from the driver folder; kept in `*library` for the next call.
HMODULE ResLoadHelpNamedLibrary(HANDLE printer, HMODULE* library);
// LoadStringW of `id` from that library into `buffer` (emptied first); 0 without a library.
int ResLoadDriverString(HANDLE printer, HMODULE* library, unsigned id, char16_t* buffer, int size);

}  // namespace zema::ui
