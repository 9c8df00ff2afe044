// The form of every capability answer and a short name of what it tells: the query uses the
// form to keep a list answer inside the entries the caller was told, and the host tool to read
// and print each answer. One constant table, shared by both.
#pragma once

#include <cstdint>

namespace zema {

// Describes how to read the answer to each capability number. A number goes through DrvCapsRowOf
// to a row index, and DrvCapsFormOf uses that index to fetch the row from kCapsForms, which gives
// the form, the entry width and a printable name. The form then tells a reader whether a buffer is
// involved and what the returned number means, and DrvCapsIsCounted picks out the two forms that
// need a counting call first. The index arithmetic and the table are written separately, so a
// compile-time walk over the table holds them in step. Everything here is constant and keeps no
// state.
enum class CapsForm : std::uint8_t {
  // The answer itself carries the result, so a reader must not expect anything in the buffer.
  Flag,             // 1 or 0; no buffer
  // Unlike a Flag, the number has a meaning of its own and may be below zero, as a smallest shift
  // or margin can be.
  Value,            // a signed value; no buffer
  // The count is in entries, not bytes: 3 paper extents at width 8 need a buffer of 24 bytes.
  List,             // count without a buffer, then that many entries of `width` bytes
  // Entries lie at a fixed stride, so name i starts at byte i * width, however short the names
  // before it are.
  Names,            // a list of fixed-width ANSI names
  // The answer is packed as second << 16 | first: a pair of 2100 and 2970 gives 2970 * 65536 +
  // 2100 = 194644020. It must be split again before it is printed, because as one number it means
  // nothing.
  Pair16,           // two 16-bit values in the buffer, packed into the answer as well
  // Two 32-bit values do not fit into the 32-bit answer, so here the buffer is the only place to
  // read them; the answer of 1 is not one of the values.
  Pair32,           // two 32-bit values in the buffer, answer 1
  // The answer alone loses the sign: -5 comes back as 5 with the flag set, so both parts are
  // needed to rebuild the value.
  SignedMagnitude,  // one 32-bit sign flag in the buffer, the answer is the magnitude
};

// One row of the table. The number is stored although the position already implies it, because the
// compile-time check compares the two.
struct CapsFormRow {
  // Wider than 16 bits because the last three numbers start at 0x30000.
  std::uint32_t number;
  // Decides how width is to be read: it counts only for List and Names.
  CapsForm form;
  // Zero in the rows of all other forms, so it must not be used as a divisor or stride before the
  // form is checked. Lists use 4, or 8 for the paper extents; names use 24, 64 or 260.
  std::uint16_t width;  // bytes per entry of a list or names answer
  // Points at a string literal, which lives as long as the program and is never freed.
  const char* name;
};

// Rows are found by position and not by search, so a new row has to go where DrvCapsRowOf expects
// it, with that function and the total of 179 changed together. A width must agree with the stride
// the handler writes with: if it were smaller, a buffer sized from this table would be too short
// for the names.
inline constexpr CapsFormRow kCapsForms[] = {
    {1, CapsForm::Flag, 0, "settings API present"},
    {2, CapsForm::List, 4, "input trays"},
    {3, CapsForm::Names, 24, "input tray names"},
    {4, CapsForm::List, 4, "media types"},
    {5, CapsForm::Names, 64, "media type names"},
    {6, CapsForm::List, 4, "output trays"},
    {7, CapsForm::Names, 64, "output tray names"},
    {8, CapsForm::Flag, 0, "colour printing"},
    {9, CapsForm::Flag, 0, "landscape"},
    {10, CapsForm::List, 4, "paper sizes"},
    {11, CapsForm::Names, 64, "paper size names"},
    {12, CapsForm::List, 8, "paper extents (0.1 mm)"},
    {13, CapsForm::Pair16, 0, "largest paper (0.1 mm)"},
    {14, CapsForm::Pair16, 0, "smallest paper (0.1 mm)"},
    {15, CapsForm::List, 4, "output paper sizes"},
    {16, CapsForm::Names, 64, "output paper size names"},
    {17, CapsForm::Value, 0, "most copies"},
    {18, CapsForm::List, 4, "print methods"},
    {19, CapsForm::Flag, 0, "scaling"},
    {20, CapsForm::Pair16, 0, "largest scale (%)"},
    {21, CapsForm::Pair16, 0, "smallest scale (%)"},
    {22, CapsForm::Flag, 0, "cover sheets"},
    {23, CapsForm::Flag, 0, "separator marks"},
    {24, CapsForm::Flag, 0, "binding margin"},
    {25, CapsForm::Flag, 0, "duplex"},
    {26, CapsForm::Value, 0, "largest odd-page margin"},
    {27, CapsForm::Value, 0, "smallest odd-page margin"},
    {28, CapsForm::Value, 0, "largest even-page margin"},
    {29, CapsForm::Value, 0, "smallest even-page margin"},
    {30, CapsForm::List, 4, "watermark kinds"},
    {31, CapsForm::Flag, 0, "watermarks"},
    {32, CapsForm::List, 4, "stored watermarks"},
    {33, CapsForm::Names, 64, "stored watermark names"},
    {34, CapsForm::Flag, 0, "image shift"},
    {35, CapsForm::Value, 0, "largest horizontal shift"},
    {36, CapsForm::Value, 0, "smallest horizontal shift"},
    {37, CapsForm::Value, 0, "largest vertical shift"},
    {38, CapsForm::Value, 0, "smallest vertical shift"},
    {39, CapsForm::List, 4, "sort types"},
    {40, CapsForm::List, 4, "staple types"},
    {41, CapsForm::List, 4, "punch types"},
    {42, CapsForm::Flag, 0, "output direction"},
    {43, CapsForm::Flag, 0, "orderly output"},
    {44, CapsForm::Flag, 0, "blank paper output"},
    {45, CapsForm::List, 4, "emulations"},
    {46, CapsForm::Flag, 0, "user id"},
    {47, CapsForm::List, 4, "print areas"},
    {48, CapsForm::Flag, 0, "paper rotation"},
    {49, CapsForm::Flag, 0, "job-binding application"},
    {50, CapsForm::Flag, 0, "hard disk"},
    {51, CapsForm::Flag, 0, "hard disk (second)"},
    {52, CapsForm::Flag, 0, "stored jobs"},
    {53, CapsForm::Flag, 0, "overlays"},
    {54, CapsForm::List, 4, "resolutions"},
    {55, CapsForm::Flag, 0, "colour planes"},
    {56, CapsForm::List, 4, "separator mark papers"},
    {57, CapsForm::Flag, 0, "API feature 57"},
    {58, CapsForm::Flag, 0, "(never answered)"},
    {59, CapsForm::Flag, 0, "(never answered)"},
    {60, CapsForm::Flag, 0, "colour adjustment"},
    {61, CapsForm::List, 4, "colour modes"},
    {62, CapsForm::Flag, 0, "brightness"},
    {63, CapsForm::Flag, 0, "contrast"},
    {64, CapsForm::Flag, 0, "saturation"},
    {65, CapsForm::Flag, 0, "colour balance"},
    {66, CapsForm::List, 4, "visible staple types"},
    {67, CapsForm::List, 4, "visible punch types"},
    {68, CapsForm::Flag, 0, "(never answered)"},
    {69, CapsForm::Flag, 0, "fit to A4"},
    {70, CapsForm::Flag, 0, "colour revision"},
    {71, CapsForm::Flag, 0, "header and footer date"},
    {72, CapsForm::Flag, 0, "EMF spooling"},
    {73, CapsForm::Flag, 0, "image print"},
    {74, CapsForm::Flag, 0, "API level above 9"},
    {75, CapsForm::List, 4, "folding kinds"},
    {76, CapsForm::Value, 0, "longest separation-sheet cycle"},
    {77, CapsForm::List, 4, "stamp planes"},
    {78, CapsForm::Flag, 0, "watermark order"},
    {79, CapsForm::Flag, 0, "header and footer order"},
    {80, CapsForm::Flag, 0, "job-complete notice"},
    {81, CapsForm::Flag, 0, "job-error notice"},
    {82, CapsForm::Value, 0, "authentication kind"},
    {83, CapsForm::Value, 0, "longest job password"},
    {84, CapsForm::Flag, 0, "copy protection"},
    {85, CapsForm::List, 4, "presets"},
    {86, CapsForm::Names, 64, "preset names"},
    {87, CapsForm::Flag, 0, "preview"},
    {88, CapsForm::Flag, 0, "manual-tray orientation"},
    {89, CapsForm::Value, 0, "authentication mode"},
    {90, CapsForm::Value, 0, "longest authentication user name"},
    {91, CapsForm::Value, 0, "longest authentication password"},
    {92, CapsForm::List, 4, "authentication modes"},
    {93, CapsForm::List, 4, "load sharing"},
    {94, CapsForm::Flag, 0, "index rotation"},
    {95, CapsForm::Flag, 0, "API level above 12"},
    {96, CapsForm::Flag, 0, "back cover"},
    {97, CapsForm::Flag, 0, "reverse cover"},
    {98, CapsForm::Flag, 0, "cover and insert media"},
    {99, CapsForm::Flag, 0, "chapters"},
    {100, CapsForm::Value, 0, "most chapters"},
    {101, CapsForm::Flag, 0, "N-up layout"},
    {102, CapsForm::Flag, 0, "booklet layout"},
    {103, CapsForm::List, 4, "duplex types"},
    {104, CapsForm::List, 4, "visible duplex types"},
    {105, CapsForm::List, 4, "N-up types"},
    {106, CapsForm::List, 4, "N-up types of every kind"},
    {107, CapsForm::List, 4, "colour choices"},
    {108, CapsForm::Flag, 0, "edge and corner"},
    {109, CapsForm::List, 4, "corner positions"},
    {110, CapsForm::Flag, 0, "margin overlap"},
    {111, CapsForm::Flag, 0, "crop marks"},
    {112, CapsForm::Flag, 0, "creep"},
    {113, CapsForm::Value, 0, "largest inside creep"},
    {114, CapsForm::Value, 0, "smallest inside creep"},
    {115, CapsForm::Value, 0, "largest outside creep"},
    {116, CapsForm::Value, 0, "smallest outside creep"},
    {117, CapsForm::Flag, 0, "paper face"},
    {118, CapsForm::Flag, 0, "API feature 118"},
    {119, CapsForm::Flag, 0, "near-standard paper"},
    {120, CapsForm::Flag, 0, "reduced fonts"},
    {121, CapsForm::Flag, 0, "paused jobs"},
    {122, CapsForm::Flag, 0, "saved jobs"},
    {123, CapsForm::Flag, 0, "print and save"},
    {124, CapsForm::Pair32, 0, "largest custom paper (0.1 mm)"},
    {125, CapsForm::Pair32, 0, "smallest custom paper (0.1 mm)"},
    {126, CapsForm::Flag, 0, "folding unit"},
    {127, CapsForm::Names, 260, "long media type names"},
    {128, CapsForm::Flag, 0, "perfect binding"},
    {129, CapsForm::List, 4, "body print"},
    {130, CapsForm::List, 4, "perfect-binding trays"},
    {131, CapsForm::SignedMagnitude, 0, "largest vertical position adjust"},
    {132, CapsForm::SignedMagnitude, 0, "smallest vertical position adjust"},
    {133, CapsForm::SignedMagnitude, 0, "largest horizontal position adjust"},
    {134, CapsForm::SignedMagnitude, 0, "smallest horizontal position adjust"},
    {135, CapsForm::SignedMagnitude, 0, "largest head cut"},
    {136, CapsForm::SignedMagnitude, 0, "smallest head cut"},
    {137, CapsForm::SignedMagnitude, 0, "largest tail cut"},
    {138, CapsForm::SignedMagnitude, 0, "smallest tail cut"},
    {139, CapsForm::SignedMagnitude, 0, "largest fore-edge cut"},
    {140, CapsForm::SignedMagnitude, 0, "smallest fore-edge cut"},
    {141, CapsForm::SignedMagnitude, 0, "largest cut width"},
    {142, CapsForm::SignedMagnitude, 0, "smallest cut width"},
    {143, CapsForm::SignedMagnitude, 0, "largest cut adjust"},
    {144, CapsForm::SignedMagnitude, 0, "smallest cut adjust"},
    {145, CapsForm::Flag, 0, "printer stamp"},
    {146, CapsForm::Flag, 0, "fore-edge cut"},
    {147, CapsForm::SignedMagnitude, 0, "largest fore-edge cut position"},
    {148, CapsForm::SignedMagnitude, 0, "smallest fore-edge cut position"},
    {149, CapsForm::Flag, 0, "folding"},
    {150, CapsForm::Flag, 0, "centre fold"},
    {257, CapsForm::Flag, 0, "per-object adjustment"},
    {258, CapsForm::Value, 0, "largest brightness"},
    {259, CapsForm::Value, 0, "smallest brightness"},
    {260, CapsForm::Value, 0, "largest contrast"},
    {261, CapsForm::Value, 0, "smallest contrast"},
    {262, CapsForm::Value, 0, "largest saturation"},
    {263, CapsForm::Value, 0, "smallest saturation"},
    {264, CapsForm::Value, 0, "largest colour balance"},
    {265, CapsForm::Value, 0, "smallest colour balance"},
    {266, CapsForm::List, 4, "print macros"},
    {267, CapsForm::Names, 64, "print macro names"},
    {268, CapsForm::List, 4, "balance macros"},
    {269, CapsForm::Names, 64, "balance macro names"},
    {270, CapsForm::Flag, 0, "user quality sets"},
    {271, CapsForm::List, 4, "quality sets"},
    {272, CapsForm::Names, 64, "quality set names"},
    {273, CapsForm::Flag, 0, "eco colour"},
    {274, CapsForm::Value, 0, "toner save page"},
    {275, CapsForm::List, 4, "toner save"},
    {276, CapsForm::Flag, 0, "colour matching"},
    {277, CapsForm::List, 4, "colour-matching types"},
    {278, CapsForm::List, 4, "rendering intents"},
    {279, CapsForm::Names, 64, "rendering intent names"},
    {280, CapsForm::Flag, 0, "printer-side output"},
    {281, CapsForm::List, 4, "colour-matching modes"},
    {282, CapsForm::Names, 64, "colour-matching mode names"},
    {0x30000, CapsForm::Value, 0, "colour machine"},
    {0x40000, CapsForm::Flag, 0, "API feature 0x40000"},
    {0x50000, CapsForm::Flag, 0, "header and footer locked"},
};

// The row of a capability number in the table's order (1-150, 257-282, then the three special
// numbers), whatever the API level; -1 for a number that is no row.
constexpr int DrvCapsRowOf(std::uint32_t number) {
  // Numbers start at 1 and rows at 0, so 1 gives row 0 and 150 gives row 149. Number 0 fails the
  // lower bound and ends at -1.
  if (number >= 1 && number <= 150) return static_cast<int>(number) - 1;
  // The second block continues right after the first 150 rows: 257 gives row 150 and 282 gives row
  // 175. The bounds are tested first, so the unsigned subtraction cannot wrap.
  if (number >= 257 && number <= 282) return 150 + static_cast<int>(number - 257);
  // The special numbers lie too far apart for arithmetic, so each has its row written out,
  // starting after row 175.
  if (number == 0x30000) return 176;
  if (number == 0x40000) return 177;
  if (number == 0x50000) return 178;
  // Reached by 0, by the gap from 151 to 256, by 283 and by whatever else lies between or above
  // the special numbers.
  return -1;
}

// Walks the table at compile time and compares each row's position with the index DrvCapsRowOf
// computes for its number. A swapped, doubled or left-out row breaks the match at the first place
// where the two differ.
constexpr bool FormsFollowTheRows() {
  int row = 0;
  // The counter moves on after each comparison, so it ends as the number of rows seen.
  for (const CapsFormRow& form : kCapsForms)
    if (DrvCapsRowOf(form.number) != row++) return false;
  // The loop alone would accept a table cut short at its end, since the remaining rows would still
  // match. The total of 150 + 26 + 3 = 179 rules that out.
  return row == 179;
}
// DrvCapsFormOf indexes without a bounds check of its own and relies on this: without it, a
// missing row could make a valid number read the wrong row or run past the end.
static_assert(FormsFollowTheRows(), "one form row per capability row, in the table's order");

// The form of a capability number, or null.
constexpr const CapsFormRow* DrvCapsFormOf(std::uint32_t number) {
  // The lookup ignores the API level, so finding a form does not mean that the number is answered
  // at the current level.
  const int row = DrvCapsRowOf(number);
  // The pointer refers to the shared constant table, so the caller may keep it but must test it
  // for null before use.
  return row < 0 ? nullptr : &kCapsForms[row];
}

// Answers that the caller reads in two calls: a count, then that many entries.
constexpr bool DrvCapsIsCounted(CapsForm form) { return form == CapsForm::List || form == CapsForm::Names; }

}  // namespace zema
